/*
 * Tests the text and file helpers: decoding bytes as UTF-8 with a line-by-line Windows-1252
 * fallback, splitting and joining lines, trimming codes up to 32, checking file names, atomic
 * writes, reading text files and finding the program folder. Each table-driven test loops over its
 * cases and adds the case to every failure message, so a failing row can be found. The AtomicWrite
 * fixture gives each test its own QTemporaryDir, which is removed with its contents afterwards.
 * putBytes and readBinaryFile set up and inspect files around each call under test, and FileError
 * carries the message a failed write or read reports.
 */
#include "platform/programfolder.h"
#include "tests/testfiles.h"
#include "platform/owntemporary.h"
#include "platform/textfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>


TEST(TextFile, DecodesUtf8AndFallsBackToWindows1252)
{
    // The first cases are plain ASCII, valid UTF-8, a leading UTF-8 byte order mark that is
    // dropped, bytes that are not valid UTF-8, and empty input. The invalid bytes are read as
    // Windows-1252, including the 0x80–0x9F range where it differs from Latin-1. A lone CR or a
    // lone LF also splits lines for decoding. A byte order mark is dropped only at the very start;
    // one after a line break is valid UTF-8 and stays as text. A multi-byte sequence cut by a line
    // end is not rejoined, so each half falls back on its own.
    const struct { QByteArray bytes; QString text; } cases[] = {
        {"plain", "plain"},
        {"caf\xc3\xa9", QString::fromUtf8("caf\xc3\xa9")},
        {"\xef\xbb\xbf" "bom", "bom"},
        {"caf\xe9 \x80 \x93", QString::fromUtf8("caf\xc3\xa9 \xe2\x82\xac \xe2\x80\x9c")},
        {"", ""},
        // One line of each kind: each is decoded by itself, so the UTF-8 one is not read as Windows-1252.
        {"caf\xc3\xa9\r\ncaf\xe9\r\n", QString::fromUtf8("caf\xc3\xa9\r\ncaf\xc3\xa9\r\n")},
        {"\xe9t\xe9\n\xe2\x82\xac\rx\x80", QString::fromUtf8("\xc3\xa9t\xc3\xa9\n\xe2\x82\xac\rx\xe2\x82\xac")},
        {"\xef\xbb\xbf" "a\xe9\r\n\xef\xbb\xbf" "b", QString::fromUtf8("a\xc3\xa9\r\n\xef\xbb\xbf" "b")},
        {"\xc3\r\n\xa9", QString::fromUtf8("\xc3\x83\r\n\xc2\xa9")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(decodeText(c.bytes), c.text) << c.bytes.toHex().constData();
}

// CRLF, a lone CR and a lone LF each end one line, and a final line end adds no empty line, so
// "a\r\nb\r\n" and "a\r\nb" both give two lines. "\n\r" is LF then CR: two line ends with an empty
// line between them.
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
    // Every line gets CRLF, the last one too; an empty list gives no bytes, not a lone CRLF.
    EXPECT_EQ(joinLinesCrLf({"a", "", "b"}), QByteArray("a\r\n\r\nb\r\n"));
    EXPECT_EQ(joinLinesCrLf({}), QByteArray());
}

// Only codes 0 to 32 count as blank, so tab, CR, LF, space and controls such as 1 and 31 are
// removed, each trim working only from its own end. A no-break space counts as whitespace for
// QChar::isSpace but lies above 32, so all three trims keep it.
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

// A slash, a backslash, or two dots anywhere in the name (even in "x..y") make the result false. A
// single dot, spaces and the empty name pass.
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

// Overwrites a longer file of mode 0640. The result must hold only the new bytes, with no tail of
// the old ones, keep the mode, and leave no other file in the folder, hidden ones included.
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

// These names sit at the 255-byte limit for one name. 251 letters plus ".txt" is 255 bytes, and
// 125 two-byte characters plus "x.txt" is 250 + 5 = 255 bytes in UTF-8, so whatever temporary name
// the write uses must fit that limit too.
TEST_F(AtomicWrite, NamesUpToTheLongestTheFolderAllowsAndStaleTemporaries)
{
    const struct {
        const char *what;
        QString name;
        bool staleTemporary; // left by a save that was killed
    } cases[] = {
        {"255 bytes", QString(251, u'n') + ".txt", false},
        {"255 bytes of UTF-8", QString(125, u'é') + "x.txt", false},
        {"stale temporary", "list.txt", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir folder;
        const QString p = folder.filePath(c.name);
        if (c.staleTemporary) {
            // Leaves a file under the name OwnTemporary::fileNameFor gives for the target, as a
            // killed save would. Both writes must succeed over it and remove it.
            ASSERT_TRUE(putBytes(folder.filePath(OwnTemporary::fileNameFor(c.name)), "half a save"));
        }
        writeFileAtomic(p, "first");
        writeFileAtomic(p, "second");
        EXPECT_EQ(readBinaryFile(p), QByteArray("second"));
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{c.name});
    }
}

// Runs everything that can stand at the saved path through both writers. writeFileAtomic writes
// through a link to a writable file and keeps the link. replaceFileAtomic puts a new plain file in
// place of any link and leaves the target alone. A dangling link is replaced by both, and a real
// folder is refused by both.
TEST_F(AtomicWrite, AFileTheUserNamedIsWrittenThroughALinkAFileTheProgramNamedReplacesIt)
{
    // What stands at the saved path; "followed"/"replaced": what each save does with it.
    enum Outcome { Followed, Replaced, Refused };
    const struct {
        const char *at;
        Outcome userNamed;    // writeFileAtomic
        Outcome programNamed; // replaceFileAtomic
    } cases[] = {
        {"link to a file", Followed, Replaced},
        {"link to a read-only file", Refused, Replaced},
        {"link to a folder", Refused, Replaced},
        {"link to nothing", Replaced, Replaced},
        {"folder", Refused, Refused},
    };
    const struct {
        const char *name;
        void (*save)(const QString &, const QByteArray &);
        bool userNamed;
    } saves[] = {{"writeFileAtomic", &writeFileAtomic, true}, {"replaceFileAtomic", &replaceFileAtomic, false}};

    for (const auto &save : saves) {
        for (const auto &c : cases) {
            const std::string what = std::string(save.name) + ", " + c.at;
            QTemporaryDir folder;
            const QString target = folder.filePath("target");
            const QString p = folder.filePath("page.html");
            const QString at = QString::fromLatin1(c.at);
            if (at == "folder") {
                ASSERT_TRUE(QDir(folder.path()).mkdir("page.html"));
            } else if (at == "link to a folder") {
                ASSERT_TRUE(QDir(folder.path()).mkdir("target"));
                ASSERT_TRUE(QFile::link(target, p));
            } else {
                if (at != "link to nothing") {
                    ASSERT_TRUE(putBytes(target, "precious"));
                }
                if (at == "link to a read-only file") {
                    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0444), 0);
                }
                ASSERT_TRUE(QFile::link(target, p));
            }
            const Outcome expected = save.userNamed ? c.userNamed : c.programNamed;
            // A refused save must throw FileError naming the link path p, not its target; every
            // other case must return normally.
            try {
                save.save(p, "new");
                EXPECT_NE(expected, Refused) << what;
            } catch (const FileError &e) {
                EXPECT_EQ(expected, Refused) << what;
                EXPECT_EQ(e.text(), "Cannot create " + p) << what;
            }
            const QFileInfo page(p);
            switch (expected) {
            case Followed:
                EXPECT_TRUE(page.isSymLink()) << what;
                EXPECT_EQ(readBinaryFile(target), QByteArray("new")) << what;
                break;
            case Replaced: {
                EXPECT_FALSE(page.isSymLink()) << what;
                EXPECT_EQ(readBinaryFile(p), QByteArray("new")) << what;
                if (QFileInfo(target).isFile()) {
                    EXPECT_EQ(readBinaryFile(target), QByteArray("precious")) << what;
                }
                // A new file: the read-only mode of the link's target is not taken over.
                EXPECT_TRUE(page.permissions() & QFileDevice::WriteOwner) << what;
                break;
            }
            case Refused:
                if (QFileInfo(target).isFile()) {
                    EXPECT_EQ(readBinaryFile(target), QByteArray("precious")) << what;
                }
                break;
            }
            // Temporaries match ".~brct-*" and start with a dot, so QDir::Hidden is needed to see
            // any left after success or refusal.
            EXPECT_EQ(QDir(folder.path()).entryList({".~brct-*"}, QDir::Files | QDir::Hidden), QStringList()) << what;
        }
    }
}

