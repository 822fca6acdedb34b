// Formula text: every formula cell of the corpus decompiled to A1 text and to R1C1 text;
// every formula of the corpus translated to BIFF8 tokens; and a sheet of 262,144 formula
// cells read, whose formulas the read checks once each.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <vector>

#include "kelda/biff/formula/translate.h"
#include "kelda/biff/reader/xls_read.h"
#include "kelda/control/control.h"
#include "kelda/model/formula_renderer.h"
#include "tests/support/record_builder.h"

namespace {

// Times formulas in three ways: rendering those of the corpus as text, translating them to BIFF8
// tokens, and reading a generated sheet full of them. The first two draw on a corpus that is
// loaded once, on first use, and they stop with an error when it is empty; the generated sheet
// needs no files. Rendering visits each formula cell, while translation first cuts the list down
// to distinct formula sources.
struct FormulaCell {
  const kelda::CXLSReadWrite* book;
  const kelda::SheetFormulas* sheet;
  uint16_t row;
  uint8_t col;
};

// Every corpus file read once, and its formula cells.
struct Corpus {
  // Keeps the workbooks alive: the book and sheet pointers in cells lead into these controls.
  std::vector<kelda::Ref<kelda::CKeldaCtrl>> books;
  std::vector<FormulaCell> cells;
};

const Corpus& corpus() {
  static const Corpus read = [] {
    Corpus c;
    // Three steps up from this source file: the bench directory, the checkout, then the directory
    // that holds the checkout.
    auto dir = std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() /
               "shared" / "corpus";
    if (!std::filesystem::is_directory(dir)) return c;
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(dir))
      if (e.path().extension() == ".xls") files.push_back(e.path());
    // directory_iterator promises no order; sorting keeps the order of the cells the same from run
    // to run.
    std::sort(files.begin(), files.end());
    for (const auto& path : files) {
      auto ctl = kelda::make<kelda::CKeldaCtrl>();
      try {
        // A file that fails, by a false result or by an exception, is left out whole, since its
        // cells are collected only after the read.
        if (!ctl->read(kelda::fromUtf8(path.string()))) continue;
      } catch (const std::exception&) {
        continue;
      }
      const kelda::CXLSReadWrite& book = ctl->workbook();
      for (size_t s = 0; s < book.worksheets.size(); ++s) {
        const kelda::SheetFormulas& f = book.worksheets.at(s)->cells().store().formulas();
        // The key holds the row above the column's 8 bits: 0x503 comes apart as row 5, column 3.
        // BM_TranslateCorpus builds the same key for its lookup.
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
  // chars adds up over all passes, so it is divided by the passes and by the formulas: 400
  // characters in 2 passes over 10 formulas give 20.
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

// Hands out entry 0 and the names as they are: the cost of the translation alone.
class FixedTarget final : public kelda::biff::formula::TranslationTarget {
 public:
  std::optional<uint16_t> ownSheets(uint16_t, uint16_t) override { return 0; }
  std::optional<uint16_t> externalSheets(std::u16string_view, std::u16string_view,
                                         std::u16string_view) override {
    return 0;
  }
  std::optional<uint16_t> definedName(uint16_t index) override { return index; }
  std::optional<std::pair<uint16_t, uint16_t>> externalName(int32_t, uint16_t index) override {
    return std::pair<uint16_t, uint16_t>{0, index};
  }
};

void BM_TranslateCorpus(benchmark::State& state) {
  const Corpus& c = corpus();
  std::vector<std::pair<const kelda::FormulaSource*, const kelda::FormulaLinks*>> sources;
  std::set<const kelda::FormulaSource*> seen;
  for (const FormulaCell& f : c.cells) {
    const kelda::FormulaSource* source = f.sheet->find(uint32_t(f.row) << 8 | f.col);
    // insert reports true only the first time a pointer is met, so a source found from several
    // cells is translated once per pass. A cell without a source is passed over.
    if (source && seen.insert(source).second) sources.push_back({source, &f.book->formulaLinks});
  }
  if (sources.empty()) {
    state.SkipWithError("no corpus");
    return;
  }
  FixedTarget target;
  size_t bytes = 0;
  for (auto _ : state) {
    for (const auto& [source, links] : sources) {
      const auto t = kelda::biff::formula::toBiff8(*source, *links, target);
      bytes += t.tokens.size();
      benchmark::DoNotOptimize(t);
    }
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(sources.size()));
  state.counters["formulas"] = double(sources.size());
  state.counters["bytes/formula"] =
      double(bytes) / double(state.iterations()) / double(sources.size());
}
BENCHMARK(BM_TranslateCorpus)->Unit(benchmark::kMillisecond);

// A BIFF8 sheet of 65,536 rows by 4 columns of FORMULA records, each with its own tokens
// (=A1+1 relative to the cell).
std::string formulaSheet() {
  // Two substreams in order, the workbook globals with one BOUNDSHEET and then the sheet, each
  // between its BOF and EOF.
  kelda::test::RecordBuilder b;
  b.bof8(0x0005);
  b.begin(0x0085).u32(0).u8(0).u8(0).string8(u"Data", true).end();
  b.eof();
  b.bof8(0x0010);
  for (uint32_t row = 0; row < 65536; ++row)
    for (uint16_t col = 1; col <= 4; ++col) {
      // The last field, 9, is the length of the tokens and must match the number of bytes appended
      // next.
      b.begin(0x0006).u16(uint16_t(row)).u16(col).u16(15).f64(1).u16(0).u32(0).u16(9);
      // 0x44 is a reference to the record's own row, low byte first, and to column 0, with 0xC0
      // marking both as relative; 0x1E pushes the integer 1 and 0x03 adds. Row 258 gives the row
      // bytes 2 and 1. The formulas fill columns 1 to 4, so none refers to itself.
      b.bytes({0x44, uint8_t(row), uint8_t(row >> 8), 0, 0xC0, 0x1E, 1, 0, 0x03}).end();
    }
  b.eof();
  return b.str();
}

void BM_ReadFormulaSheet(benchmark::State& state) {
  // Built and opened before the loop; each pass then reads the same bytes into a fresh control,
  // with no formulas left from the pass before.
  kelda::CXLSStream stream;
  stream.openBytes(formulaSheet());
  for (auto _ : state) {
    auto ctl = kelda::make<kelda::CKeldaCtrl>();
    kelda::biff::CXLSRead reader(ctl->workbook());
    auto r = reader.readStream(stream);
    benchmark::DoNotOptimize(r);
  }
  state.SetItemsProcessed(state.iterations() * 65536 * 4);
}
BENCHMARK(BM_ReadFormulaSheet)->Unit(benchmark::kMillisecond);

}  // namespace
