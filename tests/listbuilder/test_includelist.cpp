/*
 * Covers IncludeList, the ext.txt extension file. A missing file loads as an empty list, a path
 * that cannot be read throws FileError, lines load sorted with an empty line kept, and save ends
 * every line with CRLF. add checks for a duplicate before it refuses empty text. putBytes and
 * fileBytes move raw bytes, so line endings are compared exactly.
 */
#include "listbuilder/includelist.h"
#include "tests/testfiles.h"
#include "platform/textfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>


TEST(IncludeList, MissingFileIsAnEmptyList)
{
    QTemporaryDir tmp;
    EXPECT_TRUE(IncludeList::load(tmp.path() + "/ext.txt").isEmpty());
}

TEST(IncludeList, FileThatCannotBeReadThrows)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(QDir(tmp.path()).mkdir("ext.txt"));
    // A folder at that path exists but cannot be read as a file, so this throws instead of giving
    // an empty list.
    EXPECT_THROW(IncludeList::load(tmp.path() + "/ext.txt"), FileError);
}

TEST(IncludeList, LoadsSortedAndSavesCrLf)
{
    QTemporaryDir tmp;
    const QString path = tmp.path() + "/ext.txt";
    ASSERT_TRUE(putBytes(path, "xls\r\nDoc\r\n\r\nppt"));
    const QStringList list = IncludeList::load(path);
    // The sort is case-sensitive string order: the empty line comes first, and "Doc" comes before
    // "ppt".
    EXPECT_EQ(list, (QStringList{"", "Doc", "ppt", "xls"}));
    // Save keeps the given order and case. An empty list writes an empty file, not a lone CRLF.
    IncludeList::save(path, {"DOC", "", "XLS"});
    EXPECT_EQ(fileBytes(path), QByteArray("DOC\r\n\r\nXLS\r\n"));
    IncludeList::save(path, {});
    EXPECT_EQ(fileBytes(path), QByteArray());
}

TEST(IncludeList, ShippedListHoldsTheFourKinds)
{
    const QString path = QStringLiteral(BRCT_TEST_SOURCE_DIR "/data/List Temp/ext.txt");
    EXPECT_EQ(fileBytes(path), QByteArray("doc\r\nxls\r\nppt\r\nmdb\r\n"));
}

// The duplicate check ignores case and runs before the empty check, so "" into {"", "DOC"} gives
// AlreadyThere rather than Empty. New text is inserted in sorted position: ".doc" lands before
// "XLS".
TEST(IncludeList, Add)
{
    using R = IncludeList::AddResult;
    const struct {
        QStringList before;
        const char *text;
        R result;
        QStringList after;
    } cases[] = {
        {{"DOC"}, "htm", R::Added, {"DOC", "htm"}},
        {{"DOC"}, "Doc", R::AlreadyThere, {"DOC"}},
        {{"DOC"}, "", R::Empty, {"DOC"}},
        {{"", "DOC"}, "", R::AlreadyThere, {"", "DOC"}},
        {{"XLS"}, ".doc", R::Added, {".doc", "XLS"}}, // kept as typed
    };
    for (const auto &c : cases) {
        QStringList list = c.before;
        EXPECT_EQ(IncludeList::add(list, c.text), c.result) << c.text;
        EXPECT_EQ(list, c.after) << c.text;
    }
}
