/*
 * Checks the folder walk that appends file paths to a list, and the extension filter it uses, on a
 * small real tree built in a temporary folder. Each WalkTree test gets a fresh tree from SetUp. It
 * then calls FileCollector::AddFileNames with a start folder, a recursion flag, an output list and
 * an include list, and checks both the appended paths and the returned WalkResult. relative strips
 * the root so expected paths can be written short, and sorted makes comparisons independent of
 * walk order. The last tests call ExtensionFilter and FolderWalker::displayName directly, without
 * a tree.
 */
#include "listbuilder/filecollector.h"
#include "platform/folderwalker.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>
#include <sys/stat.h>

namespace {

// A/                 a.doc  b.txt  noext  dot.  link.doc -> a.doc  .hidden.doc
// A/.hid/            x.doc
// A/S/               c.doc  loop -> ..  (a directory link back up the tree)
// A/S/T/             d.DOC  e.xls
class WalkTree : public ::testing::Test {
protected:
    // Builds the tree drawn above the class. A failed ASSERT here stops the test before its body
    // runs. The links are made after the files and folders: link.doc points at a file, and S/loop
    // points back at root itself, so a walk that followed links would visit A a second time.
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        root = tmp.path() + "/A";
        for (const char *d : {"A", "A/.hid", "A/S", "A/S/T"})
            ASSERT_TRUE(QDir(tmp.path()).mkpath(d));
        // Paths are relative to root. .hidden.doc and .hid/x.doc have hidden names, and no
        // expectation below ever contains them.
        for (const char *f : {"a.doc", "b.txt", "noext", "dot.", ".hidden.doc", ".hid/x.doc", "S/c.doc",
                              "S/T/d.DOC", "S/T/e.xls"})
            touch(root + "/" + f);
        ASSERT_TRUE(QFile::link(root + "/a.doc", root + "/link.doc"));
        ASSERT_TRUE(QFile::link(root, root + "/S/loop"));
    }

    // Creates an empty file by opening it for writing. ASSERT_TRUE inside a void helper returns
    // only from the helper, so the calling test keeps running after a failure here.
    static void touch(const QString &path)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    }

    // Turns paths under root into short ones, e.g. root + "/S/c.doc" becomes "S/c.doc". Any other
    // path is kept whole, so a path with a wrong prefix shows up in full in the failure message.
    QStringList relative(const QStringList &paths) const
    {
        QStringList out;
        for (const QString &p : paths)
            out << (p.startsWith(root + "/") ? p.mid(root.size() + 1) : p);
        return out;
    }

    // Deleted with its contents when the fixture is destroyed, so every test starts from exactly
    // the tree SetUp builds.
    QTemporaryDir tmp;
    QString root;
};

// Takes the list by value, so the caller's list keeps its walk order.
QStringList sorted(QStringList l)
{
    l.sort();
    return l;
}

} // namespace

// Matching ignores case in both directions. An empty include entry lets through names without an
// extension, including "dot.". An empty list lets everything through. Each case also expects the
// folder to be entered and no name to be reported as unwritable.
TEST_F(WalkTree, IncludeListAndRecursion)
{
    const struct {
        bool recurse;
        QStringList include;
        QStringList expected;
    } cases[] = {
        {true, {"DOC"}, {"a.doc", "link.doc", "S/c.doc", "S/T/d.DOC"}},
        {true, {"doc"}, {"a.doc", "link.doc", "S/c.doc", "S/T/d.DOC"}},
        {false, {"DOC"}, {"a.doc", "link.doc"}},
        {true, {"txt", "XLS"}, {"b.txt", "S/T/e.xls"}},
        {false, {}, {"a.doc", "b.txt", "noext", "dot.", "link.doc"}},
        {true, {}, {"a.doc", "b.txt", "noext", "dot.", "link.doc", "S/c.doc", "S/T/d.DOC", "S/T/e.xls"}},
        // files without an extension pass only through an empty line
        {false, {"DOC", ""}, {"a.doc", "noext", "dot.", "link.doc"}},
        {false, {""}, {"noext", "dot."}},
        // typed with the dot: never matches
        {true, {".doc"}, {}},
    };
    for (const auto &c : cases) {
        // A copy, because AddFileNames rewrites the include list in place (see
        // IncludeListIsUpperCased).
        QStringList include = c.include;
        QStringList out;
        const WalkResult r = FileCollector::AddFileNames(root, c.recurse, out, include);
        EXPECT_TRUE(r.entered);
        EXPECT_EQ(sorted(relative(out)), sorted(c.expected)) << c.include.join(",").toStdString() << " recurse " << c.recurse;
        EXPECT_TRUE(r.unwritable.isEmpty());
    }
}

