// Reading speed: the largest corpus files and a generated 65,536 x 20 numeric sheet.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kelda/biff/reader/xls_read.h"
#include "kelda/control/control.h"

namespace {

// Times whole reads along two paths: a generated sheet of numbers already in memory, and corpus
// files read from disk through the control. The sheet is put together record by record, each made
// of number, length and data. Each pass reads into a new control, so nothing carries over. Without
// a corpus the file benchmarks report an error, while the generated sheet still runs.
std::string rec(uint16_t number, const std::string& data) {
  std::string s(4, '\0');
  // Low byte first: a length of 300 becomes 0x2C, 0x01.
  s[0] = char(number), s[1] = char(number >> 8), s[2] = char(data.size()),
  s[3] = char(data.size() >> 8);
  return s + data;
}

// Copies the value's bytes as they lie in memory, so a little-endian machine gives the file's byte
// order. Callers name T to fix the width: append<uint16_t>(bof, 5) adds two bytes, where a plain 5
// would add an int.
template <class T>
void append(std::string& s, T v) {
  s.append(reinterpret_cast<const char*>(&v), sizeof v);
}

// A BIFF8 stream with one sheet of 65,536 rows by 20 columns of NUMBER records.
std::string numericSheet() {
  std::string bof;
  append<uint16_t>(bof, 0x0600), append<uint16_t>(bof, 5), bof += std::string(12, '\0');
  std::string sheetBof = bof;
  // Turns the copied BOF's type from 5, workbook globals, into 0x10, a worksheet.
  sheetBof[2] = 0x10;
  std::string bound;
  // The length 8 is given because the literal holds zero bytes, at which a plain C string would
  // end.
  append<uint32_t>(bound, 0), bound += std::string("\0\0\x04\0Data", 8);
  std::string s = rec(0x0809, bof) + rec(0x0085, bound) + rec(0x000A, "") + rec(0x0809, sheetBof);
  // Each NUMBER record takes 18 bytes: a 4-byte header, three 16-bit fields and a double.
  // Reserving them all spares the string from growing in the loop.
  s.reserve(s.size() + 65536 * 20 * 18 + 8);
  for (uint32_t row = 0; row < 65536; ++row) {
    for (uint16_t col = 0; col < 20; ++col) {
      std::string d;
      append<uint16_t>(d, uint16_t(row)), append<uint16_t>(d, col), append<uint16_t>(d, 15);
      append<double>(d, row * 20.0 + col);
      s += rec(0x0203, d);
    }
  }
  return s + rec(0x000A, "");
}

void BM_ReadNumericSheet(benchmark::State& state) {
  kelda::CXLSStream stream;
  stream.openBytes(numericSheet());
  for (auto _ : state) {
    auto ctl = kelda::make<kelda::CKeldaCtrl>();
    kelda::biff::CXLSRead reader(ctl->workbook());
    auto r = reader.readStream(stream);
    benchmark::DoNotOptimize(r);
  }
  state.SetItemsProcessed(state.iterations() * 65536 * 20);
}
BENCHMARK(BM_ReadNumericSheet)->Unit(benchmark::kMillisecond);

// The five largest corpus files, read from disk through the control.
std::vector<std::filesystem::path> largestCorpusFiles() {
  std::vector<std::filesystem::path> files;
  // The shared corpus beside the checkout.
  auto dir = std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "shared" /
             "corpus";
  if (!std::filesystem::is_directory(dir)) return files;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    if (e.path().extension() == ".xls") files.push_back(e.path());
  std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) {
    return std::filesystem::file_size(a) > std::filesystem::file_size(b);
  });
  if (files.size() > 5) files.resize(5);
  return files;
}

void BM_ReadCorpusFile(benchmark::State& state) {
  static const auto files = largestCorpusFiles();
  // Arguments 0 to 4 are registered whatever the corpus holds; with three files, 3 and 4 are
  // skipped.
  if (size_t(state.range(0)) >= files.size()) {
    state.SkipWithError("corpus file not available");
    return;
  }
  const auto& path = files[size_t(state.range(0))];
  state.SetLabel(path.filename().string());
  for (auto _ : state) {
    auto ctl = kelda::make<kelda::CKeldaCtrl>();
    auto r = ctl->read(kelda::fromUtf8(path.string()));
    benchmark::DoNotOptimize(r);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(std::filesystem::file_size(path)));
}
BENCHMARK(BM_ReadCorpusFile)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

}  // namespace
