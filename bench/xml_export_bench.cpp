// The XML Spreadsheet export of one sheet of 65,536 rows × 20 numbers, each row with its
// row format: 1.3 million cells, about 2.7 million elements.
#include <benchmark/benchmark.h>

#include "kelda/control/control.h"
#include "kelda/xml/spreadsheet_writer.h"

namespace {

constexpr int kRows = 65536;
constexpr int kColumns = 20;

kelda::Ref<kelda::CKeldaCtrl> numericSheet() {
  auto ctl = kelda::make<kelda::CKeldaCtrl>();
  ctl->InitContent();
  kelda::CWorksheet& sheet = ctl->Worksheets()->appendNew(u"Numbers");
  kelda::CCellStorage& cells = sheet.cells().store();
  for (int r = 0; r < kRows; ++r) {
    auto row = kelda::make<kelda::CRowFormat>();
    row->fields().row = uint16_t(r);
    row->fields().lastCol = kColumns - 1;
    row->fields().height = 12.75;
    sheet.rowFormats().append(std::move(row));
    for (int c = 0; c < kColumns; ++c)
      cells.putDouble(uint16_t(r), uint8_t(c), 15, kelda::xlCellTypeFloat, r * 0.25 + c / 3.0);
  }
  return ctl;
}

void BM_XmlExportNumericSheet(benchmark::State& state) {
  auto ctl = numericSheet();
  std::string out;
  for (auto _ : state) {
    out.clear();
    kelda::xml::writeXml(ctl->workbook(), out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * kRows * kColumns);
  state.SetBytesProcessed(state.iterations() * int64_t(out.size()));
}
BENCHMARK(BM_XmlExportNumericSheet)->Unit(benchmark::kMillisecond);

// The same export handed in pieces to a sink that keeps none of it: the work of the
// export without the memory of its text, as when it goes to a file.
void BM_XmlExportNumericSheetInPieces(benchmark::State& state) {
  auto ctl = numericSheet();
  int64_t bytes = 0;
  for (auto _ : state) {
    bytes = 0;
    kelda::xml::writeXml(ctl->workbook(), [&](std::string_view piece) {
      benchmark::DoNotOptimize(piece.data());
      bytes += int64_t(piece.size());
    });
  }
  state.SetItemsProcessed(state.iterations() * kRows * kColumns);
  state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_XmlExportNumericSheetInPieces)->Unit(benchmark::kMillisecond);

}  // namespace
