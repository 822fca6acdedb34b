// The hostile files of the test tree at full size (a few MB each): reading them, and
// exporting the rows and merged ranges ones as XML. Their cost follows what the model holds,
// not what the file claims.
#include <benchmark/benchmark.h>

#include <functional>
#include <string>

#include "kelda/biff/reader/xls_read.h"
#include "kelda/control/control.h"
#include "tests/support/hostile_files.h"

namespace {

void readAndExport(benchmark::State& state, const std::string& stream, bool exportXml) {
  size_t bytes = 0;
  for (auto _ : state) {
    auto ctl = kelda::make<kelda::CKeldaCtrl>();
    kelda::biff::CXLSRead(ctl->workbook()).readBytes(stream);
    if (exportXml) bytes = ctl->writeXml().size();
    benchmark::DoNotOptimize(ctl.get());
  }
  state.counters["file_bytes"] = double(stream.size());
  if (exportXml) state.counters["xml_bytes"] = double(bytes);
}

void BM_HostileRepeatedRowRecords(benchmark::State& state) {
  // 200,000 ROW records for one row of 256 cells (4 MB).
  static const std::string stream = kelda::test::repeatedRowRecords(200000, 256);
  readAndExport(state, stream, true);
}
BENCHMARK(BM_HostileRepeatedRowRecords)->Unit(benchmark::kMillisecond);

void BM_HostileTallMergesAlternatingRows(benchmark::State& state) {
  // 1,027 merged ranges over rows 2-65535 and 200,000 ROW records alternating between the
  // first and the last row (4 MB).
  static const std::string stream = kelda::test::tallMergesAndAlternatingRows(1027, 200000);
  readAndExport(state, stream, true);
}
BENCHMARK(BM_HostileTallMergesAlternatingRows)->Unit(benchmark::kMillisecond);

void BM_HostileUnmatchedNotes(benchmark::State& state) {
  // 100,000 comments and 200,000 NOTE records naming none of them (9 MB).
  static const std::string stream = kelda::test::unmatchedNotes(100000, 200000);
  readAndExport(state, stream, false);
}
BENCHMARK(BM_HostileUnmatchedNotes)->Unit(benchmark::kMillisecond);

void BM_HostileManySheets(benchmark::State& state) {
  // 65,536 sheets of one cell each (4 MB).
  static const std::string stream = kelda::test::manySheets(65536, 1);
  readAndExport(state, stream, false);
}
BENCHMARK(BM_HostileManySheets)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
