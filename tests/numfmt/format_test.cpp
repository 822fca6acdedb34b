// The number-format engine against a table of formats and values, each row what the
// application shows for the value under the format (en-US).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "kelda/numfmt/builtin_formats.h"
#include "kelda/numfmt/format.h"
#include "kelda/platform/automation/bstr.h"

namespace kelda::numfmt {
namespace {

struct Case {
  const char* format;  // UTF-8
  double value;
  const char* shown;
  bool system1904 = false;
};

std::string show(const char* format, double value, bool system1904 = false) {
  return Format(fromUtf8(format)).number(value, system1904);
}

void check(const Case* begin, const Case* end) {
  for (const Case* c = begin; c != end; ++c)
    EXPECT_EQ(show(c->format, c->value, c->system1904), c->shown)
        << "format " << c->format << ", value " << c->value;
}

#define CHECK_TABLE(table) check(std::begin(table), std::end(table))

constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(NumberFormat, General) {
  const Case cases[] = {
      {"General", 0, "0"},
      {"General", -0.0, "0"},
      {"General", 1, "1"},
      {"General", -1.5, "-1.5"},
      {"General", 0.1 + 0.2, "0.3"},
      {"General", 1.0 / 3, "0.333333333"},
      {"General", -2.0 / 3, "-0.666666667"},
      {"General", 123.456789012345, "123.456789"},
      {"General", 12345678901, "12345678901"},
      {"General", 99999999999.4, "99999999999"},
      {"General", 99999999999.6, "1E+11"},
      {"General", 123456789012, "1.23457E+11"},
      {"General", 1e15, "1E+15"},
      {"General", 1.5e300, "1.5E+300"},
      {"General", 0.000123456789, "0.000123457"},
      {"General", 0.00001, "0.00001"},
      {"General", 1.23456789e-5, "1.23457E-05"},
      {"General", 1e-10, "1E-10"},
      {"General", 5e-324, "4.94066E-324"},
      {"General", 1234567.891, "1234567.891"},
      {"General", kInf, "#NUM!"},
      {"", 2.5, "2.5"},
      {"general", 7, "7"},
      {"[Red]General", -7, "-7"},
      {"\"$\"General", -7, "-$7"},
      {"General\" kg\"", 1.25, "1.25 kg"},
  };
  CHECK_TABLE(cases);
}

TEST(NumberFormat, DigitPlaceholdersAndRounding) {
  const Case cases[] = {
      {"0", 0, "0"},
      {"0", 1.5, "2"},
      {"0", 2.5, "3"},
      {"0", -2.5, "-3"},
      {"0", -0.4, "0"},
      {"0", -0.0, "0"},
      {"0.00", 2.675, "2.68"},
      {"0.00", 1.005, "1.01"},
      {"0.00", -0.001, "0.00"},
      {"0.0", 0.05, "0.1"},
      {"#", 0, ""},
      {"#.##", 0, "."},
      {"#.##", 1.5, "1.5"},
      {"0.#", 2, "2."},
      {"#.00", 0.5, ".50"},
      {".00", 12.345, "12.35"},
      {"00000", 42, "00042"},
      {"0.0##", 1.5, "1.5"},
      {"0.0##", 1.23456, "1.235"},
      {"???.???", 1.5, "  1.5  "},
      {"000-00-0000", 123456789, "123-45-6789"},
      {"00\" \"00", 12345, "123 45"},
      {"0", 12345678901234567890.0, "12345678901234600000"},
      {"0.00", 1e-300, "0.00"},
      {"0", 1e20, "100000000000000000000"},
  };
  CHECK_TABLE(cases);
}

TEST(NumberFormat, ThousandsScalingPercent) {
  const Case cases[] = {
      {"#,##0", 0, "0"},
      {"#,##0", 1234567.5, "1,234,568"},
      {"#,##0.00", -1234.567, "-1,234.57"},
      {"#,###", 1000, "1,000"},
      {"#,###", 0, ""},
      {"0,000", 5, "0,005"},
      {"#,##0,", 1234567, "1,235"},
      {"#,##0,,\"M\"", 1234567890, "1,235M"},
      {"#,##0.0,,\"M\"", 1234567, "1.2M"},
      {"0,", 499, "0"},
      {"0,", 500, "1"},
      {"0%", 0.125, "13%"},
      {"0%", -0.0017, "0%"},
      {"0.00%", -0.00005, "-0.01%"},
      {"0.0%%", 0.5, "5000.0%%"},
      {"#,##0", 1e20, "100,000,000,000,000,000,000"},
  };
  CHECK_TABLE(cases);
}

TEST(NumberFormat, Scientific) {
  const Case cases[] = {
      {"0.00E+00", 0, "0.00E+00"},
      {"0.00E+00", 12345, "1.23E+04"},
      {"0.00E+00", -0.000123, "-1.23E-04"},
      {"0.00E-00", 12345, "1.23E04"},
      {"0.00E+00", 9.999, "1.00E+01"},
      {"0.00E+00", 1e300, "1.00E+300"},
      {"0.00E+00", 5e-324, "4.94E-324"},
      {"##0.0E+0", 12345, "12.3E+3"},
      {"##0.0E+0", 0.0001, "100.0E-6"},
      {"##0.0E+0", 1, "1.0E+0"},
      {"00.00E+00", 12345, "01.23E+04"},
      {"0.0e+0", 1234, "1.2e+3"},
      {"0.0E+#", 1, "1.0E+0"},
      {"0.0E+##", 1e12, "1.0E+12"},
  };
  CHECK_TABLE(cases);
}

TEST(NumberFormat, Fractions) {
  const Case cases[] = {
      {"# ?/?", 1.25, "1 1/4"},
      {"# ?/?", -1.25, "-1 1/4"},
      {"# ?/?", -0.01, "0    "},
      {"# ?/?", 0.25, " 1/4"},
      {"# ?/?", 2, "2    "},
      {"# ?/?", 0, "0    "},
      {"# ?/?", 1.9999, "2    "},
      {"# ?\?/??", 3.14159, "3 14/99"},
      {"# ?\?/??", 0.5, "  1/2 "},
      {"# ?/8", 0.3, " 2/8"},
      {"# ?\?/16", 1.5, "1  8/16"},
      {"# ?\?/16", 2, "2      "},
      {"0 ?/?", 0.5, "0 1/2"},
      {"?/?", 1.25, "5/4"},
      {"?/?", 0, "0/1"},
      {"?/?", 1e20, "100000000000000000000/1"},
      {"?/16", 1e15, "16000000000000000/16"},
      // A numerator past 2^53 comes from the decimal digits, over 1 unless fixed.
      {"?/?????????", 123456789.123, "123456789/1        "},
      {"#,### ?/?", 12345.5, "12,345 1/2"},
  };
  CHECK_TABLE(cases);
}

TEST(NumberFormat, LiteralsSpacesFills) {
  const Case cases[] = {
      {"\"$\"#,##0.00", 5, "$5.00"},
      {"\\$0", 5, "$5"},
      {"$0", -5, "-$5"},
      {"0\" units\"", 3, "3 units"},
      {"0_)", 3, "3 "},
      {"_(0_)", 3, " 3 "},
      {"*-0", 3, "3"},
      {"0*x", 3, "3"},
      {"(0)", 3, "(3)"},
      {"0 \"\xE2\x82\xAC\"", 3, "3 \xE2\x82\xAC"},
      {"\"abc\"", 5, "abc"},
      {"\"abc\"", -5, "-abc"},
      {"0 x", 3, "3 x"},
  };
  CHECK_TABLE(cases);
}

TEST(NumberFormat, SectionsAndConditions) {
  const Case cases[] = {
      {"0;(0)", 5, "5"},
      {"0;(0)", -5, "(5)"},
      {"0;(0)", 0, "0"},
      {"0;-0;\"zero\"", 0, "zero"},
      {"0;-0;\"zero\"", -0.0, "zero"},
      {"0;-0;\"zero\"", -0.2, "-0"},
      {"0;;0", -3, ""},
      {";;;", 5, ""},
      {"0.00;[Red]-0.00", -1.5, "-1.50"},
      {"[>=100]\"big \"0;\"small \"0", 150, "big 150"},
      {"[>=100]\"big \"0;\"small \"0", 50, "small 50"},
      {"[>=100]\"big \"0;\"small \"0", -50, "small 50"},
      {"[>=100]0;[<0]\"neg \"0;\"mid \"0", 50, "mid 50"},
      {"[>=100]0;[<0]\"neg \"0;\"mid \"0", -5, "neg 5"},
      {"[>=100]0;[>=0]0;0", -5, "-5"},
      {"[<0]\"n\"0", -5, "n5"},
      {"[=-5]0;0", -5, "5"},
      {"[>=100]\"a\"0;[>=10]\"b\"0", 5, "5"},
      {"[>0]0", -5, "-5"},
      {"[<>1]\"x\"0;0", 1, "1"},
      {"[Blue][<=100]0.0;[Red][>100]0", 100, "100.0"},
  };
  CHECK_TABLE(cases);
}

TEST(NumberFormat, LocaleAndCurrencyTags) {
  const Case cases[] = {
      {"[$\xE2\x82\xAC-407]#,##0.00", 1234.5,
       "\xE2\x82\xAC"
       "1,234.50"},
      {"#,##0.00 [$\xE2\x82\xAC-1]", 2, "2.00 \xE2\x82\xAC"},
      {"[$-409]0.0", 3, "3.0"},
      {"[$USD] 0", 3, "USD 3"},
      {"[$-409]mmmm d, yyyy", 45292, "January 1, 2024"},
      {"[$-F800]dddd, mmmm dd, yyyy", 45292, "Monday, January 1, 2024"},
      {"[$-F400]h:mm:ss AM/PM", 0.75, "6:00:00 PM"},
      {"[DBNum1]0", 3, "3"},
  };
  CHECK_TABLE(cases);
}

TEST(NumberFormat, Dates) {
  const Case cases[] = {
      {"m/d/yyyy", 45292, "1/1/2024"},
      {"mm/dd/yy", 45351, "02/29/24"},
      {"yyyy-mm-dd", 2958465, "9999-12-31"},
      {"yyyy-mm-dd", 2958466, "########"},
      {"yyyy-mm-dd", -1, "########"},
      {"d-mmm-yy", 39304, "10-Aug-07"},
      {"mmmm", 45292, "January"},
      {"mmmmm", 45292, "J"},
      {"mmm", 45292, "Jan"},
      {"ddd", 45292, "Mon"},
      {"dddd", 45292, "Monday"},
      {"yyy", 45292, "2024"},
      {"y", 45292, "24"},
      {"e", 45292, "2024"},
      // 1900 system before March 1900: the day that never was and 1900-01-00.
      {"m/d/yyyy", 0, "1/0/1900"},
      {"dddd m/d/yyyy", 0, "Saturday 1/0/1900"},
      {"m/d/yyyy", 1, "1/1/1900"},
      {"dddd", 1, "Sunday"},
      {"m/d/yyyy", 59, "2/28/1900"},
      {"m/d/yyyy", 60, "2/29/1900"},
      {"dddd", 60, "Wednesday"},
      {"m/d/yyyy", 61, "3/1/1900"},
      {"dddd", 61, "Thursday"},
      // 1904 system.
      {"m/d/yyyy", 0, "1/1/1904", true},
      {"dddd", 0, "Friday", true},
      {"m/d/yyyy", 43830, "1/1/2024", true},
      {"yyyy-mm-dd", 2957003, "9999-12-31", true},
      {"yyyy-mm-dd", 2957004, "########", true},
      {"m/d/yyyy h:mm", 45292.75, "1/1/2024 18:00"},
      {"m/d/yyyy", 45292.99999999, "1/2/2024"},
  };
  CHECK_TABLE(cases);
}

TEST(NumberFormat, Times) {
  const Case cases[] = {
      {"h:mm", 0.75, "18:00"},
      {"hh:mm:ss", 0.5 + 1.0 / 86400, "12:00:01"},
      {"h:mm", 0.49999999, "12:00"},
      {"h:mm:ss", 0.999999, "0:00:00"},
      {"h:mm AM/PM", 0, "12:00 AM"},
      {"h:mm AM/PM", 0.5, "12:00 PM"},
      {"h:mm am/pm", 0.75, "6:00 pm"},
      {"h A/P", 0.25, "6 A"},
      {"h a/p", 0.75, "6 p"},
      {"hh:mm:ss AM/PM", 0.99, "11:45:36 PM"},
      {"mm:ss", 0.0006944, "01:00"},
      {"mm:ss.0", 1.0 / 86400 * 1.26, "00:01.3"},
      {"ss.00", 1.0 / 86400 * 1.234, "01.23"},
      {"h:mm:ss.000", 0.123456789, "2:57:46.667"},
      {"[h]:mm:ss", 1.5, "36:00:00"},
      {"[h]:mm:ss", 45292.75, "1087026:00:00"},
      {"[hh]:mm", 0.25, "06:00"},
      {"[mm]:ss", 0.5, "720:00"},
      {"[ss]", 1, "86400"},
      {"[h]:mm:ss.0", 1.00000058, "24:00:00.1"},
      {"[h]:mm", -0.5, "########"},
      {"h \"h\" m \"m\"", 0.0423611, "1 h 1 m"},
      {"m", 0.5, "1"},
      {"h:m", 0.0423611, "1:1"},
      {"mm:ss", 0.04236111, "01:00"},
  };
  CHECK_TABLE(cases);
}

TEST(NumberFormat, Texts) {
  struct TextCase {
    const char* format;
    const char* text;
    const char* shown;
  } cases[] = {
      {"@", "abc", "abc"},
      {"\"t:\"@", "abc", "t:abc"},
      {"0.00;0.00;\"zero\";\"t:\"@", "abc", "t:abc"},
      {"0;0;0", "abc", "abc"},
      {"0;0;0;\"text\"", "abc", "text"},
      {";;;", "abc", ""},
      {"_(@_)", "abc", " abc "},
      {"General", "abc", "abc"},
      {"0.00;@", "abc", "abc"},
  };
  for (const TextCase& c : cases)
    EXPECT_EQ(Format(fromUtf8(c.format)).text(c.text), c.shown) << c.format;
  // A text section does not change numbers: they show in General.
  EXPECT_EQ(show("@", 1.5), "1.5");
  EXPECT_EQ(show("0.00;@", -1.5), "-1.50");
}

TEST(NumberFormat, MalformedFormatsActAsGeneral) {
  const char* malformed[] = {
      "\"open quote 0", "[Red", "0;0;0;@;0", "[>=abc]0", "[>]0", "0.00\"x",
  };
  for (const char* format : malformed) {
    Format f(fromUtf8(format));
    EXPECT_FALSE(f.valid()) << format;
    EXPECT_EQ(f.number(1.5), "1.5") << format;
    EXPECT_EQ(f.number(-123456789012.0), "-1.23457E+11") << format;
    EXPECT_EQ(f.text("abc"), "abc") << format;
  }
  // Lenient where the meaning is clear.
  EXPECT_EQ(show("0\\", 3), "3");
  EXPECT_EQ(show("0_", 3), "3 ");
  EXPECT_EQ(show("[]0", 3), "3");
  EXPECT_EQ(show("0.0.0", 1.25), "1.2.5");
  EXPECT_EQ(show("?/", 3), "3/");
  EXPECT_EQ(show("#,##0", std::nan("")), "#NUM!");
  EXPECT_EQ(show("0.00", -kInf), "#NUM!");
}

TEST(NumberFormat, BuiltInFormatsAsEnUsShowsThem) {
  struct BuiltIn {
    int32_t id;
    double value;
    const char* shown;
  } cases[] = {
      {0, 1234.5, "1234.5"},
      {1, 1234.5, "1235"},
      {2, 1234.5, "1234.50"},
      {3, 1234.5, "1,235"},
      {4, -1234.5, "-1,234.50"},
      {5, -1234.5, "($1,235)"},
      {7, 1234.5, "$1,234.50 "},
      {9, 0.5, "50%"},
      {10, 0.5, "50.00%"},
      {11, 1234.5, "1.23E+03"},
      {12, 1.5, "1 1/2"},
      {13, 1.5, "1  1/2 "},
      {14, 45292, "1/1/2024"},
      {15, 45292, "1-Jan-24"},
      {16, 45292, "1-Jan"},
      {17, 45292, "Jan-24"},
      {18, 45292.75, "6:00 PM"},
      {19, 45292.75, "6:00:00 PM"},
      {20, 45292.75, "18:00"},
      {21, 45292.75, "18:00:00"},
      {22, 45292.75, "1/1/2024 18:00"},
      {37, -5, "(5)"},
      {38, 5, "5 "},
      {39, -5, "(5.00)"},
      {41, 1234, " 1,234 "},
      {41, -1234, " (1,234)"},
      {41, 0, " - "},
      {42, 1234, " $1,234 "},
      {43, 0, " -   "},
      {44, -1.5, " $(1.50)"},
      {45, 0.75, "00:00"},
      {46, 1.5, "36:00:00"},
      {47, 1.0 / 86400 * 61.25, "01:01.3"},
      {48, 12345, "12.3E+3"},
      {49, 5, "5"},
  };
  for (const BuiltIn& c : cases)
    EXPECT_EQ(Format(builtinFormat(c.id)).number(c.value), c.shown) << "id " << c.id;
  EXPECT_TRUE(builtinFormat(59).empty());
  EXPECT_TRUE(builtinFormat(-1).empty());
  for (int32_t id = 0; id < 59; ++id) EXPECT_TRUE(Format(builtinFormat(id)).valid()) << id;
}

TEST(NumberFormat, IsDate) {
  EXPECT_TRUE(Format(u"m/d/yyyy").isDate());
  EXPECT_TRUE(Format(u"[h]:mm").isDate());
  EXPECT_TRUE(Format(u"[$-F800]dddd").isDate());
  EXPECT_FALSE(Format(u"0.00").isDate());
  EXPECT_FALSE(Format(u"General").isDate());
  EXPECT_FALSE(Format(u"\"d\"0").isDate());
  EXPECT_FALSE(Format(u"[Red]0").isDate());
}

TEST(NumberFormat, CacheCompilesEachTextOnce) {
  FormatCache cache;
  const Format& a = cache.get(u"0.00");
  const Format& b = cache.get(u"0.00");
  EXPECT_EQ(&a, &b);
  cache.get(u"0.0");
  EXPECT_EQ(cache.size(), 2u);
  EXPECT_EQ(a.number(1), "1.00");
}

}  // namespace
}  // namespace kelda::numfmt
