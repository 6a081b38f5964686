/*
 * Tests loading a profile into a GridModel and saving it back, with each message's text and kind
 * caught by RecordingMessages. Loading replaces the whole grid. Saving first drops blank rows, and
 * a profile opened and saved keeps its bytes. A failed save leaves both the old file and the grid
 * as they were. FileSizeLimit makes writes fail by lowering the process's file size limit for as
 * long as it lives.
 */
#include "profilefixture.h"
#include "profilebuilder/profilefile.h"

#include "explorer/shared/gridtextfile.h"
#include "platform/messages.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <csignal>
#include <sys/resource.h>

namespace {
// Files that grow past `limit` bytes fail to write (as on a full disk), even for root.
class FileSizeLimit {
public:
    // Lowers only the soft limit, keeping the hard one, so the destructor can raise it back.
    // SIGXFSZ is ignored so that an oversize write fails with an error instead of ending the
    // process.
    explicit FileSizeLimit(rlim_t limit)
    {
        getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lower = m_old;
        lower.rlim_cur = limit;
        setrlimit(RLIMIT_FSIZE, &lower);
    }
    // Restores the old limit and handler, so later tests write normally.
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_old {};
    void (*m_oldHandler)(int);
};

class ProfileFileTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    RecordingMessages messages;
    QString path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }
};
} // namespace

TEST_F(ProfileFileTest, ShippedTemplateLoadsAsTwoCaptionedColumns)
{
    const QString source = qEnvironmentVariable("BRCT_SOURCE_DIR") + QStringLiteral("/data/");
    EXPECT_EQ(ProfileFile::templatePath(source), source + QStringLiteral("profiles/new"));
    // A 3 by 9 grid with text in its last cell, so the load must shrink the grid and drop that
    // text.
    GridModel g(3, 9);
    g.setCell(2, 8, QStringLiteral("left over"));
    ASSERT_TRUE(ProfileFile::load(g, ProfileFile::templatePath(source), messages));
    EXPECT_TRUE(messages.entries.isEmpty());
    EXPECT_EQ(g.colCount(), 2);
    EXPECT_EQ(g.rowCount(), 5);
    EXPECT_EQ(g.cell(0, 0), QStringLiteral("Meta Property "));
    EXPECT_EQ(g.cell(1, 0), QStringLiteral("Search Value"));
    for (int r = 1; r < g.rowCount(); ++r)
        EXPECT_TRUE(g.cell(0, r).isEmpty() && g.cell(1, r).isEmpty()) << r;
    // Nothing of the previous grid survives, and the template is written back byte for byte.
    EXPECT_EQ(GridTextFile::encode(g), fileBytes(ProfileFile::templatePath(source)));
}

TEST_F(ProfileFileTest, OpenThenSaveIsByteExactAndMultiLineValuesComeBackWhole)
{
    ASSERT_TRUE(putBytes(path("real.mdpf"), RealProfile));
    GridModel g;
    ASSERT_TRUE(ProfileFile::load(g, path("real.mdpf"), messages));
    // In the file, a tab followed by a backspace inside a value stands for a line break, which
    // comes back as CRLF in the cell.
    EXPECT_EQ(g.cell(1, 1), QStringLiteral("Smith\r\nJones, A."));
    EXPECT_EQ(g.cell(1, 2), QStringLiteral("budget, 2004"));

    ASSERT_TRUE(ProfileFile::save(g, path("copy.mdpf"), messages));
    EXPECT_EQ(fileBytes(path("copy.mdpf")), RealProfile);
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Profile: ") + path("copy.mdpf") + QStringLiteral(" saved successfully")});

    // Read back as the search window reads profiles: the same cells.
    GridModel back;
    // The search window's grid is multi-line; with that set, GridTextFile reads the same line
    // break back as CRLF.
    back.setMultiLine(true);
    GridTextFile::loadFromFile(back, path("copy.mdpf"));
    EXPECT_EQ(back.cell(1, 1), QStringLiteral("Smith\r\nJones, A."));
    EXPECT_EQ(back.cell(1, 3), QStringLiteral("value without a name"));
}

