// The worksheet substream around the cells: the head of settings and layout
// records before them, the tail of drawings, window, merges and links after them.
#include "kelda/biff/writer/emit.h"
#include "kelda/model/workbook.h"
#include "kelda/model/worksheet.h"

namespace kelda::biff {

namespace {

using namespace rec;

void writeCalcSettings(RecordStream& out, const CXLSReadWrite& book) {
  out.u16Record(kCalcMode, uint16_t(book.calculation));
  out.u16Record(kCalcCount, uint16_t(book.maxIterations));
  out.u16Record(kRefMode, uint16_t(book.referenceStyle));
  out.flagRecord(kIteration, book.iteration);
  out.record(kDelta, 8, [&](RecordWriter& r) { r.f64(book.maxChange); });
  out.flagRecord(kSaveRecalc, book.calculateBeforeSave);
}

// A protected sheet: contents, scenarios and objects, and the password's verifier
// when it has one.
void writeProtection(RecordStream& out, const CWorksheet& sheet) {
  if (!sheet.isProtected()) return;
  out.u16Record(kProtect, 1);
  out.u16Record(kScenProtect, 1);
  out.u16Record(kObjProtect, 1);
  if (sheet.passwordVerifier() != 0) out.u16Record(kPassword, sheet.passwordVerifier());
}

// The used range, rows and columns one past the last; 0, 0, 0, 0 for a sheet without cells.
void writeDimensions(RecordStream& out, const CWorksheet& sheet) {
  bool empty = sheet.cells().store().cellCount() == 0;
  uint32_t firstRow = empty ? 0 : sheet.UsedFirstRow(),
           lastRow = empty ? 0 : sheet.UsedLastRow() + 1u;
  uint16_t firstCol = empty ? 0 : uint16_t(sheet.UsedFirstCol());
  uint16_t lastCol = empty ? 0 : uint16_t(sheet.UsedLastCol() + 1);
  out.record(kDimensions, 14, [&](RecordWriter& r) {
    r.u32(firstRow).u32(lastRow).u16(firstCol).u16(lastCol).u16(0);
  });
}

void writeSelection(RecordStream& out) {
  // Pane 3, active cell A1, one reference A1:A1.
  out.record(kSelection, 15, [](RecordWriter& r) {
    r.u8(3).u16(0).u16(0).u16(0).u16(1).u16(0).u16(0).u8(0).u8(0);
  });
}

}  // namespace

void writeDefaultRowHeight(RecordStream& out, double points) {
  uint16_t twips = points > 0 ? uint16_t(int32_t(points * 20)) : 285;
  out.record(kDefaultRowHeight, 4, [&](RecordWriter& r) { r.u16(0x0001).u16(twips); });
}

void writeSheetHead(WriteContext& ctx, const CWorksheet& sheet, size_t position) {
  RecordStream& out = ctx.out;
  writeBof(out, 0x0010);
  // The sheet holds a formula never calculated.
  if (position < ctx.uncalculated.size() && ctx.uncalculated[position])
    out.record(kUncalced, 2, [](RecordWriter& r) { r.u16(0); });
  writeCalcSettings(out, ctx.book);
  writePageLayout(out, sheet);
  writeProtection(out, sheet);
  out.u16Record(kDefColWidth,
                uint16_t(sheet.StandardColWidth() > 0 ? sheet.StandardColWidth() : 8));
  writeColumnFormats(out, sheet);
  writeDimensions(out, sheet);
  writeRowFormats(out, sheet);
}

void writeSheetTail(WriteContext& ctx, const CWorksheet& sheet, size_t position) {
  RecordStream& out = ctx.out;
  writeSheetDrawing(out, sheet, position, ctx.drawings.at(position));
  writeSheetWindow(out, sheet, position, activeSheet(ctx.book));
  writeSelection(out);
  writeMergedCells(out, sheet);
  writeHyperlinks(out, sheet);
  out.emptyRecord(kEof);
}

}  // namespace kelda::biff
