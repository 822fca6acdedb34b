// The walk over substreams: BOF and EOF, the sheet names of BOUNDSHEET, and the
// globals records that end the read or consume their followers. Chart substreams are
// passed over and counted: the model keeps no charts.
#include <algorithm>

#include "kelda/biff/reader/handlers.h"
#include "kelda/biff/reader/text.h"
#include "kelda/biff/reader/xls_read.h"
#include "kelda/biff/records.h"
#include "kelda/model/workbook.h"

namespace kelda::biff {

namespace {

// BOF substream types.
enum : uint16_t {
  kWorksheet = 0x0010,
  kChart = 0x0020,
  kMacroSheet = 0x0040,
  kModule = 0x0006,
  kBundle = 0x0100,  // BIFF4: the globals of a workbook whose sheets are nested in them
};

bool isSpace(char16_t c) {
  return c == u' ' || (c >= u'\t' && c <= u'\r');
}

std::u16string trimmed(std::u16string s) {
  auto first = std::find_if_not(s.begin(), s.end(), isSpace);
  auto last = std::find_if_not(s.rbegin(), s.rend(), isSpace).base();
  return first < last ? std::u16string(first, last) : std::u16string();
}

// Discards records up to and including the next EOF.
void skipSubstream(CXLSRead& rd) {
  RecordReader& in = rd.records();
  while (!in.atEnd()) {
    if (in.next().number == rec::kEof) return;
  }
}

// After the last named sheet (or a globals substream without sheets) the read is done.
void stopAfterLastSheet(CXLSRead& rd) {
  const auto& names = rd.sheetNames();
  if (names.empty() || rd.sheetIndex() + 1 >= int32_t(names.size())) rd.stop(ReadOutcome::Read);
}

}  // namespace

void onBof(CXLSRead& rd, const Record& r) {
  const uint16_t type = r.u16(2);
  if (type == kBundle && rd.version() == 3 && rd.sheetIndex() < 0 && !rd.insideSheet()) {
    rd.beginBundle();
    return;
  }
  if (type == kChart && rd.insideSheet()) {  // a chart embedded in a worksheet
    rd.book().unkept.add(UnkeptFeature::EmbeddedChart);
    skipSubstream(rd);
    return;
  }
  if (type == kChart && rd.version() >= 4) {
    // A chart sheet reads as an empty worksheet: the cell records of its substream are the
    // series cache of the chart, not cells of the sheet.
    rd.beginSheet(r);
    rd.book().unkept.add(UnkeptFeature::ChartSheet);
    skipSubstream(rd);
    rd.setInsideSheet(false);
    stopAfterLastSheet(rd);
    return;
  }
  if (type == kModule && !rd.insideSheet() &&
      rd.sheetIndex() + 1 < int32_t(rd.sheetNames().size())) {
    // A Visual Basic module holds no cells, but it owns its BOUNDSHEET name.
    rd.skipSheet(r);
    skipSubstream(rd);
    stopAfterLastSheet(rd);
    return;
  }
  if (type != kWorksheet && type != kMacroSheet && type != kChart) return;
  // Single-sheet files carry no BOUNDSHEET: the sheet is named after the file.
  if (rd.version() <= 3 && rd.sheetIndex() + 1 >= int32_t(rd.sheetNames().size()))
    rd.addSheetName(rd.singleSheetName());
  rd.beginSheet(r);
}

void onEof(CXLSRead& rd, const Record& r) {
  if (rd.insideSheet()) finishSheetDrawing(rd, r);
  rd.setInsideSheet(false);
  stopAfterLastSheet(rd);
}

void onBoundSheet(CXLSRead& rd, const Record& r) {
  std::u16string name;
  if (rd.version() >= 6) {
    name = decodeUnicode(r, 7, r.u8(6));
  } else if (rd.version() >= 4) {
    name = trimmed(rd.text8(r.bytes(7, r.u8(6))));
  } else {  // BIFF4 workbook: the record holds only the name
    rd.addSheetName(trimmed(rd.text8(r.bytes(1, r.u8(0)))));
    return;
  }
  // From BIFF5 on the record starts with the stream offset of its sheet's BOF, and keeps the
  // sheet's visibility in the low two bits after it.
  rd.addSheetName(std::move(name), r.u32(0), uint8_t(r.u8(4) & 3));
}

void onSst(CXLSRead& rd, const Record& r) {
  rd.readStrings(r);
}

}  // namespace kelda::biff
