// Building the workbook stream of large sheets: 65,536 x 20 numbers, 65,536 x 10 texts,
// 65,536 x 10 formulas (each =A<row>*2+<col>, its own tokens, translated and written).
#include <benchmark/benchmark.h>

#include "kelda/biff/writer/record_stream.h"
#include "kelda/biff/writer/xls_write.h"
#include "kelda/control/control.h"

namespace {

using kelda::CellFields;

// With text set, each value is the index AddSSTString returns, and just 26 different texts are
// passed in; otherwise it is r * 0.37 + c, so r = 100, c = 2 gives 39.
kelda::Ref<kelda::CKeldaCtrl> bigBook(bool text, int cols) {
  auto ctl = kelda::make<kelda::CKeldaCtrl>();
  ctl->InitContent();
  auto& sheet = ctl->Worksheets()->appendNew(u"Data");
  for (int r = 0; r < 65536; ++r)
    for (int c = 0; c < cols; ++c) {
      CellFields f;
      f.row = r;
      f.col = c;
      if (text) {
        f.type = kelda::xlCellTypeString;
        f.value = kelda::automation::Variant::fromInt32(
            ctl->AddSSTString(u"text " + std::u16string(1, char16_t(u'a' + (r + c) % 26))));
      } else {
        f.type = kelda::xlCellTypeFloat;
        f.value = kelda::automation::Variant::fromDouble(r * 0.37 + c);
      }
      sheet.cells().add(f);
    }
  return ctl;
}

void BM_NumericSheet(benchmark::State& state) {
  auto ctl = bigBook(false, 20);
  // The book is built ahead of the loop, so the timing covers the writer and a fresh record stream
  // for each round.
  for (auto _ : state) {
    kelda::biff::RecordStream out;
    kelda::CXLSWrite(ctl->workbook()).buildStream(out);
    benchmark::DoNotOptimize(out.tell());
  }
}
BENCHMARK(BM_NumericSheet)->Unit(benchmark::kMillisecond);

void BM_TextSheet(benchmark::State& state) {
  auto ctl = bigBook(true, 10);
  for (auto _ : state) {
    kelda::biff::RecordStream out;
    kelda::CXLSWrite(ctl->workbook()).buildStream(out);
    benchmark::DoNotOptimize(out.tell());
  }
}
BENCHMARK(BM_TextSheet)->Unit(benchmark::kMillisecond);

// Column A numbers, B:K formulas of their own on it.
kelda::Ref<kelda::CKeldaCtrl> formulaBook() {
  auto ctl = bigBook(false, 1);
  kelda::CCellStorage& store = ctl->workbook().worksheets.at(0)->cells().store();
  // A uint16_t cannot reach 65536: with that limit r would wrap to 0 and the loop would not end.
  for (uint16_t r = 0; r < 65535; ++r)
    for (uint8_t c = 1; c <= 10; ++c) {
      CellFields f;
      f.row = r;
      f.col = c;
      f.type = kelda::xlCellTypeNumberFormula;
      // The stored result agrees with the formula: column A holds r * 0.37, so for r = 100, c = 3
      // both 37 * 2 + 3 and 74 + 3 give 77.
      f.value = kelda::automation::Variant::fromDouble(r * 0.74 + c);
      store.put(f);
      auto source = std::make_shared<kelda::FormulaSource>();
      // The row goes in low byte first, so r = 300 becomes 44, 1; c is the number added at the
      // end.
      source->tokens = {0x44, uint8_t(r), uint8_t(r >> 8), 0, 0xC0, 0x1E, 2, 0, 0x05, 0x1E, c,
                        0,    0x03};
      // The key holds the column in its low eight bits and the row above them: r = 2, c = 3 gives
      // 515.
      store.formulas().setCell(uint32_t(r) << 8 | c, std::move(source));
    }
  return ctl;
}

void BM_FormulaSheet(benchmark::State& state) {
  auto ctl = formulaBook();
  for (auto _ : state) {
    kelda::biff::RecordStream out;
    kelda::CXLSWrite(ctl->workbook()).buildStream(out);
    benchmark::DoNotOptimize(out.tell());
  }
}
BENCHMARK(BM_FormulaSheet)->Unit(benchmark::kMillisecond);

}  // namespace
