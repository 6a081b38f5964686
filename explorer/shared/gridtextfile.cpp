#include "explorer/shared/gridtextfile.h"

#include <QHeaderView>
#include <QTableWidget>

#include <climits>

namespace {

constexpr QChar Cr(13), Lf(10), Tab(9), Bs(8), CtrlZ(26);

// Leading blanks, then the decimal digits up to the first other character; no digits give 0.
// Saturates instead of overflowing, so a huge number simply lies outside every grid.
int readNumber(QStringView field)
{
    qsizetype i = 0;
    while (i < field.size() && field.at(i) == QLatin1Char(' '))
        ++i;
    qint64 n = 0;
    for (; i < field.size() && field.at(i).isDigit() && field.at(i).unicode() < 128; ++i)
        n = qMin<qint64>(n * 10 + (field.at(i).unicode() - '0'), INT_MAX);
    return int(n);
}

// The field before the first comma and what follows that comma; a field lacking
// its comma is empty and nothing is cut from the line.
int takeNumber(QStringView &line)
{
    const qsizetype comma = line.indexOf(QLatin1Char(','));
    if (comma < 0)
        return 0;
    const int n = readNumber(line.left(comma));
    line = line.mid(comma + 1);
    return n;
}

QString encodeCell(QString text)
{
    if (text.contains(Cr)) {
        text.replace(Cr, Tab);
        text.replace(Lf, Bs);
    }
    return text;
}

QString decodeCell(QString text, bool multiLine)
{
    if (text.contains(Bs)) {
        text.replace(Tab, Cr);
        text.replace(Bs, Lf);
    }
    if (!multiLine) {
        const qsizetype cr = text.indexOf(Cr);
        if (cr >= 0)
            text.truncate(cr);
    }
    return text;
}

// The old DOS end-of-file mark: a Ctrl-Z followed by nothing but further Ctrl-Z
// bytes and line ends. A Ctrl-Z anywhere else is data and is kept, so the cells
// after it are not lost.
qsizetype dataEnd(const QString &text)
{
    qsizetype end = text.size();
    qsizetype cut = end;
    while (end > 0) {
        const QChar c = text.at(end - 1);
        if (c == CtrlZ)
            cut = end - 1;
        else if (c != Cr && c != Lf)
            break;
        --end;
    }
    return cut;
}

} // namespace

namespace GridTextFile {

QByteArray encode(const GridModel &grid)
{
    QString out;
    const QString eol = QStringLiteral("\r\n");
    out += QString::number(grid.colCount()) + QLatin1Char(',') + QString::number(grid.rowCount()) + eol;
    for (int c = 0; c < grid.colCount(); ++c)
        out += QStringLiteral("cw ") + QString::number(c) + QLatin1Char(',') + QString::number(grid.colWidth(c)) + eol;
    for (int r = 0; r < grid.rowCount(); ++r) {
        for (int c = 0; c < grid.colCount(); ++c) {
            const QString text = grid.cell(c, r);
            if (text.isEmpty())
                continue;
            out += QString::number(c) + QLatin1Char(',') + QString::number(r) + QLatin1Char(',') + encodeCell(text) + eol;
        }
    }
    return encodeText(out);
}

void decode(const QByteArray &bytes, GridModel &grid)
{
    const QString all = decodeText(bytes);
    const QStringView text = QStringView(all).left(dataEnd(all));

    // A line runs up to the next CR; an LF right after it belongs to the line end,
    // an LF anywhere else stays in the line. A file without any CR (as Linux editors
    // save it) has LF line ends.
    const QChar eol = text.contains(Cr) ? Cr : Lf;
    QList<QStringView> lines;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype cr = text.indexOf(eol, start);
        if (cr < 0) {
            lines << text.mid(start);
            break;
        }
        lines << text.mid(start, cr - start);
        start = cr + 1;
        if (eol == Cr && start < text.size() && text.at(start) == Lf)
            ++start;
    }

    GridModel g = grid; // the caller's grid changes only when the whole file is read
    if (!lines.isEmpty() && !lines.first().isEmpty()) {
        QStringView header = lines.first();
        const int cols = qMax(1, takeNumber(header));
        const int rows = qMax(1, readNumber(header));
        if (cols > MaxColumns)
            throw FileError(QStringLiteral("The grid file asks for %1 columns, more than the %2 a grid may hold")
                                .arg(cols).arg(MaxColumns));
        if (qint64(cols) * rows > MaxCells)
            throw FileError(QStringLiteral("The grid file asks for %1 columns and %2 rows, more than the %3 cells a grid may hold")
                                .arg(cols).arg(rows).arg(MaxCells));
        g.setColCount(cols);
        g.setRowCount(rows);
    }

    for (qsizetype i = 1; i < lines.size(); ++i) {
        QStringView line = lines.at(i);
        if (line.startsWith(QLatin1String("cw"))) {
            const qsizetype comma = line.indexOf(QLatin1Char(','));
            const int col = comma < 3 ? 0 : readNumber(line.mid(3, comma - 3));
            const int width = readNumber(comma < 0 ? line : line.mid(comma + 1));
            if (col >= 0 && col < g.colCount())
                g.setColWidth(col, width);
            continue;
        }
        const int col = takeNumber(line);
        const int row = takeNumber(line);
        if (col < g.colCount() && row < g.rowCount())
            g.setCell(col, row, decodeCell(line.toString(), g.multiLine()));
    }
    grid = std::move(g);
}

void saveToFile(const GridModel &grid, const QString &path)
{
    writeFileAtomic(path, encode(grid));
}

void loadFromFile(GridModel &grid, const QString &path)
{
    const QByteArray bytes = readBinaryFile(path);
    try {
        decode(bytes, grid);
    } catch (const FileError &e) {
        throw FileError(QStringLiteral("Cannot open file ") + path + QStringLiteral(": ") + e.text());
    }
}

GridModel fromTable(const QTableWidget &table)
{
    GridModel g(table.columnCount(), table.rowCount());
    for (int c = 0; c < table.columnCount(); ++c)
        g.setColWidth(c, table.columnWidth(c));
    for (int r = 0; r < table.rowCount(); ++r)
        for (int c = 0; c < table.columnCount(); ++c)
            if (const QTableWidgetItem *item = table.item(r, c))
                g.setCell(c, r, item->text());
    return g;
}

void toTable(const GridModel &grid, QTableWidget &table)
{
    // A stretched last column is restretched after every width set, which makes a
    // wide grid quadratic: stretch it once, at the end.
    QHeaderView *header = table.horizontalHeader();
    const bool stretch = header->stretchLastSection();
    header->setStretchLastSection(false);
    table.setColumnCount(grid.colCount());
    table.setRowCount(grid.rowCount());
    for (int c = 0; c < grid.colCount(); ++c)
        table.setColumnWidth(c, grid.colWidth(c));
    for (int r = 0; r < grid.rowCount(); ++r) {
        for (int c = 0; c < grid.colCount(); ++c) {
            const QString text = grid.cell(c, r);
            if (QTableWidgetItem *item = table.item(r, c))
                item->setText(text);
            else if (!text.isEmpty())
                table.setItem(r, c, new QTableWidgetItem(text)); // owned by the table
        }
    }
    header->setStretchLastSection(stretch);
}

void saveTable(const QTableWidget &table, const QString &path)
{
    saveToFile(fromTable(table), path);
}

void loadTable(QTableWidget &table, const QString &path, bool multiLine)
{
    GridModel g = fromTable(table);
    g.setMultiLine(multiLine);
    loadFromFile(g, path);
    toTable(g, table);
}

} // namespace GridTextFile
