// The number-format engine: one compiled format applied to many values (what a cell's
// shown text costs), and compiling a format.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "kelda/numfmt/format.h"

namespace {

// W1's kinds of number: integers, cents and doubles of full precision, -1e6 to 1e6.
std::vector<double> values() {
  std::vector<double> v;
  uint64_t x = 12345;
  for (int i = 0; i < 4096; ++i) {
    x = (x * 1103515245 + 12345) % (uint64_t(1) << 31);
    double n = i % 3 == 0   ? double(int64_t(x % 2000001) - 1000000)
               : i % 3 == 1 ? double(int64_t(x % 2000001) - 1000000) / 100.0
                            : double(x) / 2147483648.0 * 1000.0 - 500.0;
    v.push_back(n);
  }
  return v;
}

const char16_t* const kFormats[] = {u"General",  u"0.00",  u"#,##0.00;[Red](#,##0.00)",
                                    u"0.00E+00", u"# ?/?", u"m/d/yyyy h:mm:ss"};

void BM_ShowNumber(benchmark::State& state) {
  kelda::numfmt::Format format(kFormats[state.range(0)]);
  std::vector<double> v = values();
  std::string out;
  for (auto _ : state) {
    for (double x : v) {
      out.clear();
      // Dates need a serial of the system's range.
      format.appendNumber(state.range(0) == 5 ? x + 1000000 : x, false, out);
      benchmark::DoNotOptimize(out.data());
    }
  }
  state.SetLabel(std::string(kFormats[state.range(0)],
                             kFormats[state.range(0)] +
                                 std::char_traits<char16_t>::length(kFormats[state.range(0)]))
                     .c_str());
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(v.size()));
}
BENCHMARK(BM_ShowNumber)->DenseRange(0, 5);

void BM_CompileFormat(benchmark::State& state) {
  for (auto _ : state) {
    kelda::numfmt::Format format(
        u"_(\"$\"* #,##0.00_);_(\"$\"* \\(#,##0.00\\);_(\"$\"* \"-\"??_);_(@_)");
    benchmark::DoNotOptimize(&format);
  }
}
BENCHMARK(BM_CompileFormat);

}  // namespace
