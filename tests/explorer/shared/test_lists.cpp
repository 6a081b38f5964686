/*
 * Tests the list files. PathList and ValueList write one entry per CR LF line and read them back,
 * ListFilesByExtension collects base names from a folder, and every save format refuses a
 * read-only file. The ListFiles fixture swaps in a RecordingMessages sink with setAppMessages for
 * each test and restores the previous one afterwards, so messages shown by the code under test are
 * captured. put creates a file in the test's temporary folder, empty unless bytes are given.
 */
#include "explorer/shared/gridtextfile.h"
#include "explorer/shared/listfiles.h"
#include "explorer/shared/pathlist.h"
#include "explorer/shared/valuelist.h"
#include "platform/messages.h"
#include "platform/textfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <functional>
#include <sys/stat.h>

class ListFiles : public ::testing::Test {
protected:
    QTemporaryDir dir;
    RecordingMessages messages;
    Messages *previous = nullptr;
    void SetUp() override { previous = setAppMessages(&messages); }
    void TearDown() override { setAppMessages(previous); }
    QString path(const QString &name) const { return dir.filePath(name); }
    // A failed ASSERT_TRUE here returns from put only; the calling test goes on and fails at its
    // later checks.
    void put(const QString &name, const QByteArray &bytes = {})
    {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
};

TEST_F(ListFiles, PathListBytesAndEntries)
{
    // Paths are written as they are, blanks and empty entries included, each followed by CR LF,
    // and read back to the same list.
    const struct {
        const char *what;
        QStringList paths;
        QByteArray bytes;
    } cases[] = {
        {"three paths", {"/d/a.doc", "/d/b c.xls", "/d/c.ppt"}, "/d/a.doc\r\n/d/b c.xls\r\n/d/c.ppt\r\n"},
        {"blank line in the middle", {"/d/a.doc", "", "/d/c.ppt"}, "/d/a.doc\r\n\r\n/d/c.ppt\r\n"},
        {"blanks kept", {" /d/a.doc "}, " /d/a.doc \r\n"},
    };
    for (const auto &c : cases) {
        PathList::write(path("l.bdq"), c.paths);
        EXPECT_EQ(readBinaryFile(path("l.bdq")), c.bytes) << c.what;
        EXPECT_EQ(PathList::read(path("l.bdq")), c.paths) << c.what;
    }
    // Files written elsewhere: no final line end, LF only, Windows-1252.
    const struct {
        QByteArray bytes;
        QStringList paths;
    } reads[] = {
        {"a.doc\r\nb.doc", {"a.doc", "b.doc"}},
        {"a.doc\nb.doc\n", {"a.doc", "b.doc"}},
        {"\\\\server\\share\\r\xe9sum\xe9.doc\r\n", {QString::fromUtf8("\\\\server\\share\\r\xc3\xa9sum\xc3\xa9.doc")}},
        {"", {}},
    };
    // The empty file reads as an empty list, not as one empty path.
    for (const auto &r : reads) {
        put("in.bdq", r.bytes);
        EXPECT_EQ(PathList::read(path("in.bdq")), r.paths) << r.bytes.constData();
    }
}

TEST_F(ListFiles, PathListRefusesWhatItCannotHold)
{
    put("l.bdq", "/keep.doc\r\n");
    // A path holding an LF could not come back as one line, so write throws FileError and the
    // existing file keeps its bytes.
    EXPECT_THROW(PathList::write(path("l.bdq"), {"/a\nb.doc"}), FileError);
    EXPECT_EQ(readBinaryFile(path("l.bdq")), QByteArray("/keep.doc\r\n"));
    try {
        PathList::read(path("none.bdq"));
        FAIL();
    } catch (const FileError &e) {
        EXPECT_EQ(e.text(), "Cannot open file " + path("none.bdq"));
    }
}

TEST_F(ListFiles, ValueListLinesAndLineEnds)
{
    // An empty list writes an empty file while one empty value writes a single CR LF, so the two
    // read back apart.
    const struct {
        QStringList values;
        QByteArray bytes;
    } writes[] = {
        {{"Smith", "", " Jones "}, "Smith\r\n\r\n Jones \r\n"},
        {{}, ""},
        {{""}, "\r\n"},
    };
    for (const auto &w : writes) {
        ValueList::write(path("Author.txt"), w.values);
        EXPECT_EQ(readBinaryFile(path("Author.txt")), w.bytes);
        EXPECT_EQ(ValueList::read(path("Author.txt")), w.values);
    }
    // CR, LF and CR LF each end one line, and the last line needs no line end.
    put("mixed.txt", "a\rb\nc\r\nd");
    EXPECT_EQ(ValueList::read(path("mixed.txt")), (QStringList{"a", "b", "c", "d"}));
    EXPECT_THROW(ValueList::read(path("none.txt")), FileError);
}

TEST_F(ListFiles, ListsBaseNamesOfOneExtension)
{
    put("Rules.pqs");
    put("OTHER.PQS");
    put("notes.txt");
    put("x.pqsx");
    put("pqs");
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.pqs"));
    QStringList list{"already"};
    const QString cwd = QDir::currentPath();
    // The extension matches in any case but only after a dot: "x.pqsx", the bare "pqs" and the
    // folder "folder.pqs" are skipped. Names are appended after "already", the return value counts
    // only the new ones, and the current folder is left as it was.
    EXPECT_EQ(ListFilesByExtension(dir.path(), "pqs", list), 2);
    EXPECT_EQ(QDir::currentPath(), cwd);
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list.first(), "already");
    QStringList found = list.mid(1);
    // Sorted because the folder listing order is not fixed.
    found.sort();
    EXPECT_EQ(found, (QStringList{"OTHER", "Rules"}));
    EXPECT_TRUE(messages.entries.isEmpty());
}

