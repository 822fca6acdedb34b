// How the command writes values: numbers, dates, date formats, cell references.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "kelda/format/date_parts.h"
#include "kelda/platform/automation/bstr.h"
#include "tools/json.h"
#include "tools/number_text.h"
#include "tools/serial_date.h"
#include "tools/workbook_summary.h"

namespace kelda::tools {
namespace {

// The text is the shortest that reads back as the same double, so 1/3 needs sixteen digits. Plain
// and exponent forms compete on length: "1e-04" beats "0.0001", while 0.001 ties with "1e-03" and
// stays plain. Negative zero loses its sign.
TEST(NumberText, ShortestFormThatReadsBack) {
  struct Case {
    double value;
    const char* text;
  } cases[] = {
      {0, "0"},
      {-0.0, "0"},
      {1, "1"},
      {-2.5, "-2.5"},
      {0.1, "0.1"},
      {1.0 / 3, "0.3333333333333333"},
      {1e15, "1e+15"},
      {123456789, "123456789"},
      {1e-5, "1e-05"},
      {0.0001, "1e-04"},
      {0.001, "0.001"},
      {65535, "65535"},
      {1.7976931348623157e308, "1.7976931348623157e+308"},
  };
  for (const Case& c : cases) EXPECT_EQ(numberText(c.value), c.text) << c.text;
  EXPECT_EQ(integerText(-42), "-42");
}

// A serial counts days, and its fraction is the time of day. The two systems lie 1462 days apart,
// so 45292 in the one and 43830 in the other are both 2024-01-01. Time drops the whole days and
// Elapsed turns them into hours: 1.5 gives "12:00:00" or "36:00:00".
TEST(SerialDate, PartsInBothDateSystems) {
  using P = DateParts;
  struct Case {
    double serial;
    bool system1904;
    DateParts parts;
    const char* text;  // nullptr: not shown as a date
  } cases[] = {
      {61, false, P::Date, "1900-03-01"},
      {45292, false, P::Date, "2024-01-01"},
      {45351, false, P::Date, "2024-02-29"},
      {45292.5, false, P::Date, "2024-01-01"},
      {45292.5, false, P::DateTime, "2024-01-01T12:00:00"},
      {45292, false, P::DateTime, "2024-01-01T00:00:00"},
      {45292.75, false, P::Time, "18:00:00"},
      {0.75, false, P::Time, "18:00:00"},
      {1.5, false, P::Elapsed, "36:00:00"},
      {45292.75, false, P::Elapsed, "1087026:00:00"},
      {1.5, false, P::Time, "12:00:00"},
      {1.5, false, P::Date, nullptr},
      {0.75, false, P::Date, nullptr},  // "1900-01-00"
      {0.75, false, P::DateTime, nullptr},
      {2958465, false, P::Date, "9999-12-31"},
      {2958466, false, P::Date, nullptr},
      {2958466, false, P::Time, nullptr},
      {60, false, P::Date, nullptr},  // the 29 February 1900 that never was
      {60.25, false, P::Time, "06:00:00"},
      {-1, false, P::Time, nullptr},
      {45292, false, P::None, nullptr},
      {0, true, P::Date, "1904-01-01"},
      {0, true, P::DateTime, "1904-01-01T00:00:00"},
      {0, true, P::Time, "00:00:00"},
      {1, true, P::Date, "1904-01-02"},
      {43830, true, P::Date, "2024-01-01"},
      {std::numeric_limits<double>::quiet_NaN(), false, P::Time, nullptr},
  };
  for (const Case& c : cases) {
    auto text = serialDateText(c.serial, c.system1904, c.parts);
    // A serial with no valid date can still have a time: 60 gives no date, but 60.25 gives
    // "06:00:00".
    if (!c.text) {
      EXPECT_FALSE(text) << c.serial;
    } else {
      // The assertion has to come before the dereference, since an empty result has no text to
      // compare.
      ASSERT_TRUE(text) << c.serial;
      EXPECT_EQ(*text, c.text) << c.serial;
    }
  }
  // Seconds are rounded, carrying into the next day.
  EXPECT_EQ(serialDateText(45292 + 86399.6 / 86400, false, P::DateTime), "2024-01-02T00:00:00");
  // The time alone has no day to carry into, so 86399.6 seconds round to 86400 and wrap to
  // midnight.
  EXPECT_EQ(serialDateText(45292 + 86399.6 / 86400, false, P::Time), "00:00:00");
  EXPECT_EQ(serialDateText(45292 + 1.4 / 86400, false, P::DateTime), "2024-01-01T00:00:01");
}

// The letter m is a month unless it stands by hours or seconds: "mmm-yy" is a date, "mm:ss" a
// time. Letters that are quoted, escaped or part of a bracketed colour do not count, so "\d0" is a
// plain number. Brackets around h or m mean elapsed time. Only the first section decides, which is
// why "0;dd" is no date.
TEST(DateFormat, PartsByStringAndBuiltinId) {
  using P = DateParts;
  struct Case {
    const char16_t* format;
    DateParts parts;
  } cases[] = {
      {u"yyyy-mm-dd", P::Date},
      {u"d/m/yy h:mm", P::DateTime},
      {u"m/d/yy", P::Date},
      {u"mmm-yy", P::Date},
      {u"m", P::Date},
      {u"h:mm", P::Time},
      {u"mm:ss", P::Time},
      {u"mm:ss.0", P::Time},  // fractional seconds are not digit placeholders
      {u"yyyy\\-mm\\-d\\Thh:mm:ss.000", P::DateTime},
      {u"h:mm:ss AM/PM", P::Time},  // the m of AM is no month
      {u"h A/P", P::Time},
      {u"[h]:mm:ss", P::Elapsed},
      {u"[mm]:ss", P::Elapsed},
      {u"[$-F400]h:mm:ss\\ AM/PM;[$-F400]h:mm:ss\\ AM/PM;_-* \"\"??_-;_-@_-", P::Time},
      {u"dd/mm/yyyy;dd/mm/yyyy;_-* \"\"??_-;_-@_-", P::Date},  // only the first section
      {u"[$-804]yyyy\"年\"m\"月\"", P::Date},
      {u"[$-411]ge.m.d", P::Date},
      {u"h \"hours\"", P::Time},
      {u"General", P::None},
      {u"0.00", P::None},
      {u"0;dd", P::None},
      {u"#,##0 \"days\"", P::None},
      {u"\"y\"0", P::None},
      {u"[Red]0.0", P::None},
      {u"\\d0", P::None},
      {u"0.00E+00", P::None},
      {u"@", P::None},
      {u"", P::None},
  };
  for (const Case& c : cases) EXPECT_EQ(dateFormatParts(c.format), c.parts) << toUtf8(c.format);
  // A built-in format is known by its id alone, without a format string. The table holds ids on
  // both sides of the edges, such as 13 and 14, 22 and 23, 44 and 45, 58 and 59, so a range that
  // is off by one fails.
  struct Builtin {
    int32_t id;
    DateParts parts;
  } builtins[] = {
      {14, P::Date}, {17, P::Date},  {18, P::Time}, {21, P::Time}, {22, P::DateTime}, {27, P::Date},
      {32, P::Time}, {33, P::Time},  {36, P::Date}, {45, P::Time}, {46, P::Elapsed},  {47, P::Time},
      {50, P::Date}, {55, P::Time},  {56, P::Time}, {57, P::Date}, {58, P::Date},     {0, P::None},
      {13, P::None}, {23, P::None},  {37, P::None}, {44, P::None}, {48, P::None},     {49, P::None},
      {59, P::None}, {164, P::None},
  };
  for (const Builtin& b : builtins) EXPECT_EQ(builtinDateParts(b.id), b.parts) << b.id;
}

TEST(CellReference, LettersAndRows) {
  EXPECT_EQ(cellReference(0, 0), "A1");
  EXPECT_EQ(cellReference(9, 25), "Z10");
  EXPECT_EQ(cellReference(0, 26), "AA1");
  EXPECT_EQ(cellReference(65535, 255), "IV65536");
}

TEST(Json, StringEscapes) {
  EXPECT_EQ(jsonString("a\"b\\c\nd\x01"), "\"a\\\"b\\\\c\\nd\\u0001\"");
  // Text beyond ASCII stays as its UTF-8 bytes.
  EXPECT_EQ(jsonString("Zürich"), "\"Zürich\"");
}

}  // namespace
}  // namespace kelda::tools
