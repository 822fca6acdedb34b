#pragma once
// What the tokens of a formula refer to outside themselves: the sheets of 3-D
// references, defined names, external names, and 8-bit text in the file's code page.
// The reader's workbook answers from the records it kept; this base answers that
// nothing is known (references render with #REF!, names as #NAME?).
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace kelda::biff::formula {

// The sheet part of a 3-D reference.
struct SheetSpan {
  enum class Kind : uint8_t {
    Sheets,    // first (to last) sheet, of this workbook or of `book`
    Workbook,  // a workbook as a whole, no sheet
    Deleted,   // the sheet was deleted: #REF!
    Unknown,   // the index names nothing the file holds: #REF!
  };
  Kind kind = Kind::Unknown;
  std::u16string book;  // another workbook's file name; empty for this workbook
  std::u16string first, last;
};

// A name a token refers to.
struct NameText {
  std::u16string name;
  std::u16string book;  // another workbook's file name, empty for this workbook and add-ins
  int32_t sheet = -1;   // 0-based sheet of a sheet-local defined name, else -1
  std::u16string sheetName;
};

class FormulaContext {
 public:
  virtual ~FormulaContext() = default;
  // BIFF8: entry `ixti` of the EXTERNSHEET table.
  virtual SheetSpan xti(uint16_t) const { return {}; }
  // BIFF5-BIFF7: a 3-D reference's EXTERNSHEET index (negative: this workbook, whose
  // sheets the two tab indexes give) and tab indexes.
  virtual SheetSpan externSheet(int16_t, uint16_t, uint16_t) const { return {}; }
  // The 1-based defined name.
  virtual std::optional<NameText> definedName(uint32_t) const { return std::nullopt; }
  // ptgNameX: the sheet reference (BIFF8 ixti, BIFF5 EXTERNSHEET index) and the
  // 1-based name under it.
  virtual std::optional<NameText> externalName(int32_t, uint32_t) const { return std::nullopt; }
  // 8-bit text (BIFF2-BIFF7 strings) in the file's code page; Latin-1 here.
  virtual std::u16string text8(std::span<const uint8_t> bytes) const {
    return std::u16string(bytes.begin(), bytes.end());
  }
};

}  // namespace kelda::biff::formula
