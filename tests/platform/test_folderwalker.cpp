/*
 * Tests FolderWalker's synchronous walk, its mask rules and its threaded form. WalkerTree builds a
 * small tree with a hidden file, a hidden folder, a working link, a broken link, a folder link
 * back to the root and mixed-case names. It compares results as sorted paths relative to that
 * root. WalkerThread builds twenty folders of two hundred empty .doc files, enough that a threaded
 * walk delivers found more than once. It checks the order of found and finished, cancelling and
 * restarting against the synchronous walk. Its QCoreApplication is created once and kept for the
 * run.
 */
#include "platform/folderwalker.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// R/                 a.doc  B.XLS  c.Doc.txt  noext  .hidden.doc  link.doc -> a.doc  broken.doc -> nowhere
// R/.hid/            x.doc
// R/S/               c.ppt  up -> ..   (a folder link back up the tree)
// R/S/T/             d.DOC  e.docx
class WalkerTree : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        root = tmp.path() + "/R";
        for (const char *d : {"R", "R/.hid", "R/S", "R/S/T"})
            ASSERT_TRUE(QDir(tmp.path()).mkpath(d));
        for (const char *f : {"a.doc", "B.XLS", "c.Doc.txt", "noext", ".hidden.doc", ".hid/x.doc", "S/c.ppt",
                              "S/T/d.DOC", "S/T/e.docx"})
            write(root + "/" + f, "12345");
        // link.doc points at a.doc and is listed like a file. broken.doc points nowhere and
        // appears in no expected list.
        ASSERT_TRUE(QFile::link(root + "/a.doc", root + "/link.doc"));
        ASSERT_TRUE(QFile::link(root + "/nowhere", root + "/broken.doc"));
        // S/up leads back to R; following it would loop, which the breadth-first test checks does
        // not happen.
        ASSERT_TRUE(QFile::link(root, root + "/S/up"));
    }

    static void write(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
        f.write(bytes);
    }

    // Strips the root and its slash and then sorts, so expectations do not depend on walk order.
    // For example, root /t/R and path /t/R/S/c.ppt give S/c.ppt.
    QStringList relative(const QList<FoundFile> &hits) const
    {
        QStringList out;
        for (const FoundFile &f : hits)
            out << f.path().mid(root.size() + 1);
        out.sort();
        return out;
    }

    QTemporaryDir tmp;
    QString root;
};

// Fills only masks and the recursion flag; every other option keeps its default.
FolderWalker::Options options(QStringList masks, bool recursive = true)
{
    FolderWalker::Options o;
    o.masks = std::move(masks);
    o.recursive = recursive;
    return o;
}

} // namespace

