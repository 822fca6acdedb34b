// A worksheet's values in one call (Worksheet.Values, Worksheet.RangeValues): a 2-D array of
// VARIANTs, so that a late-bound host gets a sheet without a call per cell.
#include <vector>

#include "kelda/format/date_parts.h"
#include "kelda/model/cell_value.h"
#include "kelda/model/workbook.h"
#include "kelda/model/worksheet.h"
#include "kelda/platform/automation/bstr.h"
#include "kelda/platform/failure.h"

namespace kelda {
namespace {

constexpr int32_t kLastRow = 65535, kLastCol = 255;

// Cell values as Range.Value gives them: numbers as doubles (VT_DATE in a date or time
// format), texts as strings, booleans as VT_BOOL, errors as VT_ERROR holding Excel's CVErr
// code (0x800A0000 | 2000 + the BIFF code, e.g. 2042 for #N/A).
class ValueOf {
 public:
  explicit ValueOf(const CXLSReadWrite* book) : book_(book) {
    if (book_) dated_.assign(book_->cellFormats.size(), kUnknown);
  }

  // Writes the value of `cell` into the empty `out`.
  void operator()(const StoredCellRef& cell, VARIANT& out) {
    const CellValue v = CellValue::of(cell.type(), cell.value());
    switch (v.kind) {
      case CellValue::Kind::Number:
        out.vt = isDate(cell.formatIndex()) ? VT_DATE : VT_R8;
        out.dblVal = v.number;
        break;
      case CellValue::Kind::Text: {
        std::u16string_view text;
        if (book_ && v.stringIndex >= 0 &&
            size_t(v.stringIndex) < book_->worksheets.sharedStrings().size())
          text = book_->worksheets.sharedStrings().Get(v.stringIndex);
        out.bstrVal = automation::allocBstr(text);
        out.vt = VT_BSTR;
        break;
      }
      case CellValue::Kind::Boolean:
        out.vt = VT_BOOL;
        out.boolVal = v.isTrue() ? VARIANT_TRUE : VARIANT_FALSE;
        break;
      case CellValue::Kind::Error:
        out.vt = VT_ERROR;
        out.scode = SCODE(0x800A0000u | (2000u + v.errorCode));
        break;
      default:
        break;  // blank, or a value not of its kind's form: empty
    }
  }

 private:
  static constexpr uint8_t kUnknown = 2;

  bool isDate(int32_t format) {
    if (!book_ || format < 0 || size_t(format) >= dated_.size()) return false;
    uint8_t& known = dated_[size_t(format)];
    if (known == kUnknown) {
      const int32_t id = book_->cellFormats.at(size_t(format))->NumberFormatIndex();
      std::u16string_view text = id >= 0 && size_t(id) < book_->numberFormats.size()
                                     ? book_->numberFormats.at(size_t(id))
                                     : std::u16string_view();
      known = numberFormatDateParts(id, text) != DateParts::None;
    }
    return known != 0;
  }

  const CXLSReadWrite* book_;
  std::vector<uint8_t> dated_;  // per cell format: 0 no, 1 a date or time, or kUnknown
};

// The rectangle's stored cells in an array indexed (row, col) from 1: element (r, c) is at
// (r - 1) + (c - 1) * rows.
automation::Variant valuesOf(const CWorksheet& sheet, uint16_t firstRow, uint16_t firstCol,
                             uint16_t lastRow, uint16_t lastCol) {
  const uint32_t rows = uint32_t(lastRow - firstRow + 1), cols = uint32_t(lastCol - firstCol + 1);
  const SAFEARRAYBOUND bounds[2] = {{rows, 1}, {cols, 1}};
  SAFEARRAY* array = SafeArrayCreate(VT_VARIANT, 2, bounds);
  if (!array) throw Error(status::kOutOfMemory, "no memory for an array of the sheet's values");
  automation::Variant result = automation::Variant::fromArray(array);
  auto* out = static_cast<VARIANT*>(array->pvData);
  ValueOf valueOf(sheet.workbook());
  const CCellStorage& store = sheet.cells().store();
  for (uint32_t r = firstRow; r <= lastRow; ++r) {
    store.forEachInRow(uint16_t(r), [&](const StoredCellRef& cell) {
      const uint32_t c = cell.place().col;
      if (c >= firstCol && c <= lastCol)
        valueOf(cell, out[(r - firstRow) + size_t(c - firstCol) * rows]);
    });
  }
  return result;
}

}  // namespace

automation::Variant CWorksheet::Values() const {
  const CCellStorage& store = cells_.store();
  if (store.cellCount() == 0) return {};
  const CCellStorage::Range used = store.scan();
  const size_t places =
      size_t(used.lastRow - used.firstRow + 1) * size_t(used.lastCol - used.firstCol + 1);
  if (places > (size_t(1) << 20) && places / 16 > store.cellCount())
    throw Error(status::kOutOfMemory, "the used range has " + std::to_string(places) +
                                          " places for " + std::to_string(store.cellCount()) +
                                          " cells; RangeValues reads a part of it");
  automation::Variant all =
      valuesOf(*this, used.firstRow, used.firstCol, used.lastRow, used.lastCol);
  if (places > 1) return all;
  // One cell: its value itself, as Range.Value of one cell gives it.
  return automation::Variant(*static_cast<const VARIANT*>(all.get().parray->pvData));
}

automation::Variant CWorksheet::RangeValues(int32_t firstRow, int32_t firstCol, int32_t lastRow,
                                            int32_t lastCol) const {
  if (firstRow < 0 || firstCol < 0 || lastRow > kLastRow || lastCol > kLastCol ||
      firstRow > lastRow || firstCol > lastCol)
    throwInvalidArg("RangeValues: rows 0-65535 and columns 0-255, first before last");
  return valuesOf(*this, uint16_t(firstRow), uint16_t(firstCol), uint16_t(lastRow),
                  uint16_t(lastCol));
}

}  // namespace kelda
