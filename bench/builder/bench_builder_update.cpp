// Batch update of 1,000 document copies through the builder's pass, without a window,
// beside the time of copying the same files. Counters: documents per second.
#include "explorer/builder/batchupdate.h"
#include "explorer/shared/progresssink.h"
#include "platform/messages.h"
#include "platform/propertystore/propertystore.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int Documents = 1000;

const char *const Kinds[] = {"sample.doc", "sample.xls", "sample.ppt"};

QStringList copyDocuments(const QTemporaryDir &dir)
{
    QStringList paths;
    for (int i = 0; i < Documents; ++i) {
        const QString source = QStringLiteral(BRCT_FIXTURES "/") + QString::fromLatin1(Kinds[i % 3]);
        const QString target = dir.filePath(QStringLiteral("%1-%2").arg(i).arg(QString::fromLatin1(Kinds[i % 3])));
        QFile::remove(target);
        QFile::copy(source, target);
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
        paths << target;
    }
    return paths;
}

void BM_CopyDocuments(benchmark::State &state)
{
    QTemporaryDir dir;
    for (auto _ : state)
        benchmark::DoNotOptimize(copyDocuments(dir));
    state.counters["docs/s"] = benchmark::Counter(double(Documents) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_BatchUpdate(benchmark::State &state)
{
    QTemporaryDir dir;
    BuilderFields fields;
    fields.title = QStringLiteral("Benchmark title");
    fields.keywords = QStringLiteral("one, two, three");
    fields.author = QStringLiteral("Bench Author");
    fields.description = QStringLiteral("A description long enough to be a realistic abstract of a document.");
    fields.language = QStringLiteral("en-us");
    const QList<BuilderRow> rows {{QStringLiteral("Project"), QStringLiteral("Apollo")},
                                  {QStringLiteral("Ratio"), QStringLiteral("7")}};
    for (auto _ : state) {
        state.PauseTiming();
        const QStringList paths = copyDocuments(dir);
        RecordingProgress progress;
        RecordingMessages messages;
        std::unique_ptr<PropertyReader> reader;
        state.ResumeTiming();
        const PassReport report = BatchUpdate(fields, rows, progress, messages).run(paths, reader);
        if (report.updated.size() != Documents)
            state.SkipWithError("not every document was updated");
    }
    state.counters["docs/s"] = benchmark::Counter(double(Documents) * double(state.iterations()), benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(BM_CopyDocuments)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BatchUpdate)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
