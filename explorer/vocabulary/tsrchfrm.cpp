/*
 * Sets up the List Editor on top of ValueListEditor, with an editable combo box that names the
 * list, and keeps CurrentListFile in step with the name typed or picked. Each change of the combo
 * text resolves the name to a .txt file in the lists folder and loads it when it exists. "N" marks
 * that no usable list is chosen. reportNoFile then tells an unsafe name apart from a missing one.
 */
#include "explorer/vocabulary/tsrchfrm.h"

#include "explorer/shared/vocabularyfiles.h"
#include "platform/messages.h"
#include "platform/textfile.h"

#include <QComboBox>
#include <QFileInfo>
#include <QPlainTextEdit>

TSrchFrm::TSrchFrm(QWidget *parent)
    : ValueListEditor(1200, QStringLiteral("An Error Occurred Saving: "), parent)
{
    setWindowTitle(QStringLiteral("List Editor"));
    resize(354, 362);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(true);
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    // The first entry is empty, so picking it clears the memo through ComboBox1Change.
    ComboBox1->addItems({QString(), QStringLiteral("Author"), QStringLiteral("Category"), QStringLiteral("Company"),
                         QStringLiteral("Copyright"), QStringLiteral("Language")});
    ComboBox1->setCurrentIndex(-1);
    ComboBox1->setEditText(QStringLiteral("Select List"));
    ComboBox1->setMinimumContentsLength(14);
    buildLayout(ComboBox1);
    // Connected only after the prompt text is set, so the prompt is never taken as a list name at
    // start.
    connect(ComboBox1, &QComboBox::editTextChanged, this, &TSrchFrm::ComboBox1Change);
}

void TSrchFrm::ComboBox1Change()
{
    const QString name = ComboBox1->currentText();
    if (name.isEmpty()) {
        terms1->clear();
        CurrentListFile = QStringLiteral("N");
        return;
    }
    // A name with a separator or ".." names no list; Save then explains why.
    if (!isSafeFileName(name)) {
        CurrentListFile = QStringLiteral("N");
        return;
    }
    const QString path = VocabularyFiles::resolve(VocabularyFiles::listsFolder(), name + QStringLiteral(".txt"));
    // A list that does not exist yet still becomes the current file, and the memo keeps whatever
    // text it had.
    if (!QFileInfo::exists(path)) {
        CurrentListFile = path;
        return;
    }
    try {
        loadValues(path);
    } catch (const FileError &) {
        // The memo keeps another list's values: saving them here would replace this list.
        CurrentListFile = QStringLiteral("N");
        appMessages().error(QStringLiteral("Error loading list"));
        return;
    }
    CurrentListFile = path;
}

void TSrchFrm::reportNoFile()
{
    const QString name = ComboBox1->currentText();
    // An empty name falls through to the base message; only a non-empty name that fails the
    // file-name check gets the unsafe-name text.
    if (!name.isEmpty() && !isSafeFileName(name))
        appMessages().error(VocabularyFiles::unsafeNameText(name));
    else
        ValueListEditor::reportNoFile();
}
