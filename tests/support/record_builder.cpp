/*
 * Appends fields to one byte string, with u16, u32 and f64 splitting their value down to u8, low
 * byte first. begin() writes a header with length 0 and notes where the data starts, the field
 * calls append behind it, and end() measures the data and fills in the length. openAt_ is npos
 * while no record is open, so begin() and end() must alternate; either one out of turn throws
 * std::logic_error.
 */
#include "tests/support/record_builder.h"

#include <bit>
#include <stdexcept>

namespace kelda::test {

RecordBuilder& RecordBuilder::record(uint16_t number, std::initializer_list<uint8_t> data) {
  return begin(number).bytes(data).end();
}

RecordBuilder& RecordBuilder::record(uint16_t number, std::string_view data) {
  return begin(number).bytes(data).end();
}

RecordBuilder& RecordBuilder::begin(uint16_t number) {
  if (openAt_ != std::string::npos) throw std::logic_error("RecordBuilder: a record is open");
  header(number, 0);
  openAt_ = bytes_.size();
  return *this;
}

RecordBuilder& RecordBuilder::end() {
  if (openAt_ == std::string::npos) throw std::logic_error("RecordBuilder: no record is open");
  size_t length = bytes_.size() - openAt_;
  if (length > 0xFFFF) throw std::logic_error("RecordBuilder: record data over 65535 bytes");
  // The length sits in the two bytes just before the data, low byte first: 258 bytes of data give
  // 02 01.
  bytes_[openAt_ - 2] = char(length & 0xFF);
  bytes_[openAt_ - 1] = char(length >> 8);
  openAt_ = std::string::npos;
  return *this;
}

// Leaves openAt_ alone, so end() does not correct this length.
RecordBuilder& RecordBuilder::header(uint16_t number, uint16_t length) {
  return u16(number).u16(length);
}

RecordBuilder& RecordBuilder::bof8(uint16_t type, uint16_t build, uint16_t year) {
  return begin(0x0809).u16(0x0600).u16(type).u16(build).u16(year).u32(0x000100C1).u32(0x0406).end();
}

RecordBuilder& RecordBuilder::bof5(uint16_t type, uint16_t build, uint16_t year) {
  return begin(0x0809).u16(0x0500).u16(type).u16(build).u16(year).end();
}

RecordBuilder& RecordBuilder::bofOld(uint16_t number, uint16_t version, uint16_t type) {
  begin(number).u16(version).u16(type);
  if (number != 0x0009) u16(0);  // BIFF3 and BIFF4 add a build field
  return end();
}

RecordBuilder& RecordBuilder::eof() {
  return record(0x000A, {});
}

RecordBuilder& RecordBuilder::u8(uint8_t v) {
  bytes_.push_back(char(v));
  return *this;
}

RecordBuilder& RecordBuilder::u16(uint16_t v) {
  return u8(uint8_t(v)).u8(uint8_t(v >> 8));
}

RecordBuilder& RecordBuilder::u32(uint32_t v) {
  return u16(uint16_t(v)).u16(uint16_t(v >> 16));
}

RecordBuilder& RecordBuilder::f64(double v) {
  uint64_t bits = std::bit_cast<uint64_t>(v);
  return u32(uint32_t(bits)).u32(uint32_t(bits >> 32));
}

RecordBuilder& RecordBuilder::bytes(std::string_view data) {
  bytes_.append(data);
  return *this;
}

RecordBuilder& RecordBuilder::bytes(std::initializer_list<uint8_t> data) {
  for (uint8_t b : data) u8(b);
  return *this;
}

RecordBuilder& RecordBuilder::zeros(size_t n) {
  bytes_.append(n, '\0');
  return *this;
}

RecordBuilder& RecordBuilder::utf16(std::u16string_view text) {
  for (char16_t c : text) u16(c);
  return *this;
}

// Compressed text keeps only the low byte of each unit, so it suits characters up to U+00FF.
RecordBuilder& RecordBuilder::chars(std::u16string_view text, bool compressed) {
  if (!compressed) return u8(1).utf16(text);
  u8(0);
  for (char16_t c : text) u8(uint8_t(c));
  return *this;
}

RecordBuilder& RecordBuilder::string16(std::u16string_view text, bool compressed) {
  return u16(uint16_t(text.size())).chars(text, compressed);
}

// The count is cut to 8 bits, so text must have at most 255 units. u"Data" compressed becomes 04
// 00 44 61 74 61.
RecordBuilder& RecordBuilder::string8(std::u16string_view text, bool compressed) {
  return u8(uint8_t(text.size())).chars(text, compressed);
}

}  // namespace kelda::test
