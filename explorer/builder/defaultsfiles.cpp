/*
 * Reads and writes the builder's defaults files in the program folder. Two memo files hold free
 * text, and summary.def holds nine key=value lines. SummaryDefaults pairs keys() with field(index)
 * by position, so the encode and decode loops walk both with one index. Memo text is written with
 * CR LF line ends and read back with LF only, and every write goes through writeFileAtomic.
 */
#include "explorer/builder/defaultsfiles.h"

#include "platform/programfolder.h"
#include "platform/textfile.h"

const QStringList &SummaryDefaults::keys()
{
    static const QStringList k{
        QStringLiteral("Title"),     QStringLiteral("Category"), QStringLiteral("Subject"),
        QStringLiteral("Company"),   QStringLiteral("Author"),   QStringLiteral("Comments"),
        QStringLiteral("Copyright"), QStringLiteral("Language"), QStringLiteral("Document number"),
    };
    return k;
}

QString &SummaryDefaults::field(int index)
{
    // index must be 0 to 8. The array is rebuilt on each call, so its pointers refer to this
    // object.
    QString *f[] = {&title, &category, &subject, &company, &author, &comments, &copyright, &language, &documentNumber};
    return *f[index];
}

const QString &SummaryDefaults::field(int index) const
{
    // The const overload reuses the non-const one and hands back the reference as const.
    return const_cast<SummaryDefaults *>(this)->field(index);
}

namespace DefaultsFiles {

QString keywordsPath() { return ProgramFolder() + QStringLiteral("kw.def"); }
QString descriptionPath() { return ProgramFolder() + QStringLiteral("desc.def"); }
QString summaryPath() { return ProgramFolder() + QStringLiteral("summary.def"); }

QByteArray encodeMemo(const QString &memoText)
{
    QString t = memoText;
    // Every line-break form is first folded to LF and then expanded to CR LF, so "a\r\nb\rc"
    // becomes "a\r\nb\r\nc" with no doubled CR.
    t.replace(QChar(0x2028), QLatin1Char('\n')); // a soft break of the text control
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return encodeText(t);
}

QString decodeMemo(const QString &fileText)
{
    QString t = fileText;
    // CR LF and bare CR both become LF, the line end the memo controls are given.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t;
}

void writeMemo(const QString &path, const QString &memoText) { writeFileAtomic(path, encodeMemo(memoText)); }

QString readMemo(const QString &path) { return decodeMemo(readTextFile(path)); }

QByteArray encodeSummary(const SummaryDefaults &values)
{
    QStringList lines;
    const QStringList &keys = SummaryDefaults::keys();
    for (int i = 0; i < keys.size(); ++i) {
        // Values are trimmed, and Comments is flattened to one line so it cannot break the
        // key=value layout. For example, "a\r\nb" is written as "Comments=a b".
        QString v = trimAnsi(values.field(i));
        if (keys[i] == QLatin1String("Comments")) {
            v.remove(QLatin1Char('\r'));
            v.replace(QLatin1Char('\n'), QLatin1Char(' '));
        }
        lines << keys[i] + QLatin1Char('=') + v;
    }
    return joinLinesCrLf(lines);
}

SummaryDefaults decodeSummary(const QString &fileText)
{
    const QStringList lines = splitLines(fileText);
    SummaryDefaults out;
    const QStringList &keys = SummaryDefaults::keys();
    for (int i = 0; i < keys.size(); ++i) {
        for (const QString &line : lines) {
            // Only lines containing '=' count. The key is the text before the first '=', so a
            // value may itself contain '='.
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            if (eq < 0)
                continue;
            // Keys match case-insensitively and the first matching line wins. A key with no line
            // leaves its field empty.
            if (line.left(eq).compare(keys[i], Qt::CaseInsensitive) == 0) {
                out.field(i) = trimAnsi(line.mid(eq + 1));
                break;
            }
        }
    }
    return out;
}

void writeSummary(const QString &path, const SummaryDefaults &values) { writeFileAtomic(path, encodeSummary(values)); }

SummaryDefaults readSummary(const QString &path) { return decodeSummary(readTextFile(path)); }

} // namespace DefaultsFiles
