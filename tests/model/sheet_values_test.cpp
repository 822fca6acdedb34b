// Worksheet.Values and Worksheet.RangeValues through IDispatch: the sheet's cells in one 2-D
// array indexed (row, column) from 1, each element what Cell.Value gives, as a late-bound
// host reads a sheet in one call.
#include <gtest/gtest.h>

#include "kelda/platform/automation/bstr.h"
#include "tests/support/dispatch.h"
#include "tests/support/paths.h"

namespace kelda::test {
namespace {

// A control with one sheet, whose texts are shared strings.
struct Sheet {
  Ref<IDispatch> ctl = create(u"Kelda.KeldaCtrl.2");
  Ref<IDispatch> sheets = invoke(ctl.get(), u"Worksheets").object();
  Ref<IDispatch> sheet =
      (put(sheets.get(), u"Count", I(1)), invoke(sheets.get(), u"Item", {I(0)}).object());
  Ref<IDispatch> cells = invoke(sheet.get(), u"Cells").object();

  Variant text(std::u16string_view s) { return invoke(ctl.get(), u"AddSSTString", {S(s)}).result; }

  void add(int32_t row, int32_t col, Variant value, int32_t type) {
    auto c = create(u"Kelda.Cell.NEW");
    put(c.get(), u"Row", I(row));
    put(c.get(), u"Col", I(col));
    put(c.get(), u"Type", I(type));
    put(c.get(), u"Value", std::move(value));
    invoke(cells.get(), u"Add", {O(c.get())});
  }
};

// The element at (row, col), both counted from 1, through SafeArrayGetElement.
Variant at(const Variant& array, int32_t row, int32_t col) {
  const int32_t index[2] = {row, col};
  Variant out;
  EXPECT_EQ(SafeArrayGetElement(array.get().parray, index, &out.get()), S_OK) << row << col;
  return out;
}

void expectBounds(const Variant& array, int32_t rows, int32_t cols) {
  ASSERT_EQ(array.type(), VT_ARRAY | VT_VARIANT);
  ASSERT_EQ(SafeArrayGetDim(array.get().parray), 2u);
  const int32_t upper[2] = {rows, cols};
  for (uint32_t d = 1; d <= 2; ++d) {
    int32_t lo = 0, hi = 0;
    EXPECT_EQ(SafeArrayGetLBound(array.get().parray, d, &lo), S_OK);
    EXPECT_EQ(SafeArrayGetUBound(array.get().parray, d, &hi), S_OK);
    EXPECT_EQ(lo, 1) << d;
    EXPECT_EQ(hi, upper[d - 1]) << d;
  }
}

TEST(SheetValues, UsedRangeInOneArrayOfValuesAsRangeValueGivesThem) {
  Sheet s;
  EXPECT_EQ(idOf(s.sheet.get(), u"Values"), 34);
  EXPECT_EQ(idOf(s.sheet.get(), u"RangeValues"), 35);
  EXPECT_TRUE(invoke(s.sheet.get(), u"Values").result.isEmpty());  // no cells
  s.add(2, 1, D(1.5), 3);
  // One cell: its value itself, as Range.Value of one cell.
  EXPECT_TRUE(invoke(s.sheet.get(), u"Values").result == D(1.5));
  s.add(2, 3, s.text(u"text"), 4);
  s.add(4, 2, B(true), 5);
  s.add(3, 1, I(7), 6);   // #DIV/0!
  s.add(4, 3, I(0), 1);   // a blank cell
  s.add(3, 2, D(99), 4);  // a shared string the table lacks: no text
  Call r = invoke(s.sheet.get(), u"Values");
  ASSERT_TRUE(r.ok());
  expectBounds(r.result, 3, 3);  // rows 2-4, columns 1-3
  struct {
    int32_t row, col;
    Variant value;
  } cases[] = {{1, 1, D(1.5)},   {1, 3, S(u"text")},
               {3, 2, B(true)},  {2, 1, Variant::fromError(SCODE(0x800A07D7))},  // CVErr(2007)
               {2, 2, S(u"")},   {1, 2, Variant()},
               {3, 3, Variant()}};
  for (const auto& c : cases) EXPECT_TRUE(at(r.result, c.row, c.col) == c.value) << c.row << c.col;
}

// A workbook read from a file: numbers in a date format come as VT_DATE.
TEST(SheetValues, DatesOfAReadFileAreDates) {
  if (corpusDir().empty()) GTEST_SKIP() << "no corpus";
  auto ctl = create(u"Kelda.KeldaCtrl.2");
  ASSERT_TRUE(invoke(ctl.get(), u"Read",
                     {S(fromUtf8((corpusDir() / "poi__1900DateWindowing.xls").string()))})
                  .asBool());
  auto sheet = invoke(invoke(ctl.get(), u"Worksheets").object().get(), u"Item", {I(0)}).object();
  Call r = invoke(sheet.get(), u"Values");
  expectBounds(r.result, 1, 2);
  for (int32_t c = 1; c <= 2; ++c) {
    Variant v = at(r.result, 1, c);
    EXPECT_EQ(v.type(), VT_DATE) << c;
    EXPECT_EQ(v.get().date, 36526) << c;  // 2000-01-01
  }
}

TEST(SheetValues, RangeValuesTakesAnyRectangleAndRefusesOthers) {
  Sheet s;
  s.add(0, 0, D(1), 3);
  s.add(1, 1, D(2), 3);
  Call r = invoke(s.sheet.get(), u"RangeValues", {I(1), I(0), I(2), I(1)});
  ASSERT_TRUE(r.ok());
  expectBounds(r.result, 2, 2);
  EXPECT_TRUE(at(r.result, 1, 2) == D(2));
  EXPECT_TRUE(at(r.result, 1, 1).isEmpty());
  // One cell is still an array here.
  r = invoke(s.sheet.get(), u"RangeValues", {I(0), I(0), I(0), I(0)});
  expectBounds(r.result, 1, 1);
  const int32_t bad[][4] = {{-1, 0, 0, 0},  {0, -1, 0, 0}, {0, 0, 65536, 0},
                            {0, 0, 0, 256}, {2, 0, 1, 0},  {0, 2, 0, 1}};
  for (const auto& b : bad) {
    Call refused = invoke(s.sheet.get(), u"RangeValues", {I(b[0]), I(b[1]), I(b[2]), I(b[3])});
    EXPECT_EQ(refused.hr, DISP_E_EXCEPTION);
    EXPECT_EQ(refused.scode, E_INVALIDARG);
  }
  // Every column of many rows for a caller who asks for them.
  r = invoke(s.sheet.get(), u"RangeValues", {I(0), I(0), I(999), I(255)});
  ASSERT_TRUE(r.ok());
  expectBounds(r.result, 1000, 256);
  EXPECT_TRUE(at(r.result, 2, 2) == D(2));
}

TEST(SheetValues, ASparseSheetIsNotBlownUpIntoMillionsOfPlaces) {
  Sheet s;
  s.add(0, 0, D(1), 3);
  s.add(65535, 255, D(2), 3);
  Call r = invoke(s.sheet.get(), u"Values");
  EXPECT_EQ(r.hr, DISP_E_EXCEPTION);
  EXPECT_EQ(r.scode, E_OUTOFMEMORY);
  EXPECT_NE(r.description.find(u"RangeValues"), std::u16string::npos);
}

}  // namespace
}  // namespace kelda::test
