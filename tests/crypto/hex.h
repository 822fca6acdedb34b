/*
 * Converts between hex text and bytes for the tests. hexOf prints uppercase pairs with single
 * spaces, so a string compared with its result must be written in that form.
 */
#pragma once
// Byte strings written as hex in the tests: hex("01 0D ff") -> {0x01, 0x0D, 0xFF}.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kelda::test {

inline std::vector<uint8_t> hex(std::string_view text) {
  std::vector<uint8_t> out;
  int high = -1;
  for (char c : text) {
    int v = c >= '0' && c <= '9'   ? c - '0'
            : c >= 'a' && c <= 'f' ? c - 'a' + 10
            : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                   : -1;
    // Any other character is skipped, even between the two digits of one byte.
    if (v < 0) continue;
    if (high < 0) {
      high = v;
    } else {
      out.push_back(uint8_t(high << 4 | v));
      high = -1;
    }
  }
  return out;
}

template <class Bytes>
std::string hexOf(const Bytes& bytes) {
  static const char d[] = "0123456789ABCDEF";
  std::string s;
  for (auto b : bytes) {
    if (!s.empty()) s += ' ';
    // The cast keeps the index within 0 to 15 when the element type is a signed char.
    s += d[uint8_t(b) >> 4];
    s += d[uint8_t(b) & 15];
  }
  return s;
}

}  // namespace kelda::test
