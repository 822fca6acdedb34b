#include "kelda/biff/writer/record_stream.h"

#include "kelda/platform/automation/error.h"

namespace kelda::biff {

namespace {
std::string hex16(uint16_t v) {
  static const char digits[] = "0123456789ABCDEF";
  std::string s = "0x0000";
  for (int i = 0; i < 4; ++i) s[5 - i] = digits[(v >> (4 * i)) & 0xF];
  return s;
}
[[noreturn]] void writerBug(uint16_t type, const std::string& what) {
  throw Error(E_UNEXPECTED, "record " + hex16(type) + ": " + what);
}
}  // namespace

RecordWriter& RecordWriter::fill(uint8_t value, size_t n) {
  if (n > length_ - at_) overflow(n);
  std::memset(data_ + at_, value, n);
  at_ += n;
  return *this;
}

void RecordWriter::overflow(size_t n) const {
  writerBug(type_, "declared " + std::to_string(length_) + " bytes, a field of " + std::to_string(n) +
                       " bytes at offset " + std::to_string(at_) + " goes past it");
}

void RecordWriter::finish() const {
  if (at_ != length_)
    writerBug(type_, "declared " + std::to_string(length_) + " bytes, wrote " + std::to_string(at_));
}

RecordWriter RecordStream::begin(uint16_t type, size_t length) {
  if (length > kMaxRecordData)
    writerBug(type, "declared " + std::to_string(length) + " bytes, more than a record holds");
  size_t at = bytes_.size();
  bytes_.resize(at + 4 + length);
  char* p = bytes_.data() + at;
  uint16_t header[2] = {type, uint16_t(length)};
  std::memcpy(p, header, 4);
  return RecordWriter(p + 4, length, type);
}

size_t RecordStream::openHeader(uint16_t type) {
  uint16_t header[2] = {type, 0};
  append(header, 4);
  return bytes_.size() - 2;
}

}  // namespace kelda::biff
