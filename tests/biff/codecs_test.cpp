// RK numbers, BIFF8 record strings and the length limits of written strings.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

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

// What the writer decided before exactRK: encodeRK's value, kept only when decodeRK gives x
// back bit for bit.
std::optional<uint32_t> encodeThenCheck(double x) {
  auto rk = encodeRK(x);
  if (rk && std::bit_cast<uint64_t>(decodeRK(*rk)) == std::bit_cast<uint64_t>(x)) return rk;
  return std::nullopt;
}

double fromBits(uint64_t bits) {
  return std::bit_cast<double>(bits);
}

// Numbers at every edge of the RK forms and of encodeRK's tolerance, with both neighbours of
// each, and random bit patterns of every class of double.
std::vector<double> rkProbes() {
  constexpr double kMax = std::numeric_limits<double>::max();
  constexpr double kInf = std::numeric_limits<double>::infinity();
  constexpr double k2to29 = 536870912.0;
  std::vector<double> base = {
      0.0,
      -0.0,
      1.0,
      -1.0,
      2.5,
      0.01,
      0.1,
      1.23,
      123.45,
      3.0,
      1.0 / 3,
      12345678.0,
      2.220446049250313e-16,
      -2.220446049250313e-16,
      1e-300,
      3.0000000000000004,
      5368709.11,
      5368709.12,
      -5368709.12,
      -5368709.13,
      -2836424.2800000003,
      kMax,
      -kMax,
      kMax / 100,
      -kMax / 100,
      kInf,
      -kInf,
      std::numeric_limits<double>::denorm_min(),
      std::numeric_limits<double>::min(),
      fromBits(0x7FF8000000000000),
      fromBits(0xFFF8000000000000),  // quiet NaNs
      fromBits(0x7FF8000000000001),
      fromBits(0x7FF4000000000000),  // payloads below and above bit 34
      fromBits(0x7FF0000000000001),
      fromBits(0x7FF0000400000000),  // signalling NaNs
      fromBits(0x000FFFFC00000000),
      fromBits(0x8000000400000000),  // denormals an RK keeps
  };
  for (int k = -3000; k <= 3000; ++k)
    for (double sign : {1.0, -1.0}) {
      base.push_back(sign * (k2to29 + k));
      base.push_back(sign * (k2to29 + k) / 100);
    }
  for (int i = -200000; i <= 200000; ++i) base.push_back(i / 100.0);
  std::mt19937_64 random(20240611);
  for (int i = 0; i < 200000; ++i) {
    uint64_t bits = random();
    base.push_back(fromBits(bits));                           // anything
    base.push_back(fromBits(bits & ~uint64_t{0x3FFFFFFFF}));  // an RK's double form
    base.push_back(fromBits(bits & ~uint64_t{0x3FFFFFFFF}) / 100);
    base.push_back(fromBits(bits & 0x800FFFFFFFFFFFFF));  // a denormal
    base.push_back(double(int32_t(bits) >> 2) / 100);     // an RK's scaled integer
  }
  std::vector<double> probes;
  for (double x : base)
    for (double y : {x, std::nextafter(x, kInf), std::nextafter(x, -kInf)}) probes.push_back(y);
  return probes;
}

TEST(RKTest, ExactFormDecidesAsEncodingAndDecodingAgain) {
  size_t differ = 0;
  std::string first;
  // Outcomes seen: the four RK forms, an RK that reads back as another number, no RK at all.
  size_t seen[6] = {};
  for (double x : rkProbes()) {
    auto expected = encodeThenCheck(x);
    seen[expected ? *expected & 3 : encodeRK(x) ? 4 : 5]++;
    auto rk = exactRK(x);
    if (rk == expected) continue;
    if (differ++ == 0)
      first = testing::PrintToString(std::bit_cast<uint64_t>(x)) + ": " +
              testing::PrintToString(rk) + " instead of " + testing::PrintToString(expected);
  }
  EXPECT_EQ(differ, 0u) << "first bits that differ: " << first;
  for (size_t n : seen) EXPECT_GT(n, 0u);
}

TEST(RKTest, ExactFormRefusesWhatReadsBackAsAnotherNumber) {
  struct Case {
    double value;
    std::optional<uint32_t> rk;
  };
  const Case cases[] = {
      {1.23, 0x405EC001},
      {-0.0, 0x80000000},
      {536870911.0, 0x7FFFFFFE},
      {fromBits(0x7FF8000000000000), 0x7FF80000},    // a NaN an RK keeps
      {fromBits(0x7FF4000000000000), std::nullopt},  // encodeRK makes it quiet
      {1e-300, std::nullopt},                        // encodeRK: integer 0
      {1.0000000000000002, std::nullopt},            // encodeRK: integer 1
      {-2836424.2800000003, std::nullopt},           // x 100 is whole, / 100 is not x
      {std::numeric_limits<double>::infinity(), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(exactRK(c.value), c.rk);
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

// Every length around the sixteen-byte steps, every byte value (high ones included):
// each byte becomes the unit of its value, and nothing is written past the text.
TEST(RecordStringTest, Latin1BytesWidenToTheirOwnUnits) {
  for (size_t length = 0; length <= 70; ++length) {
    std::string bytes;
    for (size_t i = 0; i < length; ++i) bytes += char((i * 37 + length * 11) & 0xFF);
    std::u16string out(length + 1, u'\xFFFF');
    widenLatin1(bytes, out.data());
    for (size_t i = 0; i < length; ++i)
      ASSERT_EQ(out[i], char16_t(uint8_t(bytes[i]))) << length << " at " << i;
    EXPECT_EQ(out[length], u'\xFFFF') << length;
    EXPECT_EQ(decodeLatin1(bytes), out.substr(0, length));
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