// Starting at root/S/../ must still give paths that begin with root + "/" and hold no "/.", so
// ".." is resolved before names are built. Depth counts the slashes after root and must never
// fall: all of A's files come before S's, and S's come before T's. With an empty include list the
// walk finds 8 files: five in A, c.doc, d.DOC and e.xls. loop and the hidden entries are left out.
TEST_F(WalkTree, BreadthFirstAbsolutePathsAndLinksNotFollowed)
{
    QStringList include;
    QStringList out{"kept"};
    // a roundabout spelling of the start folder still gives clean absolute paths
    FileCollector::AddFileNames(root + "/S/../", true, out, include);
    ASSERT_EQ(out.first(), "kept"); // appended, never cleared
    out.removeFirst();
    int lastDepth = 0;
    for (const QString &p : out) {
        EXPECT_TRUE(p.startsWith(root + "/")) << p.toStdString();
        EXPECT_FALSE(p.contains("/loop")) << p.toStdString();
        EXPECT_FALSE(p.contains("/.")) << p.toStdString();
        const int depth = int(relative({p}).first().count('/'));
        EXPECT_GE(depth, lastDepth) << "not breadth first at " << p.toStdString();
        lastDepth = depth;
    }
    EXPECT_EQ(out.size(), 8);
    // removeDuplicates returns how many it removed, so 0 means no path was appended twice.
    EXPECT_EQ(out.removeDuplicates(), 0);
}

// The caller's list comes back upper-cased, and the empty entry stays empty.
TEST_F(WalkTree, IncludeListIsUpperCased)
{
    QStringList include{"doc", "Xls", ""};
    QStringList out;
    FileCollector::AddFileNames(root, false, out, include);
    EXPECT_EQ(include, (QStringList{"DOC", "XLS", ""}));
}

// A missing folder, a plain file and an empty string all give entered == false, and out keeps only
// its earlier entry.
TEST_F(WalkTree, FolderThatCannotBeEnteredAddsNothing)
{
    for (const QString &folder : {root + "/missing", root + "/a.doc", QString()}) {
        QStringList include, out{"kept"};
        EXPECT_FALSE(FileCollector::AddFileNames(folder, true, out, include).entered) << folder.toStdString();
        EXPECT_EQ(out, QStringList{"kept"});
    }
}

// Only names that pass the filter are checked. "skipped\nby filter.txt" fails DOC and so is not
// reported. The four paths written are a.doc, link.doc, S/c.doc and S/T/d.DOC.
TEST_F(WalkTree, NamesWithLineBreaksAreLeftOutAndReported)
{
    touch(root + "/S/two\nlines.doc");
    touch(root + "/S/carriage\rreturn.doc");
    touch(root + "/S/skipped\nby filter.txt");
    QStringList include{"DOC"}, out;
    const WalkResult r = FileCollector::AddFileNames(root, true, out, include);
    EXPECT_EQ(sorted(r.unwritable), sorted({root + "/S/carriage\rreturn.doc", root + "/S/two\nlines.doc"}));
    for (const QString &p : out)
        EXPECT_FALSE(FileCollector::holdsLineBreak(p)) << p.toStdString();
    EXPECT_EQ(out.size(), 4);
}

// A folder with mode 0 whose name passes the filter is appended like a file. The mode is restored
// before the check, so the temporary folder can still be removed if the EXPECT fails.
TEST_F(WalkTree, SubfolderWithoutAccessCountsAsFile)
{
    ASSERT_TRUE(QDir(root).mkdir("locked.doc"));
    ASSERT_EQ(chmod(QFile::encodeName(root + "/locked.doc").constData(), 0), 0);
    QStringList include{"DOC"}, out;
    FileCollector::AddFileNames(root, false, out, include);
    chmod(QFile::encodeName(root + "/locked.doc").constData(), 0755);
    EXPECT_TRUE(out.contains(root + "/locked.doc"));
}

