/*
 * Writes a number in General form, preferring a fixed layout and falling back to a scientific one.
 * Whole numbers below 1e11 are written directly. Other finite numbers become a Decimal that is
 * rounded both ways, and the fixed rounding is used if it fits the width and is precise enough
 * beside the scientific one.
 */
#include "kelda/numfmt/general.h"

#include <cmath>
#include <cstdlib>

#include "kelda/numfmt/decimal.h"

namespace kelda::numfmt {
namespace {

constexpr int kWidth = 11;

bool same(const Decimal& a, const Decimal& b) {
  if (a.count != b.count || a.point != b.point) return false;
  for (int i = 0; i < a.count; ++i)
    if (a.digits[i] != b.digits[i]) return false;
  return true;
}

void appendDecimal(const Decimal& d, std::string& out) {
  appendIntegerDigits(d, out);
  int places = d.count - d.point;
  if (places > 0) {
    out += '.';
    appendFractionDigits(d, places, out);
  }
}

void appendScientific(const Decimal& d, std::string& out) {
  out += d.digits[0];
  if (d.count > 1) {
    out += '.';
    out.append(d.digits + 1, size_t(d.count - 1));
  }
  int exponent = d.point - 1;
  out += exponent < 0 ? "E-" : "E+";
  appendInteger(out, uint64_t(std::abs(exponent)), 2);
}

}  // namespace

void appendGeneral(double value, std::string& out) {
  if (!std::isfinite(value)) {
    out += "#NUM!";
    return;
  }
  if (value < 0) out += '-';
  // Whole numbers of up to 11 digits show as they are.
  double magnitude = std::fabs(value);
  // Zero ends here too, so the code below has at least one digit to work with.
  if (magnitude < 1e11 && magnitude == std::floor(magnitude)) {
    appendInteger(out, uint64_t(magnitude));
    return;
  }
  Decimal d = toDecimal(value);
  int exponent = d.point - 1;
  Decimal scientific = d;
  roundToSignificant(scientific, 6);
  if (exponent < kWidth) {
    int integerLength = d.point > 0 ? d.point : 1;
    // One character goes to the point, so 123456.789 leaves 4 places after its 6 integer digits.
    int places = integerLength >= kWidth ? 0 : kWidth - 1 - integerLength;
    Decimal fixed = d;
    roundToPlaces(fixed, places);
    // Rounding can add a digit: 99999999999.5 grows to 12 digits and shows as 1E+11.
    bool fits = !fixed.zero() && fixed.point <= kWidth;
    // As precise as the scientific form, or showing the same value.
    if (fits && (places >= 5 - exponent || same(fixed, scientific))) {
      appendDecimal(fixed, out);
      return;
    }
  }
  // 0.0000123456 ends here: at 9 places it would be 0.000012346, which differs from 1.23456E-05.
  appendScientific(scientific, out);
}

}  // namespace kelda::numfmt
