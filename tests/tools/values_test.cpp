// How the command writes values: numbers, dates, date formats, cell references.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "kelda/platform/automation/bstr.h"
#include "tools/date_format.h"
#include "tools/json.h"
#include "tools/number_text.h"
#include "tools/serial_date.h"
#include "tools/workbook_summary.h"

namespace kelda::tools {
namespace {

TEST(NumberText, ShortestFormThatReadsBack) {
  struct Case {
    double value;
    const char* text;
  } cases[] = {
      {0, "0"},           {-0.0, "0"},        {1, "1"},
      {-2.5, "-2.5"},     {0.1, "0.1"},       {1.0 / 3, "0.3333333333333333"},
      {1e15, "1e+15"},    {123456789, "123456789"}, {1e-5, "1e-05"},
      {0.0001, "1e-04"}, {0.001, "0.001"}, {65535, "65535"},   {1.7976931348623157e308, "1.7976931348623157e+308"},
  };
  for (const Case& c : cases) EXPECT_EQ(numberText(c.value), c.text) << c.text;
  EXPECT_EQ(integerText(-42), "-42");
}

TEST(SerialDate, BothDateSystems) {
  struct Case {
    double serial;
    bool system1904;
    const char* text;  // nullptr: not shown as a date
  } cases[] = {
      {61, false, "1900-03-01"},
      {45292, false, "2024-01-01"},
      {45351, false, "2024-02-29"},
      {45292.5, false, "2024-01-01T12:00:00"},
      {0.75, false, "18:00:00"},
      {2958465, false, "9999-12-31"},
      {2958466, false, nullptr},
      {60, false, nullptr},  // the 29 February 1900 that never was
      {-1, false, nullptr},
      {0, true, "00:00:00"},
      {1, true, "1904-01-02"},
      {43830, true, "2024-01-01"},
      {std::numeric_limits<double>::quiet_NaN(), false, nullptr},
  };
  for (const Case& c : cases) {
    auto text = serialDateText(c.serial, c.system1904);
    if (!c.text) {
      EXPECT_FALSE(text) << c.serial;
    } else {
      ASSERT_TRUE(text) << c.serial;
      EXPECT_EQ(*text, c.text) << c.serial;
    }
  }
  // Seconds are rounded, carrying into the next day.
  EXPECT_EQ(serialDateText(45292 + 86399.6 / 86400, false), "2024-01-02");
  EXPECT_EQ(serialDateText(45292 + 1.4 / 86400, false), "2024-01-01T00:00:01");
}

TEST(DateFormat, ByStringAndBuiltinId) {
  struct Case {
    const char16_t* format;
    bool date;
  } cases[] = {
      {u"yyyy-mm-dd", true},        {u"d/m/yy h:mm", true},     {u"[h]:mm:ss", true},
      {u"mm:ss.0", false},          {u"General", false},        {u"0.00", false},
      {u"#,##0 \"days\"", false},   {u"\"y\"0", false},         {u"[Red]0.0", false},
      {u"[$-804]yyyy\"年\"m\"月\"", true}, {u"h \"hours\"", true}, {u"\\d0", false},
      {u"@", false},                {u"", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(isDateFormatString(c.format), c.date) << toUtf8(c.format);
  for (int id : {14, 22, 27, 36, 45, 47, 50, 58}) EXPECT_TRUE(isBuiltinDateFormat(id)) << id;
  for (int id : {0, 13, 23, 37, 44, 48, 49, 59, 164}) EXPECT_FALSE(isBuiltinDateFormat(id)) << id;
}

TEST(CellReference, LettersAndRows) {
  EXPECT_EQ(cellReference(0, 0), "A1");
  EXPECT_EQ(cellReference(9, 25), "Z10");
  EXPECT_EQ(cellReference(0, 26), "AA1");
  EXPECT_EQ(cellReference(65535, 255), "IV65536");
}

TEST(Json, StringEscapes) {
  EXPECT_EQ(jsonString("a\"b\\c\nd\x01"), "\"a\\\"b\\\\c\\nd\\u0001\"");
  EXPECT_EQ(jsonString("Zürich"), "\"Zürich\"");
}

}  // namespace
}  // namespace kelda::tools
