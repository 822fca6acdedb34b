#pragma once
// The one place where a record longer than a record holds is cut into the record
// itself and CONTINUE records: used by the shared string table and the drawing group.
// Each record carries at most `limit` data bytes (kMaxRecordData unless a smaller
// one is given).
//
//   ContinuedRecord group(out, rec::kMsoDrawingGroup);
//   group.bytes(p, n);                    // cut anywhere
//   group.close();                        // patches the last length
//
// Text goes through chars() or latin1(): cut between characters only, and each CONTINUE
// that carries the rest of a text starts with the string option byte (1: UTF-16 units,
// 0: one byte a character).
#include <cstdint>
#include <string_view>

#include "kelda/biff/writer/record_stream.h"

namespace kelda::biff {

class ContinuedRecord {
 public:
  ContinuedRecord(RecordStream& out, uint16_t type, size_t limit = kMaxRecordData);

  // Bytes that may be cut at any place.
  void bytes(const void* p, size_t n) {
    if (n == 0) return;  // an empty vector's data() may be null
    if (n > room()) {
      spill(p, n);
      return;
    }
    out_.append(p, n);
    used_ += n;
  }
  void u8(uint8_t v) { bytes(&v, 1); }
  void u16(uint16_t v) { bytes(&v, 2); }
  void u32(uint32_t v) { bytes(&v, 4); }
  // Starts a CONTINUE unless more than `n` bytes are left in the current record, so
  // that the next n bytes stay together.
  void keepTogether(size_t n);
  // UTF-16 units, cut between units; a CONTINUE that takes over starts with the
  // option byte 1.
  void chars(std::u16string_view text);
  // Units all below 0x100, one byte each (the compressed form Excel writes such texts
  // in); a CONTINUE that takes over starts with the option byte 0.
  void latin1(std::u16string_view text);
  // Writes the length of the last record; nothing may be written after it.
  void close();

 private:
  size_t room() const { return limit_ - used_; }
  void next();
  // bytes() of more than the current record holds.
  void spill(const void* p, size_t n);

  RecordStream& out_;
  size_t limit_;
  size_t lengthAt_;
  size_t used_ = 0;
};

}  // namespace kelda::biff