// Rows 1 and 3 are empty and row 2 holds only spaces, so all three go and Title/Report moves from
// row 4 to row 1. The header becomes "2,2" (columns, rows), and the grid itself shrinks to 2 rows.
TEST_F(ProfileFileTest, SaveSweepsBlankRowsBeforeWriting)
{
    GridModel g(2, 5);
    g.setColWidth(0, 150);
    g.setColWidth(1, 443);
    g.setCell(0, 0, QStringLiteral("Meta Property "));
    g.setCell(1, 0, QStringLiteral("Search Value"));
    g.setCell(1, 2, QStringLiteral("  "));
    g.setCell(0, 4, QStringLiteral("Title"));
    g.setCell(1, 4, QStringLiteral("Report"));
    ASSERT_TRUE(ProfileFile::save(g, path("swept.mdpf"), messages));
    EXPECT_EQ(fileBytes(path("swept.mdpf")),
              QByteArray("2,2\r\ncw 0,150\r\ncw 1,443\r\n0,0,Meta Property \r\n1,0,Search Value\r\n"
                         "0,1,Title\r\n1,1,Report\r\n"));
    EXPECT_EQ(g.rowCount(), 2);
}

// A failed load reports one Error message and empties every cell, the caption as well as the
// value.
TEST_F(ProfileFileTest, UnreadableProfileLeavesTheGridEmpty)
{
    GridModel g(2, 3);
    g.setCell(0, 0, QStringLiteral("caption"));
    g.setCell(1, 2, QStringLiteral("value"));
    EXPECT_FALSE(ProfileFile::load(g, path("missing.mdpf"), messages));
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Error Loading Profile")});
    EXPECT_EQ(messages.entries.first().kind, Messages::Kind::Error);
    for (int r = 0; r < g.rowCount(); ++r)
        for (int c = 0; c < g.colCount(); ++c)
            EXPECT_TRUE(g.cell(c, r).isEmpty());
}

TEST_F(ProfileFileTest, FailedWriteKeepsTheOldProfile)
{
    ASSERT_TRUE(putBytes(path("old.mdpf"), RealProfile));
    GridModel big(2, 40);
    for (int r = 0; r < big.rowCount(); ++r)
        big.setCell(0, r, QStringLiteral("Name %1 with a long enough text").arg(r));
    // The limit lives in its own block, so it is lifted before the file is read back. RealProfile
    // was written before it because it is far over 64 bytes.
    bool saved = true;
    {
        const FileSizeLimit limit(64); // the new profile cannot be written whole
        saved = ProfileFile::save(big, path("old.mdpf"), messages);
    }
    EXPECT_FALSE(saved);
    EXPECT_EQ(fileBytes(path("old.mdpf")), RealProfile);
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Error Saving profile: ") + path("old.mdpf")});
    EXPECT_EQ(messages.entries.first().kind, Messages::Kind::Error);
    EXPECT_EQ(big.cell(0, 39), QStringLiteral("Name 39 with a long enough text")); // the grid keeps its rows

    messages.entries.clear();
    // A missing parent folder gives the same error message.
    EXPECT_FALSE(ProfileFile::save(big, path("no/such/folder.mdpf"), messages));
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Error Saving profile: ") + path("no/such/folder.mdpf")});
}

// withProfileExtension adds ".mdpf" only when the file name has no extension; any extension
// counts, in any case, and a dot in a folder name does not. An empty path stays empty.
TEST(ProfileFileNames, ExtensionAddedOnlyToNamesWithoutOne)
{
    const struct { const char *in, *out; } cases[] = {
        {"/p/profiles/budget", "/p/profiles/budget.mdpf"},
        {"/p/profiles/budget.mdpf", "/p/profiles/budget.mdpf"},
        {"/p/profiles/budget.MDPF", "/p/profiles/budget.MDPF"},
        {"/p/profiles/a.b", "/p/profiles/a.b"},
        {"/p/pro.files/budget", "/p/pro.files/budget.mdpf"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ProfileFile::withProfileExtension(QString::fromLatin1(c.in)), QString::fromLatin1(c.out)) << c.in;
    // Appends "profiles" to a program folder that already ends in a slash.
    EXPECT_EQ(ProfileFile::profilesFolder(QStringLiteral("/opt/pb/")), QStringLiteral("/opt/pb/profiles"));
}