TEST_F(ListFiles, InvalidFolderShowsMessageAndAppendsNothing)
{
    put("afile");
    // A missing path, a plain file and the empty string all count as invalid: 0 is returned,
    // nothing is appended and one message names the folder.
    for (const QString &folder : {path("missing"), path("afile"), QString()}) {
        messages.entries.clear();
        QStringList list;
        const QString cwd = QDir::currentPath();
        EXPECT_EQ(ListFilesByExtension(folder, "pqs", list), 0);
        EXPECT_TRUE(list.isEmpty());
        EXPECT_EQ(QDir::currentPath(), cwd);
        EXPECT_EQ(messages.texts(), QStringList{"Invalid Directory - " + folder});
    }
}

TEST_F(ListFiles, EveryFormatRefusesAReadOnlyFileAndKeepsIt)
{
    // Read-only by its mode bits: refused whoever runs the test, root included.
    const struct {
        const char *name;
        std::function<void(const QString &)> save;
    } cases[] = {
        {"list.bdq", [](const QString &p) { PathList::write(p, {"/d/a.doc"}); }},
        {"Category.dat", [](const QString &p) { ValueList::write(p, {"value"}); }},
        {"rules.pqs", [](const QString &p) { GridTextFile::saveToFile(GridModel(2, 2), p); }},
    };
    for (const auto &c : cases) {
        const QString p = path(c.name);
        put(c.name, "precious\r\n");
        ASSERT_EQ(::chmod(QFile::encodeName(p).constData(), 0444), 0);
        try {
            c.save(p);
            // ADD_FAILURE instead of FAIL so the loop still tries the other formats.
            ADD_FAILURE() << "saved over " << c.name;
        } catch (const FileError &e) {
            EXPECT_EQ(e.text(), "Cannot create " + p);
        }
        EXPECT_EQ(readBinaryFile(p), QByteArray("precious\r\n")) << c.name;
    }
    // Hidden files are counted too, so three entries show no save left a temporary file behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 3);
}
