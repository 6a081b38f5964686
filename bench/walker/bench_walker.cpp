// The folder walk over 100,000 files, synchronous and on its worker thread; how long the
// receiving thread's event loop stalls while the hits come in; how long a stop takes; and the
// list builder's cost per file at 10,000 and at 100,000 files.
#include "listbuilder/collectedlist.h"
#include "listbuilder/filecollector.h"
#include "platform/folderwalker.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <malloc.h>
#include <map>

namespace {
constexpr int TopFolders = 10, FilesPerFolder = 500;

// root/topT/subS/ with FilesPerFolder files each; a third of them .txt, names in mixed case.
QString makeTree(const QString &root, int files)
{
    const int subFolders = files / (TopFolders * FilesPerFolder);
    for (int t = 0; t < TopFolders; ++t) {
        for (int s = 0; s < subFolders; ++s) {
            const QString dir = root + QStringLiteral("/Top%1/sub%2").arg(t).arg(s);
            QDir().mkpath(dir);
            for (int f = 0; f < FilesPerFolder; ++f) {
                QFile file(dir + QStringLiteral("/Report %1.%2").arg(f).arg(f % 3 ? "Doc" : "txt"));
                file.open(QIODevice::WriteOnly);
            }
        }
    }
    return root;
}

// The trees are made once per run and removed at exit.
const QString &tree(int files)
{
    static QTemporaryDir tmp;
    static std::map<int, QString> made;
    auto it = made.find(files);
    if (it == made.end())
        it = made.emplace(files, makeTree(tmp.path() + QStringLiteral("/t%1").arg(files), files)).first;
    return it->second;
}

FolderWalker::Options searchOptions()
{
    FolderWalker::Options o;
    o.masks = {QStringLiteral("*.doc;*.xls;*.ppt")};
    return o;
}

std::map<std::string, double> summary;

void WalkSynchronous(benchmark::State &state)
{
    const QString &root = tree(100000);
    qint64 hits = 0;
    for (auto _ : state) {
        const QList<FoundFile> found = FolderWalker::walk(root, searchOptions());
        hits += found.size();
    }
    state.counters["hits/s"] = benchmark::Counter(double(hits), benchmark::Counter::kIsRate);
}
BENCHMARK(WalkSynchronous)->Unit(benchmark::kMillisecond);

// The receiver does what a search window does with each hit: keeps it once, compared
// without regard to case.
void WalkThreaded(benchmark::State &state)
{
    const QString &root = tree(100000);
    double worstGap = 0;
    qint64 hits = 0, batches = 0;
    for (auto _ : state) {
        FolderWalker walker;
        QStringList foundFiles;
        QSet<QString> seen;
        QEventLoop loop;
        QObject::connect(&walker, &FolderWalker::found, [&](const QList<FoundFile> &batch) {
            ++batches;
            for (const FoundFile &f : batch) {
                const QString path = f.path();
                if (!seen.contains(path.toCaseFolded())) {
                    seen.insert(path.toCaseFolded());
                    foundFiles.append(path);
                }
            }
        });
        QObject::connect(&walker, &FolderWalker::finished, &loop, &QEventLoop::quit);
        QElapsedTimer sinceTick;
        QTimer ticker;
        ticker.setInterval(10);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            worstGap = std::max(worstGap, double(sinceTick.nsecsElapsed()) / 1e6);
            sinceTick.restart();
        });
        ticker.start();
        sinceTick.start();
        walker.start(root, searchOptions());
        loop.exec();
        hits += foundFiles.size();
    }
    state.counters["hits/s"] = benchmark::Counter(double(hits), benchmark::Counter::kIsRate);
    state.counters["batches"] = benchmark::Counter(double(batches), benchmark::Counter::kAvgIterations);
    state.counters["worst_tick_gap_ms"] = worstGap;
    summary["longest event-loop gap with a 10 ms timer (ms)"] = worstGap;
}
BENCHMARK(WalkThreaded)->Unit(benchmark::kMillisecond);

// From cancel() to `finished`, asked for once the first hits have arrived.
void StopThreaded(benchmark::State &state)
{
    const QString &root = tree(100000);
    double worst = 0;
    for (auto _ : state) {
        FolderWalker walker;
        QEventLoop loop;
        QElapsedTimer sinceCancel;
        QObject::connect(&walker, &FolderWalker::found, [&](const QList<FoundFile> &) {
            if (!sinceCancel.isValid()) {
                sinceCancel.start();
                walker.cancel();
            }
        });
        QObject::connect(&walker, &FolderWalker::finished, [&](bool cancelled) {
            if (cancelled && sinceCancel.isValid())
                worst = std::max(worst, double(sinceCancel.nsecsElapsed()) / 1e6);
            loop.quit();
        });
        walker.start(root, searchOptions());
        loop.exec();
    }
    state.counters["worst_stop_ms"] = worst;
    summary["longest stop, cancel() to finished (ms)"] = worst;
}
BENCHMARK(StopThreaded)->Unit(benchmark::kMillisecond)->Iterations(20);

