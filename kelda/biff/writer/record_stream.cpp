/*
 * Moves record bytes into memory pages or out to a spill target, and throws when a record breaks
 * its declared length. The header's inline code calls makeRoom when the free room is too small,
 * and that flushes, reallocates or both. The byte at data_[i] stands at stream offset spilled_ +
 * i, which flush, patch and openHeader all rely on.
 */
#include "kelda/biff/writer/record_stream.h"

#include <new>

#include "kelda/platform/automation/error.h"
#include "kelda/platform/machine/pages.h"

namespace kelda::biff {

namespace {
[[noreturn]] void writerBug(uint16_t type, const std::string& what) {
  const std::string_view name = recordName(type);
  throw Error(E_UNEXPECTED, "record " + (name.empty() ? "" : std::string(name) + " (") +
                                hex4(type) + (name.empty() ? "" : ")") + ": " + what);
}
}  // namespace

RecordWriter& RecordWriter::fill(uint8_t value, size_t n) {
  // at_ never passes length_, so this subtraction cannot wrap, while at_ + n could.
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

RecordStream::RecordStream(size_t window, Spill spill)
    : window_(std::max(window, 4 + kMaxRecordData)), spill_(std::move(spill)) {}

void RecordStream::flush() {
  if (!spill_ || size_ == 0) return;
  spill_(spilled_, bytes());
  spilled_ += size_;
  size_ = 0;
}

void RecordStream::makeRoom(size_t n) {
  if (!spill_) {
    reallocate(std::max({size_ + n, 2 * capacity_, size_t{4096}}));
    return;
  }
  // A spilling stream's buffer is its window: it is emptied before it would overflow.
  if (size_ + n > window_) flush();
  if (n > capacity_ - size_) reallocate(std::max(window_, n));
}

void RecordStream::patch(size_t at, const void* p, size_t n) {
  auto* bytes = static_cast<const char*>(p);
  // A patch may straddle the boundary: with spilled_ at 100, four bytes at 98 send two to the
  // target and put two at data_[0].
  if (at < spilled_) {
    const size_t below = std::min(n, spilled_ - at);
    spill_(at, {bytes, below});
    at += below;
    bytes += below;
    n -= below;
  }
  if (n > 0) std::memcpy(data_ + (at - spilled_), bytes, n);
}

RecordStream::~RecordStream() {
  machine::freePages(data_, capacity_);
}

std::string RecordStream::take() {
  std::string bytes(data_, size_);
  machine::freePages(data_, capacity_);
  // Cleared so that the destructor does not free the same pages again.
  data_ = nullptr;
  size_ = capacity_ = 0;
  return bytes;
}

void RecordStream::reallocate(size_t capacity) {
  auto* grown = static_cast<char*>(machine::allocatePages(capacity));
  // Thrown before any member changes, so the stream still owns its old buffer.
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
  // The stream offset of the length field, for patch16: a header starting at 100 gives 102, which
  // stays right after a flush.
  return tell() - 2;
}

}  // namespace kelda::biff
