/*
 * Pins the grid text format byte by byte and the rules for reading it back. makeGrid builds a
 * GridModel from a size, column widths and cells. cellsOf flattens a grid to "col,row=text"
 * entries in row-major order, so every comparison also checks order. Decode cases lay a file over
 * a grid that already holds two cells, which shows the cells a file leaves alone. Refused sizes
 * throw FileError before anything changes, and the fixture tests go through real files in a
 * temporary folder and through QTableWidget.
 */
#include "explorer/shared/gridtextfile.h"

#include <QApplication>
#include <QFile>
#include <QTableWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Column first, then row, the same order as the file's "col,row,text" lines.
struct Cell {
    int col, row;
    QString text;
};

// Widths may be fewer than columns: only the first widths.size() columns get one, so makeGrid(1,
// 1, {}, ...) leaves the width as GridModel sets it.
GridModel makeGrid(int cols, int rows, const QList<int> &widths, const QList<Cell> &cells)
{
    GridModel g(cols, rows);
    for (int c = 0; c < widths.size(); ++c)
        g.setColWidth(c, widths[c]);
    for (const Cell &cell : cells)
        g.setCell(cell.col, cell.row, cell.text);
    return g;
}

// Every cell of the grid, as "col,row=text" for the non-empty ones.
QStringList cellsOf(const GridModel &g)
{
    QStringList out;
    for (int r = 0; r < g.rowCount(); ++r)
        for (int c = 0; c < g.colCount(); ++c)
            if (!g.cell(c, r).isEmpty())
                out << QStringLiteral("%1,%2=%3").arg(c).arg(r).arg(g.cell(c, r));
    return out;
}

} // namespace

TEST(GridTextFile, WritesTheFormatByteForByte)
{
    // The expected bytes hold a "cols,rows" header, one "cw col,width" line per column, then one
    // "col,row,text" line per non-empty cell in row-major order, each ended by CR LF. In cell text
    // CR LF becomes TAB BS and a lone CR becomes TAB, while LF, TAB and commas are written as they
    // are. A cell holding one blank is written; empty cells and wholly empty rows write nothing.
    const struct {
        const char *what;
        GridModel grid;
        QByteArray bytes;
    } cases[] = {
        {"rule base", makeGrid(2, 2, {300, 258}, {{0, 0, "Required Properties"}, {1, 0, "Required Value (Optional)"}, {0, 1, "Title"}}),
         "2,2\r\ncw 0,300\r\ncw 1,258\r\n0,0,Required Properties\r\n1,0,Required Value (Optional)\r\n0,1,Title\r\n"},
        {"two lines with CR LF", makeGrid(1, 1, {10}, {{0, 0, "a\r\nb"}}), "1,1\r\ncw 0,10\r\n0,0,a\t\bb\r\n"},
        {"CR alone", makeGrid(1, 1, {10}, {{0, 0, "a\rb"}}), "1,1\r\ncw 0,10\r\n0,0,a\tb\r\n"},
        {"LF alone stays", makeGrid(1, 1, {10}, {{0, 0, "a\nb"}}), "1,1\r\ncw 0,10\r\n0,0,a\nb\r\n"},
        {"TAB beside CR LF", makeGrid(1, 1, {10}, {{0, 0, "a\tb\r\nc"}}), "1,1\r\ncw 0,10\r\n0,0,a\tb\t\bc\r\n"},
        {"commas", makeGrid(2, 2, {1, 2}, {{1, 1, "a, b, c"}}), "2,2\r\ncw 0,1\r\ncw 1,2\r\n1,1,a, b, c\r\n"},
        {"empty data rows, blank cell written", makeGrid(2, 3, {5, 6}, {{0, 0, "N"}, {1, 0, " "}}),
         "2,3\r\ncw 0,5\r\ncw 1,6\r\n0,0,N\r\n1,0, \r\n"},
        {"non-ASCII as UTF-8", makeGrid(1, 2, {7}, {{0, 1, QString::fromUtf8("caf\xc3\xa9")}}),
         "1,2\r\ncw 0,7\r\n0,1,caf\xc3\xa9\r\n"},
    };
    // encode returns the bytes instead of writing a file, so these cases need no folder.
    for (const auto &c : cases)
        EXPECT_EQ(GridTextFile::encode(c.grid), c.bytes) << c.what;
}