// Only the text after the last dot of the file name counts, upper-cased. A dot in a folder name or
// a trailing dot gives an empty extension.
TEST(ExtensionFilter, ExtensionOf)
{
    const struct { const char *path, *ext; } cases[] = {
        {"/a/b.doc", "DOC"}, {"/a/b.tar.gz", "GZ"}, {"/a/noext", ""}, {"/a/dot.", ""},
        {"/a.d/noext", ""}, {"/a/b.Doc", "DOC"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ExtensionFilter::extensionOf(c.path), QString(c.ext)) << c.path;
}

// Comparison folds case beyond ASCII, so Ü matches ü and ß matches SS. "/a.doc/noext" shows that a
// dot in a folder does not give an extension.
TEST(ExtensionFilter, Passes)
{
    const struct {
        QStringList include;
        const char *path;
        bool passes;
    } cases[] = {
        {{"DOC"}, "/a/b.DoC", true},          {{"DOC"}, "/a/b.docx", false},
        {{"DOC"}, "/a.doc/noext", false},      {{"DOC", ""}, "/a.doc/noext", true},
        {{""}, "/a/dot.", true},               {{"ÜBER"}, "/a/b.über", true},
        {{"über"}, "/a/b.ÜBER", true},         {{"STRASSE"}, "/a/b.straße", true},
        {{}, "/a/anything", true},             {{"XLS"}, "/a/b.doc", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ExtensionFilter(c.include).passes(QString::fromUtf8(c.path)), c.passes) << c.path;
}

// Expected result: the Latin-1 file and the Latin-1 folder are reported with \xE9 escapes, and
// nothing inside the folder is added. caf\xe9.txt is not reported because it fails the filter. The
// five paths are a.doc, link.doc, S/c.doc, S/T/d.DOC and the U+FFFD name, and each one exists on
// disk.
TEST_F(WalkTree, NamesThatAreNotUtf8AreLeftOutAndReported)
{
    // Names in another encoding (a Latin-1 é) cannot be written to a list and read back.
    const QByteArray s = QFile::encodeName(root + "/S/");
    for (const QByteArray &name : {QByteArray("caf\xe9.doc"), QByteArray("caf\xe9.txt")})
        ASSERT_EQ(::close(::open((s + name).constData(), O_CREAT | O_WRONLY, 0644)), 0);
    ASSERT_EQ(::mkdir((s + "d\xe9").constData(), 0755), 0);
    ASSERT_EQ(::close(::open((s + "d\xe9/inner.doc").constData(), O_CREAT | O_WRONLY, 0644)), 0);
    touch(root + "/S/" + QString::fromUtf8("\xef\xbf\xbd.doc")); // a real U+FFFD is a valid name

    QStringList include{"DOC"}, out;
    const WalkResult r = FileCollector::AddFileNames(root, true, out, include);
    EXPECT_EQ(sorted(relative(r.undecodable)), sorted({"S/caf\\xE9.doc", "S/d\\xE9"}));
    EXPECT_TRUE(r.unwritable.isEmpty());
    EXPECT_EQ(out.size(), 5);
    for (const QString &p : out)
        EXPECT_TRUE(QFileInfo::exists(p)) << p.toStdString();

    // Not a recursive walk: the folder is not named, the file still is.
    out.clear();
    // Without recursion the folder is never entered, so only the file name is reported.
    EXPECT_EQ(relative(FileCollector::AddFileNames(root + "/S", false, out, include).undecodable),
              QStringList{"S/caf\\xE9.doc"});
    // The temporary folder cannot remove names it cannot spell.
    for (const QByteArray &name : {QByteArray("caf\xe9.doc"), QByteArray("caf\xe9.txt"), QByteArray("d\xe9/inner.doc")})
        ::unlink((s + name).constData());
    ::rmdir((s + "d\xe9").constData());
}

// Valid UTF-8 runs are kept, including a real U+FFFD. Each byte that is not valid UTF-8 becomes \x
// plus two upper-case hex digits, so a lone lead byte \xc3 is escaped as well.
TEST(FileCollectorNames, DisplayNameEscapesOnlyBadBytes)
{
    const struct { QByteArray name; QString shown; } cases[] = {
        {"plain.doc", "plain.doc"},
        {"caf\xe9.doc", "caf\\xE9.doc"},
        {"\xc3\xa9t\xe9", QString::fromUtf8("\xc3\xa9t") + "\\xE9"},
        {"\xc3", "\\xC3"},
        {"\xef\xbf\xbd\xff", QString::fromUtf8("\xef\xbf\xbd") + "\\xFF"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FolderWalker::displayName(c.name), c.shown) << c.name.toHex().constData();
}
