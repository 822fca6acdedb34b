#pragma once
// Numbers as XML text, without the locale: integers as decimal digits, floating values
// as the shortest decimal text that reads back as the same value, with a full stop.
//
// Floating form: the shortest round-trip digits of std::to_chars. Values whose decimal
// exponent lies between -7 and 21 (exclusive) are written positionally ("100000",
// "0.000001", "123456789012345680000", "-0"); others in std::to_chars' scientific form,
// a lower-case "e", the exponent's sign always and at least two exponent digits
// ("1e+21", "1e-07", "-2.5e-300"). Negative zero stays "-0" (it reads back as -0.0).
// NaN and infinities, which a cell read from a damaged file may hold, are written as
// XML Schema's "NaN", "INF" and "-INF". Every form is accepted by std::from_chars,
// by Python's float() and by xsd:double readers.
#include <cstdint>
#include <string>

namespace kelda::xmldom {

// The longest text any appendNumber writes.
inline constexpr size_t kMaxNumberText = 32;

// Writes the text into [out, out + kMaxNumberText) and returns its end.
char* writeNumber(char* out, double value);
// The single-precision variant: the shortest text that reads back as the same float
// ("0.1" for 0.1f, where the double variant of the same value gives "0.10000000149011612").
char* writeNumber(char* out, float value);
char* writeNumber(char* out, int64_t value);
char* writeNumber(char* out, uint64_t value);

template <class T>
void appendNumber(std::string& out, T value) {
  char buf[kMaxNumberText];
  out.append(buf, writeNumber(buf, value));
}

}  // namespace kelda::xmldom
