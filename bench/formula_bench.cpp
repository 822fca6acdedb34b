// Formula text: every formula cell of the corpus decompiled to A1 text and to R1C1 text.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "kelda/control/control.h"
#include "kelda/model/formula_renderer.h"

namespace {

struct FormulaCell {
  const kelda::CXLSReadWrite* book;
  const kelda::SheetFormulas* sheet;
  uint16_t row;
  uint8_t col;
};

// Every corpus file read once, and its formula cells.
struct Corpus {
  std::vector<kelda::Ref<kelda::CKeldaCtrl>> books;
  std::vector<FormulaCell> cells;
};

const Corpus& corpus() {
  static const Corpus read = [] {
    Corpus c;
    auto dir = std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() /
               "shared" / "corpus";
    if (!std::filesystem::is_directory(dir)) return c;
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(dir))
      if (e.path().extension() == ".xls") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    for (const auto& path : files) {
      auto ctl = kelda::make<kelda::CKeldaCtrl>();
      try {
        if (!ctl->read(kelda::fromUtf8(path.string()))) continue;
      } catch (const std::exception&) {
        continue;
      }
      const kelda::CXLSReadWrite& book = ctl->workbook();
      for (size_t s = 0; s < book.worksheets.size(); ++s) {
        const kelda::SheetFormulas& f = book.worksheets.at(s)->cells().store().formulas();
        for (const auto& [key, entry] : f.cells())
          c.cells.push_back({&book, &f, uint16_t(key >> 8), uint8_t(key)});
      }
      c.books.push_back(ctl);
    }
    return c;
  }();
  return read;
}

void decompileAll(benchmark::State& state, kelda::FormulaStyle style) {
  const Corpus& c = corpus();
  if (c.cells.empty()) {
    state.SkipWithError("no corpus");
    return;
  }
  size_t chars = 0;
  for (auto _ : state) {
    for (const FormulaCell& f : c.cells) {
      const kelda::FormulaText t =
          f.book->formulaLinks.renderer->cellFormula(*f.book, *f.sheet, f.row, f.col, style);
      chars += t.text.size();
      benchmark::DoNotOptimize(t);
    }
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(c.cells.size()));
  state.counters["formulas"] = double(c.cells.size());
  state.counters["chars/formula"] =
      double(chars) / double(state.iterations()) / double(c.cells.size());
}

void BM_DecompileCorpusA1(benchmark::State& state) {
  decompileAll(state, kelda::FormulaStyle::A1);
}
BENCHMARK(BM_DecompileCorpusA1)->Unit(benchmark::kMillisecond);

void BM_DecompileCorpusR1C1(benchmark::State& state) {
  decompileAll(state, kelda::FormulaStyle::R1C1);
}
BENCHMARK(BM_DecompileCorpusR1C1)->Unit(benchmark::kMillisecond);

}  // namespace
