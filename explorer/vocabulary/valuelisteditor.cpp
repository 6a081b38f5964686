/*
 * Base dialog for editing a value list as the lines of a plain-text memo. The constructor creates
 * only the memo; a subclass calls buildLayout with its chooser and supplies currentFile, which
 * Save reads. values and setValues convert between the memo text and the list, and a final empty
 * value survives a round trip. Save writes the list to currentFile and hands the no-file case to
 * the overridable reportNoFile.
 */
#include "explorer/vocabulary/valuelisteditor.h"

#include "explorer/shared/valuelist.h"
#include "platform/help.h"
#include "platform/messages.h"
#include "platform/textfile.h"
#include "platform/plaintext.h"

#include <QAction>
#include <QPlainTextEdit>
#include <QToolBar>
#include <QVBoxLayout>

// The help context is used by Help, and the prefix starts the message shown when a save fails.
ValueListEditor::ValueListEditor(int helpContext, const QString &saveErrorPrefix, QWidget *parent)
    : QDialog(parent), m_helpContext(helpContext), m_saveErrorPrefix(saveErrorPrefix)
{
    terms1 = new QPlainTextEdit(this);
    terms1->setObjectName(QStringLiteral("terms1"));
    // Without wrapping, each value stays on one visual line.
    terms1->setLineWrapMode(QPlainTextEdit::NoWrap);
    terms1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    terms1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

void ValueListEditor::buildLayout(QWidget *chooser)
{
    // The chooser takes a line of its own: beside it the window is too narrow for the
    // buttons, and Exit and Help ended up hidden in the overflow menu.
    auto *chooserBar = new QToolBar(this);
    chooserBar->addWidget(chooser);
    auto *bar = new QToolBar(this);
    const struct {
        const char *text;
        void (ValueListEditor::*slot)();
    } buttons[] = {
        {"Cut", &ValueListEditor::ctClick},
        {"Copy", &ValueListEditor::cpClick},
        {"Paste", &ValueListEditor::ptClick},
        {"Save", &ValueListEditor::RzToolbarButton1Click},
        {"Exit", &ValueListEditor::RzToolbarButton2Click},
        {"Help", &ValueListEditor::RzToolbarButton3Click},
    };
    for (const auto &b : buttons) {
        QAction *a = bar->addAction(QString::fromLatin1(b.text));
        a->setToolTip(QString::fromLatin1(b.text));
        a->setObjectName(QString::fromLatin1(b.text));
        // Each entry holds a member pointer, so this one loop connects all six buttons.
        connect(a, &QAction::triggered, this, b.slot);
    }
    // The layout is installed on the dialog itself, so buildLayout is meant to run once.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(chooserBar);
    layout->addWidget(bar);
    layout->addWidget(terms1, 1);
}

QStringList ValueListEditor::values() const { return splitLines(plainTextOf(terms1->document())); }

void ValueListEditor::setValues(const QStringList &values)
{
    // A last blank value needs a line end of its own, or reading the lines back drops it.
    QString text = values.join(QLatin1Char('\n'));
    // Example: {"a", ""} joins to "a"; the added line end gives "a\n", which reads back as "a" and
    // "". Plain "a" would read back as "a" alone.
    if (!values.isEmpty() && values.last().isEmpty())
        text += QLatin1Char('\n');
    terms1->setPlainText(text);
}

// If the read throws, setValues is never reached and the memo keeps its text.
void ValueListEditor::loadValues(const QString &path) { setValues(ValueList::read(path)); }

void ValueListEditor::ctClick() { terms1->cut(); }
void ValueListEditor::cpClick() { terms1->copy(); }
void ValueListEditor::ptClick() { terms1->paste(); }

void ValueListEditor::reportNoFile() { appMessages().information(QStringLiteral("There is no file selected")); }

void ValueListEditor::RzToolbarButton1Click()
{
    const QString path = currentFile();
    // "N" is the marker that currentFile returns when no file is chosen; it is compared exactly.
    if (path == QLatin1String("N")) {
        reportNoFile();
        return;
    }
    try {
        ValueList::write(path, values());
    } catch (const FileError &) {
        appMessages().error(m_saveErrorPrefix + path);
        return;
    }
    // Success is reported only when write returned without throwing.
    appMessages().information(path + QStringLiteral(" Saved Successfully"));
}

void ValueListEditor::RzToolbarButton2Click() { close(); }

void ValueListEditor::RzToolbarButton3Click() { showHelp(QStringLiteral("fscout.hlp"), m_helpContext, this); }
