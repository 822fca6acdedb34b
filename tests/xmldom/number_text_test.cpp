#include "kelda/platform/xmldom/number_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <random>

#include "tests/xmldom/python_runner.h"

namespace kelda::xmldom {
namespace {

template <class T>
std::string text(T v) {
  std::string s;
  appendNumber(s, v);
  return s;
}

struct DoubleCase {
  double value;
  const char* text;
};

const DoubleCase kDoubles[] = {
    {0.0, "0"},
    {-0.0, "-0"},
    {1.0, "1"},
    {-1.5, "-1.5"},
    {0.1, "0.1"},
    {0.001, "0.001"},
    {11.5606, "11.5606"},
    {1.0 / 3.0, "0.3333333333333333"},
    {100000.0, "100000"},  // to_chars alone would give "1e+05"
    {9007199254740993.0, "9007199254740992"},
    {1e20, "100000000000000000000"},
    {1.2345678901234568e20, "123456789012345680000"},
    {1e21, "1e+21"},
    {0.000001, "0.000001"},
    {0.0000012345, "0.0000012345"},
    {1e-7, "1e-07"},
    {1e300, "1e+300"},
    {-2.5e-300, "-2.5e-300"},
    {5e-324, "5e-324"},
    {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
    {-std::numeric_limits<double>::max(), "-1.7976931348623157e+308"},
    {std::numeric_limits<double>::quiet_NaN(), "NaN"},
    {std::numeric_limits<double>::infinity(), "INF"},
    {-std::numeric_limits<double>::infinity(), "-INF"},
};

TEST(NumberText, DoubleTable) {
  for (const DoubleCase& c : kDoubles) EXPECT_EQ(text(c.value), c.text) << c.text;
}

// Whole hundredths (written without the general search) give what the shortest fixed form
// of std::to_chars gives, at the edges of their range and at random inside and beyond it.
TEST(NumberText, HundredthsAreTheShortestFixedForm) {
  std::vector<double> values = {
      0.01, -0.01,    0.05,  0.1,  0.3,  1.005, 4.35,       100,  1e12, -1e12, 9999999999999.99,
      1e13, 1e13 - 1, -1e13, 1e15, 0.07, 1e-3,  1234567.89, 2.675};
  std::mt19937_64 rng(11);
  for (int i = 0; i < 20000; ++i) {
    const auto n = int64_t(rng() % 200000000000000000) - 100000000000000000;
    values.push_back(double(n) / 100);
    values.push_back(double(n % 2000001));
  }
  for (double v : values) {
    char fixed[400];
    auto r = std::to_chars(fixed, std::end(fixed), v, std::chars_format::fixed);
    EXPECT_EQ(text(v), std::string(fixed, r.ptr)) << v;
  }
}

TEST(NumberText, FloatTable) {
  const std::pair<float, const char*> cases[] = {
      {0.1f, "0.1"},
      {-0.0f, "-0"},
      {10.25f, "10.25"},
      {16777216.0f, "16777216"},
      {1e-7f, "1e-07"},
      {1e21f, "1e+21"},
      {std::numeric_limits<float>::max(), "3.4028235e+38"},
      {std::numeric_limits<float>::denorm_min(), "1e-45"},
      {std::numeric_limits<float>::quiet_NaN(), "NaN"},
  };
  for (auto [value, expected] : cases) EXPECT_EQ(text(value), expected) << expected;
  // The double variant of the same value needs every digit of the widened float.
  EXPECT_EQ(text(double(0.1f)), "0.10000000149011612");
}

TEST(NumberText, Integers) {
  EXPECT_EQ(text(int64_t{0}), "0");
  EXPECT_EQ(text(int64_t{-32768}), "-32768");
  EXPECT_EQ(text(std::numeric_limits<int64_t>::min()), "-9223372036854775808");
  EXPECT_EQ(text(std::numeric_limits<uint64_t>::max()), "18446744073709551615");
}

// Random bit patterns over the whole range: every text reads back as the same double.
std::vector<double> randomDoubles(size_t n) {
  std::mt19937_64 rng(20240305);
  std::vector<double> out;
  while (out.size() < n) {
    double d = std::bit_cast<double>(rng());
    if (std::isfinite(d)) out.push_back(d);
  }
  // Short decimal values, the common case in a sheet.
  for (int i = -2000; i <= 2000; i += 7) out.push_back(i / 16.0 + i * 1e-3);
  return out;
}

bool sameDouble(double a, double b) {
  return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b) ||
         (std::isnan(a) && std::isnan(b));
}

TEST(NumberText, RoundTripsThroughFromChars) {
  for (double d : randomDoubles(20000)) {
    std::string s = text(d);
    double back = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), back);
    ASSERT_EQ(r.ptr, s.data() + s.size()) << s;
    EXPECT_TRUE(sameDouble(back, d)) << s;
  }
  std::mt19937 rng(7);
  for (int i = 0; i < 20000; ++i) {
    float f = std::bit_cast<float>(uint32_t(rng()));
    if (!std::isfinite(f)) continue;
    std::string s = text(f);
    float back = 0;
    std::from_chars(s.data(), s.data() + s.size(), back);
    EXPECT_EQ(std::bit_cast<uint32_t>(back), std::bit_cast<uint32_t>(f)) << s;
  }
}

// Python's float() reads every text back as the same double; the script prints the repr
// of what it read, which from_chars turns back into bits for the comparison.
TEST(NumberText, PythonFloatReadsEveryForm) {
  std::vector<double> values = randomDoubles(2000);
  for (const DoubleCase& c : kDoubles) values.push_back(c.value);
  std::string input;
  for (double d : values) input += text(d) + "\n";
  auto result = test::runPython("xmldom_numbers",
                                "import sys\n"
                                "for line in open(sys.argv[1]):\n"
                                "    print(repr(float(line.strip())))\n",
                                input);
  if (!result) GTEST_SKIP() << "python3 is absent";
  ASSERT_EQ(result->status, 0) << result->output;
  size_t pos = 0;
  for (double d : values) {
    size_t end = result->output.find('\n', pos);
    ASSERT_NE(end, std::string::npos);
    std::string_view line(result->output.data() + pos, end - pos);
    pos = end + 1;
    double back = 0;
    std::from_chars(line.data(), line.data() + line.size(), back);
    EXPECT_TRUE(sameDouble(back, d)) << text(d) << " read by Python as " << line;
  }
}

}  // namespace
}  // namespace kelda::xmldom
