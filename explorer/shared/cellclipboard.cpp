/*
 * Converts a block of grid cells to and from tab-separated clipboard text. encode turns every line
 * break in a cell into LF and quotes the cells that would otherwise split. decode walks the text
 * one character at a time with a quoted flag and returns cells whose breaks are CR LF, so a round
 * trip gives back the grid's text.
 */
#include "explorer/shared/cellclipboard.h"

namespace CellClipboard {

namespace {
QString toLf(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Lone CRs left after the CR LF pass also become LF, so "a\rb\r\nc" gives "a\nb\nc".
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

QString toCrLf(const QString &text)
{
    QString lf = toLf(text);
    return lf.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}
} // namespace

QString encode(const QList<QStringList> &rows)
{
    QString out;
    for (const QStringList &row : rows) {
        for (int c = 0; c < row.size(); ++c) {
            if (c > 0)
                out += QLatin1Char('\t');
            QString cell = toLf(row[c]);
            if (cell.contains(QLatin1Char('\t')) || cell.contains(QLatin1Char('\n'))
                || cell.contains(QLatin1Char('"'))) {
                // Quotes are doubled before the cell is wrapped, so a"b becomes "a""b".
                cell.replace(QLatin1Char('"'), QStringLiteral("\"\""));
                cell = QLatin1Char('"') + cell + QLatin1Char('"');
            }
            out += cell;
        }
        out += QLatin1Char('\n');
    }
    return out;
}

QList<QStringList> decode(const QString &text)
{
    QList<QStringList> rows;
    QStringList row;
    QString cell;
    bool quoted = false;    // inside a quoted cell
    bool cellStart = true;  // nothing of the current cell read yet
    // Empty text gives no rows, and a final line end adds no empty row.
    const int n = text.size();
    for (int i = 0; i < n; ++i) {
        const QChar ch = text[i];
        if (quoted) {
            if (ch == QLatin1Char('"')) {
                // A doubled quote inside quotes is one literal quote. Any other quote ends
                // quoting, and the characters after it join the same cell unquoted.
                if (i + 1 < n && text[i + 1] == QLatin1Char('"')) {
                    cell += QLatin1Char('"');
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                cell += ch;
            }
            continue;
        }
        // A quote opens quoting only as a cell's first character; anywhere else it is kept as
        // text.
        if (ch == QLatin1Char('"') && cellStart) {
            quoted = true;
            cellStart = false;
        } else if (ch == QLatin1Char('\t')) {
            row << toCrLf(cell);
            cell.clear();
            cellStart = true;
        } else if (ch == QLatin1Char('\r') || ch == QLatin1Char('\n')) {
            // CR LF counts as one line end, so Windows text yields no empty rows between lines.
            if (ch == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n'))
                ++i;
            row << toCrLf(cell);
            rows << row;
            row.clear();
            cell.clear();
            cellStart = true;
        } else {
            cell += ch;
            cellStart = false;
        }
    }
    // Text without a final line end still ends its last row.
    if (!cellStart || !row.isEmpty())
        rows << (row << toCrLf(cell));
    return rows;
}

} // namespace CellClipboard
