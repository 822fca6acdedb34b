// The workbook globals substream: settings, window, formatting tables, one
// BOUNDSHEET per worksheet, the links and names formulas refer to, the drawing group and
// the shared string table.
#include <algorithm>

#include "kelda/biff/code_pages.h"
#include "kelda/biff/codecs.h"
#include "kelda/biff/writer/continued_record.h"
#include "kelda/biff/writer/emit.h"
#include "kelda/biff/writer/link_table.h"
#include "kelda/model/workbook.h"
#include "kelda/platform/automation/bstr.h"
#include "kelda/platform/automation/error.h"

namespace kelda::biff {

namespace {

using namespace rec;

// WRITEACCESS is always 112 bytes: the name's length, the UTF-16 flag, the name and
// its zero unit as far as they fit, spaces after them.
constexpr size_t kWriteAccessLength = 112, kWriteAccessMaxName = (kWriteAccessLength - 3) / 2;

void writeWriteAccess(RecordStream& out, std::u16string_view name) {
  name = name.substr(0, kWriteAccessMaxName);
  out.record(kWriteAccess, kWriteAccessLength, [&](RecordWriter& r) {
    r.u16(uint16_t(name.size())).u8(1).utf16(name);
    if (r.written() + 2 <= r.length()) r.u16(0);
    r.fill(' ', r.length() - r.written());
  });
}

void writeTabIds(RecordStream& out, size_t sheets) {
  requireRecordFits(2 * sheets, std::to_string(sheets) + " worksheets (TABID)");
  out.record(kTabId, 2 * sheets, [&](RecordWriter& r) {
    for (size_t i = 1; i <= sheets; ++i) r.u16(uint16_t(i));
  });
}

// One BOUNDSHEET per worksheet; the offset of its BOF is patched in when the sheet starts.
void writeBoundSheets(WriteContext& ctx) {
  ctx.boundSheetPositions.clear();
  for (size_t i = 0; i < ctx.book.worksheets.size(); ++i) {
    const CWorksheet& sheet = *ctx.book.worksheets.at(i);
    const std::u16string& name = sheet.Name();
    requireFits(name.size(), 255, "worksheet name", name);
    ctx.boundSheetPositions.push_back(uint32_t(ctx.out.tell() + 4));
    ctx.out.record(kBoundSheet, 8 + 2 * name.size(), [&](RecordWriter& r) {
      r.u32(0).u8(sheet.visibility() & 3).u8(0).u8(uint8_t(name.size())).u8(1).utf16(name);
    });
  }
}

// The workbook window: position and size in twips, the shown parts, the active tab and
// the first tab shown (both visible sheets, see activeSheet).
void writeWindow1(RecordStream& out, const CXLSReadWrite& book) {
  const CWorkbookWindow::Fields& w = book.window.fields();
  const size_t active = activeSheet(book);
  size_t firstTab = 0;
  while (firstTab < active && book.worksheets.at(firstTab)->Visible() != xlSheetVisible) ++firstTab;
  uint16_t flags =
      uint16_t((w.visible ? 0 : 1) | (w.windowState == xlMinimized ? 1 : 0) << 1 |
               (w.displayHorizontalScrollBar ? 1 : 0) << 3 |
               (w.displayVerticalScrollBar ? 1 : 0) << 4 | (w.displayWorkbookTabs ? 1 : 0) << 5);
  out.record(kWindow1, 18, [&](RecordWriter& r) {
    r.u16(uint16_t(w.left * 20))
        .u16(uint16_t(w.top * 20))
        .u16(uint16_t(w.width * 20))
        .u16(uint16_t(w.height * 20));
    r.u16(flags).u16(uint16_t(active)).u16(uint16_t(firstTab)).u16(1).u16(600);
  });
}

}  // namespace

size_t activeSheet(const CXLSReadWrite& book) {
  const size_t sheets = book.worksheets.size();
  const int32_t selected = book.window.fields().selectedWorksheet;
  if (selected >= 0 && size_t(selected) < sheets &&
      book.worksheets.at(size_t(selected))->Visible() == xlSheetVisible)
    return size_t(selected);
  for (size_t i = 0; i < sheets; ++i)
    if (book.worksheets.at(i)->Visible() == xlSheetVisible) return i;
  return 0;
}

void writeSST(RecordStream& out, const CSST& sst, size_t limit) {
  if (limit < 8)
    throwInvalidArg("the shared string table cannot be written with records of at most " +
                    std::to_string(limit) + " bytes (8 or more are needed)");
  for (size_t i = 0; i < sst.size(); ++i)
    stringCount16(sst.Get(int64_t(i)));  // all fit, or none is written
  ContinuedRecord r(out, kSst, limit);
  r.u32(sst.totalReferences());
  r.u32(uint32_t(sst.size()));
  for (size_t i = 0; i < sst.size(); ++i) {
    std::u16string_view text = sst.Get(int64_t(i));
    const bool wide = std::any_of(text.begin(), text.end(), [](char16_t c) { return c > 0xFF; });
    r.keepTogether(3);
    r.u16(uint16_t(text.size()));
    r.u8(wide ? 1 : 0);
    if (wide)
      r.chars(text);
    else
      r.latin1(text);
  }
  r.close();
}

void writeBof(RecordStream& out, uint16_t substreamType) {
  out.record(kBof, 16, [&](RecordWriter& r) {
    r.u16(0x0600).u16(substreamType).u16(0x1917).u16(0x07CD).u32(0x40C1).u32(0x0106);
  });
}

void writeGlobals(WriteContext& ctx) {
  RecordStream& out = ctx.out;
  const CXLSReadWrite& book = ctx.book;
  writeBof(out, 0x0005);
  writeWriteAccess(out, book.userName);
  out.record(kFileSharing, 6,
             [&](RecordWriter& r) { r.u16(book.readOnlyRecommended ? 1 : 0).u16(0).u16(0); });
  out.u16Record(kCodePage, kCodePageUtf16);
  out.u16Record(kDsf, 0);
  writeTabIds(out, book.worksheets.size());
  writeWindow1(out, book);
  out.u16Record(kHideObj, uint16_t(book.displayDrawingObjects));
  out.flagRecord(kDateMode, book.dateSystem1904);
  out.flagRecord(kPrecision, !book.precisionAsDisplayed);
  out.u16Record(kRefreshAll, 0);
  out.flagRecord(kBookBool, !book.saveLinkValues);
  writeFormatting(out, book);
  out.flagRecord(kUsesElfs, book.acceptLabelsInFormulas);
  writeBoundSheets(ctx);
  out.record(kCountry, 4, [](RecordWriter& r) { r.u16(86).u16(86); });
  if (ctx.links) ctx.links->write(out, *ctx.lost);
  // A formula never calculated makes every reader recalculate the workbook on opening: an
  // engine id of 0 is older than any.
  const bool recalculate =
      std::find(ctx.uncalculated.begin(), ctx.uncalculated.end(), true) != ctx.uncalculated.end();
  const uint32_t engine = recalculate ? 0 : 0x16960;
  out.record(kRecalcId, 8, [&](RecordWriter& r) { r.u16(kRecalcId).u16(0).u32(engine); });
  writeDrawingGroup(out, book.worksheets, ctx.drawings);
  writeSST(out, book.worksheets.sharedStrings(), ctx.sstRecordLength);
  out.emptyRecord(kEof);
}

}  // namespace kelda::biff
