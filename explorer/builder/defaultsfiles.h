#pragma once
// The builder's defaults files in the program folder: kw.def and desc.def hold the
// keyword and description memos, summary.def nine "name=value" lines of step 2.
#include <QByteArray>
#include <QString>
#include <QStringList>

// The nine step 2 fields in the order summary.def lists them.
struct SummaryDefaults {
    QString title, category, subject, company, author, comments, copyright, language, documentNumber;

    // The names as summary.def spells them, in file order.
    static const QStringList &keys();
    QString &field(int index);
    const QString &field(int index) const;
    bool operator==(const SummaryDefaults &) const = default;
};

namespace DefaultsFiles {
QString keywordsPath();    // <program folder>kw.def
QString descriptionPath(); // <program folder>desc.def
QString summaryPath();     // <program folder>summary.def

// A memo's text (lines joined by "\n" or CR LF) as the file holds it: CR LF between
// lines, no line end after the last one.
QByteArray encodeMemo(const QString &memoText);
// A file's text for a memo: CR LF, lone CR and lone LF all become "\n".
QString decodeMemo(const QString &fileText);
// Through a temporary file and a rename; throws FileError.
void writeMemo(const QString &path, const QString &memoText);
// Throws FileError.
QString readMemo(const QString &path);

// The nine lines, each value trimmed; the comment's CRs dropped and LFs made blanks.
QByteArray encodeSummary(const SummaryDefaults &values);
// First line whose part before its first "=" equals a name without regard to case;
// the value is the rest of the line, trimmed. Missing names give empty fields.
SummaryDefaults decodeSummary(const QString &fileText);
void writeSummary(const QString &path, const SummaryDefaults &values); // throws FileError
SummaryDefaults readSummary(const QString &path);                     // throws FileError
} // namespace DefaultsFiles
