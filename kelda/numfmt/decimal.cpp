/*
 * Turns doubles into rounded decimal digits and writes those digits as text. toDecimal takes the
 * digits from std::to_chars, the rounding functions cut them in place through keepDigits, and the
 * append functions read the result, adding zeros where no digit is stored. Rounding thus works on
 * the 15 decimal digits and not on the binary value, so 1.005 to two places gives 1.01.
 */
#include "kelda/numfmt/decimal.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace kelda::numfmt {
namespace {

void trimTrailingZeros(Decimal& d) {
  while (d.count > 0 && d.digits[d.count - 1] == '0') --d.count;
}

// Keeps the first `keep` digits, rounding half away from zero on the next one.
void keepDigits(Decimal& d, int keep) {
  if (keep >= d.count) return;
  // The number is below a tenth of the last place kept, as with 0.04 rounded to a whole number, so
  // it becomes zero.
  if (keep < 0) {
    d.count = 0;
    d.point = 0;
    return;
  }
  bool up = d.digits[keep] >= '5';
  d.count = keep;
  if (up) {
    int i = keep - 1;
    while (i >= 0 && d.digits[i] == '9') --i;
    // Also reached with keep 0, when no digit stays but the first one rounds up: 0.6 to no places
    // becomes 1.
    if (i < 0) {
      // 9...9 carries into a new leading digit.
      d.digits[0] = '1';
      d.count = 1;
      d.point += 1;
      return;
    }
    ++d.digits[i];
    d.count = i + 1;
  }
  trimTrailingZeros(d);
  if (d.count == 0) d.point = 0;
}

}  // namespace

Decimal toDecimal(double value) {
  Decimal d;
  value = std::fabs(value);
  if (value == 0 || !std::isfinite(value)) return d;
  // "d.dddddddddddddde+XXX": 15 significant digits, correctly rounded.
  char text[40];
  auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, 14).ptr;
  const char* e = static_cast<const char*>(std::memchr(text, 'e', size_t(end - text)));
  int exponent = 0;
  std::from_chars(e + (e[1] == '+' ? 2 : 1), end, exponent);
  d.digits[d.count++] = text[0];
  for (const char* p = text + 2; p < e; ++p) d.digits[d.count++] = *p;
  // Scientific form has one digit before the point, so 1234.5 has exponent 3 and point 4.
  d.point = exponent + 1;
  trimTrailingZeros(d);
  return d;
}

void roundToPlaces(Decimal& d, int places) {
  if (d.zero()) return;
  keepDigits(d, d.point + places);
}

void roundToSignificant(Decimal& d, int significant) {
  if (d.zero()) return;
  keepDigits(d, significant < 1 ? 1 : significant);
}

void appendIntegerDigits(const Decimal& d, std::string& out) {
  if (d.point <= 0 || d.zero()) {
    out += '0';
    return;
  }
  // Zeros trimmed from the end come back here: 1200 is stored as 12 with point 4 and gets two
  // zeros.
  int stored = d.point < d.count ? d.point : d.count;
  out.append(d.digits, size_t(stored));
  out.append(size_t(d.point - stored), '0');
}

void appendFractionDigits(const Decimal& d, int places, std::string& out) {
  for (int i = 0; i < places; ++i) out += d.at(d.point + i);
}

std::string integerDigits(const Decimal& d) {
  std::string out;
  appendIntegerDigits(d, out);
  return out;
}

std::string fractionDigits(const Decimal& d, int places) {
  std::string out;
  appendFractionDigits(d, places, out);
  return out;
}

void appendInteger(std::string& out, uint64_t value, int width) {
  char text[24];
  size_t length = size_t(std::to_chars(text, text + sizeof text, value).ptr - text);
  if (int(length) < width) out.append(size_t(width) - length, '0');
  out.append(text, length);
}

}  // namespace kelda::numfmt
