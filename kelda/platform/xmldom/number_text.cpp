#include "kelda/platform/xmldom/number_text.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

namespace kelda::xmldom {
namespace {

char* copyLiteral(char* out, const char* text) {
  size_t n = std::strlen(text);
  std::memcpy(out, text, n);
  return out + n;
}

// The shortest round-trip digits laid out without an exponent: "d.ddd" with exponent x
// becomes "ddd000", "dd.d" or "0.000ddd". (to_chars' own fixed form would print every
// digit of the binary value, "123456789012345683968" for 1.2345678901234568e20.)
char* positional(char* out, std::string_view mantissa, int exponent) {
  char digits[kMaxNumberText];
  size_t n = 0;
  for (char c : mantissa)
    if (c != '.') digits[n++] = c;
  if (exponent < 0) {
    out = copyLiteral(out, "0.");
    for (int i = -1; i > exponent; --i) *out++ = '0';
    std::memcpy(out, digits, n);
    return out + n;
  }
  auto whole = static_cast<size_t>(exponent) + 1;
  if (whole >= n) {
    std::memcpy(out, digits, n);
    out += n;
    for (size_t i = n; i < whole; ++i) *out++ = '0';
    return out;
  }
  std::memcpy(out, digits, whole);
  out += whole;
  *out++ = '.';
  std::memcpy(out, digits + whole, n - whole);
  return out + (n - whole);
}

template <class F>
char* writeFloating(char* out, F value) {
  if (std::isnan(value)) return copyLiteral(out, "NaN");
  if (std::isinf(value)) return copyLiteral(out, value < 0 ? "-INF" : "INF");
  char sci[kMaxNumberText];
  auto r = std::to_chars(sci, sci + sizeof sci, value, std::chars_format::scientific);
  std::string_view text(sci, size_t(r.ptr - sci));
  // The exponent is the sign and two or three digits after the last "e".
  size_t e = text.size() - 4;
  if (text[e] != 'e') --e;
  int exponent = 0;
  for (size_t i = e + 2; i < text.size(); ++i) exponent = exponent * 10 + (text[i] - '0');
  if (text[e + 1] == '-') exponent = -exponent;
  if (exponent <= -7 || exponent >= 21) {
    std::memcpy(out, text.data(), text.size());
    return out + text.size();
  }
  std::string_view mantissa = text.substr(0, e);
  if (mantissa[0] == '-') {
    *out++ = '-';
    mantissa.remove_prefix(1);
  }
  return positional(out, mantissa, exponent);
}

// A value that is a whole number of hundredths below 10^13 in magnitude (counts, money,
// most typed numbers) is that decimal of at most 15 significant digits, and no other
// decimal of 15 digits or fewer reads back as the same double: so the hundredths are the
// shortest digits, and they are written without the general search. False for any other
// value (zero too, for its sign).
bool writeHundredths(char*& out, double value) {
  if (!(std::fabs(value) < 1e13) || value == 0) return false;
  const auto n = static_cast<int64_t>(std::nearbyint(value * 100));
  if (static_cast<double>(n) / 100 != value) return false;
  if (n < 0) *out++ = '-';
  const uint64_t magnitude = n < 0 ? uint64_t(-n) : uint64_t(n);
  out = std::to_chars(out, out + kMaxNumberText, magnitude / 100).ptr;
  if (const unsigned cents = unsigned(magnitude % 100); cents != 0) {
    *out++ = '.';
    *out++ = char('0' + cents / 10);
    if (cents % 10 != 0) *out++ = char('0' + cents % 10);
  }
  return true;
}

}  // namespace

char* writeNumber(char* out, double value) {
  if (writeHundredths(out, value)) return out;
  return writeFloating(out, value);
}
char* writeNumber(char* out, float value) {
  return writeFloating(out, value);
}
char* writeNumber(char* out, int64_t value) {
  return std::to_chars(out, out + kMaxNumberText, value).ptr;
}
char* writeNumber(char* out, uint64_t value) {
  return std::to_chars(out, out + kMaxNumberText, value).ptr;
}

}  // namespace kelda::xmldom
