/*
 * Tests SearchProfileFile on the grid format: profileName strips a final ".mdpf" in any case and
 * gives an empty name for any other file, read loads a profile with multi-line values, write
 * reproduces its bytes, and failures throw FileError.
 */
#include "explorer/shared/searchprofilefile.h"
#include "tests/testfiles.h"

#include "platform/textfile.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

TEST(SearchProfileFile, ProfileNameIsTheFileNameWithoutTheExtension)
{
    const struct {
        const char *file, *name;
    } cases[] = {
        {"default.mdpf", "default"},
        {"a.b.mdpf", "a.b"},
        {"Mixed.MDPF", "Mixed"},
        {".mdpf", ""},
        {"notes.txt", ""},
        {"mdpf", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SearchProfileFile::profileName(QString::fromUtf8(c.file)), QString::fromUtf8(c.name)) << c.file;
}

TEST(SearchProfileFile, ReadKeepsMultiLineValuesAndWriteGivesTheSameBytes)
{
    QTemporaryDir dir;
    // Values hold commas, '=' and '|' unescaped; "Smith\t\bJones" is one value of two lines.
    const QByteArray bytes = "2,3\r\ncw 0,150\r\ncw 1,443\r\n0,0,Meta Property \r\n1,0,Search Value\r\n"
                             "0,1,Author\r\n1,1,Smith\t\bJones\r\n0,2,Notes\r\n1,2,a=b, c|d\r\n";
    ASSERT_TRUE(putBytes(dir.filePath("p.mdpf"), bytes));
    // The 4×9 grid with a cell at 3,8 shrinks to the file's 2×3, so nothing left over survives.
    GridModel g(4, 9);
    g.setCell(3, 8, QStringLiteral("left over"));
    SearchProfileFile::read(g, dir.filePath("p.mdpf"));
    EXPECT_EQ(g.colCount(), 2);
    EXPECT_EQ(g.rowCount(), 3);
    // Read as multi-line: TAB BS comes back as CR LF.
    EXPECT_EQ(g.cell(1, 1), QStringLiteral("Smith\r\nJones"));
    EXPECT_EQ(g.cell(1, 2), QStringLiteral("a=b, c|d"));
    SearchProfileFile::write(g, dir.filePath("q.mdpf"));
    EXPECT_EQ(fileBytes(dir.filePath("q.mdpf")), bytes);
}

TEST(SearchProfileFile, FailedReadLeavesTheGridEmpty)
{
    QTemporaryDir dir;
    GridModel g(2, 2);
    g.setCell(0, 1, QStringLiteral("Title"));
    EXPECT_THROW(SearchProfileFile::read(g, dir.filePath("missing.mdpf")), FileError);
    // A failed read leaves cell 0,1 empty, not holding its old "Title".
    EXPECT_EQ(g.cell(0, 1), QString());
    EXPECT_THROW(SearchProfileFile::write(g, dir.filePath("no/such/folder.mdpf")), FileError);
}
