#pragma once
// The compiled form of one section of a number format: its kind, its condition and
// its tokens in display order. Built by compileSections (compile.cpp), read by the
// renderers (number_section.cpp, date_section.cpp).
#include <cstdint>
#include <string>
#include <vector>

namespace kelda::numfmt {

enum class Code : uint8_t {
  Literal,      // text: shown as it is (quoted text, \x, _x as a space, *x once, others)
  Digit,        // place: a 0, # or ? placeholder of `area`
  Point,        // the decimal point
  Exponent,     // text "E" or "e"; sign '+' shows both signs, '-' only the minus
  Slash,        // a fraction's bar
  Denominator,  // a fraction's fixed denominator (`number`)
  At,           // the text of a text value
  General,      // the number in the General format
  Year,         // width 2 (two digits) or 4
  Month,        // width 1 and 2 numbers, 3 Jan, 4 January, 5 J
  Day,          // width 1 and 2 numbers, 3 Mon, 4 Monday
  Hour,         // width 1 or 2
  Minute,       // width 1 or 2
  Second,       // width 1 or 2
  Elapsed,      // unit 'h', 'm' or 's' in brackets, at least `width` digits
  AmPm,         // width 2 "AM/PM" or 1 "A/P"; lower: the letters' case as written
  SubSecond,    // width: digits of the fraction of a second after the decimal point
};

// Where a digit placeholder belongs.
enum class Area : uint8_t { Integer, Fraction, Exponent, Numerator, DenominatorDigits };

struct Token {
  explicit Token(Code c) : code(c) {}
  Code code;
  uint8_t width = 0;
  char place = 0;      // '0', '#' or '?' for digits
  char unit = 0;       // elapsed unit
  bool lower = false;  // AM/PM, A/P or the exponent letter in lower case
  char sign = 0;       // exponent
  Area area = Area::Integer;
  int64_t number = 0;  // fixed denominator
  std::string text;    // literal, UTF-8
};

// What a date section shows for a serial it has no date for (negative, or past
// 9999-12-31): the hashes of a cell too narrow for its value.
inline constexpr const char* kOutOfRange = "########";

enum class Kind : uint8_t { Number, Scientific, Fraction, Date, Text };

struct Condition {
  enum Op : uint8_t { None, Less, LessEqual, Greater, GreaterEqual, Equal, NotEqual };
  Op op = None;
  double value = 0;
  bool matches(double v) const;
};

struct Section {
  Kind kind = Kind::Number;
  Condition condition;
  std::vector<Token> tokens;
  // Numbers: the power of ten the value is multiplied by (2 per %, -3 per comma that
  // scales), grouping by thousands, and the placeholders per area.
  int scale = 0;
  bool grouping = false;
  int integerPlaces = 0;
  int fractionPlaces = 0;
  int exponentPlaces = 0;
  int numeratorPlaces = 0;
  int denominatorPlaces = 0;
  bool hasPoint = false;
  // Dates: digits of the fraction of a second, 12-hour clock, elapsed units.
  int subSecondPlaces = 0;
  bool twelveHour = false;
};

// Splits and compiles a whole format; false (and the sections undefined) when the
// text does not parse: a quote or bracket left open, more than four sections, a
// condition that is no comparison with a number.
bool compileSections(std::u16string_view text, std::vector<Section>& sections);

// Appends a number in a section of kind Number, Scientific or Fraction (value >= 0,
// not yet scaled), or of kind Date (value >= 0).
// With minus, a minus sign goes first unless the value shows as zero once rounded.
void appendNumberSection(const Section& section, double value, bool minus, std::string& out);
void appendDateSection(const Section& section, double value, bool system1904, std::string& out);

}  // namespace kelda::numfmt