TEST(GridTextFile, ReadsByTheReadingRules)
{
    const GridModel before = makeGrid(2, 2, {40, 41}, {{0, 0, "Caption"}, {1, 1, "keep"}});
    // In a multi-line grid TAB BS reads as CR LF and a lone TAB as CR; a single-line grid keeps
    // only the text before the first TAB BS and leaves a lone TAB. If the bytes hold any CR, then
    // CR or CR LF ends a line and an LF stays in the text; otherwise LF ends lines. That is why
    // "2,2\n0,1,a\r" is a single header line, read as 2,2.
    const struct {
        const char *what;
        QByteArray bytes;
        bool multiLine;
        int cols, rows;
        QStringList cells;
    } cases[] = {
        {"two lines, multi-line grid", "2,2\r\n0,1,a\t\bb\r\n", true, 2, 2, {"0,0=Caption", "0,1=a\r\nb", "1,1=keep"}},
        {"two lines, single-line grid", "2,2\r\n0,1,a\t\bb\r\n", false, 2, 2, {"0,0=Caption", "0,1=a", "1,1=keep"}},
        {"TAB comes back as CR", "2,2\r\n0,1,a\tb\t\bc\r\n", true, 2, 2, {"0,0=Caption", "0,1=a\rb\r\nc", "1,1=keep"}},
        {"CR alone comes back as TAB", "2,2\r\n0,1,a\tb\r\n", false, 2, 2, {"0,0=Caption", "0,1=a\tb", "1,1=keep"}},
        {"lone LF stays in the line", "2,2\r\n0,1,a\nb\r\n", false, 2, 2, {"0,0=Caption", "0,1=a\nb", "1,1=keep"}},
        {"CR only line ends", "2,2\r0,1,x\r1,1,y", false, 2, 2, {"0,0=Caption", "0,1=x", "1,1=y"}},
        {"LF only line ends", "2,3\ncw 1,50\n0,1,x\n1,2,y\n", false, 2, 3, {"0,0=Caption", "0,1=x", "1,1=keep", "1,2=y"}},
        {"LF only, multi-line cell", "2,2\n0,1,a\t\bb\n", true, 2, 2, {"0,0=Caption", "0,1=a\r\nb", "1,1=keep"}},
        {"one CR: LF stays in the line", "2,2\n0,1,a\r", false, 2, 2, {"0,0=Caption", "1,1=keep"}},
        {"commas", "2,2\r\n1,1,a, b, c\r\n", false, 2, 2, {"0,0=Caption", "1,1=a, b, c"}},
        {"blank line clears caption", "2,2\r\ncw 0,9\r\n\r\n", false, 2, 2, {"1,1=keep"}},
        {"header 0,0", "0,0\r\n", false, 1, 1, {"0,0=Caption"}},
        {"empty header keeps size", "\r\n1,1,z\r\n", false, 2, 2, {"0,0=Caption", "1,1=z"}},
        {"more rows restored", "2,4\r\n0,3,d\r\n", false, 2, 4, {"0,0=Caption", "1,1=keep", "0,3=d"}},
        {"cells and widths beyond the grid ignored", "2,2\r\ncw 5,10\r\n5,0,x\r\n0,9,y\r\n1,0,ok\r\n", false, 2, 2,
         {"0,0=Caption", "1,0=ok", "1,1=keep"}},
        {"blanks before numbers, text after digits", "2,2\r\n 1x,  1 ,v\r\n", false, 2, 2, {"0,0=Caption", "1,1=v"}},
        {"field lacking its comma", "2,2\r\nhello\r\n", false, 2, 2, {"0,0=hello", "1,1=keep"}},
        {"Ctrl-Z at the end ends the file", "2,2\r\n0,1,a\r\n\x1a", false, 2, 2, {"0,0=Caption", "0,1=a", "1,1=keep"}},
        {"Ctrl-Z and line ends after it", "2,2\r\n0,1,a\r\n\x1a\x1a\r\n", false, 2, 2, {"0,0=Caption", "0,1=a", "1,1=keep"}},
        {"Ctrl-Z inside a cell loses nothing", "2,2\r\n0,1,a\x1a" "b\r\n1,1,c\r\n", false, 2, 2,
         {"0,0=Caption", "0,1=a\x1a" "b", "1,1=c"}},
        {"Windows-1252 file", "2,2\r\n0,1,caf\xe9 \x80\r\n", false, 2, 2,
         {"0,0=Caption", QString::fromUtf8("0,1=caf\xc3\xa9 \xe2\x82\xac"), "1,1=keep"}},
    };
    // Each case copies before, so a surviving "keep" shows that decode leaves unnamed cells alone.
    // A line without col,row sets cell 0,0 to the whole line, and an empty line clears it. "0,0"
    // gives a 1×1 grid, and an empty header keeps the size. Blanks before a number are skipped and
    // the number stops at its first non-digit, so " 1x,  1 ,v" sets cell 1,1. A Ctrl-Z ends the
    // file only when nothing but Ctrl-Z and line ends follows it.
    for (const auto &c : cases) {
        GridModel g = before;
        // Set before decode because it decides how TAB BS is read.
        g.setMultiLine(c.multiLine);
        GridTextFile::decode(c.bytes, g);
        EXPECT_EQ(g.colCount(), c.cols) << c.what;
        EXPECT_EQ(g.rowCount(), c.rows) << c.what;
        EXPECT_EQ(cellsOf(g), c.cells) << c.what;
    }
}

