// Sheet settings and layout: used range, default sizes, zoom, row and column
// formats, outline settings, the sheet options of WSBOOL, merged ranges.
#include <algorithm>
#include <cstdlib>
#include <new>

#include "kelda/biff/reader/handlers.h"
#include "kelda/biff/reader/xls_read.h"
#include "kelda/layout/column_format.h"
#include "kelda/layout/merged_cell.h"
#include "kelda/layout/row_format.h"
#include "kelda/model/workbook.h"
#include "kelda/model/worksheet.h"

namespace kelda::biff {

namespace {
// Turns the exclusive end that DIMENSIONS and ROW store into an inclusive last index. A stored 10
// gives 9, the 32-bit row end 65536 gives 65535, and 0 (nothing used) stays 0 instead of wrapping
// round to 65535.
uint16_t lastOf(uint32_t after) {
  return uint16_t(after == 0 ? 0 : after - 1);
}
}  // namespace

// BIFF8 stores the rows as 32-bit values, which moves the columns to offsets 8 and 10; older
// versions pack four 16-bit fields from offset 0.
void onDimensions(CXLSRead& rd, const Record& r) {
  CWorksheet& sheet = rd.sheet(r);
  if (rd.version() >= 6)
    sheet.setUsedRange(uint16_t(r.u32(0)), lastOf(r.u32(4)), r.u16(8), lastOf(r.u16(10)));
  else
    sheet.setUsedRange(r.u16(0), lastOf(r.u16(2)), r.u16(4), lastOf(r.u16(6)));
}

void onDefaultRowHeight(CXLSRead& rd, const Record& r) {
  // BIFF2 has the height in its first word; later versions put a word of flags before it, hence
  // offset 2.
  const uint16_t twips = rd.version() == 1 ? r.u16(0) & 0x0FFF : r.u16(2);
  rd.sheet(r).SetStandardRowHeight(twips / 20.0);
}

void onDefColWidth(CXLSRead& rd, const Record& r) {
  rd.sheet(r).SetStandardColWidth(r.u16(0));
}

void onStandardWidth(CXLSRead& rd, const Record& r) {
  // The width comes in 256ths of a character and is rounded to the nearest whole one: 2432 is 9.5
  // and gives 10, 2340 is about 9.14 and gives 9.
  rd.sheet(r).SetStandardColWidth(int32_t(r.u16(0) / 256.0 + 0.5));
}

void onScl(CXLSRead& rd, const Record& r) {
  CWorksheet& sheet = rd.sheet(r);
  // The zoom is a fraction turned into a percentage, cut toward zero: 3/4 gives 75, 2/3 gives 66.
  // A zero denominator leaves the sheet's zoom as it was.
  if (r.u16(2) != 0) sheet.SetZoom(int32_t(uint32_t(r.u16(0)) * 100 / r.u16(2)));
}

void onRow(CXLSRead& rd, const Record& r) {
  auto row = make<CRowFormat>();
  row->SetRow(r.u16(0));
  row->SetFirstCol(r.u16(2));
  row->SetLastCol(lastOf(r.u16(4)));
  const uint16_t height = r.u16(6) & 0x7FFF;
  // Up to BIFF4 a height is cut to whole points, later ones keep the fraction: 255 twips make 12
  // points there and 12.75 from BIFF5 on.
  row->SetHeight(rd.version() <= 3 ? double(height / 20) : height / 20.0);
  if (rd.version() == 1) {
    row->SetCellFormatIndex(r.u16(16));
  } else {
    const uint8_t flags = r.u8(12);
    row->SetOutlineLevels(flags & 0x07);
    row->SetCollapsedOutline(flags & 0x10);
    row->SetHidden(flags & 0x20);
    row->SetCellFormatIndex(rd.cellFormat(r.u16(14) & 0x0FFF));
  }
  // Several ROW records for one row make one row format: the last one's, where the first
  // one stood (as other readers take them).
  auto& seen = rd.sheetMemory().rowFormats;
  // The table is made at the sheet's first ROW record, with a slot for each value a 16-bit row
  // number can take, so the lookup below needs no range check. A null slot means the row has not
  // been seen.
  if (!seen) {
    seen.reset(static_cast<CRowFormat**>(std::calloc(65536, sizeof(CRowFormat*))));
    if (!seen) throw std::bad_alloc();
  }
  // A reference to the slot, so that assigning `kept` below records the row in the table.
  CRowFormat*& kept = seen[r.u16(0)];
  if (kept) {
    kept->fields() = row->fields();
  } else {
    // The pointer is taken before the move, which leaves `row` empty. The sheet's list owns the
    // format; the table only points at it.
    kept = row.get();
    rd.sheet(r).rowFormats().append(std::move(row));
  }
  // The row's cells follow: their span sizes the row's block in the cell store.
  if (const uint16_t first = r.u16(2), after = r.u16(4); first < after && first <= 0xFF)
    rd.cells(r).reserveRow(r.u16(0), uint8_t(first), uint8_t(std::min<uint16_t>(after - 1, 0xFF)));
}

void onColInfo(CXLSRead& rd, const Record& r) {
  auto col = make<CColumnFormat>();
  col->SetFirstCol(r.u16(0));
  // A last column of 256 is one past the 256-column grid and is taken as 255; other values pass
  // unchanged.
  col->SetLastCol(r.u16(2) == 256 ? 255 : r.u16(2));
  col->SetWidth(r.u16(4) / 256.0);
  col->SetCellFormatIndex(rd.cellFormat(r.u16(6)));
  const uint16_t flags = r.u16(8);
  col->SetHidden(flags & 0x0001);
  // Bits 8 to 10 hold the level: flags of 0x1201 mean hidden, level 2, collapsed.
  col->SetOutlineLevels(uint8_t(flags >> 8 & 0x07));
  col->SetCollapsedOutline(flags & 0x1000);
  rd.sheet(r).columnFormats().append(std::move(col));
}

void onGuts(CXLSRead& rd, const Record& r) {
  COutlineSettings::Fields& o = rd.sheet(r).outlineSettings().fields();
  o.rowOutlinesWidth = r.u16(0);
  o.columnOutlinesHeight = r.u16(2);
  o.visibleRowLevels = r.u16(4);
  o.visibleColumnLevels = r.u16(6);
}

void onWsBool(CXLSRead& rd, const Record& r) {
  CWorksheet& sheet = rd.sheet(r);
  const uint16_t flags = r.u16(0);
  sheet.worksheetWindow().fields().displayAutoPageBreak = flags & 0x0001;
  COutlineSettings::Fields& o = sheet.outlineSettings().fields();
  o.automaticStyles = flags & 0x0020;
  o.summaryRow = flags & 0x0040 ? xlOutlineBelow : xlOutlineAbove;
  o.summaryColumn = flags & 0x0080 ? xlOutlineRight : xlOutlineLeft;
  sheet.pageSetup().fields().printZoom = flags & 0x0100 ? xlFitToPages : xlScale;
  // BIFF3 and BIFF4 keep the workbook's external-link option here.
  if (rd.version() == 2 || rd.version() == 3) rd.book().saveLinkValues = !(flags & 0x0200);
  sheet.SetTransitionExpEval(flags & 0x4000);
  sheet.SetTransitionFormEntry(flags & 0x8000);
}

void onMergedCells(CXLSRead& rd, const Record& r) {
  CWorksheet& sheet = rd.sheet(r);
  // The count cannot claim more ranges than the record holds.
  const size_t n = std::min<size_t>(r.u16(0), (r.size() - 2) / 8);
  for (size_t i = 0; i < n; ++i) {
    // Ranges of 8 bytes follow the 2-byte count, so the third one (i = 2) starts at offset 18.
    const size_t at = 2 + 8 * i;
    auto range = make<CMergedCell>();
    range->SetFirstRow(r.u16(at));
    range->SetLastRow(r.u16(at + 2));
    // Only the low byte of a column counts, which keeps it within 0 to 255.
    range->SetFirstCol(r.u16(at + 4) & 0xFF);
    range->SetLastCol(r.u16(at + 6) & 0xFF);
    sheet.mergedCells().append(std::move(range));
  }
}

}  // namespace kelda::biff
