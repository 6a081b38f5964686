// A grid file shown in a table: a short hostile header must be shown or refused well
// within a second (the goal), whatever column and row counts it asks for.
#include "explorer/shared/gridtextfile.h"
#include "profilebuilder/profilegrid.h"

#include <QApplication>
#include <QHeaderView>
#include <QTableWidget>

#include <benchmark/benchmark.h>

namespace {

void ShowHeader(benchmark::State &state)
{
    const QByteArray header = QByteArray::number(state.range(0)) + ',' + QByteArray::number(state.range(1)) + "\r\n";
    for (auto _ : state) {
        QTableWidget table(1, 2);
        table.horizontalHeader()->setStretchLastSection(true); // as the builder's grid
        GridModel grid(2, 1);
        try {
            GridTextFile::decode(header, grid);
            GridTextFile::toTable(grid, table);
        } catch (const FileError &) {
            // refused: as good as shown
        }
        benchmark::DoNotOptimize(table.columnCount());
    }
}
BENCHMARK(ShowHeader)
    ->Args({2, 1000})
    ->Args({1024, 1})
    ->Args({262144, 1})
    ->Args({4096, 1})
    ->Args({1, 262144})
    ->Args({2, 131072})
    ->Unit(benchmark::kMillisecond);

// The profile builder's grid fits every row to its text: a large profile in its window.
void ShowProfile(benchmark::State &state)
{
    const QByteArray header = QByteArray::number(state.range(0)) + ',' + QByteArray::number(state.range(1)) + "\r\n";
    QByteArray bytes = header;
    for (int r = 1; r < state.range(1); r += 7)
        bytes += "0," + QByteArray::number(r) + ",Title\r\n";
    for (auto _ : state) {
        ProfileGrid grid;
        GridModel model(2, 1);
        try {
            GridTextFile::decode(bytes, model);
            grid.setModel(model);
        } catch (const FileError &) {
        }
        benchmark::DoNotOptimize(grid.rowCount());
    }
}
BENCHMARK(ShowProfile)
    ->Args({2, 100})
    ->Args({2, 1000})
    ->Args({2, 10000})
    ->Args({1024, 2})
    ->Args({64, 64})
    ->Args({256, 1024})
    ->Args({1024, 1024})
    ->Args({2, 131072})
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
