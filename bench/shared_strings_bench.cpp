// The shared string table with the strings of a 65,536 x 10 sheet of text: half unique,
// half drawn from 1,000 repeated ones. Append is the reader's way, Add the automation's.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "kelda/model/shared_strings.h"

namespace {

std::vector<std::u16string> sheetTexts() {
  static const std::u16string kFill =
      u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::vector<std::u16string> texts;
  for (uint32_t i = 0; i < 65536 * 10; ++i) {
    std::u16string text;
    if (i % 2 == 0) {
      for (char c : "u" + std::to_string(i) + "_") text += char16_t(c);
      text += kFill.substr(i % 17, (i * 31) % 40);
    } else {
      uint32_t k = (i / 2 * 7919) % 1000;
      for (char c : "rep" + std::to_string(k) + "_") text += char16_t(c);
      text += kFill.substr(0, k % 30);
    }
    texts.push_back(std::move(text));
  }
  return texts;
}

void BM_SSTAppend(benchmark::State& state) {
  const auto texts = sheetTexts();
  for (auto _ : state) {
    kelda::CSST sst;
    sst.reserve(texts.size(), 0);
    for (const auto& t : texts) sst.Append(t);
    benchmark::DoNotOptimize(sst.size());
  }
  state.SetItemsProcessed(state.iterations() * int64_t(texts.size()));
}
BENCHMARK(BM_SSTAppend)->Unit(benchmark::kMillisecond);

void BM_SSTAdd(benchmark::State& state) {
  const auto texts = sheetTexts();
  for (auto _ : state) {
    kelda::CSST sst;
    for (const auto& t : texts) benchmark::DoNotOptimize(sst.Add(t));
  }
  state.SetItemsProcessed(state.iterations() * int64_t(texts.size()));
}
BENCHMARK(BM_SSTAdd)->Unit(benchmark::kMillisecond);

// A table read from a file, then one more text added (the index is built here).
void BM_SSTAppendThenAdd(benchmark::State& state) {
  const auto texts = sheetTexts();
  for (auto _ : state) {
    kelda::CSST sst;
    sst.reserve(texts.size(), 0);
    for (const auto& t : texts) sst.Append(t);
    benchmark::DoNotOptimize(sst.Add(u"one more"));
  }
  state.SetItemsProcessed(state.iterations() * int64_t(texts.size()));
}
BENCHMARK(BM_SSTAppendThenAdd)->Unit(benchmark::kMillisecond);

}  // namespace
