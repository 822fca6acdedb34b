// RK numbers, BIFF8 record strings and the length limits of written strings.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>

#include "kelda/biff/codecs.h"
#include "kelda/platform/automation/error.h"

namespace kelda::biff {
namespace {

using namespace std::literals;

TEST(RKTest, DecodesEachForm) {
  struct Case {
    uint32_t rk;
    double value;
  };
  const Case cases[] = {
      {0x00000002, 0.0},          {0x00000006, 1.0},         {0x00000007, 0.01},
      {0x3FF00000, 1.0},          {0x3FF00001, 0.01},        {0xFFFFFFFE, -1.0},
      {0x405EC001, 1.23},         {0x7FFFFFFE, 536870911.0},  // largest 30-bit integer
      {0x80000002, -536870912.0},                             // smallest
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rk);
    EXPECT_EQ(decodeRK(c.rk), c.value);
  }
}

TEST(RKTest, EncodesOrRefuses) {
  struct Case {
    double value;
    std::optional<uint32_t> rk;
  };
  const Case cases[] = {
      {1.0, 0x3FF00000},  // the double form is tried before the integer form
      {-1.0, 0xBFF00000},
      {2.5, 0x40040000},
      {0.01, 0x3FF00001},  // x 100 gives 1.0
      {0.1, 0x40240001},   // x 100 gives 10.0
      {123.45, 0x40C81C81},
      {536870911.0, 0x7FFFFFFE},  // integer form; the double form fails
      {12345678.0, 0x02F1853A},   // integer form
      {3.0, 0x40080000},          // the double form before the integer form
      {-536870911.0, 0x80000006},
      {536870912.5, std::nullopt},
      {10000000000.0, std::nullopt},
      {1.0 / 3, std::nullopt},  // not whole even x 100
      {536870912.0, 0x41C00000},
      {1e-300, 0x00000002},  // within the absolute tolerance of integer 0
      {-536870912.0, 0xC1C00000},
      {3.0000000000000004, std::nullopt},
      {1.7976931348623157e308, std::nullopt},
      {1.7976931348623157e306, std::nullopt},  // x 100 would overflow
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(encodeRK(c.value), c.rk);
  }
}

TEST(RKTest, EncodedValuesDecodeBackWithinTolerance) {
  const double values[] = {0.0,        7.0,          -7.0,    0.5,   99.99,
                           -123456.78, 1073741824.0, 65536.0, -0.25, 12.34};
  for (double x : values) {
    SCOPED_TRACE(x);
    auto rk = encodeRK(x);
    ASSERT_TRUE(rk);
    EXPECT_NEAR(decodeRK(*rk), x, std::fabs(x) * 1e-15);
  }
}

TEST(RecordStringTest, DecodesBothWidthsAndStopsAtTheBytesGiven) {
  struct Case {
    std::string_view bytes;
    size_t count;
    std::u16string text;
    size_t used;
  };
  const Case cases[] = {
      {"\x00"
       "abc"sv,
       3, u"abc", 4},
      {"\x01"
       "a\0b\0"sv,
       2, u"ab", 5},
      {"\x00"sv, 0, u"", 1},
      {"\x00"
       "\xE9\x80\xFF"sv,
       3, u"\u00E9\u0080\u00FF", 4},  // compressed bytes are Latin-1
      {"\x01"
       "\xAC\x20\x3D\xD8\x00\xDE"sv,
       3, u"\u20AC\U0001F600", 7},
      {"\x01"
       "a\0\0\0b\0"sv,
       3, u"a\0b"s, 7},  // a unit 0 inside the string stays
      {"\x00"
       "ab"sv,
       5, u"ab", 3},  // fewer characters than counted
      {"\x01"
       "a\0b"sv,
       2, u"a", 3},  // half a unit is not read
      {""sv, 4, u"", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    size_t used = 99;
    EXPECT_EQ(decodeRecordString(c.bytes, c.count, &used), c.text);
    EXPECT_EQ(used, c.used);
  }
}

TEST(RecordStringTest, ByteTextUsesTheGivenPage) {
  EXPECT_EQ(decodeByteText("caf\xE9", 1252), u"café");
  EXPECT_EQ(decodeByteText("\x8E", 10000), u"é");
  EXPECT_EQ(decodeByteText("", 932), u"");
}

TEST(StringCountTest, RefusesStringsLongerThanTheField) {
  EXPECT_EQ(stringCount16(std::u16string(65535, u'x')), 65535);
  EXPECT_EQ(stringCount8(std::u16string(255, u'x')), 255);
  try {
    stringCount16(u"abcdefghijklmnopqrstuvwxyz" + std::u16string(70000, u'z'));
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.code(), E_INVALIDARG);
    EXPECT_STREQ(e.what(),
                 "the string \"abcdefghijklmnopqrst...\" has 70026 characters; a record can hold "
                 "at most 65535");
  }
  EXPECT_THROW(stringCount8(std::u16string(256, u'x')), Error);
}

TEST(StringCountTest, AppendsUtf16LittleEndian) {
  std::string out = "x";
  appendUtf16LE(out, u"A\u20AC");
  EXPECT_EQ(out, "xA\0\xAC\x20"sv);
}

TEST(UnitsTest, ConvertsMarginsBetweenInchesAndPoints) {
  EXPECT_EQ(inchesToPoints(0.75), 54.0);
  EXPECT_EQ(pointsToInches(72.0), 1.0);
  EXPECT_DOUBLE_EQ(pointsToInches(inchesToPoints(0.3937)), 0.3937);
}

}  // namespace
}  // namespace kelda::biff
