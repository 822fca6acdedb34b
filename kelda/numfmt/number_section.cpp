// Numbers in sections of kind Number, Scientific and Fraction.
#include <cmath>
#include <cstdint>
#include <string>

#include "kelda/numfmt/decimal.h"
#include "kelda/numfmt/general.h"
#include "kelda/numfmt/section.h"

namespace kelda::numfmt {
namespace {

// What a placeholder shows where the number has no digit.
void appendFill(std::string& out, char place) {
  if (place == '0') out += '0';
  if (place == '?') out += ' ';
}

// Integer digits over `places` placeholders, right-aligned: digits beyond the
// placeholders go to the first one, thousands separators between groups of three.
class IntegerWriter {
 public:
  // `digits` empty for an integer part of zero.
  IntegerWriter(std::string digits, int places, bool grouping)
      : digits_(std::move(digits)), places_(places), grouping_(grouping) {}

  // Call once per integer placeholder, from left to right; seen_ turns the call order into a
  // position. With grouping, three placeholders and the digits 1234567, the first call writes
  // 1,234,5 and the next two write 6 and 7.
  void place(std::string& out, char placeholder) {
    int fromRight = places_ - 1 - seen_++;
    int length = int(digits_.size());
    if (fromRight == places_ - 1) {
      for (int p = length - 1; p >= places_; --p) emit(out, digits_[size_t(length - 1 - p)], p);
    }
    if (fromRight < length) {
      emit(out, digits_[size_t(length - 1 - fromRight)], fromRight);
    } else if (placeholder != '#') {
      // The fill goes through emit as well, so that separators appear among filled places: 5 in
      // 0,000 shows 0,005.
      emit(out, placeholder == '0' ? '0' : ' ', fromRight);
    }
  }

  // The digits of a section without integer placeholders, before its point.
  void unplaced(std::string& out) {
    int length = int(digits_.size());
    for (int p = length - 1; p >= 0; --p) emit(out, digits_[size_t(length - 1 - p)], p);
  }

 private:
  void emit(std::string& out, char c, int fromRight) {
    out += c;
    // The units are position 0, so a separator follows positions 3, 6 and so on. After a blank it
    // is a space, which keeps columns aligned.
    if (grouping_ && fromRight > 0 && fromRight % 3 == 0) out += c == ' ' ? ' ' : ',';
  }

  std::string digits_;
  int places_;
  bool grouping_;
  int seen_ = 0;
};

// Fraction digits over placeholders: trailing zeros are shown only by 0 (and as
// spaces by ?).
class FractionWriter {
 public:
  explicit FractionWriter(std::string digits) : digits_(std::move(digits)) {
    // Finds where the trailing zeros start. For 250 significant_ becomes 2, so a third placeholder
    // 0 shows 0, ? a space and # nothing.
    significant_ = digits_.find_last_not_of('0');
    significant_ = significant_ == std::string::npos ? 0 : significant_ + 1;
  }
  void place(std::string& out, char placeholder) {
    size_t at = seen_++;
    if (at < significant_)
      out += digits_[at];
    else
      appendFill(out, placeholder);
  }

