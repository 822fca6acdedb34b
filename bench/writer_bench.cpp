// Building the workbook stream of large sheets: 65,536 x 20 numbers, 65,536 x 10 texts.
#include <benchmark/benchmark.h>

#include "kelda/biff/writer/record_stream.h"
#include "kelda/biff/writer/xls_write.h"
#include "kelda/control/control.h"

namespace {

using kelda::CellFields;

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

}  // namespace