// Gives the file numeric owner and group ids that need not exist, and mode 0664. After the write,
// all three must still match, so the replacement takes them over from the old file.
TEST_F(AtomicWrite, KeepsOwnerAndGroupOfTheReplacedFile)
{
    // Only root can hand a file to another owner; CI runs as root.
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a file away needs root";
    const QString p = path("shared.txt");
    ASSERT_TRUE(putBytes(p, "old"));
    const QByteArray native = QFile::encodeName(p);
    ASSERT_EQ(::chown(native.constData(), 4321, 8765), 0);
    ASSERT_EQ(::chmod(native.constData(), 0664), 0);
    writeFileAtomic(p, "new");
    struct stat st {};
    ASSERT_EQ(::stat(native.constData(), &st), 0);
    EXPECT_EQ(st.st_uid, 4321u);
    EXPECT_EQ(st.st_gid, 8765u);
    EXPECT_EQ(st.st_mode & 07777, 0664u);
    EXPECT_EQ(readBinaryFile(p), QByteArray("new"));
}

TEST_F(AtomicWrite, FailureKeepsTheOldFileAndSaysCannotCreate)
{
    // A path whose parent is a file, a folder in the way, read-only files and a read-only
    // folder: refused by their mode bits, also for root.
    ASSERT_TRUE(putBytes(path("file"), "x"));
    ASSERT_TRUE(QDir(dir.path()).mkdir("sub"));
    ASSERT_TRUE(QDir(dir.path()).mkdir("ro"));
    ASSERT_TRUE(putBytes(path("ro/keep.txt"), "precious"));
    ASSERT_TRUE(putBytes(path("r444.txt"), "precious"));
    ASSERT_TRUE(putBytes(path("r400.txt"), "precious"));
    ASSERT_TRUE(putBytes(path("target.txt"), "precious"));
    ASSERT_TRUE(QFile::link(path("target.txt"), path("link.txt")));
    // ASSERT_EQ inside a lambda returns from the lambda only, not from the test.
    const auto mode = [this](const char *name, mode_t m) {
        ASSERT_EQ(::chmod(QFile::encodeName(path(name)).constData(), m), 0);
    };
    mode("r444.txt", 0444);
    mode("r400.txt", 0400);
    mode("target.txt", 0444);
    mode("ro", 0555);

    // The cases are a path whose parent is a file, a folder, an old and a new file in the 0555
    // folder, two read-only files, and a link to a 0444 file. The keeps flag marks the cases whose
    // old bytes must survive.
    const struct { const char *name; bool keeps; } cases[] = {
        {"file/child.txt", false}, {"sub", false}, {"ro/keep.txt", true}, {"ro/new.txt", false},
        {"r444.txt", true}, {"r400.txt", true}, {"link.txt", false},
    };
    for (const auto &c : cases) {
        const QString p = path(c.name);
        try {
            writeFileAtomic(p, "new");
            ADD_FAILURE() << "no error for " << c.name;
        } catch (const FileError &e) {
            EXPECT_EQ(e.text(), "Cannot create " + p);
        }
        if (c.keeps) {
            EXPECT_EQ(readBinaryFile(p), QByteArray("precious")) << c.name;
        }
    }
    EXPECT_EQ(readBinaryFile(path("target.txt")), QByteArray("precious"));
    EXPECT_EQ(QDir(path("ro")).entryList(QDir::Files | QDir::Hidden), QStringList{"keep.txt"});
    // Only files are listed, so sub and ro are absent; any new or temporary file left by a failed
    // case would show up here.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList({"file", "link.txt", "r400.txt", "r444.txt", "target.txt"}));
    // Gives the folder its write bit back, so QTemporaryDir can delete keep.txt during cleanup.
    mode("ro", 0755);
}

// A missing file throws FileError with "Cannot open file <path>"; an existing one gets the
// Windows-1252 fallback too.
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

// BRCT_PROGRAM_FOLDER overrides the folder and gets one trailing slash if it has none. When it is
// unset, the result is a slash-ended folder that holds test_platform_textfile. The old value is
// put back, and an unset variable stays unset.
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
