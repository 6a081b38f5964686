// Collecting a large tree: the walk plus the duplicate check and sort of the collected list.
#include "listbuilder/collectedlist.h"
#include "listbuilder/filecollector.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {
// 20 × 10 × 500 = 100,000 files.
constexpr int TopFolders = 20, SubFolders = 10, FilesPerFolder = 500; // 100,000 files

// The tree is made once per run and removed at exit.
const QString &tree()
{
    // Static, so the folder outlives every benchmark; the lambda runs once, on the first call.
    static QTemporaryDir tmp;
    static const QString root = [] {
        const QString r = tmp.path() + QStringLiteral("/tree");
        for (int t = 0; t < TopFolders; ++t) {
            for (int s = 0; s < SubFolders; ++s) {
                const QString dir = r + QStringLiteral("/top%1/sub%2").arg(t).arg(s);
                QDir().mkpath(dir);
                for (int f = 0; f < FilesPerFolder; ++f) {
                    // Opening each file for writing creates it empty. Names with f divisible by 3
                    // get .txt and the rest .doc, so each folder holds 167 .txt and 333 .doc
                    // files.
                    QFile file(dir + QStringLiteral("/report %1.%2").arg(f).arg(f % 3 ? "doc" : "txt"));
                    file.open(QIODevice::WriteOnly);
                }
            }
        }
        return r;
    }();
    return root;
}

void CollectTree(benchmark::State &state)
{
    const QString &root = tree();
    qint64 files = 0;
    for (auto _ : state) {
        QStringList include, batch;
        FileCollector::AddFileNames(root, true, batch, include);
        CollectedList list;
        list.AddItemsToListView(batch);
        benchmark::DoNotOptimize(list.count());
        // Adds up the files listed in each iteration, so that files/s is a rate over the timed
        // loop.
        files += list.count();
    }
    state.counters["files/s"] = benchmark::Counter(double(files), benchmark::Counter::kIsRate);
}
BENCHMARK(CollectTree)->Unit(benchmark::kMillisecond);

// The same tree added a second time: every path is a duplicate.
void CollectTreeAgain(benchmark::State &state)
{
    const QString &root = tree();
    QStringList include, first;
    // The list is filled once before timing, so every batch in the loop repeats paths it already
    // holds.
    FileCollector::AddFileNames(root, true, first, include);
    CollectedList list;
    list.AddItemsToListView(first);
    qint64 files = 0;
    for (auto _ : state) {
        QStringList batch;
        FileCollector::AddFileNames(root, true, batch, include);
        benchmark::DoNotOptimize(list.AddItemsToListView(batch));
        // Counts the paths offered, since the list holds duplicates of them all.
        files += batch.size();
    }
    state.counters["files/s"] = benchmark::Counter(double(files), benchmark::Counter::kIsRate);
}
BENCHMARK(CollectTreeAgain)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
