// The contents index over 10,000 document copies: the folder walk, the reading pass and
// the HTML pages, beside the property store's plain read of the same documents.
// Counters: documents per second; resident memory the finished index holds per document;
// page writing at several sizes (documents per second stay flat when it is linear).
#include "explorer/contentsindex/indexhtmlbuilder.h"
#include "explorer/contentsindex/indexreadpass.h"
#include "explorer/shared/progresssink.h"
#include "platform/folderwalker.h"
#include "platform/messages.h"
#include "platform/propertystore/propertystore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <unistd.h>

namespace {

// The largest tree; BM_WritePages and BM_WholeIndex also run at 2,500 and 5,000, so their
// documents per second can be compared across sizes.
constexpr int MaxDocuments = 10000;
// Tree puts document i in folder f(i / 100): 10,000 documents fill folders f0 to f99, and document
// 250 lands in f2.
constexpr int PerFolder = 100;

// The tags every read pass is asked for; Subject and Category are also what entrySettings names as
// the description and classification tags.
const QStringList DisplayTags {QStringLiteral("Author"), QStringLiteral("Category"), QStringLiteral("Keywords"),
                               QStringLiteral("Language"), QStringLiteral("Subject")};

// Source documents with a category each, made once, copied into the trees.
struct Sources {
    QTemporaryDir dir;
    QStringList files;
    // Eight sources cycle through the four fixtures, so each fixture is copied twice (i and i +
    // 4). Sources 0 to 6 get "Category i"; source 7, the second unicode.doc, gets no category
    // here, so the trees hold documents without one.
    Sources()
    {
        const char *const fixtures[] = {"sample.doc", "sample.xls", "nocustom.xls", "unicode.doc"};
        for (int i = 0; i < 8; ++i) {
            const QString fixture = QString::fromLatin1(fixtures[i % 4]);
            const QString target = dir.filePath(QStringLiteral("%1-%2").arg(i).arg(fixture));
            QFile::copy(QStringLiteral(BRCT_FIXTURES "/") + fixture, target);
            // Made owner-writable before the property reader opens the copy and commits to it.
            QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
            auto doc = createPropertyReader()->getdocumentproperties(target);
            if (i < 7)
                doc->setBuiltIn(QStringLiteral("Category"), QStringLiteral("Category %1").arg(i));
            doc->commit();
            files << target;
        }
    }
};

// A tree of `count` documents in folders of 100, made once per size.
struct Tree {
    QTemporaryDir dir;
    QStringList paths;
    explicit Tree(int count)
    {
        // Built on the first Tree of any size and shared by all of them; its temporary folder
        // lives until the program exits.
        static Sources sources;
        for (int i = 0; i < count; ++i) {
            const QString folder = dir.filePath(QStringLiteral("f%1").arg(i / PerFolder));
            if (i % PerFolder == 0)
                QDir().mkpath(folder);
            // Documents take the eight sources in turn: document 9 copies source 1, the first
            // sample.xls, and becomes f0/d9.xls.
            const QString source = sources.files.at(i % sources.files.size());
            // Keeping the source's suffix is what lets walk's masks find the copy.
            const QString target = folder + QStringLiteral("/d%1.%2").arg(i).arg(QFileInfo(source).suffix());
            QFile::copy(source, target);
            paths << target;
        }
    }
};

// One tree per count, cached in a static map: the first call for a count copies all its files, and
// later calls reuse them. Each benchmark calls this before its timed loop, so making the tree is
// never timed.
Tree &treeOf(int count)
{
    static std::map<int, std::unique_ptr<Tree>> trees;
    auto &tree = trees[count];
    if (!tree)
        tree = std::make_unique<Tree>(count);
    return *tree;
}

// Resident memory of the process now, in kilobytes.
double residentKilobytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    // The second field of statm is the resident page count; for example, 25,000 pages of 4,096
    // bytes give 100,000 KB. When the file can't be opened or has fewer than two fields, 0 comes
    // back.
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toDouble() * double(getpagesize()) / 1024.0 : 0;
}

// useDrivePath picks the link form that BM_ReadPass varies through range 1; the others always pass
// false.
IndexEntrySettings entrySettings(const QString &root, bool multiPage, bool useDrivePath = false)
{
    IndexEntrySettings settings;
    settings.descriptionTag = QStringLiteral("Subject");
    settings.classificationTag = QStringLiteral("Category");
    settings.link = {root, useDrivePath, multiPage, QStringLiteral("meta_ndx")};
    return settings;
}

// The input keeps a pointer to `index`, so the index must outlive every build from it. multiPage
// is copied from the link settings, so the page layout agrees with the links the read pass wrote.
IndexHtmlInput pagesOf(const CategoryIndex &index, const QString &root, const IndexEntrySettings &settings)
{
    IndexHtmlInput input;
    input.startFolder = root;
    input.output.multiPage = settings.link.multiPage;
    input.classificationTag = settings.classificationTag;
    input.nodes = index.treeNodes();
    input.index = &index;
    input.readLinks = settings.link;
    return input;
}

