// The cell store on a 65,536 x 20 sheet of numbers: put, get and a row-order pass,
// in nanoseconds per cell, and the bytes the store holds per cell.
#include <benchmark/benchmark.h>

#include "kelda/model/cell_store.h"

namespace {

constexpr int kRows = 65536;
constexpr int kCols = 20;

// Rows filled in column order; with `announced`, each row's span is announced first, as the
// reader does from the ROW records.
void fill(kelda::CCellStorage& store, bool announced = false) {
  for (int r = 0; r < kRows; ++r) {
    if (announced) store.reserveRow(uint16_t(r), 0, kCols - 1);
    for (int c = 0; c < kCols; ++c)
      store.putDouble(uint16_t(r), uint8_t(c), 15, kelda::xlCellTypeFloat, r * 0.5 + c);
  }
}

// Arg 1: the rows' spans are announced.
void BM_CellStorePut(benchmark::State& state) {
  for (auto _ : state) {
    kelda::CCellStorage store;
    fill(store, state.range(0) == 1);
    benchmark::DoNotOptimize(store.cellCount());
    state.counters["bytes_per_cell"] = double(store.memoryBytes()) / double(store.cellCount());
  }
  state.counters["ns_per_cell"] =
      benchmark::Counter(double(kRows) * kCols, benchmark::Counter::kIsIterationInvariantRate |
                                                    benchmark::Counter::kInvert);
}
BENCHMARK(BM_CellStorePut)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_CellStoreGet(benchmark::State& state) {
  kelda::CCellStorage store;
  fill(store);
  for (auto _ : state) {
    double sum = 0;
    for (int r = 0; r < kRows; ++r)
      for (int c = 0; c < kCols; ++c)
        if (auto cell = store.find(r, c)) sum += cell->value().dblVal;
    benchmark::DoNotOptimize(sum);
  }
  state.counters["ns_per_cell"] =
      benchmark::Counter(double(kRows) * kCols, benchmark::Counter::kIsIterationInvariantRate |
                                                    benchmark::Counter::kInvert);
}
BENCHMARK(BM_CellStoreGet)->Unit(benchmark::kMillisecond);

void BM_CellStoreIterate(benchmark::State& state) {
  kelda::CCellStorage store;
  fill(store);
  for (auto _ : state) {
    double sum = 0;
    store.forEach([&](const kelda::StoredCellRef& c) { sum += c.value().dblVal; });
    benchmark::DoNotOptimize(sum);
  }
  state.counters["ns_per_cell"] =
      benchmark::Counter(double(kRows) * kCols, benchmark::Counter::kIsIterationInvariantRate |
                                                    benchmark::Counter::kInvert);
}
BENCHMARK(BM_CellStoreIterate)->Unit(benchmark::kMillisecond);

}  // namespace
