// Cell values: one cell per record (several for MULRK and MULBLANK), straight into
// the current sheet's cell store. A formula's cached result is stored as a cell of the
// formula kinds, its tokens beside it (formula_records.cpp).
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "kelda/biff/reader/handlers.h"
#include "kelda/biff/reader/text.h"
#include "kelda/biff/reader/xls_read.h"
#include "kelda/biff/records.h"
#include "kelda/model/cell_store.h"
#include "kelda/model/workbook.h"

namespace kelda::biff {

namespace {

// The BIFF2 cell layout (three attribute bytes after row and column) belongs to
// the BIFF2 record numbers; a BIFF3 cell record met in a BIFF2 file keeps its own.
bool biff2Layout(const CXLSRead& rd, const Record& r) {
  return rd.version() == 1 && r.number < 0x0100;
}

struct CellHead {
  uint16_t row;
  uint16_t col;
  uint16_t xf;
};

// A BIFF2 XF index of 63 is held by an IXFE record just before the cell record.
// In a file without XF records the attribute bytes make the format.
[[gnu::noinline]] uint16_t biff2Xf(CXLSRead& rd, const Record& r) {
  if (rd.book().cellFormats.size() == 0 || !rd.formatting().attributeFormats.empty())
    return formatOfAttributes(rd, r);
  uint16_t xf = r.u8(4) & 0x3F;
  if (xf != 63 || rd.previousHeader() == r.offset) return xf;
  auto s = rd.records().stream();
  size_t at = rd.previousHeader();
  if (s.size() - at >= 6 && (s[at] | s[at + 1] << 8) == rec::kIxfe &&
      (s[at + 2] | s[at + 3] << 8) >= 2)
    xf = uint16_t(s[at + 4] | s[at + 5] << 8);
  return xf;
}

inline CellHead head(CXLSRead& rd, const Record& r) {
  return {r.u16(0), r.u16(2), biff2Layout(rd, r) ? biff2Xf(rd, r) : rd.cellFormat(r.u16(4))};
}

// Says that `count` cells from column `col` on lie beyond the grid's last column.
[[gnu::cold, gnu::noinline]] void beyondTheGrid(CXLSRead& rd, const Record& r, size_t col,
                                                size_t count) {
  rd.report(r, Severity::Warning,
            count == 1 ? "column " + std::to_string(col) + " lies beyond the last column (255)"
                       : std::to_string(count) + " cells from column " + std::to_string(col) +
                             " lie beyond the last column (255)",
            count == 1 ? "cell skipped" : "cells skipped");
}

// The cell store of the current sheet, or null for a column beyond the grid.
CCellStorage* storeFor(CXLSRead& rd, const Record& r, uint32_t col) {
  CCellStorage& cells = rd.cells(r);
  if (col <= 0xFF) [[likely]]
    return &cells;
  beyondTheGrid(rd, r, col, 1);
  return nullptr;
}

void put(CXLSRead& rd, const Record& r, const CellHead& h, uint8_t type, VARTYPE vt,
         uint64_t bits) {
  if (CCellStorage* cells = storeFor(rd, r, h.col))
    cells->putScalar(h.row, uint8_t(h.col), h.xf, type, vt, bits);
}

void putNumber(CXLSRead& rd, const Record& r, const CellHead& h, uint8_t type, double v) {
  if (CCellStorage* cells = storeFor(rd, r, h.col))
    cells->putDouble(h.row, uint8_t(h.col), h.xf, type, v);
}

void putText(CXLSRead& rd, const Record& r, const CellHead& h, uint8_t type,
             std::u16string_view text) {
  if (!storeFor(rd, r, h.col)) return;
  uint32_t index = uint32_t(rd.sharedStrings().Add(text));
  put(rd, r, h, type, VT_UI4, index);
}

double rkValue(uint32_t rk) {
  double v;
  if (rk & 2) {
    v = double(int32_t(rk) >> 2);
  } else {
    uint64_t bits = uint64_t(rk & 0xFFFFFFFCu) << 32;
    std::memcpy(&v, &bits, sizeof v);
  }
  return rk & 1 ? v / 100 : v;
}

}  // namespace

void onBlank(CXLSRead& rd, const Record& r) {
  put(rd, r, head(rd, r), xlCellTypeBlank, VT_EMPTY, 0);
}

void onInteger(CXLSRead& rd, const Record& r) {
  put(rd, r, head(rd, r), xlCellTypeInteger, VT_UI2, r.u16(7));
}

void onNumber(CXLSRead& rd, const Record& r) {
  putNumber(rd, r, head(rd, r), xlCellTypeFloat, r.f64(biff2Layout(rd, r) ? 7 : 6));
}

void onRk(CXLSRead& rd, const Record& r) {
  putNumber(rd, r, head(rd, r), xlCellTypeFloat, rkValue(r.u32(6)));
}

// The cells of a run stop at the last column of the grid.
void onMulRk(CXLSRead& rd, const Record& r) {
  const uint16_t row = r.u16(0), first = r.u16(2);
  const size_t n = r.size() >= 6 ? (r.size() - 6) / 6 : 0;
  if (n == 0) return;
  if (first > 0xFF) return beyondTheGrid(rd, r, first, n);
  CCellStorage& cells = rd.cells(r);
  const size_t inGrid = std::min<size_t>(n, 0x100 - first);
  for (size_t i = 0; i < inGrid; ++i) {
    const size_t at = 4 + 6 * i;
    cells.putDouble(row, uint8_t(first + i), rd.cellFormat(r.u16(at)), xlCellTypeFloat,
                    rkValue(r.u32(at + 2)));
  }
  if (inGrid < n) beyondTheGrid(rd, r, first + inGrid, n - inGrid);
}

void onMulBlank(CXLSRead& rd, const Record& r) {
  const uint16_t row = r.u16(0), first = r.u16(2);
  const size_t n = r.size() >= 6 ? (r.size() - 6) / 2 : 0;
  if (n == 0) return;
  if (first > 0xFF) return beyondTheGrid(rd, r, first, n);
  CCellStorage& cells = rd.cells(r);
  const size_t inGrid = std::min<size_t>(n, 0x100 - first);
  for (size_t i = 0; i < inGrid; ++i)
    cells.putScalar(row, uint8_t(first + i), rd.cellFormat(r.u16(4 + 2 * i)), xlCellTypeBlank,
                    VT_EMPTY, 0);
  if (inGrid < n) beyondTheGrid(rd, r, first + inGrid, n - inGrid);
}

void onLabel(CXLSRead& rd, const Record& r) {
  const CellHead h = head(rd, r);
  if (rd.version() >= 6)
    putText(rd, r, h, xlCellTypeString, decodeUnicode(r, 8, r.u16(6)));
  else if (biff2Layout(rd, r))
    putText(rd, r, h, xlCellTypeString, rd.text8(r.bytes(8, r.u8(7))));
  else
    putText(rd, r, h, xlCellTypeString, rd.text8(r.bytes(8, r.u16(6))));
}

void onLabelSst(CXLSRead& rd, const Record& r) {
  put(rd, r, head(rd, r), xlCellTypeString, VT_UI4, r.u32(6));
}

void onBoolErr(CXLSRead& rd, const Record& r) {
  const size_t at = biff2Layout(rd, r) ? 7 : 6;
  const uint8_t value = r.u8(at);
  if (r.u8(at + 1))
    put(rd, r, head(rd, r), xlCellTypeError, VT_UI1, value);
  else
    put(rd, r, head(rd, r), xlCellTypeBoolean, VT_UI1, value == 1);
}

namespace {

// The text of the STRING record that follows a text-result formula; false when the
// next record is not one (it is then left for the driver). A long text goes on in
// CONTINUE records; in BIFF8 each starts with an option-flags byte of its own.
bool formulaText(CXLSRead& rd, std::u16string& text) {
  RecordReader& in = rd.records();
  const int32_t number = in.peekNumber();
  if (number != rec::kString && number != rec::kStringBiff2) return false;
  const Record s = in.next();
  if (number == rec::kStringBiff2) {
    text = rd.text8(s.bytes(1, s.u8(0)));
    return true;
  }
  const size_t count = s.u16(0);
  ContinuedData data(in, s, 2);
  bool whole;
  if (rd.version() >= 6) {
    text.clear();
    const bool wide = data.left() > 0 && (data.u8() & 1);
    whole = data.chars(text, count, wide);
  } else {
    std::vector<uint8_t> joined;
    const auto bytes = data.bytes(count, joined);
    text = rd.text8(bytes);
    whole = bytes.size() == count;
  }
  if (!whole)
    rd.report(
        s, Severity::Warning,
        "holds " + std::to_string(text.size()) + " of " + std::to_string(count) + " characters",
        "the formula's text is cut short");
  return true;
}

// The cached result of a FORMULA record, as a cell of the formula kinds (an empty text
// result as a blank cell).
void putFormulaResult(CXLSRead& rd, const Record& r, const CellHead& h) {
  const size_t at = biff2Layout(rd, r) ? 7 : 6;
  if (r.u16(at + 6) != 0xFFFF) {
    putNumber(rd, r, h, xlCellTypeNumberFormula, r.f64(at));
    return;
  }
  switch (r.u8(at)) {
    case 0: {
      std::u16string text;
      if (formulaText(rd, text) && !text.empty())
        putText(rd, r, h, xlCellTypeStringFormula, text);
      else
        put(rd, r, h, xlCellTypeBlank, VT_EMPTY, 0);
      return;
    }
    case 1:
      put(rd, r, h, xlCellTypeBooleanFormula, VT_UI1, r.u8(at + 2) == 1);
      return;
    case 2:
      put(rd, r, h, xlCellTypeErrorFormula, VT_UI1, r.u8(at + 2));
      return;
    case 3:
      put(rd, r, h, xlCellTypeBlank, VT_EMPTY, 0);
      return;
    default:
      putNumber(rd, r, h, xlCellTypeNumberFormula, r.f64(at));
      return;
  }
}

}  // namespace

void onFormula(CXLSRead& rd, const Record& r) {
  const CellHead h = head(rd, r);
  rd.sheet(r);
  readFormulaGroup(rd, r);
  putFormulaResult(rd, r, h);
  keepFormula(rd, r, h.row, h.col);
}

}  // namespace kelda::biff
