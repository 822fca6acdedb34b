#pragma once
// Small workbook streams for reader tests, written field by field:
//   std::string s = rec(0x0809, u16(0x0600) + u16(0x0005) + zeros(12)) + rec(0x000A, "");
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace kelda::test {

inline std::string u8(uint8_t v) {
  return std::string(1, char(v));
}
inline std::string u16(uint16_t v) {
  return {char(v & 0xFF), char(v >> 8)};
}
inline std::string u32(uint32_t v) {
  return u16(uint16_t(v)) + u16(uint16_t(v >> 16));
}
inline std::string f64(double v) {
  std::string s(8, '\0');
  std::memcpy(s.data(), &v, 8);
  return s;
}
inline std::string zeros(size_t n) {
  return std::string(n, '\0');
}
// A record: number, data length, data.
inline std::string rec(uint16_t number, std::string_view data) {
  return u16(number) + u16(uint16_t(data.size())) + std::string(data);
}

// BOF records: BIFF8 / BIFF5 (with a build and year) / BIFF2-BIFF4 by record number.
inline std::string bof8(uint16_t type) {
  return rec(0x0809, u16(0x0600) + u16(type) + u16(0x0DBB) + u16(0x07CC) + zeros(8));
}
inline std::string bof5(uint16_t type, uint16_t build = 0x0DBB, uint16_t year = 0x07CC) {
  return rec(0x0809, u16(0x0500) + u16(type) + u16(build) + u16(year));
}
inline std::string bofOld(uint16_t number, uint16_t type = 0x0010) {
  return rec(number, u16(0x0000) + u16(type));
}
inline std::string eof() {
  return rec(0x000A, "");
}
// BIFF8 BOUNDSHEET with a compressed name; `state` 0 visible, 1 hidden, 2 very hidden.
inline std::string boundSheet8(std::string_view name, uint8_t type = 0, uint8_t state = 0) {
  return rec(0x0085,
             u32(0) + u8(state) + u8(type) + u8(uint8_t(name.size())) + u8(0) + std::string(name));
}
// A BIFF8 workbook: globals with one BOUNDSHEET per name, then each sheet's body.
inline std::string book8(std::initializer_list<std::pair<std::string_view, std::string>> sheets,
                         std::string globals = {}) {
  std::string s = bof8(0x0005) + globals;
  for (const auto& [name, body] : sheets) s += boundSheet8(name);
  s += eof();
  for (const auto& [name, body] : sheets) s += bof8(0x0010) + body + eof();
  return s;
}
// BIFF8 cell header: row, column, XF.
inline std::string cell(uint16_t row, uint16_t col, uint16_t xf = 15) {
  return u16(row) + u16(col) + u16(xf);
}

}  // namespace kelda::test