TEST_F(WalkerTree, MasksAndRecursion)
{
    // Masks ignore case, and they may come as one ;-separated string with blanks and empty parts.
    // A name's last extension must equal the mask's. No masks and *.* both take every listed file
    // in the folder, noext included. The hidden names, everything in .hid and broken.doc are never
    // listed.
    const struct {
        QStringList masks;
        bool recursive;
        QStringList expected;
    } cases[] = {
        {{"*.doc;*.xls;*.ppt"}, true, {"B.XLS", "S/T/d.DOC", "S/c.ppt", "a.doc", "link.doc"}},
        {{"*.DOC", "*.Xls"}, false, {"B.XLS", "a.doc", "link.doc"}},
        // a longer extension is not the mask's extension
        {{"*.docx"}, true, {"S/T/e.docx"}},
        {{" *.ppt ; ;"}, true, {"S/c.ppt"}},
        {{"?.doc"}, true, {"S/T/d.DOC", "a.doc"}},
        {{"c.*"}, true, {"S/c.ppt", "c.Doc.txt"}},
        {{}, false, {"B.XLS", "a.doc", "c.Doc.txt", "link.doc", "noext"}},
        {{"*.*"}, false, {"B.XLS", "a.doc", "c.Doc.txt", "link.doc", "noext"}},
        {{"*.pdf"}, true, {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(relative(FolderWalker::walk(root, options(c.masks, c.recursive))), c.expected)
            << c.masks.join('|').toStdString() << " recursive " << c.recursive;
}

TEST_F(WalkerTree, HitCarriesFolderSizeAndTimes)
{
    // a roundabout spelling of the root still gives a clean folder
    const QList<FoundFile> hits = FolderWalker::walk(root + "/S/../S/T/", options({"d.doc"}));
    ASSERT_EQ(hits.size(), 1);
    const FoundFile &f = hits.first();
    // The folder comes back with neither .. parts nor a trailing slash: R/S/../S/T/ gives R/S/T.
    EXPECT_EQ(f.folder, root + "/S/T");
    EXPECT_EQ(f.name, "d.DOC");
    EXPECT_EQ(f.size, 5);
    // modified is the file's last-modified time in UTC.
    EXPECT_EQ(f.modified, QFileInfo(f.path()).lastModified().toUTC());
    EXPECT_TRUE(f.modified.isValid());

    const FoundFile link = FolderWalker::walk(root, options({"link.doc"}, false)).value(0);
    EXPECT_EQ(link.size, 5) << "a link counts as the file it points to";

    // Walking / without recursion and with a mask no name matches returns nothing.
    const QList<FoundFile> rootHits = FolderWalker::walk("/", options({"no such file here"}, false));
    EXPECT_TRUE(rootHits.isEmpty());
    // path() must not double the slash when the folder is /.
    EXPECT_EQ((FoundFile{"/", "x", 0, {}, {}}.path()), "/x");
}

TEST_F(WalkerTree, FolderLoopIsNotFollowedAndOrderIsBreadthFirst)
{
    const QList<FoundFile> hits = FolderWalker::walk(root, options({}));
    QStringList paths;
    int lastDepth = 0;
    for (const FoundFile &f : hits) {
        const QString rel = f.path().mid(root.size() + 1);
        // No hit may pass through S/up, which would walk R a second time.
        EXPECT_FALSE(rel.contains("up/")) << rel.toStdString();
        EXPECT_FALSE(f.folder.endsWith('/')) << f.folder.toStdString();
        // Each hit is at least as many slashes deep as the one before it, the order a
        // breadth-first walk gives.
        EXPECT_GE(rel.count('/'), lastDepth) << rel.toStdString();
        lastDepth = int(rel.count('/'));
        paths << rel;
    }
    // Eight hits: a.doc, B.XLS, c.Doc.txt, noext and link.doc in R, S/c.ppt, S/T/d.DOC and
    // S/T/e.docx. Each must appear only once.
    EXPECT_EQ(paths.size(), 8);
    EXPECT_EQ(paths.removeDuplicates(), 0);
}

TEST_F(WalkerTree, StartFolderThatCannotBeEntered)
{
    // A missing folder, a file, a path that leads to no folder and an empty string must each give
    // entered false, and the callback must never be called.
    for (const QString &start : {root + "/missing", root + "/a.doc", root + "/S/up/../nope", QString()}) {
        int calls = 0;
        const auto outcome = FolderWalker::walk(start, options({}), [&](FoundFile &&) { ++calls; });
        EXPECT_FALSE(outcome.entered) << start.toStdString();
        EXPECT_EQ(calls, 0);
    }
    EXPECT_TRUE(FolderWalker::walk(root, options({}), [](FoundFile &&) {}).entered);
}

// Decided by the mode bits as well as by access, so the case holds for root too.
TEST_F(WalkerTree, FolderClosedToAllIsSkippedOrReportedAsFile)
{
    ASSERT_TRUE(QDir(root).mkpath("locked.doc/inner"));
    write(root + "/locked.doc/inner/hidden-by-lock.doc", "x");
    const QByteArray locked = QFile::encodeName(root + "/locked.doc");
    ASSERT_EQ(chmod(locked.constData(), 0), 0);
    EXPECT_FALSE(FolderWalker::canEnter(root + "/locked.doc"));

    FolderWalker::Options o = options({"*.doc"});
    const QStringList skipped = relative(FolderWalker::walk(root, o));
    // With lockedFoldersAsFiles set, the closed folder is listed like a file because its name
    // matches *.doc. Without it, the folder and everything inside it are skipped.
    o.lockedFoldersAsFiles = true;
    const QStringList asFile = relative(FolderWalker::walk(root, o));
    // Mode restored so QTemporaryDir can remove the folder's contents at the end.
    chmod(locked.constData(), 0755);

    EXPECT_EQ(skipped, (QStringList{"S/T/d.DOC", "a.doc", "link.doc"}));
    EXPECT_EQ(asFile, (QStringList{"S/T/d.DOC", "a.doc", "link.doc", "locked.doc"}));
}

// splitMasks trims blanks and drops empty parts. In matchesMask, * and ? work as in file globs and
// case is ignored. The mask's extension must end the name, so report.doc.bak fails and "doc" lacks
// the dot. An empty mask matches anything, and | is an ordinary character.
TEST(FolderWalkerMasks, SplitAndMatch)
{
    EXPECT_EQ(FolderWalker::splitMasks({"*.doc;*.xls", " *.ppt ", ";;"}), (QStringList{"*.doc", "*.xls", "*.ppt"}));
    const struct {
        const char *name, *masks;
        bool matches;
    } cases[] = {
        {"Report.DOC", "*.doc", true},  {"report.doc.bak", "*.doc", false}, {"a.doc", "*.xls;*.DOC", true},
        {"ab", "a?", true},            {"a", "a?", false},                  {"anything", "", true},
        {"x|y.doc", "*.doc", true},    {"doc", "*.doc", false},             {"a.b.c", "*.*.*", true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FolderWalker::matchesMask(c.name, {c.masks}), c.matches) << c.name << " " << c.masks;
}

// A wide tree for the threaded cases: enough files that a walk spans many batches.
class WalkerThread : public ::testing::Test {
protected:
    static constexpr int Folders = 20, FilesPerFolder = 200;

    static void SetUpTestSuite()
    {
        static int argc = 1;
        static char name[] = "test_folderwalker";
        static char *argv[] = {name, nullptr};
        // Only one QCoreApplication may exist. It is made only if none exists yet, and it is never
        // deleted.
        if (!QCoreApplication::instance())
            new QCoreApplication(argc, argv); // kept for the whole run
    }

    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        for (int d = 0; d < Folders; ++d) {
            const QString dir = tmp.path() + QString("/f%1").arg(d);
            ASSERT_TRUE(QDir().mkpath(dir));
            for (int i = 0; i < FilesPerFolder; ++i) {
                QFile f(dir + QString("/n%1.doc").arg(i));
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            }
        }
    }

    // Runs the event loop until the walker has finished.
    static void waitFinished(QSignalSpy &finished)
    {
        // WaitForMoreEvents blocks for up to 50 ms while nothing arrives, so the loop does not
        // spin while the walker's thread works.
        while (finished.isEmpty())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }

    QTemporaryDir tmp;
};

TEST_F(WalkerThread, BatchesArriveBeforeFinishedAndMatchTheSynchronousWalk)
{
    FolderWalker walker;
    QStringList events;
    QList<FoundFile> delivered;
    QObject::connect(&walker, &FolderWalker::found, [&](const QList<FoundFile> &batch) {
        events << "found";
        EXPECT_FALSE(batch.isEmpty());
        delivered += batch;
    });
    QObject::connect(&walker, &FolderWalker::finished, [&](bool cancelled) {
        events << (cancelled ? "cancelled" : "finished");
        // isRunning is already false by the time finished is emitted.
        EXPECT_FALSE(walker.isRunning());
    });
    QSignalSpy finished(&walker, &FolderWalker::finished);
    // Started with *.DOC but compared against a *.doc walk; masks ignore case, so both must give
    // all 4000 files.
    walker.start(tmp.path(), options({"*.DOC"}));
    EXPECT_TRUE(walker.isRunning());
    waitFinished(finished);

    ASSERT_GE(events.size(), 2);
    // finished is the last event and comes once, so every found batch arrived before it.
    EXPECT_EQ(events.last(), "finished");
    EXPECT_EQ(events.count("finished") + events.count("cancelled"), 1);
    const QList<FoundFile> expected = FolderWalker::walk(tmp.path(), options({"*.doc"}));
    ASSERT_EQ(delivered.size(), Folders * FilesPerFolder);
    ASSERT_EQ(delivered.size(), expected.size());
    // The batches, joined in arrival order, equal the synchronous result path for path.
    for (qsizetype i = 0; i < expected.size(); ++i)
        ASSERT_EQ(delivered[i].path(), expected[i].path()) << i;
}

TEST_F(WalkerThread, CancelStopsTheWalk)
{
    // Synchronous: a flag raised by the hit callback stops before the next file.
    std::atomic_bool stop{false};
    int seen = 0;
    const auto outcome = FolderWalker::walk(tmp.path(), options({}), [&](FoundFile &&) {
        if (++seen == 10)
            stop = true;
    }, &stop);
    EXPECT_TRUE(outcome.cancelled);
    EXPECT_EQ(seen, 10);

    // Threaded: cancel on the first batch; the walk ends as cancelled, and nothing comes after.
    FolderWalker walker;
    qsizetype delivered = 0;
    QObject::connect(&walker, &FolderWalker::found, [&](const QList<FoundFile> &batch) {
        delivered += batch.size();
        // Cancels from inside the first found slot, while the walk is still going.
        walker.cancel();
    });
    QSignalSpy finished(&walker, &FolderWalker::finished);
    walker.start(tmp.path(), options({}));
    waitFinished(finished);
    ASSERT_EQ(finished.size(), 1);
    // finished carries true when the walk was cancelled.
    EXPECT_TRUE(finished.first().first().toBool());
    EXPECT_FALSE(walker.isRunning());
    const qsizetype atFinish = delivered;
    // A batch still queued when finished arrived must not reach the slot after it.
    QCoreApplication::processEvents();
    EXPECT_EQ(delivered, atFinish);

    // Cancel asked for before any batch came: still reported as cancelled.
    FolderWalker early;
    QSignalSpy earlyFinished(&early, &FolderWalker::finished);
    early.start(tmp.path(), options({}));
    // Cancelled straight after start, before the event loop has run, so no batch has been
    // delivered yet.
    early.cancel();
    waitFinished(earlyFinished);
    EXPECT_TRUE(earlyFinished.first().first().toBool());
}

TEST_F(WalkerThread, RestartDropsTheEarlierWalk)
{
    FolderWalker walker;
    QStringList folders;
    QObject::connect(&walker, &FolderWalker::found, [&](const QList<FoundFile> &batch) {
        for (const FoundFile &f : batch)
            folders << f.folder;
    });
    QSignalSpy finished(&walker, &FolderWalker::finished);
    walker.start(tmp.path(), options({}));
    // The second start replaces the first before any event is processed. Only files from f3 may
    // arrive, and finished comes once.
    walker.start(tmp.path() + "/f3", options({}));
    waitFinished(finished);
    QCoreApplication::processEvents();
    EXPECT_EQ(finished.size(), 1);
    folders.removeDuplicates();
    EXPECT_EQ(folders, QStringList{tmp.path() + "/f3"});

    // A walker destroyed mid-walk stops its thread and delivers nothing after.
    auto *gone = new FolderWalker;
    gone->start(tmp.path(), options({}));
    delete gone;
    QCoreApplication::processEvents();
}