// Full paths of every .doc, .xls and .ppt under root, with details turned off.
QStringList walk(const QString &root)
{
    FolderWalker::Options options;
    options.masks = FolderWalker::splitMasks({QStringLiteral("*.doc;*.xls;*.ppt")});
    options.details = false;
    QStringList found;
    for (const FoundFile &file : FolderWalker::walk(root, options))
        found << file.folder + QLatin1Char('/') + file.name;
    return found;
}

void BM_PlainRead(benchmark::State &state)
{
    Tree &tree = treeOf(int(state.range(0)));
    for (auto _ : state) {
        // A new reader in each iteration, so its setup is counted with the reads; only the Title
        // of each document is fetched.
        auto reader = createPropertyReader();
        for (const QString &path : tree.paths) {
            auto doc = reader->getdocumentproperties(path);
            benchmark::DoNotOptimize(doc->builtIn(QStringLiteral("Title")));
        }
    }
    // Documents times iterations as a rate: 10,000 documents read in 2 s give 5,000 docs/s.
    state.counters["docs/s"] = benchmark::Counter(double(state.range(0)) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_ListBuild(benchmark::State &state)
{
    Tree &tree = treeOf(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(walk(tree.dir.path()));
    state.counters["docs/s"] = benchmark::Counter(double(state.range(0)) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_ReadPass(benchmark::State &state)
{
    Tree &tree = treeOf(int(state.range(0)));
    for (auto _ : state) {
        CategoryIndex index;
        RecordingProgress progress;
        RecordingMessages messages;
        // A fresh index in each iteration, so no run adds to an earlier one's entries.
        IndexReadPass(progress, messages)
            .ReadIndexDocuments(tree.paths, DisplayTags, IndexEntryWriter(entrySettings(tree.dir.path(), false, state.range(1) != 0)), index,
                                [] { return true; });
        benchmark::DoNotOptimize(index.documentCount());
    }
    state.counters["docs/s"] = benchmark::Counter(double(state.range(0)) * double(state.iterations()), benchmark::Counter::kIsRate);
}

// Composing the pages (range 2: 0 = kept in memory, 1 = written to disk); documents per
// second stay flat as the pages grow when composing is linear.
void BM_WritePages(benchmark::State &state)
{
    Tree &tree = treeOf(int(state.range(0)));
    const bool multiPage = state.range(1) != 0;
    CategoryIndex index;
    RecordingProgress progress;
    RecordingMessages messages;
    const IndexEntrySettings settings = entrySettings(tree.dir.path(), multiPage);
    // The index is read once, outside the timed loop, so only composing the pages is timed.
    IndexReadPass(progress, messages).ReadIndexDocuments(tree.paths, DisplayTags, IndexEntryWriter(settings), index, [] { return true; });
    index.moveUnknownLast();
    const IndexHtmlInput input = pagesOf(index, tree.dir.path(), settings);
    qint64 bytes = 0;
    // This writer only adds up the page sizes. When range 2 is 1, a default-constructed PageWriter
    // goes to the builder instead.
    IndexHtmlBuilder::PageWriter inMemory = [&bytes](const QString &, const QByteArray &page) { bytes += page.size(); };
    for (auto _ : state) {
        const IndexHtmlReport report = IndexHtmlBuilder(messages, state.range(2) ? IndexHtmlBuilder::PageWriter() : inMemory).build(input);
        // A build that reports itself incomplete stops this benchmark with an error.
        if (!report.complete())
            state.SkipWithError("pages not written");
    }
    state.counters["docs/s"] = benchmark::Counter(double(state.range(0)) * double(state.iterations()), benchmark::Counter::kIsRate);
}

// The whole index: walk, read and pages; the memory the finished index holds per document.
void BM_WholeIndex(benchmark::State &state)
{
    Tree &tree = treeOf(int(state.range(0)));
    double held = 0;
    for (auto _ : state) {
        const double before = residentKilobytes();
        CategoryIndex index;
        RecordingProgress progress;
        RecordingMessages messages;
        const IndexEntrySettings settings = entrySettings(tree.dir.path(), false);
        IndexReadPass(progress, messages)
            .ReadIndexDocuments(walk(tree.dir.path()), DisplayTags, IndexEntryWriter(settings), index, [] { return true; });
        index.moveUnknownLast();
        IndexHtmlBuilder(messages).build(pagesOf(index, tree.dir.path(), settings));
        held = residentKilobytes() - before;
    }
    state.counters["docs/s"] = benchmark::Counter(double(state.range(0)) * double(state.iterations()), benchmark::Counter::kIsRate);
    // For example, 20,000 KB held over 10,000 documents is 2,048 bytes per document.
    state.counters["held B/doc"] = held * 1024.0 / double(state.range(0));
}

} // namespace

BENCHMARK(BM_PlainRead)->Arg(MaxDocuments)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ListBuild)->Arg(MaxDocuments)->Unit(benchmark::kMillisecond);
// range 1: links relative (0) or by drive and path (1)
BENCHMARK(BM_ReadPass)->Args({MaxDocuments, 0})->Args({MaxDocuments, 1})->Unit(benchmark::kMillisecond)->Iterations(1);
// Three sizes times two page layouts times two writers give twelve runs.
BENCHMARK(BM_WritePages)->ArgsProduct({{2500, 5000, MaxDocuments}, {0, 1}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholeIndex)->Arg(2500)->Arg(5000)->Arg(MaxDocuments)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