TEST(GridTextFile, WidthLines)
{
    GridModel g(3, 1);
    // "cw 2, 77px" gives 77: the blank is skipped and "px" after the digits is ignored. "cw 3,5"
    // names a column the 3-column grid lacks and is dropped. Column 1, named by no line, keeps the
    // 64 it had.
    GridTextFile::decode("3,1\r\ncw 0,300\r\ncw 2, 77px\r\ncw 3,5\r\n", g);
    EXPECT_EQ(g.colWidth(0), 300);
    EXPECT_EQ(g.colWidth(1), 64);
    EXPECT_EQ(g.colWidth(2), 77);
}

TEST(GridTextFile, RoundTripsEveryCellOfAMultiLineGrid)
{
    const GridModel g = makeGrid(3, 3, {100, 200, 300},
                                 {{0, 0, "Name"}, {1, 0, "Type"}, {2, 0, "Edit"}, {0, 1, "a\r\nb\r\n"},
                                  {1, 1, "x, y"}, {2, 2, " "}, {1, 2, QString::fromUtf8("\xe2\x82\xac \xc3\xa9")}});
    // back starts as 1×1; the header alone makes it 3×3. It must read multi-line, or "a\r\nb\r\n"
    // would come back as "a", and its trailing CR LF survives as TAB BS at the end of the line.
    GridModel back(1, 1);
    back.setMultiLine(true);
    GridTextFile::decode(GridTextFile::encode(g), back);
    EXPECT_EQ(back.colCount(), 3);
    EXPECT_EQ(back.rowCount(), 3);
    EXPECT_EQ(back.colWidth(2), 300);
    EXPECT_EQ(cellsOf(back), cellsOf(g));
}

// The cases sit just past the limits the last loop loads. "1025,1" has one column more than 1024,
// and "2,131073" asks for 262146 cells, two more than 262144. "4194304,1" has no line end and is
// refused all the same, as is a twenty-digit column count.
TEST(GridTextFile, AbsurdHeaderIsRefusedAndTheGridIsUnchanged)
{
    // Ten bytes are enough to ask for a grid that would freeze the window showing it.
    for (const QByteArray &bytes :
         {QByteArray("999999999,999999999\r\n0,0,x\r\n"), QByteArray("2049,2049\r\n"), QByteArray("1025,1\r\n"),
          QByteArray("262144,1\r\n"), QByteArray("4194304,1"), QByteArray("1,4194304\n"), QByteArray("2,131073\r\n"),
          QByteArray("99999999999999999999,1\r\n")}) {
        // A fresh grid each pass, so an unchanged 2×2 grid holding only its Caption shows each
        // refusal came before any change.
        GridModel g = makeGrid(2, 2, {1, 2}, {{0, 0, "Caption"}});
        EXPECT_THROW(GridTextFile::decode(bytes, g), FileError) << bytes.constData();
        EXPECT_EQ(g.colCount(), 2);
        EXPECT_EQ(g.rowCount(), 2);
        EXPECT_EQ(cellsOf(g), QStringList{"0,0=Caption"});
    }
    // The largest grids still load.
    for (const QByteArray &bytes : {QByteArray("1024,1\r\n"), QByteArray("2,131072\r\n")}) {
        // Both limits are inclusive: 1024 × 1 = 1024 cells and 2 × 131072 = 262144 cells load.
        GridModel g;
        EXPECT_NO_THROW(GridTextFile::decode(bytes, g)) << bytes.constData();
        // Multiplied as qint64 so the check stays exact whatever size was loaded.
        EXPECT_EQ(qint64(g.colCount()) * g.rowCount(), bytes.startsWith("1024") ? 1024 : 262144);
    }
}

