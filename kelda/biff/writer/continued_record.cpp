/*
 * Appends data straight to the stream behind a header whose length is patched in once the record
 * is full or closed. used_ counts the open record's data bytes, option bytes included; without
 * close() the last length stays unpatched.
 */
#include "kelda/biff/writer/continued_record.h"

#include <algorithm>

namespace kelda::biff {

ContinuedRecord::ContinuedRecord(RecordStream& out, uint16_t type, size_t limit)
    : out_(out), limit_(std::min(limit, kMaxRecordData)), lengthAt_(out.openHeader(type)) {}

void ContinuedRecord::next() {
  // Comes before openHeader, whose result overwrites the position of this length field.
  out_.patch16(lengthAt_, uint16_t(used_));
  lengthAt_ = out_.openHeader(rec::kContinue);
  used_ = 0;
}

void ContinuedRecord::spill(const void* p, size_t n) {
  auto* at = static_cast<const char*>(p);
  while (n > 0) {
    if (room() == 0) next();
    size_t part = std::min(n, room());
    out_.append(at, part);
    used_ += part;
    at += part;
    n -= part;
  }
}

void ContinuedRecord::keepTogether(size_t n) {
  // An exact fit also moves on: with 3 bytes left, keepTogether(3) starts a CONTINUE.
  if (room() <= n) next();
}

void ContinuedRecord::chars(std::u16string_view text) {
  while (!text.empty()) {
    if (room() <= 1) {
      next();
      u8(1);
    }
    // Rounds down: 8,223 bytes of room take 4,111 units and the odd byte stays unused.
    size_t units = std::min(text.size(), room() / 2);
    out_.append(text.data(), units * 2);
    used_ += units * 2;
    text.remove_prefix(units);
  }
}

void ContinuedRecord::latin1(std::u16string_view text) {
  char bytes[512];
  while (!text.empty()) {
    if (room() <= 1) {
      next();
      u8(0);
    }
    // The buffer caps a pass at 512 characters, so one record may take several passes.
    const size_t n = std::min({text.size(), room(), sizeof bytes});
    for (size_t i = 0; i < n; ++i) bytes[i] = char(text[i]);
    out_.append(bytes, n);
    used_ += n;
    text.remove_prefix(n);
  }
}

void ContinuedRecord::close() {
  out_.patch16(lengthAt_, uint16_t(used_));
}

}  // namespace kelda::biff
