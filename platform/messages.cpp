/*
 * Implements the message boxes behind the Messages interface and chooses which implementation
 * windows use. QtMessages turns the suite's button mask into QMessageBox buttons, widens the box
 * so its title fits, runs it modally and maps the pressed button back. RecordingMessages stores
 * every call and replays scripted answers. appMessages and setAppMessages share one pointer that
 * starts at a default QtMessages and is never left null.
 */
#include "platform/messages.h"

#include "platform/windowsizes.h"

#include <QApplication>
#include <QGridLayout>
#include <QMessageBox>

namespace {
QMessageBox::StandardButtons toQt(int buttons)
{
    // Each set bit adds its QMessageBox button. Bits outside the nine known ones are ignored.
    QMessageBox::StandardButtons b;
    if (buttons & Messages::Ok) b |= QMessageBox::Ok;
    if (buttons & Messages::Cancel) b |= QMessageBox::Cancel;
    if (buttons & Messages::Yes) b |= QMessageBox::Yes;
    if (buttons & Messages::No) b |= QMessageBox::No;
    if (buttons & Messages::Abort) b |= QMessageBox::Abort;
    if (buttons & Messages::Retry) b |= QMessageBox::Retry;
    if (buttons & Messages::Ignore) b |= QMessageBox::Ignore;
    if (buttons & Messages::YesToAll) b |= QMessageBox::YesToAll;
    if (buttons & Messages::NoToAll) b |= QMessageBox::NoToAll;
    return b;
}

int fromQt(int button)
{
    // Any value from exec() other than the nine mapped buttons becomes Cancel, so callers only
    // ever see Button values.
    switch (button) {
    case QMessageBox::Ok: return Messages::Ok;
    case QMessageBox::Cancel: return Messages::Cancel;
    case QMessageBox::Yes: return Messages::Yes;
    case QMessageBox::No: return Messages::No;
    case QMessageBox::Abort: return Messages::Abort;
    case QMessageBox::Retry: return Messages::Retry;
    case QMessageBox::Ignore: return Messages::Ignore;
    case QMessageBox::YesToAll: return Messages::YesToAll;
    case QMessageBox::NoToAll: return Messages::NoToAll;
    default: return Messages::Cancel;
    }
}

// A box of a short text is narrower than its title: the window manager would cut the title.
int execWholeTitle(QMessageBox &box)
{
    // A spacer spanning all columns of a new last row forces the contents to the title bar's width
    // minus the grid's left and right margins. A box whose layout is not a QGridLayout runs
    // unchanged.
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout())) {
        const QMargins margins = grid->contentsMargins();
        const int width = titleBarWidth(box.windowTitle()) - margins.left() - margins.right();
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                      grid->columnCount());
    }
    return box.exec();
}

// defaultMessages lives for the whole program, so `current` can always fall back to it.
QtMessages defaultMessages;
Messages *current = &defaultMessages;
} // namespace

void QtMessages::show(const QString &text)
{
    // activeWindow() is nullptr when no window of the application is active, and the box then has
    // no parent.
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationDisplayName(), text, QMessageBox::Ok,
                    QApplication::activeWindow());
    execWholeTitle(box);
}

int QtMessages::ask(Kind kind, const QString &text, int buttons, const QString &caption)
{
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString title = caption;
    // An empty caption takes the kind's title. Plain keeps it empty here and gets the display name
    // below.
    switch (kind) {
    case Kind::Plain: break;
    case Kind::Information: icon = QMessageBox::Information; if (title.isEmpty()) title = QStringLiteral("Information"); break;
    case Kind::Warning: icon = QMessageBox::Warning; if (title.isEmpty()) title = QStringLiteral("Warning"); break;
    case Kind::Error: icon = QMessageBox::Critical; if (title.isEmpty()) title = QStringLiteral("Error"); break;
    case Kind::Confirmation: icon = QMessageBox::Question; if (title.isEmpty()) title = QStringLiteral("Confirm"); break;
    }
    if (title.isEmpty()) title = QApplication::applicationDisplayName();
    QMessageBox box(icon, title, text, toQt(buttons), QApplication::activeWindow());
    return fromQt(execWholeTitle(box));
}

void RecordingMessages::show(const QString &text)
{
    // show is recorded as a Plain entry with Ok and no caption, so texts() lists it like any
    // question.
    entries.append({Kind::Plain, text, Ok, {}});
}

int RecordingMessages::ask(Kind kind, const QString &text, int buttons, const QString &caption)
{
    entries.append({kind, text, buttons, caption});
    // Answers are used from the front: answers {Yes, No} serve the first two asks, and every later
    // ask gets defaultAnswer. No answer is checked against `buttons`.
    if (!answers.isEmpty()) return answers.takeFirst();
    return defaultAnswer;
}

QStringList RecordingMessages::texts() const
{
    QStringList out;
    for (const Entry &e : entries) out << e.text;
    return out;
}

Messages &appMessages() { return *current; }

Messages *setAppMessages(Messages *m)
{
    Messages *old = current;
    // The old pointer is returned so that a test can put it back.
    current = m ? m : &defaultMessages;
    return old;
}

QStringList cutList(const QStringList &lines, int maxListed)
{
    // For example, 25 lines with maxListed 20 give the first 20 lines plus "... and 5 more"; a
    // list of 20 or fewer comes back unchanged.
    if (lines.size() <= maxListed)
        return lines;
    QStringList cut = lines.mid(0, maxListed);
    cut << QStringLiteral("... and %1 more").arg(lines.size() - maxListed);
    return cut;
}
