// RK conversion and shared string table reading and writing.
#include <benchmark/benchmark.h>

#include <charconv>
#include <vector>

#include "kelda/biff/codecs.h"
#include "kelda/biff/sst_io.h"
#include "kelda/biff/writer/emit.h"
#include "kelda/biff/xls_stream.h"
#include "kelda/platform/codepage/codepage.h"

namespace {

// Times number conversion to and from RK, the shared string table going out to records and back,
// and the decoding of code page 1252 bytes. Inputs are built before each timing loop, so the loops
// hold the conversion under test and the objects it fills. The three RK benchmarks share one list
// of 4,096 numbers, and the two table benchmarks share one kind of table, so their item rates can
// be set side by side.
std::vector<double> rkValues() {
  std::vector<double> values;
  // i % 3 picks the kind of number: 3 gives 0.03, 4 gives 4.0 and 5 gives 7.5.
  for (int i = 0; i < 4096; ++i) values.push_back(i % 3 == 0 ? i * 0.01 : i % 3 == 1 ? i : i * 1.5);
  return values;
}

void BM_EncodeRK(benchmark::State& state) {
  auto values = rkValues();
  for (auto _ : state) {
    for (double x : values) benchmark::DoNotOptimize(kelda::biff::encodeRK(x));
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(values.size()));
}
BENCHMARK(BM_EncodeRK);

// The writer's choice between an RK and a NUMBER record for each number cell.
void BM_ExactRK(benchmark::State& state) {
  auto values = rkValues();
  for (auto _ : state) {
    for (double x : values) benchmark::DoNotOptimize(kelda::biff::exactRK(x));
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(values.size()));
}
BENCHMARK(BM_ExactRK);

void BM_DecodeRK(benchmark::State& state) {
  std::vector<uint32_t> rks;
  // encodeRK may give no value. The 2 used then is the RK with only its integer flag set, which
  // decodes to 0, and it keeps rks as long as the value list.
  for (double x : rkValues()) rks.push_back(kelda::biff::encodeRK(x).value_or(2));
  for (auto _ : state) {
    for (uint32_t rk : rks) benchmark::DoNotOptimize(kelda::biff::decodeRK(rk));
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(rks.size()));
}
BENCHMARK(BM_DecodeRK);

// 100,000 distinct strings of 4 to 40 characters.
kelda::CSST sampleTable() {
  kelda::CSST sst;
  std::u16string text;
  for (int i = 0; i < 100000; ++i) {
    char digits[16];
    auto end = std::to_chars(digits, digits + sizeof digits, i).ptr;
    text.assign(digits, end);
    // The digits end where the x's begin, so no two values of i give the same text: 5 becomes
    // "5xxxxx" and 42 becomes "42xxxxx".
    text.append(size_t(i % 37), u'x');
    sst.Add(text);
  }
  return sst;
}

void BM_WriteSST(benchmark::State& state) {
  kelda::CSST sst = sampleTable();
  for (auto _ : state) {
    kelda::biff::RecordStream stream;
    kelda::biff::writeSST(stream, sst);
    benchmark::DoNotOptimize(stream.bytes().size());
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(sst.size()));
}
BENCHMARK(BM_WriteSST)->Unit(benchmark::kMillisecond);

void BM_ReadSST(benchmark::State& state) {
  kelda::CSST sst = sampleTable();
  kelda::biff::RecordStream writer;
  // A BOF first, so that the bytes open as a stream.
  writer.record(0x0809, 4, [](kelda::biff::RecordWriter& r) { r.u16(0x0600).u16(0x0005); });
  kelda::biff::writeSST(writer, sst);
  std::string bytes = writer.take();
  for (auto _ : state) {
    kelda::CXLSStream stream;
    stream.openBytes(bytes);
    const std::string_view data = stream.data();
    kelda::biff::RecordReader in({reinterpret_cast<const uint8_t*>(data.data()), data.size()}, 6);
    // The BOF takes 8 bytes, a 4-byte header and two 16-bit fields, so the SST record starts at
    // offset 8.
    in.seek(8);
    kelda::CSST table;
    kelda::biff::readSST(in, in.next(), table);
    benchmark::DoNotOptimize(table.size());
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(sst.size()));
}
BENCHMARK(BM_ReadSST)->Unit(benchmark::kMillisecond);

void BM_Decode1252(benchmark::State& state) {
  std::string bytes;
  // Cycles through 0x20 to 0xFF, so ASCII and the upper half are both decoded.
  for (int i = 0; i < 4096; ++i) bytes.push_back(char(0x20 + i % 0xE0));
  for (auto _ : state) benchmark::DoNotOptimize(kelda::codepage::decode(bytes, 1252));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_Decode1252);

}  // namespace
