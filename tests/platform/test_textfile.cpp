#include "platform/programfolder.h"
#include "tests/testfiles.h"
#include "platform/textfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>


TEST(TextFile, DecodesUtf8AndFallsBackToWindows1252)
{
    const struct { QByteArray bytes; QString text; } cases[] = {
        {"plain", "plain"},
        {"caf\xc3\xa9", QString::fromUtf8("caf\xc3\xa9")},
        {"\xef\xbb\xbf" "bom", "bom"},
        {"caf\xe9 \x80 \x93", QString::fromUtf8("caf\xc3\xa9 \xe2\x82\xac \xe2\x80\x9c")},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(decodeText(c.bytes), c.text) << c.bytes.toHex().constData();
}

TEST(TextFile, SplitLinesAcceptsEveryLineEnd)
{
    const struct { const char *text; QStringList lines; } cases[] = {
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\r\nb", {"a", "b"}},
        {"a\rb\nc", {"a", "b", "c"}},
        {"a\r\n\r\nb\r\n", {"a", "", "b"}},
        {"\r\n", {""}},
        {"", {}},
        {"a\n\rb", {"a", "", "b"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(splitLines(QString::fromLatin1(c.text)), c.lines) << c.text;
    EXPECT_EQ(joinLinesCrLf({"a", "", "b"}), QByteArray("a\r\n\r\nb\r\n"));
    EXPECT_EQ(joinLinesCrLf({}), QByteArray());
}

TEST(TextFile, TrimRemovesCodes32AndBelowOnly)
{
    const QString nbsp = QString(QChar(0xA0));
    const struct { QString in, both, left, right; } cases[] = {
        {" \t a b \r\n", "a b", "a b \r\n", " \t a b"},
        {QString(QChar(1)) + "x" + QChar(31), "x", QString("x") + QChar(31), QString(QChar(1)) + "x"},
        {nbsp + "x" + nbsp, nbsp + "x" + nbsp, nbsp + "x" + nbsp, nbsp + "x" + nbsp},
        {"   ", "", "", ""},
        {"", "", "", ""},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(trimAnsi(c.in), c.both);
        EXPECT_EQ(trimLeftAnsi(c.in), c.left);
        EXPECT_EQ(trimRightAnsi(c.in), c.right);
    }
}

TEST(TextFile, SafeFileNames)
{
    const struct { const char *name; bool safe; } cases[] = {
        {"Category", true}, {"my list", true}, {"a.b", true}, {"", true},
        {"../x", false}, {"..", false}, {"a/b", false}, {"a\\b", false}, {"x..y", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(isSafeFileName(QString::fromLatin1(c.name)), c.safe) << c.name;
}

class AtomicWrite : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const QString &name) const { return dir.filePath(name); }
};

TEST_F(AtomicWrite, ReplacesContentKeepsPermissionsLeavesNoTemporary)
{
    const QString p = path("a.txt");
    ASSERT_TRUE(putBytes(p, "old contents that are longer"));
    ASSERT_EQ(::chmod(QFile::encodeName(p).constData(), 0640), 0);
    writeFileAtomic(p, "new");
    EXPECT_EQ(readBinaryFile(p), QByteArray("new"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(p).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"a.txt"});
}

TEST_F(AtomicWrite, WritesThroughASymbolicLink)
{
    ASSERT_TRUE(putBytes(path("target.txt"), "old"));
    ASSERT_TRUE(QFile::link(path("target.txt"), path("link.txt")));
    writeFileAtomic(path("link.txt"), "new");
    EXPECT_TRUE(QFileInfo(path("link.txt")).isSymLink());
    EXPECT_EQ(readBinaryFile(path("target.txt")), QByteArray("new"));
}

TEST_F(AtomicWrite, FailureKeepsTheOldFileAndSaysCannotCreate)
{
    // A path whose parent is a file, a folder in the way, and a read-only folder.
    ASSERT_TRUE(putBytes(path("file"), "x"));
    const QString underFile = path("file/child.txt");
    ASSERT_TRUE(QDir(dir.path()).mkdir("sub"));
    const QString isFolder = path("sub");
    ASSERT_TRUE(QDir(dir.path()).mkdir("ro"));
    const QString inReadOnly = path("ro/keep.txt");
    ASSERT_TRUE(putBytes(inReadOnly, "precious"));
    ASSERT_EQ(::chmod(QFile::encodeName(path("ro")).constData(), 0555), 0);
    const bool root = ::geteuid() == 0; // root writes anywhere

    for (const QString &p : {underFile, isFolder, inReadOnly}) {
        if (p == inReadOnly && root)
            continue;
        try {
            writeFileAtomic(p, "new");
            ADD_FAILURE() << "no error for " << p.toStdString();
        } catch (const FileError &e) {
            EXPECT_EQ(e.text(), "Cannot create " + p);
        }
    }
    EXPECT_EQ(readBinaryFile(inReadOnly), QByteArray("precious"));
    EXPECT_EQ(QDir(path("ro")).entryList(QDir::Files | QDir::Hidden), QStringList{"keep.txt"});
    ::chmod(QFile::encodeName(path("ro")).constData(), 0755);
}

TEST_F(AtomicWrite, ReadOfMissingFileSaysCannotOpen)
{
    try {
        readTextFile(path("none.txt"));
        FAIL();
    } catch (const FileError &e) {
        EXPECT_EQ(e.text(), "Cannot open file " + path("none.txt"));
    }
    ASSERT_TRUE(putBytes(path("w.txt"), "caf\xe9"));
    EXPECT_EQ(readTextFile(path("w.txt")), QString::fromUtf8("caf\xc3\xa9"));
}

TEST(ProgramFolder, EnvironmentOverrideGetsTrailingSeparator)
{
    const QByteArray saved = qgetenv("BRCT_PROGRAM_FOLDER");
    qputenv("BRCT_PROGRAM_FOLDER", "/tmp/prog");
    EXPECT_EQ(ProgramFolder(), "/tmp/prog/");
    qputenv("BRCT_PROGRAM_FOLDER", "/tmp/prog/");
    EXPECT_EQ(ProgramFolder(), "/tmp/prog/");
    qunsetenv("BRCT_PROGRAM_FOLDER");
    const QString own = ProgramFolder();
    EXPECT_TRUE(own.endsWith('/'));
    EXPECT_TRUE(QFileInfo::exists(own + "test_platform_textfile")) << own.toStdString();
    if (!saved.isNull())
        qputenv("BRCT_PROGRAM_FOLDER", saved);
}