 private:
  std::string digits_;
  size_t significant_;
  size_t seen_ = 0;
};

// Shifts the decimal point instead of multiplying, which keeps the digits exact: 0.125 with scale
// 2 has its point moved from 0 to 2 and reads 12.5.
Decimal scaled(double value, int scale) {
  Decimal d = toDecimal(value);
  if (!d.zero()) d.point += scale;
  return d;
}

// Empty below 1, where integerDigits would give 0, so that # placeholders show nothing for 0.5.
std::string integerPart(const Decimal& d) {
  return d.point > 0 && !d.zero() ? integerDigits(d) : "";
}

void appendFixed(const Section& s, double value, bool minus, std::string& out) {
  Decimal d = scaled(value, s.scale);
  // Rounding comes after scaling, since the places count in the scaled number: 0.12345 with scale
  // 2 and one place is 12.3.
  roundToPlaces(d, s.fractionPlaces);
  bool general = false;
  for (const Token& t : s.tokens) general = general || t.code == Code::General;
  // Tested after rounding, so that a number shown as 0.00 has no minus. A General token rounds by
  // its own rules, so there the value itself is tested.
  if (minus && (general ? value != 0 : !d.zero())) out += '-';
  IntegerWriter integer(integerPart(d), s.integerPlaces, s.grouping);
  FractionWriter fraction(fractionDigits(d, s.fractionPlaces));
  for (const Token& t : s.tokens) {
    switch (t.code) {
      case Code::Literal:
        out += t.text;
        break;
      case Code::Digit:
        if (t.area == Area::Integer)
          integer.place(out, t.place);
        else
          fraction.place(out, t.place);
        break;
      case Code::Point:
        if (s.integerPlaces == 0) integer.unplaced(out);
        out += '.';
        break;
      case Code::General:
        appendGeneral(value, out);
        break;
      default:
        break;
    }
  }
}

void appendScientific(const Section& s, double value, std::string& out) {
  Decimal d = scaled(value, s.scale);
  int exponent = 0;
  if (!d.zero()) {
    // With more than one integer placeholder the exponent is a multiple of their
    // number (##0.0E+0 gives engineering notation); with none the mantissa is below 1.
    auto choose = [&](int e) {
      // e is the exponent for one integer digit. With three placeholders 4 becomes 3 and -1
      // becomes -3, as the division rounds down for negative exponents too.
      int n = s.integerPlaces;
      if (n <= 1) return n == 1 ? e : e + 1;
      return (e >= 0 ? e / n : -((-e + n - 1) / n)) * n;
    };
    exponent = choose(d.point - 1);
    // Keeps the mantissa's integer digits plus its fraction places: 12345 in ##0.0E+0 has exponent
    // 3 and keeps 3 digits, giving 12.3E+3.
    roundToSignificant(d, d.point - exponent + s.fractionPlaces);
    // Chosen again because rounding can add a digit: 999.96 in ##0.0E+0 becomes 1000, so the
    // exponent goes from 0 to 3 and the mantissa is 1.0.
    exponent = choose(d.point - 1);
    d.point -= exponent;
  }
  IntegerWriter integer(integerPart(d), s.integerPlaces, false);
  FractionWriter fraction(fractionDigits(d, s.fractionPlaces));
  std::string exponentDigits;
  appendInteger(exponentDigits, uint64_t(exponent < 0 ? -int64_t(exponent) : exponent));
  // The exponent shows at least one digit, 0 included.
  IntegerWriter exponentWriter(exponentDigits, s.exponentPlaces, false);
  for (const Token& t : s.tokens) {
    switch (t.code) {
      case Code::Literal:
        out += t.text;
        break;
      case Code::Digit:
        if (t.area == Area::Integer)
          integer.place(out, t.place);
        else if (t.area == Area::Fraction)
          fraction.place(out, t.place);
        else
          exponentWriter.place(out, t.place);
        break;
      case Code::Point:
        if (s.integerPlaces == 0) integer.unplaced(out);
        out += '.';
        break;
      case Code::Exponent:
        out += t.lower ? 'e' : 'E';
        if (exponent < 0)
          out += '-';
        else if (t.sign == '+')
          out += '+';
        break;
      default:
        break;
    }
  }
}

// Keeps numerators well inside int64_t. Factors are compared with a quotient before they are
// multiplied, so the products below cannot overflow.
constexpr int64_t kNumeratorLimit = INT64_MAX / 4;

// The fraction nearest to x (>= 0) with a denominator up to maxDenominator, by
// continued fractions and the best semiconvergent.
void nearestFraction(double x, int64_t maxDenominator, int64_t& numerator, int64_t& denominator) {
  // p1/q1 is the newest convergent and p0/q0 the one before it, starting from 1/0 and 0/1. A step
  // takes the whole part of rest and goes on with the reciprocal of what is left.
  int64_t p0 = 0, q0 = 1, p1 = 1, q1 = 0;
  double rest = x;
  for (int step = 0; step < 64; ++step) {
    double whole = std::floor(rest);
    if (whole > double(INT64_MAX / 4)) break;
    int64_t a = int64_t(whole);
    if (q1 != 0 && a > (maxDenominator - q0) / q1) break;
    if (p1 != 0 && a > (kNumeratorLimit - p0) / p1) break;
    int64_t q2 = q0 + a * q1;
    if (q2 > maxDenominator) break;
    int64_t p2 = p0 + a * p1;
    p0 = p1, q0 = q1, p1 = p2, q1 = q2;
    double fraction = rest - whole;
    // Stops when x is matched exactly or almost, and keeps the reciprocal from dividing by zero.
    if (fraction <= 0 || fraction < 1e-18) break;
    rest = 1 / fraction;
  }
  if (q1 == 0) {
    numerator = 0, denominator = 1;
    return;
  }
  // The semiconvergent with the largest denominator allowed.
  int64_t k = (maxDenominator - q0) / q1;
  if (p1 > 0 && k > (kNumeratorLimit - p0) / p1) k = (kNumeratorLimit - p0) / p1;
  // For x = 0.305 and a limit of 9 the loop stops at 1/3, with 0/1 before it. Then k is (9 - 1) /
  // 3 = 2, giving 2/7, which is nearer and is taken.
  int64_t ps = p0 + k * p1, qs = q0 + k * q1;
  double errorConvergent = std::fabs(x - double(p1) / double(q1));
  double errorSemi = std::fabs(x - double(ps) / double(qs));
  if (qs > 0 && errorSemi < errorConvergent) {
    numerator = ps, denominator = qs;
  } else {
    numerator = p1, denominator = q1;
  }
}

void appendFraction(const Section& s, double value, bool minus, std::string& out) {
  value *= std::pow(10.0, s.scale);
  bool mixed = s.integerPlaces > 0;
  int64_t fixed = 0;
  size_t lastInteger = 0, fractionEnd = 0;
  // Finds the stretch from the last integer placeholder to the end of the denominator, which is
  // blanked as a whole when there is no fraction to show.
  for (size_t i = 0; i < s.tokens.size(); ++i) {
    const Token& t = s.tokens[i];
    if (t.code == Code::Denominator) fixed = t.number;
    if (t.code == Code::Digit && t.area == Area::Integer) lastInteger = i;
    if (t.code == Code::Denominator || (t.code == Code::Digit && t.area != Area::Integer))
      fractionEnd = i;
  }
  // Two denominator placeholders give 100, and the search then goes up to 99; places past the
  // ninth do not raise it.
  int64_t limit = 1;
  for (int i = 0; i < s.denominatorPlaces && i < 9; ++i) limit *= 10;
  // Past 2^53 a double has no fraction. An improper fraction whose numerator would pass
  // 2^53 shows the number times its fixed denominator (or over 1) from the decimal digits.
  constexpr double kWhole = 9007199254740992.0;
  bool huge = value >= kWhole || (!mixed && value * double(fixed > 0 ? fixed : limit) >= kWhole);
  double whole = mixed || huge ? std::floor(value) : 0;
  int64_t numerator = 0, denominator = 1;
  std::string hugeNumerator;
  // A huge mixed number takes neither branch and keeps numerator 0, so only its whole part shows.
  if (huge && !mixed) {
    denominator = fixed > 0 ? fixed : 1;
    Decimal n = toDecimal(std::floor(value * double(denominator) + 0.5));
    roundToPlaces(n, 0);
    hugeNumerator = integerDigits(n);
  } else if (!huge) {
    double part = value - whole;
    if (fixed > 0) {
      denominator = fixed;
      numerator = int64_t(std::floor(part * double(denominator) + 0.5));
    } else {
      nearestFraction(part, limit > 1 ? limit - 1 : 1, numerator, denominator);
    }
    // Rounding can fill the fraction: 2.97 in eighths has 7.76 rounded to 8, so it shows as 3 and
    // not as 2 8/8.
    if (mixed && numerator >= denominator) {
      whole += 1;
      numerator = 0;
    }
  }
  // A mixed number without a fraction shows its whole part (at least 0) and blanks
  // where the fraction would be.
  bool showFraction = !mixed || numerator != 0;
  if (minus && (whole != 0 || numerator != 0 || !hugeNumerator.empty())) out += '-';
  Decimal wholeDigits = toDecimal(whole);
  roundToPlaces(wholeDigits, 0);
  std::string integerText = integerPart(wholeDigits);
  if (integerText.empty() && !showFraction) integerText.push_back('0');
  IntegerWriter integer(integerText, s.integerPlaces, s.grouping);
  std::string numeratorText;
  if (!hugeNumerator.empty())
    numeratorText = hugeNumerator;
  else if (!mixed || numerator != 0)
    appendInteger(numeratorText, uint64_t(numerator));
  IntegerWriter numeratorWriter(numeratorText, s.numeratorPlaces, false);
  std::string denominatorText;
  appendInteger(denominatorText, uint64_t(denominator));
  size_t denominatorSeen = 0;
  for (size_t i = 0; i < s.tokens.size(); ++i) {
    const Token& t = s.tokens[i];
    // Covers the literals between the parts as well, so 3 in # ?/? takes as much width as 3 1/2.
    bool blank = !showFraction && i > lastInteger && i <= fractionEnd;
    switch (t.code) {
      case Code::Literal:
        if (blank)
          out.append(t.text.size(), ' ');
        else
          out += t.text;
        break;
      case Code::Digit:
        if (t.area == Area::Integer) {
          integer.place(out, t.place);
        } else if (blank) {
          out += ' ';
        } else if (t.area == Area::Numerator) {
          numeratorWriter.place(out, t.place);
        } else {
          // Denominator digits are left-aligned.
          size_t at = denominatorSeen++;
          // A denominator of 7 under two ? placeholders shows as 7 and a space, while the
          // numerator is right-aligned, so slashes stay in one column.
          if (at < denominatorText.size())
            out += denominatorText[at];
          else
            appendFill(out, t.place);
          if (denominatorSeen == size_t(s.denominatorPlaces) && denominatorText.size() > at + 1)
            out += denominatorText.substr(at + 1);
        }
        break;
      case Code::Slash:
        out += blank ? ' ' : '/';
        break;
      case Code::Denominator:
        if (blank)
          out.append(denominatorText.size(), ' ');
        else
          out += denominatorText;
        break;
      default:
        break;
    }
  }
}

}  // namespace

void appendNumberSection(const Section& section, double value, bool minus, std::string& out) {
  switch (section.kind) {
    case Kind::Scientific:
      // Rounding to significant digits cannot turn a number into zero, so the value itself is
      // tested; the other two writers settle the minus themselves.
      if (minus && value != 0) out += '-';
      appendScientific(section, value, out);
      break;
    case Kind::Fraction:
      appendFraction(section, value, minus, out);
      break;
    default:
      appendFixed(section, value, minus, out);
      break;
  }
}

}  // namespace kelda::numfmt
