#pragma once
// The one reader of a workbook stream's records: the 4-byte header (number, data length),
// the version's length limit, peek and next, and the reads that go on from a record into the
// CONTINUE records after it. Every other part of the reader (the record loop, the shared
// string table, formula strings, text boxes) walks the stream through it, so CONTINUE
// records are joined here and nowhere else.
//
//   RecordReader in(bytes, version, &diagnostics);
//   while (!in.atEnd()) {
//     Record r = in.next();
//     if (r.number == rec::kString) {
//       ContinuedData d(in, r, 2);               // the characters after the count
//       std::u16string text;
//       d.chars(text, r.u16(0), d.u8() & 1);    // goes on in CONTINUE records
//     }
//   }
//
// A record whose header declares more data than the stream holds gives what is there, and a
// diagnostic (unless it also declares more than its version allows: the record loop reports
// that, and skips it). Nothing here reads outside the stream.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kelda/biff/codecs.h"
#include "kelda/biff/record.h"
#include "kelda/biff/records.h"
#include "kelda/platform/diagnostics.h"

namespace kelda::biff {

class RecordReader {
 public:
  RecordReader() = default;
  // Reads `stream` of XlExcelVersion `version` (1 BIFF2 ... 6 BIFF8). What the reads meet goes
  // to `diagnostics` (when given), found in the stream named `streamName`.
  RecordReader(std::span<const uint8_t> stream, int version, Diagnostics* diagnostics = nullptr,
               std::string streamName = "Workbook")
      : stream_(stream),
        version_(version),
        diagnostics_(diagnostics),
        streamName_(std::move(streamName)) {}

  int version() const { return version_; }
  // The longest data a record of this version may declare.
  size_t maxLength() const { return maxRecordData(version_); }
  std::span<const uint8_t> stream() const { return stream_; }

  // The position of the next record's header.
  size_t tell() const { return pos_; }
  void seek(size_t pos) { pos_ = std::min(pos, stream_.size()); }
  // True when no whole header is left.
  bool atEnd() const { return stream_.size() - pos_ < 4; }
  // The number of the next record, or -1 at the end.
  int32_t peekNumber() const { return atEnd() ? -1 : le16(pos_); }

  // Consumes the next record (its data cut to what the stream holds). At the end: a record
  // numbered 0 with no data, and the position at the end of the stream.
  Record next() {
    if (atEnd()) {
      pos_ = stream_.size();
      return {0, 0, uint32_t(pos_), {}};
    }
    // The record is made in one go at the end: built field by field and then copied, it
    // costs a stalled load per record.
    const size_t at = pos_;
    const uint16_t number = le16(at), length = le16(at + 2);
    const size_t available = std::min<size_t>(length, stream_.size() - at - 4);
    pos_ = at + 4 + available;
    if (available < length && length <= maxLength()) [[unlikely]]
      cutShort(number, length, at, available);
    return {number, length, uint32_t(at), stream_.subspan(at + 4, available)};
  }

  // The position after the CONTINUE records from the next record on (the next record's own
  // when it is none).
  size_t afterContinues() const;
  // A reader of the same stream at the same place whose diagnostics go to `diagnostics`.
  RecordReader reportingTo(Diagnostics* diagnostics) const {
    RecordReader copy = *this;
    copy.diagnostics_ = diagnostics;
    return copy;
  }

  // Adds a diagnostic about record `r`.
  void report(const Record& r, Severity severity, std::string found, std::string done) const;
  // Says that `r` declares more data than a record of this version may hold.
  [[gnu::cold, gnu::noinline]] void reportTooLong(const Record& r) const;
  Diagnostics* diagnostics() const { return diagnostics_; }

 private:
  uint16_t le16(size_t at) const { return uint16_t(stream_[at] | stream_[at + 1] << 8); }
  [[gnu::cold, gnu::noinline]] void cutShort(uint16_t number, uint16_t length, size_t at,
                                             size_t available) const;

  std::span<const uint8_t> stream_;
  size_t pos_ = 0;
  int version_ = 0;
  Diagnostics* diagnostics_ = nullptr;
  std::string streamName_;
};

// The data of one record and of the CONTINUE records after it, read as one run where the
// format lets data go on in the next record. It is made right after its record was read;
// moving into a CONTINUE record consumes that record from the reader, so the reader goes on
// after the last record the data took.
class ContinuedData {
 public:
  // Reads the data of `r` (the record `in` returned last) from offset `at` on.
  ContinuedData(RecordReader& in, const Record& r, size_t at = 0)
      : in_(in),
        data_(in.stream().data()),
        at_(r.offset + 4 + std::min(at, r.size())),
        end_(r.offset + 4 + r.size()) {}

  // The bytes left in the current record.
  size_t left() const { return end_ - at_; }
  // The bytes left in the current record and in the CONTINUE records after it.
  size_t bytesAhead() const;
  // True when the data is read to its end: nothing left here, and no CONTINUE after it.
  bool atEnd() const { return left() == 0 && in_.peekNumber() != rec::kContinue; }
  // Moves into the next record when it is a CONTINUE; false (staying at the end of the
  // current record) when it is another record or the stream ends.
  bool nextRecord();

  // Little-endian integers; a field cut by the end of a record goes on in the next CONTINUE,
  // and bytes past the last one read as zero.
  uint8_t u8() { return left() >= 1 ? data_[at_++] : uint8_t(across(1)); }
  uint16_t u16() {
    if (left() < 2) return uint16_t(across(2));
    at_ += 2;
    return uint16_t(data_[at_ - 2] | data_[at_ - 1] << 8);
  }
  uint32_t u32() {
    if (left() < 4) return uint32_t(across(4));
    uint32_t v;
    std::memcpy(&v, data_ + at_, 4);
    at_ += 4;
    return v;
  }
  // Up to `n` bytes, as one view: into the record when it holds them all, else joined into
  // `joined`. Fewer than `n` when the records end first.
  std::span<const uint8_t> bytes(size_t n, std::vector<uint8_t>& joined);
  // Skips `n` bytes; false when the records end first.
  bool skip(uint64_t n);
  // Appends `count` BIFF8 characters, starting `wide` (UTF-16LE units) or not (Latin-1
  // bytes); each CONTINUE they go on in starts with an option byte of its own giving their
  // width. False when the records end first (what was there is appended).
  bool chars(std::u16string& out, size_t count, bool wide) {
    const size_t n = std::min(count, wide ? left() / 2 : left());
    appendChars(out, n, wide);
    return n == count || charsAcross(out, count - n);
  }

 private:
  uint64_t across(size_t n);
  bool charsAcross(std::u16string& out, size_t count);
  // Appends n characters of the current record.
  void appendChars(std::u16string& out, size_t n, bool wide) {
    const size_t at = out.size();
    out.resize(at + n);
    char16_t* to = out.data() + at;
    if (wide) {
      std::memcpy(to, data_ + at_, 2 * n);  // UTF-16LE units, as the host keeps them
      at_ += 2 * n;
    } else {
      widenLatin1({reinterpret_cast<const char*>(data_ + at_), n}, to);
      at_ += n;
    }
  }

  RecordReader& in_;
  const uint8_t* data_;
  size_t at_;
  size_t end_;
};

}  // namespace kelda::biff