class GridFiles : public ::testing::Test {
protected:
    // A new fixture per test gives each test its own folder, removed with it.
    QTemporaryDir dir;
};

TEST_F(GridFiles, SaveAndLoadReportTheirErrors)
{
    const GridModel g = makeGrid(1, 1, {}, {{0, 0, "x"}});
    // A plain file named "file" makes "file/rules.pqs" a path through a non-folder, so saveToFile
    // cannot create it.
    QFile blocker(dir.filePath("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString bad = dir.filePath("file/rules.pqs");
    try {
        GridTextFile::saveToFile(g, bad);
        FAIL();
    } catch (const FileError &e) {
        EXPECT_EQ(e.text(), "Cannot create " + bad);
    }
    // h copies g; after the failed load it still holds "x", so a missing file leaves the grid
    // unchanged.
    GridModel h = g;
    const QString missing = dir.filePath("none.pqs");
    try {
        GridTextFile::loadFromFile(h, missing);
        FAIL();
    } catch (const FileError &e) {
        EXPECT_EQ(e.text(), "Cannot open file " + missing);
    }
    EXPECT_EQ(cellsOf(h), QStringList{"0,0=x"});

    const QString huge = dir.filePath("huge.pqs");
    // Through a file, the size refusal follows "Cannot open file <path>: " and names the column
    // count it read.
    writeFileAtomic(huge, "999999999,999999999\r\n");
    try {
        GridTextFile::loadFromFile(h, huge);
        FAIL();
    } catch (const FileError &e) {
        EXPECT_TRUE(e.text().startsWith("Cannot open file " + huge + ": ")) << e.what();
        EXPECT_TRUE(e.text().contains("999999999 columns")) << e.what();
    }
}

TEST_F(GridFiles, TableGlueKeepsCellsTheFileDoesNotName)
{
    // QTableWidget needs a QApplication, which keeps argc by reference, so argc and argv are
    // static to outlive it; the static app is built only once however often the test runs.
    static int argc = 1;
    static char name[] = "test";
    static char *argv[] = {name, nullptr};
    static QApplication app(argc, argv);

    // QTableWidget takes rows then columns, so this 3-row, 2-column table saves its header columns
    // first, as "2,3".
    QTableWidget table(3, 2);
    table.setItem(0, 0, new QTableWidgetItem("Required Properties"));
    table.setItem(1, 1, new QTableWidgetItem("unsaved"));
    table.setColumnWidth(0, 300);
    const QString path = dir.filePath("r.pqs");
    GridTextFile::saveTable(table, path);
    EXPECT_TRUE(readBinaryFile(path).startsWith("2,3\r\ncw 0,300\r\n"));

    // other has 1 row and the file is 2×2, so loadTable grows the table; the file's "0,1" cell,
    // column 0 row 1, lands in item(1, 0), while row 0, named by no cell line, keeps its text.
    QTableWidget other(1, 2);
    other.setItem(0, 0, new QTableWidgetItem("old caption"));
    other.setItem(0, 1, new QTableWidgetItem("stays"));
    writeFileAtomic(path, "2,2\r\ncw 1,120\r\n0,1,a\t\bb\r\n");
    GridTextFile::loadTable(other, path, true);
    EXPECT_EQ(other.rowCount(), 2);
    EXPECT_EQ(other.columnCount(), 2);
    EXPECT_EQ(other.columnWidth(1), 120);
    EXPECT_EQ(other.item(0, 0)->text(), "old caption");
    EXPECT_EQ(other.item(0, 1)->text(), "stays");
    EXPECT_EQ(other.item(1, 0)->text(), "a\r\nb");
    // The last argument picks multi-line reading: with false only "a", the text before TAB BS, is
    // kept.
    GridTextFile::loadTable(other, path, false);
    EXPECT_EQ(other.item(1, 0)->text(), "a");
}
