// The search over 10,000 real documents: the file search and the reading pass together, in
// documents per second, beside the property store's plain read of the same documents; and the
// longest stall of the event loop during the file search of a 100,000-file tree and during
// the reading pass, which lets events run between documents as the window does.
#include "explorer/search/filesearch.h"
#include "explorer/search/foundfilelist.h"
#include "explorer/search/matchpass.h"
#include "explorer/shared/progresssink.h"
#include "platform/messages.h"
#include "platform/propertystore/propertystore.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>

namespace {

constexpr int Documents = 10000;
constexpr int EmptyFiles = 100000;

// Real documents in folders of 500: mostly small .doc and .xls, one .ppt in a hundred.
const QString &documentTree()
{
    static QTemporaryDir tmp;
    static QString root;
    if (root.isEmpty()) {
        root = tmp.path() + QStringLiteral("/docs");
        const QString fixtures = QStringLiteral(BRCT_FIXTURES "/");
        const QStringList sources {QStringLiteral("sample.doc"), QStringLiteral("sample.xls"), QStringLiteral("nocustom.xls"),
                                   QStringLiteral("unicode.doc")};
        for (int i = 0; i < Documents; ++i) {
            const QString dir = root + QStringLiteral("/f%1").arg(i / 500);
            QDir().mkpath(dir);
            const QString source = i % 100 == 99 ? QStringLiteral("sample.ppt") : sources.at(i % sources.size());
            QFile::copy(fixtures + source, dir + QStringLiteral("/d%1.").arg(i) + source.section(QLatin1Char('.'), -1));
        }
    }
    return root;
}

// 100,000 empty files, two thirds of them with a searched extension.
const QString &largeTree()
{
    static QTemporaryDir tmp;
    static QString root;
    if (root.isEmpty()) {
        root = tmp.path() + QStringLiteral("/large");
        for (int i = 0; i < EmptyFiles; ++i) {
            const QString dir = root + QStringLiteral("/t%1/s%2").arg(i / 10000).arg(i / 500 % 20);
            if (i % 500 == 0)
                QDir().mkpath(dir);
            QFile f(dir + QStringLiteral("/Report %1.%2").arg(i).arg(i % 3 ? "Doc" : "txt"));
            f.open(QIODevice::WriteOnly);
        }
    }
    return root;
}

// Measures the longest gap between ticks of a 10 ms timer while the event loop runs.
class StallMeter {
public:
    StallMeter()
    {
        m_ticker.setInterval(10);
        QObject::connect(&m_ticker, &QTimer::timeout, [this] {
            m_worst = std::max(m_worst, double(m_since.nsecsElapsed()) / 1e6);
            m_since.restart();
        });
        m_ticker.start();
        m_since.start();
    }
    double worst() const { return std::max(m_worst, double(m_since.nsecsElapsed()) / 1e6); }

private:
    QTimer m_ticker;
    QElapsedTimer m_since;
    double m_worst = 0;
};

// Lets events run where the pass asks, as the progress window does.
class PumpingProgress : public RecordingProgress {
public:
    void setStatus(const QString &) override {}
    void processEvents() override { QCoreApplication::processEvents(); }
};

// The window's file search: the walk on its thread, hits kept once as they arrive.
QStringList fileSearch(const QString &root, double *worstStall = nullptr)
{
    FileSearch search;
    QEventLoop loop;
    QObject::connect(&search, &FileSearch::ended, &loop, &QEventLoop::quit);
    StallMeter meter;
    search.start(root, FoundFileList::masksOf(3), true);
    loop.exec();
    if (worstStall)
        *worstStall = std::max(*worstStall, meter.worst());
    return search.paths();
}

const QList<SearchCriterion> criteria {{QStringLiteral("Author"), QStringLiteral("ann")},
                                       {QStringLiteral("Copyright"), QStringLiteral("brct")}};

std::map<std::string, double> summary;

void PlainRead(benchmark::State &state)
{
    const QStringList paths = fileSearch(documentTree());
    qint64 read = 0;
    for (auto _ : state) {
        // One reader for the run: the pass too makes one per kind, not one per document.
        auto reader = createPropertyReader();
        for (const QString &p : paths) {
            auto doc = reader->getdocumentproperties(p);
            benchmark::DoNotOptimize(doc->builtIn(QStringLiteral("Author")));
            ++read;
        }
    }
    state.counters["docs/s"] = benchmark::Counter(double(read), benchmark::Counter::kIsRate);
}
BENCHMARK(PlainRead)->Unit(benchmark::kMillisecond)->Iterations(3);

void SearchAndMatch(benchmark::State &state)
{
    documentTree();
    qint64 read = 0, kept = 0;
    double worstPassStall = 0;
    for (auto _ : state) {
        const QStringList paths = fileSearch(documentTree());
        PumpingProgress progress;
        RecordingMessages messages;
        bool exact = false, running = true;
        MatchPass pass(progress, messages);
        StallMeter meter;
        const MatchReport report = pass.run(paths, criteria, exact, running);
        worstPassStall = std::max(worstPassStall, meter.worst());
        read += report.opened;
        kept += report.matched.size();
    }
    state.counters["docs/s"] = benchmark::Counter(double(read), benchmark::Counter::kIsRate);
    state.counters["kept"] = benchmark::Counter(double(kept), benchmark::Counter::kAvgIterations);
    summary["longest event-loop stall, reading pass (ms)"] = worstPassStall;
}
BENCHMARK(SearchAndMatch)->Unit(benchmark::kMillisecond)->Iterations(3);

void FileSearchStall(benchmark::State &state)
{
    const QString &root = largeTree();
    double worst = 0;
    qint64 hits = 0;
    for (auto _ : state)
        hits += fileSearch(root, &worst).size();
    state.counters["hits/s"] = benchmark::Counter(double(hits), benchmark::Counter::kIsRate);
    state.counters["worst_stall_ms"] = worst;
    summary["longest event-loop stall, file search of 100,000 files (ms)"] = worst;
}
BENCHMARK(FileSearchStall)->Unit(benchmark::kMillisecond)->Iterations(5);

class Reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &r : runs) {
            const auto c = r.counters.find("docs/s");
            if (c != r.counters.end())
                rate[r.benchmark_name()] = c->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> rate;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nSummary\n");
    for (const auto &[what, value] : summary)
        if (what.find("stall") != std::string::npos)
            std::printf("  %-62s %8.2f\n", what.c_str(), value);
    const auto plain = reporter.rate.find("PlainRead/iterations:3");
    const auto search = reporter.rate.find("SearchAndMatch/iterations:3");
    if (plain != reporter.rate.end() && search != reporter.rate.end())
        std::printf("  plain read %.0f docs/s, search and match %.0f docs/s: plain is %.2fx the search\n", plain->second,
                    search->second, plain->second / search->second);
    benchmark::Shutdown();
    return 0;
}
