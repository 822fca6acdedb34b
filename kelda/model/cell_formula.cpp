/*
 * Turns a text given for a cell into what the sheet stores. Text starting with "=" is compiled and
 * kept among the sheet's formulas; other text is sorted by constantOf() and stored as a type and a
 * value. The workbook and compile checks come before the first write, so a text they reject leaves
 * the cell as it was.
 */
#include "kelda/model/cell_formula.h"

#include <charconv>
#include <cmath>

#include "kelda/model/formula_compiler.h"
#include "kelda/model/workbook.h"
#include "kelda/model/worksheet.h"
#include "kelda/platform/automation/bstr.h"
#include "kelda/platform/failure.h"

namespace kelda {

namespace {

// The code is the byte stored as an error cell's value: "#N/A" gives 0x2A.
struct ErrorText {
  std::u16string_view text;
  uint8_t code;
};
constexpr ErrorText kErrorTexts[] = {{u"#NULL!", 0x00}, {u"#DIV/0!", 0x07}, {u"#VALUE!", 0x0F},
                                     {u"#REF!", 0x17},  {u"#NAME?", 0x1D},  {u"#NUM!", 0x24},
                                     {u"#N/A", 0x2A}};

// Strips spaces only, not tabs; the result is a view into the caller's text.
std::u16string_view trimmed(std::u16string_view s) {
  while (!s.empty() && s.front() == u' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == u' ') s.remove_suffix(1);
  return s;
}

}  // namespace

// Only a text of no characters returns the default constant. One made of spaces is trimmed to
// nothing, fits none of the tests and comes out as Text.
TextConstant constantOf(std::u16string_view text) {
  TextConstant c;
  if (text.empty()) return c;
  const std::u16string_view t = trimmed(text);
  for (const ErrorText& e : kErrorTexts)
    if (sameName(t, e.text)) {
      c.kind = TextConstant::Kind::Error;
      c.error = e.code;
      return c;
    }
  if (sameName(t, u"TRUE") || sameName(t, u"FALSE")) {
    c.kind = TextConstant::Kind::Boolean;
    c.boolean = sameName(t, u"TRUE");
    return c;
  }
  // from_chars reads char and takes no leading plus, so the text is converted and one "+" dropped:
  // "+5" is 5.
  std::string digits = toUtf8(t.starts_with(u'+') ? t.substr(1) : t);
  double v = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
  // from_chars also accepts "inf" and "nan", which the first-character test turns away; isfinite
  // stops "-inf". The whole text must be used up, so "1e3" is 1000 but "12abc" is Text, as is
  // "1e999", which is out of range.
  const bool plain = !digits.empty() && (digits[0] == '-' || digits[0] == '.' ||
                                         (digits[0] >= '0' && digits[0] <= '9'));
  if (plain && ec == std::errc() && end == digits.data() + digits.size() && std::isfinite(v)) {
    c.kind = TextConstant::Kind::Number;
    c.number = v;
    return c;
  }
  c.kind = TextConstant::Kind::Text;
  return c;
}

std::string formulaProblem(std::u16string_view text, size_t position, const std::string& message) {
  return "the formula \"" + toUtf8(text) + "\" does not compile: at " + std::to_string(position) +
         ", " + message;
}

void setCellFromText(CWorksheet& sheet, CellPlace place, std::u16string_view text) {
  CCellStorage& store = sheet.cells().store();
  CXLSReadWrite* book = sheet.workbook();
  CellFields cell;
  const bool stored = store.get(place.row, place.col, cell);
  if (!stored) {
    cell = {};
    cell.row = place.row;
    cell.col = place.col;
  }
  // The new kind and value; a view of the cell stays attached.
  auto store_as = [&](uint8_t type, automation::Variant value) {
    // Setting type and value apart keeps the stored cell's format index; a new cell is put with
    // the default one.
    if (stored) {
      store.setType(place, type);
      store.setValue(place, value);
    } else {
      store.put({cell.formatIndex, place.row, place.col, type, std::move(value)});
    }
  };

  if (!text.empty() && text[0] == u'=') {
    if (!book) throwInvalidArg("a formula needs a worksheet that belongs to a workbook");
    if (!book->formulaLinks.compiler)
      throw Error(status::kUnexpected, "this workbook has no formula compiler");
    CompiledFormula c =
        book->formulaLinks.compiler->compile(*book, sheet.Name(), text, FormulaCompiler::Use::Cell);
    if (!c.source) throwInvalidArg(formulaProblem(text, c.position, c.message));
    // The formula covers this one cell, so its range starts and ends at place.
    c.source->firstRow = c.source->lastRow = place.row;
    c.source->firstCol = c.source->lastCol = place.col;
    store_as(xlCellTypeBlank, automation::Variant());
    SheetFormulas& formulas = store.formulas();
    // A negative tab counts as not yet set; later formulas leave it alone.
    if (formulas.tab() < 0) formulas.setTab(c.tab);
    formulas.setCell(place.key(), std::move(c.source));
    return;
  }

  const TextConstant c = constantOf(text);
  if (c.kind == TextConstant::Kind::Text && !book)
    throwInvalidArg("a text needs a worksheet that belongs to a workbook");
  // A formula left in place would still make HasFormula() true for the constant. The erase follows
  // the workbook check, so a refused text keeps the old formula.
  store.formulas().erase(place.key());
  switch (c.kind) {
    case TextConstant::Kind::Blank:
      store_as(xlCellTypeBlank, automation::Variant());
      break;
    case TextConstant::Kind::Number:
      store_as(xlCellTypeFloat, automation::Variant::fromDouble(c.number));
      break;
    case TextConstant::Kind::Boolean:
      store_as(xlCellTypeBoolean, automation::Variant::fromUInt8(c.boolean ? 1 : 0));
      break;
    case TextConstant::Kind::Error:
      store_as(xlCellTypeError, automation::Variant::fromUInt8(c.error));
      break;
    case TextConstant::Kind::Text: {
      // The text goes in as given, outer spaces included, since trimming served only the tests;
      // the cell holds its index.
      const int32_t index = book->worksheets.sharedStrings().Add(text);
      store_as(xlCellTypeString, automation::Variant::fromUInt32(uint32_t(index)));
      break;
    }
  }
}

}  // namespace kelda
