// Cell.Text: the text a stored cell shows through its cell format's number format.
#include <gtest/gtest.h>

#include "tests/support/dispatch.h"

namespace kelda::test {
namespace {

// A control with its default tables and one sheet; cells get cell formats made for
// number-format strings or built-in ids.
struct TextBook {
  Ref<IDispatch> ctl = create(u"Kelda.KeldaCtrl.2");
  Ref<IDispatch> cells;
  TextBook() {
    invoke(ctl.get(), u"InitContent");
    auto sheets = invoke(ctl.get(), u"Worksheets").object();
    put(sheets.get(), u"Count", I(1));
    cells = invoke(invoke(sheets.get(), u"Item", {I(0)}).object().get(), u"Cells").object();
  }
  int32_t cellFormatFor(int32_t numberFormat) {
    auto format = create(u"Kelda.CellFormat.NEW");
    put(format.get(), u"NumberFormatIndex", I(numberFormat));
    return invoke(invoke(ctl.get(), u"CellFormats").object().get(), u"Add", {O(format.get())})
        .asInt();
  }
  int32_t cellFormatFor(std::u16string_view numberFormat) {
    auto formats = invoke(ctl.get(), u"NumberFormats").object();
    return cellFormatFor(invoke(formats.get(), u"Add", {S(numberFormat)}).asInt());
  }
  // The Text of the stored cell at (0, 0) after storing the fields there.
  std::u16string text(int32_t cellFormat, int type, Variant value) {
    auto c = create(u"Kelda.Cell.NEW");
    put(c.get(), u"FormatIndex", I(cellFormat));
    put(c.get(), u"Type", I(type));
    put(c.get(), u"Value", std::move(value));
    invoke(cells.get(), u"Add", {O(c.get())});
    return invoke(invoke(cells.get(), u"Item", {I(0), I(0)}).object().get(), u"Text").asString();
  }
};

TEST(CellText, ShowsValuesThroughTheirNumberFormat) {
  TextBook b;
  int32_t general = b.cellFormatFor(0);
  EXPECT_EQ(b.text(general, 3, D(1.0 / 3)), u"0.333333333");
  EXPECT_EQ(b.text(b.cellFormatFor(u"0.00%"), 3, D(0.125)), u"12.50%");
  EXPECT_EQ(b.text(b.cellFormatFor(u"#,##0.00;(#,##0.00)"), 3, D(-45)), u"(45.00)");
  EXPECT_EQ(b.text(b.cellFormatFor(u"# ?/?"), 2, I(1)), u"1    ");
  EXPECT_EQ(b.text(b.cellFormatFor(u"[$\u20AC-407]0.00"), 7, D(2)), u"\u20AC2.00");
  // Built-in ids whose string is still the new workbook's show as en-US shows them.
  EXPECT_EQ(b.text(b.cellFormatFor(14), 3, D(45366)), u"3/15/2024");
  EXPECT_EQ(b.text(b.cellFormatFor(22), 3, D(45366.5)), u"3/15/2024 12:00");
  // Texts go through the text section; booleans and errors show the same under any format.
  int32_t sst = invoke(b.ctl.get(), u"AddSSTString", {S(u"abc")}).asInt();
  EXPECT_EQ(b.text(b.cellFormatFor(u"0;0;0;\"t: \"@"), 4, I(sst)), u"t: abc");
  EXPECT_EQ(b.text(general, 4, I(sst)), u"abc");
  EXPECT_EQ(b.text(general, 5, I(1)), u"TRUE");
  EXPECT_EQ(b.text(general, 10, I(0x2A)), u"#N/A");
  EXPECT_EQ(b.text(general, 1, Variant()), u"");
  // A cell format the workbook does not hold shows numbers in General.
  EXPECT_EQ(b.text(9999, 3, D(2.5)), u"2.5");
  // A kind and a value that do not match show nothing.
  EXPECT_EQ(b.text(general, 3, S(u"not a number")), u"");
}

TEST(CellText, IsReadOnlyAndFollowsTheOtherMembers) {
  auto c = create(u"Kelda.Cell.NEW");
  EXPECT_EQ(idOf(c.get(), u"Text"), 5);
  EXPECT_FALSE(put(c.get(), u"Text", S(u"x")).ok());
  // A cell the host made belongs to no workbook: numbers in General, texts as nothing.
  put(c.get(), u"Type", I(3));
  put(c.get(), u"Value", D(123456789012.0));
  EXPECT_EQ(invoke(c.get(), u"Text").asString(), u"1.23457E+11");
  put(c.get(), u"Type", I(4));
  EXPECT_EQ(invoke(c.get(), u"Text").asString(), u"");
}

}  // namespace
}  // namespace kelda::test
