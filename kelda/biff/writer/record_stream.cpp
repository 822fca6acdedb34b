#include "kelda/biff/writer/record_stream.h"

#include <new>

#include "kelda/platform/automation/error.h"
#include "kelda/platform/machine/pages.h"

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
  if (n > length_ - at_) overflow(type_, length_, at_, n);
  std::memset(data_ + at_, value, n);
  at_ += n;
  return *this;
}

void RecordWriter::overflow(uint16_t type, size_t length, size_t at, size_t n) {
  writerBug(type, "declared " + std::to_string(length) + " bytes, a field of " + std::to_string(n) +
                      " bytes at offset " + std::to_string(at) + " goes past it");
}

void RecordWriter::mismatch(uint16_t type, size_t length, size_t at) {
  writerBug(type, "declared " + std::to_string(length) + " bytes, wrote " + std::to_string(at));
}

RecordStream::~RecordStream() {
  machine::freePages(data_, capacity_);
}

std::string RecordStream::take() {
  std::string bytes(data_, size_);
  machine::freePages(data_, capacity_);
  data_ = nullptr;
  size_ = capacity_ = 0;
  return bytes;
}

void RecordStream::reallocate(size_t capacity) {
  auto* grown = static_cast<char*>(machine::allocatePages(capacity));
  if (!grown) throw std::bad_alloc();
  if (size_ > 0) std::memcpy(grown, data_, size_);
  machine::freePages(data_, capacity_);
  data_ = grown;
  capacity_ = capacity;
}

void RecordStream::tooLong(uint16_t type, size_t length) {
  writerBug(type, "declared " + std::to_string(length) + " bytes, more than a record holds");
}

size_t RecordStream::openHeader(uint16_t type) {
  uint16_t header[2] = {type, 0};
  append(header, 4);
  return size_ - 2;
}

}  // namespace kelda::biff
