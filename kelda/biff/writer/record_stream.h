#pragma once
// The workbook stream while it is written: one growing byte buffer in memory that
// every record goes into, handed to the compound file writer at the end. The buffer is
// fresh memory from the system (huge pages when it is large), which the writer never
// clears: every record fills the room it takes.
//
// A stream given a spill target keeps at most a window of bytes: when the next record
// would not fit, the bytes held go to the target at their stream offset and the window
// starts again, so a large workbook is never held whole. Patches of bytes already
// spilled go to the target too.
//
// Every record declares its data length before its fields are written, and the
// writer checks itself: writing more than was declared fails before a byte goes
// past the record, and writing fewer fails when the record ends. Both are bugs of
// the writer, reported as E_UNEXPECTED naming the record.
//
//   RecordStream out;
//   out.record(rec::kCodePage, 2, [](RecordWriter& r) { r.u16(1200); });
//   out.u16Record(rec::kDateMode, 0);
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "kelda/biff/records.h"

namespace kelda::biff {

// The largest data a BIFF8 record may carry.
constexpr size_t kMaxRecordData = maxRecordData(6);

static_assert(std::endian::native == std::endian::little, "records are built in place");

// Fields of one record, written into the space the stream reserved for it.
class RecordWriter {
 public:
  RecordWriter(char* data, size_t length, uint16_t type)
      : data_(data), length_(length), type_(type) {}

  RecordWriter& u8(uint8_t v) { return raw(&v, 1); }
  RecordWriter& u16(uint16_t v) { return raw(&v, 2); }
  RecordWriter& u32(uint32_t v) { return raw(&v, 4); }
  RecordWriter& f64(double v) { return raw(&v, 8); }
  RecordWriter& bytes(const void* p, size_t n) { return raw(p, n); }
  RecordWriter& fill(uint8_t value, size_t n);
  RecordWriter& zeros(size_t n) { return fill(0, n); }
  // UTF-16LE units, no length and no terminator.
  RecordWriter& utf16(std::u16string_view text) { return raw(text.data(), text.size() * 2); }

  size_t written() const { return at_; }
  size_t length() const { return length_; }
  // Throws when the fields written differ from the declared length.
  void finish() const {
    if (at_ != length_) mismatch(type_, length_, at_);
  }

 private:
  RecordWriter& raw(const void* p, size_t n) {
    if (n > length_ - at_) overflow(type_, length_, at_, n);
    if (n != 0) std::memcpy(data_ + at_, p, n);  // an empty vector's data() may be null
    at_ += n;
    return *this;
  }
  // The failures take the fields by value, so that a writer that never fails can live in
  // registers.
  [[noreturn]] static void overflow(uint16_t type, size_t length, size_t at, size_t n);
  [[noreturn]] static void mismatch(uint16_t type, size_t length, size_t at);

  char* data_;
  size_t length_;
  size_t at_ = 0;
  uint16_t type_;
};

class RecordStream {
 public:
  // Writes bytes at a stream offset (over bytes written there before, or at the end).
  using Spill = std::function<void(uint64_t at, std::string_view bytes)>;

  RecordStream() = default;
  // A stream that holds at most `window` bytes (at least one record's worth) and spills
  // the rest.
  RecordStream(size_t window, Spill spill);
  ~RecordStream();
  RecordStream(const RecordStream&) = delete;
  RecordStream& operator=(const RecordStream&) = delete;

  size_t tell() const { return spilled_ + size_; }
  // Stream bytes that went to the spill target (the held bytes follow them).
  size_t spilled() const { return spilled_; }
  // The bytes held.
  std::string_view bytes() const { return {data_, size_}; }
  // Spills the bytes held (the stream goes on after them).
  void flush();
  // Room for `n` bytes in all (at most the window): the buffer does not move while it
  // grows to that size.
  void reserve(size_t n) {
    if (spill_ && n > window_) n = window_;
    if (n > capacity_) reallocate(n);
  }
  // A copy of the bytes held, leaving the stream empty.
  std::string take();

  // Writes one record: its 4-byte header, then the fields that build() writes, which
  // must be exactly `length` bytes (at most kMaxRecordData).
  template <class Build>
  void record(uint16_t type, size_t length, Build&& build) {
    RecordWriter r = begin(type, length);
    build(r);
    r.finish();
  }
  void u16Record(uint16_t type, uint16_t value) {
    record(type, 2, [&](RecordWriter& r) { r.u16(value); });
  }
  void flagRecord(uint16_t type, bool flag) { u16Record(type, flag ? 1 : 0); }
  void emptyRecord(uint16_t type) {
    record(type, 0, [](RecordWriter&) {});
  }

  // A record header whose length is filled in later (patch16), for the one place
  // that writes records of a length not known in advance (ContinuedRecord).
  size_t openHeader(uint16_t type);
  // Appends raw bytes to the open record of openHeader.
  void append(const void* p, size_t n) { std::memcpy(extend(n), p, n); }

  void patch16(size_t at, uint16_t value) { patch(at, &value, 2); }
  void patch32(size_t at, uint32_t value) { patch(at, &value, 4); }

 private:
  RecordWriter begin(uint16_t type, size_t length) {
    if (length > kMaxRecordData) tooLong(type, length);
    char* p = extend(4 + length);
    const uint16_t header[2] = {type, uint16_t(length)};
    std::memcpy(p, header, 4);
    return RecordWriter(p + 4, length, type);
  }
  // The place of `n` more bytes at the end, for the caller to fill.
  char* extend(size_t n) {
    if (n > capacity_ - size_) makeRoom(n);
    char* p = data_ + size_;
    size_ += n;
    return p;
  }
  void makeRoom(size_t n);
  void reallocate(size_t capacity);
  // Overwrites `n` written bytes at stream offset `at`, held or spilled.
  void patch(size_t at, const void* p, size_t n);
  [[noreturn]] static void tooLong(uint16_t type, size_t length);

  char* data_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
  size_t spilled_ = 0;
  size_t window_ = 0;
  Spill spill_;
};

}  // namespace kelda::biff