// Add Directory with the include list DOC: of the whole tree at once, or of its top folders
// one after the other (every merge after the first meets a held list). Returns the list's size.
int addDirectory(const QString &root, bool perTopFolder)
{
    CollectedList list;
    QStringList include{QStringLiteral("DOC")};
    const QStringList folders = perTopFolder ? QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)
                                             : QStringList{QString()};
    for (const QString &f : folders) {
        QStringList batch;
        FileCollector::AddFileNames(f.isEmpty() ? root : root + '/' + f, true, batch, include);
        list.AddItemsToListView(batch);
    }
    return list.count();
}

// Add Directory, timed by the benchmark library.
void ListBuilder(benchmark::State &state)
{
    const int files = int(state.range(0));
    const bool perTopFolder = state.range(1) != 0;
    const QString &root = tree(files);
    qint64 added = 0;
    for (auto _ : state)
        added += addDirectory(root, perTopFolder);
    state.counters["time/file"] =
        benchmark::Counter(double(added), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(ListBuilder)
    ->ArgsProduct({{10000, 100000}, {0, 1}})
    ->ArgNames({"files", "per_top_folder"})
    ->Unit(benchmark::kMillisecond);

// The ratio itself, measured so that other load on the machine falls on both sizes alike:
// runs at 10,000 and at 100,000 files alternate, each timed on this thread's CPU clock, and
// the lowest cost per file of each size over the rounds is kept.
double threadCpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e9 + double(t.tv_nsec);
}

double addDirectoryNsPerFile(const QString &root, bool perTopFolder)
{
    const double start = threadCpuNs();
    const int added = addDirectory(root, perTopFolder);
    return (threadCpuNs() - start) / double(added);
}

void ListBuilderRatio(benchmark::State &state)
{
    const bool perTopFolder = state.range(0) != 0;
    const QString &small = tree(10000), &large = tree(100000);
    double bestSmall = 1e18, bestLarge = 1e18;
    for (auto _ : state) {
        for (int round = 0; round < 8; ++round) {
            for (int i = 0; i < 10; ++i)
                bestSmall = std::min(bestSmall, addDirectoryNsPerFile(small, perTopFolder));
            bestLarge = std::min(bestLarge, addDirectoryNsPerFile(large, perTopFolder));
        }
    }
    state.counters["ns/file_10000"] = bestSmall;
    state.counters["ns/file_100000"] = bestLarge;
    state.counters["ratio"] = bestLarge / bestSmall;
    const std::string shape = perTopFolder ? "one Add Directory per top folder" : "one Add Directory of the tree";
    summary["list builder, " + shape + ": ns/file at 10,000"] = bestSmall;
    summary["list builder, " + shape + ": ns/file at 100,000"] = bestLarge;
    summary["list builder, " + shape + ": ratio 100,000 / 10,000"] = bestLarge / bestSmall;
}
BENCHMARK(ListBuilderRatio)->ArgName("per_top_folder")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

// The two halves of one Add Directory apart: the walk with its include list, then the
// duplicate check, sort and merge of the collected list.
void ListBuilderParts(benchmark::State &state)
{
    const int files = int(state.range(0));
    const QString &root = tree(files);
    qint64 walkNs = 0, addNs = 0, added = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        QStringList include{QStringLiteral("DOC")}, batch;
        FileCollector::AddFileNames(root, true, batch, include);
        walkNs += t.nsecsElapsed();
        t.restart();
        CollectedList list;
        list.AddItemsToListView(batch);
        addNs += t.nsecsElapsed();
        added += list.count();
    }
    state.counters["walk_ns/file"] = double(walkNs) / double(added);
    state.counters["add_ns/file"] = double(addNs) / double(added);
}
BENCHMARK(ListBuilderParts)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Freed memory is kept for the next iteration unless asked otherwise: without this, glibc
    // gives a large list's memory back at the end of each iteration and the next one pays a
    // page fault per page again, a cost of this machine's memory, not of the list's work.
    bool freshMemory = false;
    for (int i = 1; i < argc; ++i)
        freshMemory = freshMemory || std::strcmp(argv[i], "--fresh-memory") == 0;
    if (!freshMemory) {
        mallopt(M_MMAP_THRESHOLD, 256 * 1024 * 1024);
        mallopt(M_TRIM_THRESHOLD, 1024 * 1024 * 1024);
    }
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\nSummary (%s)\n", freshMemory ? "memory given back after each iteration" : "freed memory kept");
    for (const auto &[what, value] : summary)
        std::printf("  %-72s %8.2f\n", what.c_str(), value);
    benchmark::Shutdown();
    return 0;
}
