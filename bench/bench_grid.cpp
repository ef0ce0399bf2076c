// The session grid with very many rows: what a row costs in memory, how long giving the
// grid its rows takes, and how long a repaint after a jump to another place takes.

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <random>

#include "platform/qt/string_grid.h"

namespace {

// Heap bytes in use: unlike the resident size, it also sees memory that an earlier
// iteration freed and this one took again.
long heapInUse() {
  return static_cast<long>(mallinfo2().uordblks);
}

void setUp(karvex::TStringGrid& grid) {
  grid.setColCount(10);
  grid.setDefaultRowHeight(15);
  grid.resize(561, 265);
}

void BM_GridRowCount(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  long grown = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto grid = std::make_unique<karvex::TStringGrid>();
    setUp(*grid);
    grid->show();
    QApplication::processEvents();
    const long before = heapInUse();
    state.ResumeTiming();
    grid->setRowCount(rows + 1);
    grid->setRow(rows);
    grid->Refresh();
    state.PauseTiming();
    grown = heapInUse() - before;
    grid.reset();
    state.ResumeTiming();
  }
  state.counters["heap_bytes_per_row"] = static_cast<double>(grown) / rows;
}
BENCHMARK(BM_GridRowCount)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_GridRepaintAfterJump(benchmark::State& state) {
  karvex::TStringGrid grid;
  setUp(grid);
  const int rows = static_cast<int>(state.range(0));
  grid.setRowCount(rows + 1);
  int painted = 0;
  grid.OnDrawCell = [&](int, int, const QRect&, karvex::TGridDrawState) { ++painted; };
  grid.show();
  QApplication::processEvents();
  std::mt19937 random(7);
  std::uniform_int_distribution<int> pick(1, rows);
  for (auto _ : state) {
    grid.setRow(pick(random));
    grid.Refresh();
  }
  state.counters["cells_per_repaint"] =
      static_cast<double>(painted) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_GridRepaintAfterJump)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

// A load stores the texts of every password-protected session: eight cells a row.
void BM_GridStoreTexts(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  const QString text = QStringLiteral("2:5020/1042");
  for (auto _ : state) {
    state.PauseTiming();
    auto grid = std::make_unique<karvex::TStringGrid>();
    setUp(*grid);
    grid->setRowCount(rows + 1);
    state.ResumeTiming();
    for (int row = 1; row <= rows; ++row)
      for (int col = 2; col < 10; ++col) grid->setCells(col, row, text);
    state.PauseTiming();
    grid.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * rows * 8);
}
BENCHMARK(BM_GridStoreTexts)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
