// Arbitrary bytes as a number format and a value: a flags byte (bit 0: the 1904 date
// system), eight bytes of a double, the rest the format's UTF-16LE text. The format is
// compiled and applied to the value, to its negation, to 0 and to a text; the output is
// bounded by the format's length and is the same from a second compilation.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kelda/numfmt/format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 9) return 0;
  bool system1904 = (data[0] & 1) != 0;
  double value;
  std::memcpy(&value, data + 1, sizeof value);
  std::u16string text;
  for (size_t i = 9; i + 1 < size; i += 2) text += char16_t(data[i] | data[i + 1] << 8);

  kelda::numfmt::Format format(text);
  // Each unit of the format shows at most a few bytes (a month or day name, a digit
  // run); the number itself at most a few hundred digits with its separators.
  const size_t bound = 16 * text.size() + 1024;
  for (double v : {value, -value, 0.0}) {
    std::string shown = format.number(v, system1904);
    if (shown.size() > bound) std::abort();
    if (kelda::numfmt::Format(text).number(v, system1904) != shown) std::abort();
  }
  std::string shownText = format.text("abc");
  if (shownText.size() > bound + 3 * text.size()) std::abort();
  return 0;
}
