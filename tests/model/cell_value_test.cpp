// One reading of a cell's kind and value, as the writer, the XML export and the tools see it.
#include <gtest/gtest.h>

#include "kelda/model/cell_types.h"
#include "kelda/model/cell_value.h"
#include "kelda/platform/automation/variant.h"

namespace kelda::test {
namespace {

using automation::Variant;
using Kind = CellValue::Kind;

// Compares every field for every row, so the fields that do not belong to the row's kind must stay
// zero. The "none" row shows this: it is given the value 1, yet its number reads 0. A formula type
// gives the same kind as its plain counterpart, with the formula flag set.
TEST(CellValue, EachKindTakesItsValue) {
  struct Case {
    const char* name;
    uint8_t type;
    Variant value;
    Kind kind;
    bool formula;
    double number;  // Number
    int64_t index;  // Text
    uint16_t flag;  // Boolean
    // Integers keep their low 16 bits, read as unsigned: 70000 - 65536 = 4464, and -1 becomes
    // 65535. Booleans are cut to 16 bits as well, and errors to the low byte, so 0x107 gives 7. A
    // text index is not cut: 70000 stays whole, and -1 is still Kind::Text, so a reader must check
    // the index against the string table.
    uint8_t code;   // Error
  } cases[] = {
      {"none", xlCellTypeNone, Variant::fromDouble(1), Kind::None, false, 0, 0, 0, 0},
      {"blank", xlCellTypeBlank, Variant(), Kind::Blank, false, 0, 0, 0, 0},
      {"integer low 16 bits", xlCellTypeInteger, Variant::fromInt32(70000), Kind::Number, false,
       4464, 0, 0, 0},
      {"integer -1", xlCellTypeInteger, Variant::fromInt32(-1), Kind::Number, false, 65535, 0, 0,
       0},
      {"float", xlCellTypeFloat, Variant::fromDouble(-0.1), Kind::Number, false, -0.1, 0, 0, 0},
      {"float from text", xlCellTypeFloat, Variant::fromString(u"2.5"), Kind::Number, false, 2.5, 0,
       0, 0},
      {"text index", xlCellTypeString, Variant::fromUInt32(70000), Kind::Text, false, 0, 70000, 0,
       0},
      {"text index outside", xlCellTypeString, Variant::fromInt32(-1), Kind::Text, false, 0, -1, 0,
       0},
      {"boolean", xlCellTypeBoolean, Variant::fromInt32(0x1FFFF), Kind::Boolean, false, 0, 0,
       0xFFFF, 0},
      {"boolean false", xlCellTypeBoolean, Variant::fromUInt8(0), Kind::Boolean, false, 0, 0, 0, 0},
      {"error low byte", xlCellTypeError, Variant::fromInt32(0x107), Kind::Error, false, 0, 0, 0,
       7},
      {"number formula", xlCellTypeNumberFormula, Variant::fromDouble(3), Kind::Number, true, 3, 0,
       0, 0},
      {"text formula", xlCellTypeStringFormula, Variant::fromUInt32(2), Kind::Text, true, 0, 2, 0,
       0},
      {"boolean formula", xlCellTypeBooleanFormula, Variant::fromUInt8(1), Kind::Boolean, true, 0,
       0, 1, 0},
      {"error formula", xlCellTypeErrorFormula, Variant::fromUInt8(0x2A), Kind::Error, true, 0, 0,
       0, 0x2A},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CellValue v = CellValue::of(c.type, c.value.get());
    EXPECT_EQ(v.kind, c.kind);
    EXPECT_EQ(v.formula, c.formula);
    EXPECT_EQ(v.number, c.number);
    EXPECT_EQ(v.stringIndex, c.index);
    EXPECT_EQ(v.flag, c.flag);
    EXPECT_EQ(v.errorCode, c.code);
  }
}

TEST(CellValue, AValueNotOfItsKindsFormSaysSo) {
  struct Case {
    uint8_t type;
    // The sentence names the kind of cell and not the formula: the text formula row expects the
    // words "a text cell".
    const char* problem;
  } cases[] = {
      {xlCellTypeInteger, "an integer cell holds a value that is not an integer"},
      {xlCellTypeFloat, "a number cell holds a value that is not a number"},
      {xlCellTypeStringFormula, "a text cell holds a value that is not a shared-string index"},
      {xlCellTypeBoolean, "a boolean cell holds a value that is not a boolean"},
      {xlCellTypeErrorFormula, "an error cell holds a value that is not an error code"},
  };
  // Being text is not the fault in itself, since "2.5" in a float cell reads as a number. This
  // text cannot be converted to what any of the listed types needs.
  const Variant text = Variant::fromString(u"many");
  for (const Case& c : cases) {
    const CellValue v = CellValue::of(c.type, text.get());
    EXPECT_EQ(v.kind, Kind::Unreadable) << c.problem;
    EXPECT_EQ(v.status, DISP_E_TYPEMISMATCH) << c.problem;
    EXPECT_STREQ(v.problem, c.problem);
    // The flag comes from the type alone and is right even when the value is unreadable. The
    // comparison relies on the formula types being numbered from xlCellTypeNumberFormula upward,
    // above the plain ones in the table.
    EXPECT_EQ(v.formula, c.type >= xlCellTypeNumberFormula) << c.problem;
  }
}

TEST(CellValue, NamesOfErrorsAndPlaces) {
  EXPECT_EQ(errorName(0x07), "#DIV/0!");
  EXPECT_EQ(errorName(0x2A), "#N/A");
  // A code without a name gives an empty string.
  EXPECT_EQ(errorName(0x2B), "");
  EXPECT_EQ(cellReference(0, 0), "A1");
  EXPECT_EQ(cellReference(65535, 255), "IV65536");
  EXPECT_EQ(cellInSheet(u"Données", 6, 1), "sheet Données, cell B7");
}

}  // namespace
}  // namespace kelda::test
