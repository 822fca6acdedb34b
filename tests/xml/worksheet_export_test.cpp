// Worksheet tables: columns, rows, the cells they take, merged ranges, data and options.
#include <gtest/gtest.h>

#include <functional>

#include "tests/xml/showcase.h"

namespace kelda::test {
namespace {

using automation::Variant;

// The "Table" element of the first worksheet after the change, one item per line.
std::string tableOf(const std::function<void(CKeldaCtrl&, CWorksheet&)>& change) {
  // Each call builds its own workbook, so changes to formats, strings or the date system in one
  // case cannot leak into the next.
  Ref<CKeldaCtrl> ctl = newWorkbook();
  CWorksheet& sheet = ctl->Worksheets()->appendNew(u"S");
  change(*ctl, sheet);
  const std::string xml = oneTagPerLine(ctl->writeXml());
  // The cut runs from the first Table tag up to the first WorksheetOptions tag, so nothing after
  // the table reaches the comparisons. Should the export hold no Table, substr gets npos as its
  // start and throws std::out_of_range, which fails the test.
  const size_t from = xml.find("<Table ");
  const size_t to = xml.find("<WorksheetOptions");
  return xml.substr(from, to - from);
}

// Row 0 as written when it has a row format with the height addRow leaves. The model counts rows
// and columns from 0 and ss:Index from 1, and the newline at the end comes from oneTagPerLine.
const char* const kRowHead = "<Row ss:Index=\"1\" ss:AutoFitHeight=\"0\" ss:Height=\"12.75\">\n";

// Both cases compare the whole table, so a stray element or a wrong count fails as surely as a
// missing cell. The cell at row 4, column 3 gives Index 5 and 4, and by itself raises the expanded
// counts to 5 rows and 4 columns.
TEST(XmlWorksheet, EveryCellIsWrittenWhateverTheRowFormats) {
  // A row without a row format writes its cells under a Row with no height.
  EXPECT_EQ(
      tableOf([](CKeldaCtrl&, CWorksheet& s) { putFloat(s, 4, 3, 1); }),
      "<Table ss:ExpandedColumnCount=\"4\" ss:ExpandedRowCount=\"5\" x:FullColumns=\"1\" "
      "x:FullRows=\"1\" "
      "ss:DefaultColumnWidth=\"48\" ss:DefaultRowHeight=\"14.25\">\n<Row ss:Index=\"5\">\n"
      "<Cell ss:Index=\"4\">\n<Data ss:Type=\"Number\">1</Data>\n</Cell>\n</Row>\n</Table>\n");
  // A cell outside its row format's column span is written too.
  EXPECT_EQ(
      tableOf([](CKeldaCtrl&, CWorksheet& s) {
        // The row format's span ends at 3, so the cell at column 4 lies beyond it. That cell still
        // gets Index 5 and takes the expanded column count to 5.
        addRow(s, 0, 0, 3);
        putFloat(s, 0, 0, 1);
        putFloat(s, 0, 2, 2);
        putFloat(s, 0, 4, 3);
      }),
      std::string(
          "<Table ss:ExpandedColumnCount=\"5\" ss:ExpandedRowCount=\"1\" x:FullColumns=\"1\" "
          "x:FullRows=\"1\" "
          "ss:DefaultColumnWidth=\"48\" ss:DefaultRowHeight=\"14.25\">\n") +
          kRowHead +
          "<Cell ss:Index=\"1\">\n<Data ss:Type=\"Number\">1</Data>\n</Cell>\n"
          "<Cell ss:Index=\"3\">\n<Data ss:Type=\"Number\">2</Data>\n</Cell>\n"
          "<Cell ss:Index=\"5\">\n<Data ss:Type=\"Number\">3</Data>\n</Cell>\n</Row>\n</Table>\n");
}

TEST(XmlWorksheet, ExpandedCountsCoverEveryFormatAndRowsGoInAscendingOrder) {
  const std::string table = tableOf([](CKeldaCtrl&, CWorksheet& s) {
    // The wider column format and the lower row format are added first, so counts taken from
    // whichever came last would be wrong. The largest last column, 40, gives 41 columns, and row
    // 300 gives 301 rows.
    addColumns(s, 10, 40, 1);
    addColumns(s, 2, 5, 1);
    addRow(s, 300);
    addRow(s, 7);
    // Row 20 has a cell but no row format, so the writer has to fit it in between the formatted
    // rows 7 and 300.
    putFloat(s, 20, 8, 1);
  });
  EXPECT_NE(table.find("ss:ExpandedColumnCount=\"41\" ss:ExpandedRowCount=\"301\""),
            std::string::npos);
  // Offsets in the text stand for the order of writing: Index 8, then 21, then 301, although row
  // 300 was added before row 7.
  EXPECT_LT(table.find("<Row ss:Index=\"8\""), table.find("<Row ss:Index=\"21\""));
  EXPECT_LT(table.find("<Row ss:Index=\"21\""), table.find("<Row ss:Index=\"301\""));
}

TEST(XmlWorksheet, ColumnWidthsInPointsThroughTheWidthOfZero) {
  // Font 0 is SimSun 12 pt: "0" is 8 px wide at 96 DPI, so one character is 6 points.
  const std::string table = tableOf([](CKeldaCtrl&, CWorksheet& s) {
    addColumns(s, 0, 0, 1);
    // 8.43 characters at 6 points each are 50.58 points; the expected text has all the digits of
    // the double product, so the width is not rounded on its way out.
    addColumns(s, 3, 3, 8.43);
    // The column format is written at its first column, 5, as Index 6, and 2 characters give 12
    // points.
    addColumns(s, 5, 4, 2);  // reversed: no span
  });
  EXPECT_NE(table.find("<Column ss:Index=\"1\" ss:AutoFitWidth=\"0\" ss:Width=\"6\"/>"),
            std::string::npos);
  EXPECT_NE(
      table.find("<Column ss:Index=\"4\" ss:AutoFitWidth=\"0\" ss:Width=\"50.580000000000005\"/>"),
      std::string::npos);
  EXPECT_NE(table.find("<Column ss:Index=\"6\" ss:AutoFitWidth=\"0\" ss:Width=\"12\"/>"),
            std::string::npos);
}

TEST(XmlWorksheet, DataByKind) {
  struct DataCase {
    uint8_t type;
    // Its variant kind need not match the cell type: an Integer cell may hold a double and a Float
    // cell a string, and the writer converts it.
    Variant value;
    const char* data;  // the Data element, or "" for none
  };
  // Integer cells keep the low 16 bits, so 70000 is written as 70000 - 65536 = 4464, while 65535
  // fits and stays. Booleans are read as a signed 16-bit number, so 0x1FFFF leaves 0xFFFF, which
  // is -1. String cells hold an index into the shared strings: 0 finds "first", while 7 and -1
  // find nothing and give an empty Data element. Text that is no number and an error code outside
  // the known ones give no Data at all.
  const DataCase cases[] = {
      {xlCellTypeInteger, Variant::fromInt32(70000), "<Data ss:Type=\"Number\">4464</Data>"},
      {xlCellTypeInteger, Variant::fromDouble(65535), "<Data ss:Type=\"Number\">65535</Data>"},
      {xlCellTypeFloat, Variant::fromDouble(-0.1), "<Data ss:Type=\"Number\">-0.1</Data>"},
      {xlCellTypeFloat, Variant::fromDouble(1e21), "<Data ss:Type=\"Number\">1e+21</Data>"},
      {xlCellTypeFloat, Variant::fromString(u"2.5"), "<Data ss:Type=\"Number\">2.5</Data>"},
      {xlCellTypeFloat, Variant::fromString(u"many"), ""},
      {xlCellTypeString, Variant::fromUInt32(0), "<Data ss:Type=\"String\">first</Data>"},
      {xlCellTypeString, Variant::fromUInt32(7), "<Data ss:Type=\"String\"/>"},
      {xlCellTypeString, Variant::fromInt32(-1), "<Data ss:Type=\"String\"/>"},
      {xlCellTypeBoolean, Variant::fromUInt8(0), "<Data ss:Type=\"Boolean\">0</Data>"},
      {xlCellTypeBoolean, Variant::fromInt32(0x1FFFF), "<Data ss:Type=\"Boolean\">-1</Data>"},
      {xlCellTypeError, Variant::fromUInt8(0x00), "<Data ss:Type=\"Error\">#NULL!</Data>"},
      {xlCellTypeError, Variant::fromUInt8(0x0F), "<Data ss:Type=\"Error\">#VALUE!</Data>"},
      {xlCellTypeError, Variant::fromUInt8(0x17), "<Data ss:Type=\"Error\">#REF!</Data>"},
      {xlCellTypeError, Variant::fromUInt8(0x1D), "<Data ss:Type=\"Error\">#NAME?</Data>"},
      {xlCellTypeError, Variant::fromUInt8(0x24), "<Data ss:Type=\"Error\">#NUM!</Data>"},
      {xlCellTypeError, Variant::fromUInt8(0x2A), "<Data ss:Type=\"Error\">#N/A</Data>"},
      {xlCellTypeError, Variant::fromUInt8(0x2B), ""},
      {xlCellTypeBlank, Variant(), ""},
      {xlCellTypeNone, Variant::fromDouble(1), ""},
      // Formula cells give the Data of their cached result.
      {xlCellTypeNumberFormula, Variant::fromDouble(1), "<Data ss:Type=\"Number\">1</Data>"},
      {xlCellTypeStringFormula, Variant::fromUInt32(0), "<Data ss:Type=\"String\">first</Data>"},
      {xlCellTypeBooleanFormula, Variant::fromUInt8(1), "<Data ss:Type=\"Boolean\">1</Data>"},
      {xlCellTypeErrorFormula, Variant::fromUInt8(7), "<Data ss:Type=\"Error\">#DIV/0!</Data>"},
  };
  for (const DataCase& c : cases) {
    // The cast to int matters because a uint8_t would be streamed as a character, not as a number.
    SCOPED_TRACE(testing::Message() << int(c.type) << " " << c.data);
    const std::string table = tableOf([&](CKeldaCtrl& ctl, CWorksheet& s) {
      // This string takes index 0 of the shared strings, which the String and StringFormula cases
      // with value 0 rely on.
      ctl.AddSSTString(u"first");
      // Without a row format the Row tag would have no height and kRowHead would not match.
      addRow(s, 0);
      putCell(s, 0, 0, c.type, c.value);
    });
    // A case with no Data still expects its Cell element, closed in itself, so the position is
    // kept even when the value cannot be written.
    const std::string cell = *c.data ? std::string("<Cell ss:Index=\"1\">\n") + c.data + "\n</Cell>"
                                     : std::string("<Cell ss:Index=\"1\"/>");
    // The expected text runs from the Row tag to its end tag, so the cell must be the only thing
    // in the row.
    EXPECT_NE(table.find(kRowHead + cell + "\n</Row>"), std::string::npos) << table;
  }
}

// A number under a date or time format is a DateTime of the date it stands for, in either date
// system, where readers take it back as the same number: a whole day under a date format, a
// time of day under a time format. Any other number stays a Number (LibreOffice keeps only the
// date, or only the time, of a DateTime under such formats), as does a serial with no date.
// The number format decides (one rule with `kelda cat --dates`).
TEST(XmlWorksheet, DateFormattedNumbersAreDateTimes) {
  struct DateCase {
    const char16_t* format;
    // Days in the date system chosen below, with the time of day as the fraction.
    double serial;
    bool system1904;
    const char* data;
  };
  // 19533 seconds are 5 h 25 min 33 s; a bare time falls on 1899-12-31 in the 1900 system and on
  // 1904-01-01 in the 1904 one. The two systems lie 1462 days apart, so 36526 and 35064 name the
  // same day, and the last serial with a date is 2958465 in one and 2957003 in the other. Serial
  // 60 is 29 February 1900, a day the real calendar lacks but the 1900 system counts, hence 59, 60
  // and 61 side by side. In "\"d\"0" the d is quoted text, so the format shows no date.
  const DateCase cases[] = {
      {u"d-mmm-yy", 36526, false, "<Data ss:Type=\"DateTime\">2000-01-01T00:00:00.000</Data>"},
      {u"d-mmm-yy", 35064, true, "<Data ss:Type=\"DateTime\">2000-01-01T00:00:00.000</Data>"},
      {u"h:mm:ss", 19533.0 / 86400, false,
       "<Data ss:Type=\"DateTime\">1899-12-31T05:25:33.000</Data>"},
      {u"h:mm:ss", 19533.0 / 86400, true,
       "<Data ss:Type=\"DateTime\">1904-01-01T05:25:33.000</Data>"},
      {u"[h]:mm:ss", 0.5, false, "<Data ss:Type=\"DateTime\">1899-12-31T12:00:00.000</Data>"},
      {u"mm:ss.0", 0.0000011574074074074073, false,
       "<Data ss:Type=\"DateTime\">1899-12-31T00:00:00.100</Data>"},
      {u"m/d/yyyy", 59, false, "<Data ss:Type=\"DateTime\">1900-02-28T00:00:00.000</Data>"},
      {u"m/d/yyyy", 60, false, "<Data ss:Type=\"DateTime\">1900-02-29T00:00:00.000</Data>"},
      {u"m/d/yyyy", 61, false, "<Data ss:Type=\"DateTime\">1900-03-01T00:00:00.000</Data>"},
      {u"m/d/yyyy h:mm", 39448, false, "<Data ss:Type=\"DateTime\">2008-01-01T00:00:00.000</Data>"},
      {u"[$-409]mmmm d, yyyy;@", 39304, false,
       "<Data ss:Type=\"DateTime\">2007-08-10T00:00:00.000</Data>"},
      {u"m/d/yyyy", 2958465, false, "<Data ss:Type=\"DateTime\">9999-12-31T00:00:00.000</Data>"},
      // Readers would not take these back whole: a date with its time, a time past a day, a
      // time between milliseconds.
      {u"m/d/yyyy h:mm", 40634.25, false, "<Data ss:Type=\"Number\">40634.25</Data>"},
      {u"m/d/yyyy", 40634.25, false, "<Data ss:Type=\"Number\">40634.25</Data>"},
      {u"[h]:mm:ss", 1.5, false, "<Data ss:Type=\"Number\">1.5</Data>"},
      {u"h:mm", 40634.25, false, "<Data ss:Type=\"Number\">40634.25</Data>"},
      {u"h:mm:ss", 0.1 / 86400000, false, "<Data ss:Type=\"Number\">1.1574074074074074e-09</Data>"},
      // No date: negative, past 9999-12-31; and formats that show no date.
      {u"m/d/yyyy", -1, false, "<Data ss:Type=\"Number\">-1</Data>"},
      {u"m/d/yyyy", 2958466, false, "<Data ss:Type=\"Number\">2958466</Data>"},
      {u"m/d/yyyy", 2957004, true, "<Data ss:Type=\"Number\">2957004</Data>"},
      {u"0.00", 36526, false, "<Data ss:Type=\"Number\">36526</Data>"},
      {u"\"d\"0", 36526, false, "<Data ss:Type=\"Number\">36526</Data>"},
      {u"General", 36526, false, "<Data ss:Type=\"Number\">36526</Data>"},
  };
  for (const DateCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.serial << " " << c.system1904 << " " << c.data);
    const std::string table = tableOf([&](CKeldaCtrl& ctl, CWorksheet& s) {
      ctl.workbook().dateSystem1904 = c.system1904;
      int32_t position = 0;
      // The cell reaches its format text in two steps: position names the cell format, and that
      // holds the index numberFormats.append gave the text. Both must be set, or the writer has no
      // date format to go by.
      addFormat(ctl, &position)
          .SetNumberFormatIndex(ctl.workbook().numberFormats.append(std::u16string(c.format)));
      addRow(s, 0);
      putFloat(s, 0, 0, c.serial, position);
    });
    // The style is part of the search in every case, Number or DateTime, so a case that stays a
    // Number does so by the date rule and not for want of a style.
    EXPECT_NE(table.find(std::string("<Cell ss:Index=\"1\" ss:StyleID=\"s21\">\n") + c.data),
              std::string::npos)
        << table;
  }
  // A date format below 21 makes no style, so its numbers stay numbers.
  const std::string table = tableOf([](CKeldaCtrl& ctl, CWorksheet& s) {
    // Serial 36526 is the one that becomes 2000-01-01 in the first case above, so the missing
    // style alone makes the difference here.
    ctl.workbook().cellFormats.at(15)->SetNumberFormatIndex(14);
    addRow(s, 0);
    putFloat(s, 0, 0, 36526, 15);
  });
  EXPECT_NE(table.find("<Data ss:Type=\"Number\">36526</Data>"), std::string::npos) << table;
}

// Columns and rows name the styles of their formats; a cell without a style of its own under a
// styled column or row names the Default style, as readers give it the column's or row's.
TEST(XmlWorksheet, ColumnAndRowStylesAndTheDefaultUnderThem) {
  const std::string table = tableOf([](CKeldaCtrl& ctl, CWorksheet& s) {
    int32_t style = 0;
    addFormat(ctl, &style);
    // One format serves the column, the row and a cell, so all three name s21 and the fragments
    // below differ only in where the style stands.
    addColumns(s, 1, 1, 8).fields().cellFormatIndex = int16_t(style);
    addRow(s, 0).fields().cellFormatIndex = int16_t(style);
    addRow(s, 1);
    // These six cells have no format of their own. Row 0 is styled, so all three of its cells name
    // Default; in row 1 just the cell in the styled column 1 does, and its neighbours name no
    // style.
    for (int32_t row : {0, 1})
      for (int32_t col : {0, 1, 2}) putFloat(s, row, col, 1);
    // Column 3 and row 1 are both unstyled, so s21 on this cell can come only from its own format.
    putFloat(s, 1, 3, 1, style);
  });
  // Each fragment is searched for by itself. The third runs on into the next Row tag, which ties
  // it to the last cell of the styled row.
  for (const char* expected : {
           "<Column ss:Index=\"2\" ss:StyleID=\"s21\" ss:AutoFitWidth=\"0\"",
           "<Row ss:Index=\"1\" ss:AutoFitHeight=\"0\" ss:Height=\"12.75\" ss:StyleID=\"s21\">\n"
           "<Cell ss:Index=\"1\" ss:StyleID=\"Default\">",
           "<Cell ss:Index=\"3\" ss:StyleID=\"Default\">\n<Data "
           "ss:Type=\"Number\">1</Data>\n</Cell>"
           "\n</Row>\n<Row ss:Index=\"2\"",
           "<Row ss:Index=\"2\" ss:AutoFitHeight=\"0\" ss:Height=\"12.75\">\n<Cell "
           "ss:Index=\"1\">\n",
           "<Cell ss:Index=\"2\" ss:StyleID=\"Default\">\n<Data "
           "ss:Type=\"Number\">1</Data>\n</Cell>\n"
           "<Cell ss:Index=\"3\">\n",
           "<Cell ss:Index=\"4\" ss:StyleID=\"s21\">",
       })
    EXPECT_NE(table.find(expected), std::string::npos) << expected << "\n" << table;
}

// The gridline colour is written only when the gridlines do not take the automatic colour.
TEST(XmlWorksheet, GridlineColourOnlyWhenNotAutomatic) {
  // Index 64 is left out whatever the flag says, so a colour is written when the flag is off and
  // the index is a different one, here 10.
  const struct {
    bool automatic;
    int32_t index;
    bool written;
  } cases[] = {{true, 10, false}, {false, 10, true}, {false, 64, false}, {true, 64, false}};
  for (const auto& c : cases) {
    // Window settings are written in WorksheetOptions, past the point where tableOf cuts, so the
    // whole export is searched.
    Ref<CKeldaCtrl> ctl = newWorkbook();
    CWorksheetWindow::Fields& w = ctl->Worksheets()->appendNew(u"S").worksheetWindow().fields();
    w.useAutomaticGridlineColor = c.automatic;
    w.gridlineColorIndex = c.index;
    const std::string xml = ctl->writeXml();
    // Comparing two bools covers both directions: the element must be there when expected and
    // absent when not.
    EXPECT_EQ(xml.find("<GridlineColorIndex>" + std::to_string(c.index)) != std::string::npos,
              c.written)
        << c.automatic << " " << c.index;
  }
}

TEST(XmlWorksheet, StyleIdOnlyForFormatsThatBecameStyles) {
  const std::string table = tableOf([](CKeldaCtrl& ctl, CWorksheet& s) {
    // The added format lands at index 21, the first that becomes a style. Of the cells below, 21
    // therefore names s21, while 20 lies under that limit, 22 is past the last format and -1 names
    // none, so those three go without a StyleID.
    addFormat(ctl);
    addRow(s, 0);
    // Blank cells carry no Data, so each is a single closed element and the four can be matched as
    // one run of text.
    putCell(s, 0, 0, xlCellTypeBlank, Variant(), 21);
    putCell(s, 0, 1, xlCellTypeBlank, Variant(), 20);
    putCell(s, 0, 2, xlCellTypeBlank, Variant(), 22);
    putCell(s, 0, 3, xlCellTypeBlank, Variant(), -1);
  });
  EXPECT_NE(table.find("<Cell ss:Index=\"1\" ss:StyleID=\"s21\"/>\n<Cell ss:Index=\"2\"/>\n"
                       "<Cell ss:Index=\"3\"/>\n<Cell ss:Index=\"4\"/>\n"),
            std::string::npos)
      << table;
}

TEST(XmlWorksheet, ARowWithTwoRowFormatsIsWrittenOnceWithTheLast) {
  const std::string table = tableOf([](CKeldaCtrl&, CWorksheet& s) {
    // Row 0 gets two formats, one for column 0 and one for column 1, with row 1 added between
    // them, so the writer cannot find the duplicate by looking at neighbours alone.
    addRow(s, 0, 0, 0);
    addRow(s, 1);
    // Hidden is set on the later format only, so ss:Hidden in the output shows which of the two
    // was used.
    addRow(s, 0, 1, 1).fields().hidden = true;
    putFloat(s, 0, 0, 1);
    putFloat(s, 0, 1, 2);
  });
  // The comparison runs to the end of the table, so a second Row for row 0 would show. The cell at
  // column 0 is kept although the winning format spans column 1, and row 1 is written without any
  // cells.
  EXPECT_EQ(table.substr(table.find("<Row")),
            "<Row ss:Index=\"1\" ss:AutoFitHeight=\"0\" ss:Height=\"12.75\" ss:Hidden=\"1\">\n"
            "<Cell ss:Index=\"1\">\n<Data ss:Type=\"Number\">1</Data>\n</Cell>\n"
            "<Cell ss:Index=\"2\">\n<Data ss:Type=\"Number\">2</Data>\n</Cell>\n</Row>\n"
            "<Row ss:Index=\"2\" ss:AutoFitHeight=\"0\" ss:Height=\"12.75\"/>\n</Table>\n");
}

TEST(XmlWorksheet, MergedRangesKeepOnlyTheirTopLeftCell) {
  const std::string table = tableOf([](CKeldaCtrl&, CWorksheet& s) {
    addRow(s, 1, 1, 2);
    addRow(s, 2, 1, 2);
    addMerge(s, 1, 1, 2, 2);  // B2:C3
    // Each value spells its place, row then column, so 11 is the top left cell B2 and 12, 21 and
    // 22 are the ones the merge covers.
    for (int r = 1; r <= 2; ++r)
      for (int c = 1; c <= 2; ++c) putFloat(s, r, c, r * 10 + c);
  });
  // The merge attributes count the cells beyond the first: two columns and two rows give 1 and 1.
  EXPECT_NE(table.find("<Cell ss:Index=\"2\" ss:MergeAcross=\"1\" ss:MergeDown=\"1\">\n"
                       "<Data ss:Type=\"Number\">11</Data>"),
            std::string::npos);
  EXPECT_EQ(table.find("<Cell ss:Index=\"3\""), std::string::npos);
  // B3 has Index 2 like B2, so its absence cannot be checked by index; its value 21 is looked for
  // instead.
  EXPECT_EQ(table.find(">21<"), std::string::npos);
}

TEST(XmlWorksheet, RowFormatsOutOfOrderSeeTheMergedRangesOfTheirOwnRow) {
  const std::string table = tableOf([](CKeldaCtrl&, CWorksheet& s) {
    // Rows come as 2, 0, 1, 0: out of order, and row 0 twice. A writer that steps through the
    // merged ranges along with the row formats would look up the wrong ranges here.
    for (int r : {2, 0, 1, 0}) addRow(s, uint16_t(r), 0, 3);
    addMerge(s, 0, 1, 1, 2);  // B1:C2
    addMerge(s, 2, 0, 2, 1);  // A3:B3
    // Row 1 loses 11 and 12, since B1:C2 reaches down into it, and keeps 10 and 13. Row 2 loses 21
    // to A3:B3 and keeps 20, 22 and 23.
    for (int r = 0; r <= 2; ++r)
      for (int c = 0; c <= 3; ++c) putFloat(s, r, c, r * 10 + c);
  });
  // Takes the index as written, from 1, while the cell values below keep the model's count from 0:
  // cell(4, 13) is row 1, column 3.
  auto row = [](int index, const std::string& cells) {
    return "<Row ss:Index=\"" + std::to_string(index) +
           "\" ss:AutoFitHeight=\"0\" ss:Height=\"12.75\">\n" + cells + "</Row>\n";
  };
  auto cell = [](int index, int value, const char* merge = "") {
    return "<Cell ss:Index=\"" + std::to_string(index) + "\"" + merge +
           ">\n<Data ss:Type=\"Number\">" + std::to_string(value) + "</Data>\n</Cell>\n";
  };
  // Each row once, in ascending order, whatever the order of the row formats.
  EXPECT_EQ(
      table.substr(table.find("<Row")),
      row(1, cell(1, 0) + cell(2, 1, " ss:MergeAcross=\"1\" ss:MergeDown=\"1\"") + cell(4, 3)) +
          row(2, cell(1, 10) + cell(4, 13)) +
          row(3, cell(1, 20, " ss:MergeAcross=\"1\"") + cell(3, 22) + cell(4, 23)) + "</Table>\n");
}

TEST(XmlWorksheet, MergeAttributesOnlyWhenTheRangeSpansMoreThanOneCell) {
  const std::string table = tableOf([](CKeldaCtrl&, CWorksheet& s) {
    addRow(s, 0);
    // Columns 0 to 3 give MergeAcross 3, and rows 0 to 4 of the next range give MergeDown 4. A
    // direction with no further cells gets no attribute, so the one-cell range leaves its cell
    // plain.
    addMerge(s, 0, 0, 0, 3);  // across only
    addMerge(s, 0, 5, 4, 5);  // down only
    addMerge(s, 0, 7, 0, 7);  // one cell
    // The cell at column 1 lies under the first range and must vanish: the expected text goes
    // straight from Index 1 to Index 6.
    for (int c : {0, 1, 5, 7}) putCell(s, 0, c, xlCellTypeBlank, Variant());
  });
  EXPECT_NE(
      table.find(
          "<Cell ss:Index=\"1\" ss:MergeAcross=\"3\"/>\n<Cell ss:Index=\"6\" ss:MergeDown=\"4\"/>\n"
          "<Cell ss:Index=\"8\"/>\n</Row>"),
      std::string::npos)
      << table;
}

TEST(XmlWorksheet, Options) {
  Ref<CKeldaCtrl> ctl = newWorkbook();
  CWorksheet& sheet = ctl->Worksheets()->appendNew(u"S");
  // With the automatic colour off, index 64 must still write no gridline colour, and the options
  // below have none.
  sheet.worksheetWindow().fields().gridlineColorIndex = 64;
  sheet.worksheetWindow().fields().useAutomaticGridlineColor = false;
  // A scroll row of 0 writes nothing, while scroll column 3 gives LeftColumnVisible 3, which
  // counts from 0, unlike ss:Index.
  sheet.worksheetWindow().fields().scrollRow = 0;
  sheet.worksheetWindow().fields().scrollColumn = 3;
  const std::string xml = oneTagPerLine(ctl->writeXml());
  // The text is matched unbroken from the opening to the closing tag, so an option added, dropped
  // or moved by the writer fails here.
  EXPECT_NE(
      xml.find(
          "<WorksheetOptions xmlns=\"urn:schemas-microsoft-com:office:excel\">\n"
          // A new sheet's print settings where they are not the format's defaults.
          "<PageSetup>\n<Header x:Margin=\"0.5118100000000001\"/>\n"
          "<Footer x:Margin=\"0.5118100000000001\"/>\n"
          "<PageMargins x:Bottom=\"0.98425\" x:Left=\"0.74803\" x:Right=\"0.74803\" "
          "x:Top=\"0.98425\"/>\n</PageSetup>\n"
          "<Print>\n<PrintErrors>Blank</PrintErrors>\n<ValidPrinterInfo/>\n"
          "<PaperSizeIndex>9</PaperSizeIndex>\n<HorizontalResolution>600</HorizontalResolution>\n"
          "<VerticalResolution>600</VerticalResolution>\n</Print>\n<Selected/>\n"
          "<LeftColumnVisible>3</LeftColumnVisible>\n<ProtectObjects>False</ProtectObjects>\n"
          "<ProtectScenarios>False</ProtectScenarios>\n</WorksheetOptions>"),
      std::string::npos)
      << xml;
}

TEST(XmlWorksheet, OnlyTheActiveSheetIsSelected) {
  // Three sheets have the indexes 0 to 2, so 7 names none of them.
  for (int32_t active : {0, 2, 7}) {
    Ref<CKeldaCtrl> ctl = newWorkbook();
    for (const char16_t* name : {u"A", u"B", u"C"}) ctl->Worksheets()->appendNew(name);
    ctl->WorkbookWindow()->SetSelectedWorksheet(active);
    const std::string xml = ctl->writeXml();
    // Stepping one character past each match keeps the search from finding the same mark again.
    size_t selected = 0, at = 0;
    while ((at = xml.find("<Selected/>", at)) != std::string::npos) ++selected, ++at;
    EXPECT_EQ(selected, 1u) << active;
    // A window naming no sheet of the workbook selects the first.
    const std::string name = active == 2 ? "C" : "A";
    const size_t begin = xml.find("<Worksheet ss:Name=\"" + name + "\"");
    // The sheet's text ends where the next sheet begins. C is the last, so end is npos, the
    // largest size_t, and the check that the mark lies before it still holds.
    const size_t end = xml.find("<Worksheet ", begin + 1);
    const size_t mark = xml.find("<Selected/>");
    EXPECT_GT(mark, begin) << active;
    EXPECT_LT(mark, end) << active;
  }
}

TEST(XmlWorksheet, TextThatXmlCannotCarryBecomesReplacementCharacters) {
  Ref<CKeldaCtrl> ctl = newWorkbook();
  ctl->Worksheets()->appendNew(std::u16string(u"a\x0B"
                                              u"b") +
                               char16_t(0xD800) + u"c\uFFFE");
  // EF BF BD is U+FFFD in UTF-8. Each bad character becomes exactly one of them and the letters
  // between stay; the literal is split again because b and c are hex digits.
  EXPECT_NE(ctl->writeXml().find("ss:Name=\"a\xEF\xBF\xBD"
                                 "b\xEF\xBF\xBD"
                                 "c\xEF\xBF\xBD\""),
            std::string::npos);
}

}  // namespace
}  // namespace kelda::test
