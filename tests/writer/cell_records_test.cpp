// Cell records: which record each kind of cell becomes, its bytes, and the order.
#include <gtest/gtest.h>

#include "kelda/biff/writer/emit.h"
#include "tests/writer/written.h"

namespace kelda::test {
namespace {

using automation::Variant;

// Builds a cell for the tables below. The default format 15 is what shows up as 0x0F, 0x00 after
// row and column in the expected bytes.
CellFields cell(int32_t row, int32_t col, uint8_t type, Variant value, int32_t format = 15) {
  CellFields f;
  f.formatIndex = format;
  f.row = row;
  f.col = col;
  f.type = type;
  f.value = std::move(value);
  return f;
}

// Numbers are stored low byte first. A float becomes the four-byte RK only if that gives back the
// same double. 0.5 fits, as its low 34 bits are zero. 1/3 does not, 3e-20 would turn into the
// integer 0, and 2.7600000000000002 would come back as 276 / 100, one unit lower. These three need
// the eight-byte NUMBER.
TEST(CellRecords, EachKindBecomesItsRecord) {
  struct Case {
    const char* name;
    CellFields cell;
    uint16_t type;
    // The record's body, which starts with the row; its type is compared apart from it.
    std::string data;
  } cases[] = {
      {"blank", cell(1, 2, xlCellTypeBlank, Variant()), 0x0201,
       bytes({0x01, 0x00,     // row
              0x02, 0x00,     // column
              0x0F, 0x00})},  // cell format
      {"float as RK", cell(0, 0, xlCellTypeFloat, Variant::fromDouble(0.5)), 0x027E,
       bytes({0x00, 0x00, 0x00, 0x00, 0x0F, 0x00,  // row, column, format
              0x00, 0x00, 0xE0, 0x3F})},           // RK 0x3FE00000
      {"float as NUMBER", cell(0, 0, xlCellTypeFloat, Variant::fromDouble(1.0 / 3)), 0x0203,
       bytes({0x00, 0x00, 0x00, 0x00, 0x0F, 0x00,                 // row, column, format
              0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0xD5, 0x3F})},  // IEEE 754 1/3
      {"float near an RK integer as NUMBER",
       cell(0, 0, xlCellTypeFloat, Variant::fromDouble(3e-20)), 0x0203,
       bytes({0x00, 0x00, 0x00, 0x00, 0x0F, 0x00,                 // row, column, format
              0x9B, 0xB1, 0x6D, 0xC9, 0x78, 0xB5, 0xE1, 0x3B})},  // IEEE 754 3e-20
      {"float 276 / 100 misses by a unit as NUMBER",
       cell(0, 0, xlCellTypeFloat, Variant::fromDouble(2.7600000000000002)), 0x0203,
       bytes({0x00, 0x00, 0x00, 0x00, 0x0F, 0x00,                 // row, column, format
              0x15, 0xAE, 0x47, 0xE1, 0x7A, 0x14, 0x06, 0x40})},  // 2.76 and one unit
      {"integer keeps its low 16 bits", cell(0, 0, xlCellTypeInteger, Variant::fromInt32(-1)),
       0x027E,
       bytes({0x00, 0x00, 0x00, 0x00, 0x0F, 0x00,  // row, column, format
              0xE0, 0xFF, 0xEF, 0x40})},           // 65535.0 in floating form
      {"string", cell(3, 0, xlCellTypeString, Variant::fromInt32(70000)), 0x00FD,
       bytes({0x03, 0x00, 0x00, 0x00, 0x0F, 0x00,  // row, column, format
              0x70, 0x11, 0x01, 0x00})},           // shared-string index 70000
      {"boolean -1", cell(0, 0, xlCellTypeBoolean, Variant::fromInt32(-1)), 0x0205,
       bytes({0x00, 0x00, 0x00, 0x00, 0x0F, 0x00,  // row, column, format
              0x01,                                // true
              0x00})},                             // a boolean
      {"error #DIV/0!", cell(0, 0, xlCellTypeError, Variant::fromInt32(7)), 0x0205,
       bytes({0x00, 0x00, 0x00, 0x00, 0x0F, 0x00,  // row, column, format
              0x07,                                // error code
              0x01})},                             // an error
  };
  for (const auto& c : cases) {
    // A new book for each case leaves the stream with one cell, so a record of the expected type
    // can only come from that case.
    auto ctl = newBook();
    ctl->Worksheets()->at(0)->cells().add(c.cell);
    EXPECT_EQ(only(streamOf(*ctl), c.type, 1), c.data) << c.name;
  }
}

// A formula cell goes out as a constant cell of its cached result; kind 0 is left out.
TEST(CellRecords, FormulaKindsAsTheirResultAndKindZeroLeftOut) {
  // The record follows from the result just as for a constant: 1/3 goes out as NUMBER and 0.5 as
  // RK. The results come as different variant types, such as an unsigned byte for a boolean and 32
  // bits for a string index.
  const struct {
    uint8_t kind;
    Variant value;
    uint16_t type;
    std::string data;
  } cases[] = {
      {xlCellTypeNumberFormula, Variant::fromDouble(1.0 / 3), 0x0203,
       bytes({0x00, 0x00, 0x00, 0x00, 0x0F, 0x00, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0xD5, 0x3F})},
      {xlCellTypeNumberFormula, Variant::fromDouble(0.5), 0x027E,
       bytes({0x00, 0x00, 0x00, 0x00, 0x0F, 0x00, 0x00, 0x00, 0xE0, 0x3F})},
      {xlCellTypeStringFormula, Variant::fromUInt32(0), 0x00FD,
       bytes({0x00, 0x00, 0x00, 0x00, 0x0F, 0x00, 0x00, 0x00, 0x00, 0x00})},
      {xlCellTypeBooleanFormula, Variant::fromUInt8(1), 0x0205,
       bytes({0x00, 0x00, 0x00, 0x00, 0x0F, 0x00, 0x01, 0x00})},
      {xlCellTypeErrorFormula, Variant::fromUInt8(7), 0x0205,
       bytes({0x00, 0x00, 0x00, 0x00, 0x0F, 0x00, 0x07, 0x01})},
  };
  for (const auto& c : cases) {
    auto ctl = newBook();
    // Gives index 0, which the string formula's result refers to, an entry in the shared-string
    // table.
    ctl->AddSSTString(u"text");
    ctl->Worksheets()->at(0)->cells().add(cell(0, 0, c.kind, c.value));
    const std::string stream = streamOf(*ctl);
    EXPECT_EQ(only(stream, c.type, 1), c.data) << int(c.kind);
    // 0x0006 is the FORMULA record. Its absence shows that the result replaces the formula and is
    // not written beside it.
    EXPECT_TRUE(recordsOf(stream, 0x0006).empty()) << int(c.kind);
  }
  auto ctl = newBook();
  // The cell holds a valid number, so it is the kind and not the value that keeps it out.
  ctl->Worksheets()->at(0)->cells().add(cell(0, 0, 0, Variant::fromDouble(1)));
  std::string stream = streamOf(*ctl);
  // These are the types the cases above expect (blank, RK, NUMBER, string, boolean or error), and
  // FORMULA.
  for (uint16_t type : {0x0201, 0x027E, 0x0203, 0x00FD, 0x0205, 0x0006})
    EXPECT_TRUE(recordsOf(stream, type).empty()) << type;
}

// The message names the cell as a user sees it, while the fields count from zero: row 6, column 1
// is B7, and column 27 is AB. A text cell needs an index into the shared strings, so even a real
// string is refused there.
TEST(CellRecords, AValueNotOfItsKindsFormStopsTheWriteNamingSheetAndCell) {
  struct Case {
    CellFields cell;
    int32_t code;
    std::string message;
  } cases[] = {
      {cell(6, 1, xlCellTypeFloat, Variant::fromString(u"many")), DISP_E_TYPEMISMATCH,
       "sheet Data, cell B7: a number cell holds a value that is not a number"},
      {cell(0, 27, xlCellTypeString, Variant::fromString(u"x")), DISP_E_TYPEMISMATCH,
       "sheet Data, cell AB1: a text cell holds a value that is not a shared-string index"},
      {cell(2, 0, xlCellTypeBlank, Variant(), 500), E_INVALIDARG,
       "sheet Data, cell A3: cell format 500 is not in the cell-format table"},
  };
  for (const Case& c : cases) {
    auto ctl = newBook({u"Data"});
    ctl->Worksheets()->at(0)->cells().add(c.cell);
    try {
      streamOf(*ctl);
      // Reached only if the write did not throw. The failure is recorded without ending the test,
      // so the remaining cases still run.
      ADD_FAILURE() << "written: " << c.message;
    } catch (const Error& e) {
      // The code tells a value of the wrong type from a bad format index, while the kind is the
      // same for both.
      EXPECT_EQ(e.code(), c.code) << c.message;
      EXPECT_EQ(e.kind(), ErrorKind::Data) << c.message;
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

// The cells are added out of order on purpose: (2,5), (0,7), (0,1). The stream has to hold them by
// row and then by column, whatever the order of adding.
TEST(CellRecords, FollowRowMajorOrder) {
  auto ctl = newBook();
  auto& cells = ctl->Worksheets()->at(0)->cells();
  cells.add(cell(2, 5, xlCellTypeBlank, Variant()));
  cells.add(cell(0, 7, xlCellTypeBlank, Variant()));
  cells.add(cell(0, 1, xlCellTypeBlank, Variant()));
  auto blanks = recordsOf(streamOf(*ctl), 0x0201);
  // Ends the test before the loop could index past a shorter list.
  ASSERT_EQ(blanks.size(), 3u);
  int expected[3][2] = {{0, 1}, {0, 7}, {2, 5}};
  for (int i = 0; i < 3; ++i) {
    // The row is at byte 0 of the record's body and the column at byte 2.
    EXPECT_EQ(u16At(blanks[i].data, 0), expected[i][0]);
    EXPECT_EQ(u16At(blanks[i].data, 2), expected[i][1]);
  }
}

}  // namespace
}  // namespace kelda::test
