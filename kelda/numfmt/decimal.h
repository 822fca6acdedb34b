#pragma once
// A double as the decimal number a spreadsheet shows: at most 15 significant digits
// (what the application keeps of a number), rounded half away from zero to the places
// a format shows. Conversions use std::to_chars, never the locale.
#include <cstdint>
#include <string>

namespace kelda::numfmt {

struct Decimal {
  // The value is 0.d1 d2 ... dn times 10^point: `digits` holds d1..dn ('1'-'9' first,
  // no trailing '0'), empty for zero. `point` is the number of integer digits (zero
  // or negative for values below 0.1).
  char digits[24] = {};
  int count = 0;
  int point = 0;

  bool zero() const { return count == 0; }
  // The digit at a place: 0 is the first integer digit, point - 1 the units,
  // point the tenths; '0' outside the stored digits.
  char at(int place) const { return place >= 0 && place < count ? digits[place] : '0'; }
};

// |value| to 15 significant digits; finite values only.
Decimal toDecimal(double value);

// Rounds half away from zero to `places` digits after the decimal point (negative
// places round to tens, hundreds, ...).
void roundToPlaces(Decimal& d, int places);

// Rounds half away from zero to `significant` digits (at least 1).
void roundToSignificant(Decimal& d, int significant);

// The integer digits (at least "0" when there are none).
std::string integerDigits(const Decimal& d);
void appendIntegerDigits(const Decimal& d, std::string& out);

// The first `places` digits after the decimal point, '0'-padded.
std::string fractionDigits(const Decimal& d, int places);
void appendFractionDigits(const Decimal& d, int places, std::string& out);

// Appends a non-negative integer in decimal, '0'-padded on the left to width.
void appendInteger(std::string& out, uint64_t value, int width = 0);

}  // namespace kelda::numfmt
