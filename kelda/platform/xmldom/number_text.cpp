#include "kelda/platform/xmldom/number_text.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace kelda::xmldom {
namespace {

char* copyLiteral(char* out, const char* text) {
  size_t n = std::strlen(text);
  std::memcpy(out, text, n);
  return out + n;
}

template <class F>
char* writeFloating(char* out, F value) {
  if (std::isnan(value)) return copyLiteral(out, "NaN");
  if (std::isinf(value)) return copyLiteral(out, value < 0 ? "-INF" : "INF");
  char* last = out + kMaxNumberText;
  // Shortest round-trip digits; to_chars picks the scientific form whenever it is
  // shorter, which would turn 100000 into "1e+05".
  auto r = std::to_chars(out, last, value);
  char* e = static_cast<char*>(std::memchr(out, 'e', r.ptr - out));
  if (!e) return r.ptr;
  int exponent = 0;
  std::from_chars(e + 2, r.ptr, exponent);
  if (e[1] == '-') exponent = -exponent;
  if (exponent > -7 && exponent < 21) r = std::to_chars(out, last, value, std::chars_format::fixed);
  return r.ptr;
}

}  // namespace

char* writeNumber(char* out, double value) { return writeFloating(out, value); }
char* writeNumber(char* out, float value) { return writeFloating(out, value); }
char* writeNumber(char* out, int64_t value) {
  return std::to_chars(out, out + kMaxNumberText, value).ptr;
}
char* writeNumber(char* out, uint64_t value) {
  return std::to_chars(out, out + kMaxNumberText, value).ptr;
}

}  // namespace kelda::xmldom
