// Stream extraction throughput of the compound file reader.
#include <benchmark/benchmark.h>

#include "kelda/platform/storage/compound_file.h"
#include "kelda/platform/storage/compound_writer.h"

namespace {

const std::string& fiftyMegabyteFile() {
  static const std::string bytes = [] {
    std::string data(50u << 20, '\0');
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 31);
    return kelda::storage::buildCompoundFile(u"Workbook", data);
  }();
  return bytes;
}

// Parsing (FAT, directory, chain layout) plus copying the 50 MB stream out.
void BM_OpenAndExtract50MBStream(benchmark::State& state) {
  const std::string& bytes = fiftyMegabyteFile();
  for (auto _ : state) {
    auto file = kelda::storage::CompoundFile::parse(bytes);
    auto stream = file->readStream(u"Workbook");
    benchmark::DoNotOptimize(stream->data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * (50 << 20));
}
BENCHMARK(BM_OpenAndExtract50MBStream)->Unit(benchmark::kMillisecond);

// Copying the stream out of an already parsed file.
void BM_Extract50MBStream(benchmark::State& state) {
  auto file = kelda::storage::CompoundFile::parse(fiftyMegabyteFile());
  for (auto _ : state) {
    auto stream = file->readStream(u"Workbook");
    benchmark::DoNotOptimize(stream->data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * (50 << 20));
}
BENCHMARK(BM_Extract50MBStream)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// For comparison: a plain copy of 50 MB into a fresh string, the floor for extraction.
void BM_Copy50MBBaseline(benchmark::State& state) {
  const std::string source(50u << 20, 'x');
  for (auto _ : state) {
    std::string copy(source);
    benchmark::DoNotOptimize(copy.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * (50 << 20));
}
BENCHMARK(BM_Copy50MBBaseline)->Unit(benchmark::kMillisecond);

}  // namespace
