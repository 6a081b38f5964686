/*
 * Moves the builder's step 1 and step 2 defaults between the on-screen fields and the defaults
 * files. Step 1 loads and saves the keywords and description memos through their two memo files.
 * Step 2 gathers the nine summary widgets into a SummaryDefaults for writing, and spreads a read
 * one back into them. Each command holds a wait cursor only around the file work. The write
 * commands report success or failure through Messages after that cursor's scope has ended.
 */
#include "explorer/builder/builderdefaults.h"

#include "explorer/builder/defaultsfiles.h"
#include "platform/messages.h"
#include "platform/textfile.h"
#include "platform/plaintext.h"
#include "platform/waitcursor.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

// Combo boxes contribute their current text, so a value typed into an editable combo is saved even
// if it is not in the list.
SummaryDefaults gather(const SummaryFieldWidgets &f)
{
    SummaryDefaults v;
    v.title = f.title->text();
    v.category = f.category->currentText();
    v.subject = f.subject->text();
    v.company = f.company->currentText();
    v.author = f.author->currentText();
    v.comments = plainTextOf(f.comments->document());
    v.copyright = f.copyright->currentText();
    v.language = f.language->currentText();
    v.documentNumber = f.documentNumber->text();
    return v;
}

// setEditText is used rather than choosing an item, so a loaded value shows even when the combo's
// list lacks it.
void spread(const SummaryDefaults &v, const SummaryFieldWidgets &f)
{
    f.title->setText(v.title);
    f.category->setEditText(v.category);
    f.subject->setText(v.subject);
    f.company->setEditText(v.company);
    f.author->setEditText(v.author);
    f.comments->setPlainText(v.comments);
    f.copyright->setEditText(v.copyright);
    f.language->setEditText(v.language);
    f.documentNumber->setText(v.documentNumber);
}

// A missing file leaves the memo untouched, and a FileError while reading is swallowed, so loading
// step 1 never reports an error.
void loadMemo(QPlainTextEdit *memo, const QString &path)
{
    if (!QFileInfo::exists(path))
        return;
    try {
        memo->setPlainText(DefaultsFiles::readMemo(path));
    } catch (const FileError &) {
    }
}

} // namespace

namespace BuilderDefaults {

void loadStep1(QPlainTextEdit *keywords, QPlainTextEdit *description)
{
    WaitCursor wait;
    // Both memos are cleared first, so a missing or unreadable defaults file leaves its memo empty
    // rather than keeping earlier text.
    keywords->clear();
    description->clear();
    loadMemo(keywords, DefaultsFiles::keywordsPath());
    loadMemo(description, DefaultsFiles::descriptionPath());
}

void writeStep1(const QPlainTextEdit *keywords, const QPlainTextEdit *description, Messages &messages)
{
    bool ok = true;
    {
        WaitCursor wait;
        // Both writes share one try. If the keywords file fails, the description file is not
        // written. If the description fails, the new keywords file stays in place.
        try {
            DefaultsFiles::writeMemo(DefaultsFiles::keywordsPath(), plainTextOf(keywords->document()));
            DefaultsFiles::writeMemo(DefaultsFiles::descriptionPath(), plainTextOf(description->document()));
        } catch (const FileError &) {
            ok = false;
        }
    }
    // The WaitCursor is destroyed before this point, so the normal cursor is back when the message
    // appears.
    if (ok)
        messages.information(QStringLiteral("Defaults updated successfully"));
    else
        messages.error(QStringLiteral("Could Not Update Defaults, an error has occurred!"));
}

void loadStep2(const SummaryFieldWidgets &fields, Messages &messages)
{
    // Default-constructed values are empty, so without summary.def the spread below clears all
    // nine fields.
    SummaryDefaults values;
    {
        WaitCursor wait;
        const QString path = DefaultsFiles::summaryPath();
        if (QFileInfo::exists(path)) {
            try {
                values = DefaultsFiles::readSummary(path);
            } catch (const FileError &) {
                messages.error(QStringLiteral("Could Not Load Defaults, an error has occurred!"));
                // Returning before spread leaves every field exactly as it was when the file
                // cannot be read.
                return;
            }
        }
        spread(values, fields);
    }
}

void writeStep2(const SummaryFieldWidgets &fields, Messages &messages)
{
    bool ok = true;
    {
        WaitCursor wait;
        try {
            DefaultsFiles::writeSummary(DefaultsFiles::summaryPath(), gather(fields));
        } catch (const FileError &) {
            ok = false;
        }
    }
    if (ok)
        messages.information(QStringLiteral("Defaults updated successfully"));
    else
        messages.error(QStringLiteral("Could Not Save Defaults, an error has occurred!"));
}

} // namespace BuilderDefaults
