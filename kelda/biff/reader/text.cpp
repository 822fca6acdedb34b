#include "kelda/biff/reader/text.h"

namespace kelda::biff {

std::u16string decode8(std::span<const uint8_t> bytes, uint16_t) {
  return std::u16string(bytes.begin(), bytes.end());
}

std::u16string decodeUnicode(const Record& r, size_t flagsAt, size_t count) {
  const uint8_t flags = r.u8(flagsAt);
  size_t at = flagsAt + 1;
  if (flags & 0x08) at += 2;  // rich-text run count
  if (flags & 0x04) at += 4;  // extension size
  auto chars = r.from(at);
  std::u16string out;
  if (flags & 0x01) {
    count = std::min(count, chars.size() / 2);
    out.resize(count);
    for (size_t i = 0; i < count; ++i) out[i] = char16_t(chars[2 * i] | chars[2 * i + 1] << 8);
  } else {
    count = std::min(count, chars.size());
    out.assign(chars.begin(), chars.begin() + ptrdiff_t(count));
  }
  return out;
}

}  // namespace kelda::biff
