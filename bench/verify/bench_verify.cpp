// Verifying 10,000 document copies against a rule base of 8 rules, beside the property
// store's plain read of the same 8 values from the same files, and through the verify
// window's panes. Counters: documents per second.
#include "explorer/shared/progresssink.h"
#include "explorer/shared/rulebase.h"
#include "explorer/verify/panesink.h"
#include "explorer/verify/tkvform1.h"
#include "explorer/verify/verifypass.h"
#include "platform/messages.h"
#include "platform/propertystore/propertystore.h"

#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QStringList>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Every `docs/s` counter below assumes this many documents per iteration.
constexpr int Documents = 10000;

// Picked by `i % 4`, so each fixture is copied 2,500 times.
const char *const Kinds[] = {"sample.doc", "sample.xls", "unicode.doc", "nocustom.xls"};

// Eight pairs of property name and expected value; six leave the value empty.
const QList<QPair<QString, QString>> &rules()
{
    static const QList<QPair<QString, QString>> r {
        {QStringLiteral("Title"), QString()},          {QStringLiteral("Author"), QStringLiteral("Ann Author")},
        {QStringLiteral("Keywords"), QString()},       {QStringLiteral("Subject"), QString()},
        {QStringLiteral("Comments"), QString()},       {QStringLiteral("Company"), QString()},
        {QStringLiteral("Description"), QString()},    {QStringLiteral("Language"), QStringLiteral("en-us")},
    };
    return r;
}

// Sets the row count to nine, one more than the rules, then, for rule i, writes its name to cell
// (0, i + 1) and its value to cell (1, i + 1), leaving index 0 as `emptyGrid` has it.
GridModel ruleGrid()
{
    GridModel grid = RuleBase::emptyGrid();
    grid.setRowCount(int(rules().size()) + 1);
    for (int i = 0; i < rules().size(); ++i) {
        grid.setCell(0, i + 1, rules().at(i).first);
        grid.setCell(1, i + 1, rules().at(i).second);
    }
    return grid;
}

// The copies, made once for every benchmark of the run.
const QStringList &documents()
{
    // The folder is static, so the copies last until exit; the list is filled on the first call
    // only, as "0-sample.doc", "1-sample.xls" and so on.
    static QTemporaryDir dir;
    static QStringList paths;
    if (paths.isEmpty()) {
        for (int i = 0; i < Documents; ++i) {
            const QString name = QString::fromLatin1(Kinds[i % 4]);
            const QString target = dir.filePath(QStringLiteral("%1-%2").arg(i).arg(name));
            QFile::copy(QStringLiteral(BRCT_FIXTURES "/") + name, target);
            paths << target;
        }
    }
    return paths;
}

void BM_PlainReads(benchmark::State &state)
{
    const QStringList &paths = documents();
    for (auto _ : state) {
        // A fresh reader per iteration, then eight `currentValue` lookups per document: 80,000 per
        // iteration.
        auto reader = createPropertyReader();
        qsizetype read = 0;
        for (const QString &p : paths) {
            auto doc = reader->getdocumentproperties(p);
            for (const auto &rule : rules())
                read += VerifyPass::currentValue(*doc, rule.first).size();
        }
        // Keeps the summed value lengths from being optimized away.
        benchmark::DoNotOptimize(read);
    }
    state.counters["docs/s"] = benchmark::Counter(double(Documents) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_VerifyPass(benchmark::State &state)
{
    const QStringList &paths = documents();
    const GridModel grid = ruleGrid();
    for (auto _ : state) {
        RecordingProgress progress;
        RecordingMessages messages;
        LinePane passed, failed;
        std::unique_ptr<PropertyReader> reader;
        const VerifyReport report = VerifyPass(grid, QStringLiteral("Bench"), progress, messages, passed, failed).run(paths, reader);
        // Marks the run as failed when the report's total differs from the 10,000 copies; the loop
        // still runs on.
        if (report.total != Documents)
            state.SkipWithError("not every document was counted");
        benchmark::DoNotOptimize(failed.lines.size());
    }
    state.counters["docs/s"] = benchmark::Counter(double(Documents) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_VerifyWindow(benchmark::State &state)
{
    const QStringList &paths = documents();
    TKVForm1 form;
    form.endPause = nullptr;
    // The grid is set once, outside the loop, so every iteration verifies against the same eight
    // rules.
    form.Grid1 = ruleGrid();
    for (auto _ : state) {
        form.VerifyDocuments(paths);
        // Reads the failed pane's block count so its output stays observable.
        benchmark::DoNotOptimize(form.failedurls->document()->blockCount());
    }
    state.counters["docs/s"] = benchmark::Counter(double(Documents) * double(state.iterations()), benchmark::Counter::kIsRate);
}

} // namespace

// With no fixed iteration count, the library picks how many runs to time.
BENCHMARK(BM_PlainReads)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_VerifyPass)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_VerifyWindow)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    // Must be set before `QApplication` is built, so the window's widgets can run without a
    // display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir registry;
    // Points the registry at a file in a folder that lives until `main` returns.
    qputenv("BRCT_REGISTRY", registry.filePath(QStringLiteral("registry.ini")).toUtf8());
    QApplication app(argc, argv);
    RecordingMessages messages;
    // Installed for the whole run and cleared before `messages` goes out of scope.
    setAppMessages(&messages);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    setAppMessages(nullptr);
    return 0;
}
