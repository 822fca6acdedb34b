/*
 * Turns a stored cell's type byte and VARIANT into one CellValue, and maps error codes and grid
 * places to text and back. CellValue::of takes the common forms itself and hands the rest to
 * converted, which picks integerOf or doubleOf by cell type and then narrows the result to the
 * width that type keeps. A failed conversion leaves through unreadable, so the caller finds the
 * status in the value it gets back.
 */
#include "kelda/model/cell_value.h"

#include <array>

#include "kelda/platform/automation/bstr.h"
#include "kelda/platform/automation/variant.h"

namespace kelda {

namespace {

// The integer a value holds, the unsigned and small VARIANT types taken as they are and any
// other converted to a 32-bit integer; the conversion's status when that fails.
HRESULT integerOf(const VARIANT& v, int64_t& out) {
  switch (v.vt) {
    case VT_UI1:
      out = v.bVal;
      return S_OK;
    case VT_I2:
      out = v.iVal;
      return S_OK;
    case VT_UI2:
      out = v.uiVal;
      return S_OK;
    case VT_I4:
      out = v.lVal;
      return S_OK;
    case VT_UI4:
      out = v.ulVal;
      return S_OK;
    default: {
      // Written even when the conversion fails, so callers test the status before they use the
      // number.
      int32_t n = 0;
      HRESULT hr = automation::tryToInt32(v, n);
      out = n;
      return hr;
    }
  }
}

HRESULT doubleOf(const VARIANT& v, double& out) {
  if (v.vt == VT_R8) {
    out = v.dblVal;
    return S_OK;
  }
  // VariantChangeType clears its destination first, so d must be initialised. A VT_R8 owns no
  // memory and needs no clearing afterwards. On failure `out` keeps what it held.
  VARIANT d;
  VariantInit(&d);
  HRESULT hr = VariantChangeType(&d, &automation::deref(v), 0, VT_R8);
  if (SUCCEEDED(hr)) out = d.dblVal;
  return hr;
}

// Takes the value by copy, so a `formula` flag set before the failure survives in the result.
CellValue unreadable(CellValue c, HRESULT hr, const char* problem) {
  c.kind = CellValue::Kind::Unreadable;
  c.status = hr;
  c.problem = problem;
  return c;
}

}  // namespace

CellValue CellValue::converted(uint8_t type, const VARIANT& v) {
  CellValue c;
  c.formula = type >= xlCellTypeNumberFormula && type <= xlCellTypeErrorFormula;
  int64_t n = 0;
  HRESULT hr = S_OK;
  switch (type) {
    case xlCellTypeBlank:
      c.kind = Kind::Blank;
      break;
    case xlCellTypeInteger:
      if (FAILED(hr = integerOf(v, n)))
        return unreadable(c, hr, "an integer cell holds a value that is not an integer");
      c.kind = Kind::Number;
      c.wholeNumber = true;
      // The cast wraps instead of failing: -1 gives 65535 and 65536 gives 0.
      c.number = double(uint16_t(n));
      break;
    case xlCellTypeFloat:
    case xlCellTypeNumberFormula:
      if (FAILED(hr = doubleOf(v, c.number)))
        return unreadable(c, hr, "a number cell holds a value that is not a number");
      c.kind = Kind::Number;
      break;
    case xlCellTypeString:
    case xlCellTypeStringFormula:
      if (FAILED(hr = integerOf(v, n)))
        return unreadable(c, hr, "a text cell holds a value that is not a shared-string index");
      c.kind = Kind::Text;
      // Kept at full width and not checked against the string table, so a negative index stays
      // negative.
      c.stringIndex = n;
      break;
    case xlCellTypeBoolean:
    case xlCellTypeBooleanFormula:
      if (FAILED(hr = integerOf(v, n)))
        return unreadable(c, hr, "a boolean cell holds a value that is not a boolean");
      c.kind = Kind::Boolean;
      // Nonzero is judged after the cut to 16 bits: -1 gives 0xFFFF, TRUE, but 65536 gives 0,
      // FALSE.
      c.flag = uint16_t(n);
      break;
    case xlCellTypeError:
    case xlCellTypeErrorFormula:
      if (FAILED(hr = integerOf(v, n)))
        return unreadable(c, hr, "an error cell holds a value that is not an error code");
      c.kind = Kind::Error;
      c.errorCode = uint8_t(n);
      break;
    default:
      c.formula = false;
      break;
  }
  return c;
}

namespace {

struct ErrorName {
  uint8_t code;
  std::string_view text;
};
constexpr std::array<ErrorName, 7> kErrorNames = {{{0x00, "#NULL!"},
                                                   {0x07, "#DIV/0!"},
                                                   {0x0F, "#VALUE!"},
                                                   {0x17, "#REF!"},
                                                   {0x1D, "#NAME?"},
                                                   {0x24, "#NUM!"},
                                                   {0x2A, "#N/A"}}};

}  // namespace

std::string_view errorName(uint8_t code) {
  for (const ErrorName& e : kErrorNames)
    if (e.code == code) return e.text;
  return {};
}

int errorCodeNamed(std::string_view name) {
  for (const ErrorName& e : kErrorNames)
    if (e.text == name) return e.code;
  // Zero cannot mark a failure here, because it is the code of #NULL!. The comparison is exact, so
  // "#n/a" gives -1.
  return -1;
}

std::string cellReference(int64_t row, int64_t col) {
  std::string letters;
  // Letters count from 1 with no zero digit, hence the c - 1. Column 255 starts at c = 256: 255 %
  // 26 = 21 gives V, then c = 9 gives I, so "IV".
  for (int64_t c = col + 1; c > 0; c = (c - 1) / 26)
    letters.insert(letters.begin(), char('A' + (c - 1) % 26));
  return letters + std::to_string(row + 1);
}

std::string cellInSheet(std::u16string_view sheetName, int64_t row, int64_t col) {
  return "sheet " + toUtf8(sheetName) + ", cell " + cellReference(row, col);
}

}  // namespace kelda
