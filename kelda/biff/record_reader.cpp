/*
 * Follows a record's data into the CONTINUE records after it and words the diagnostics for lengths
 * that cannot be met. ContinuedData keeps a window, at_ to end_, into the stream; when it runs
 * dry, nextRecord takes the next CONTINUE from the shared RecordReader and moves the window there.
 * The reader must therefore still stand right after the current record, since its position decides
 * what comes next.
 */
#include "kelda/biff/record_reader.h"

namespace kelda::biff {

void RecordReader::report(const Record& r, Severity severity, std::string found,
                          std::string done) const {
  if (!diagnostics_) return;
  diagnostics_->add({severity, streamName_, r.number, std::string(recordName(r.number)),
                     int64_t(r.offset), std::move(found), std::move(done)});
}

void RecordReader::reportTooLong(const Record& r) const {
  report(r, Severity::Warning,
         "declares " + std::to_string(r.length) + " bytes, at most " + std::to_string(maxLength()) +
             " allowed",
         "skipped");
}

// Only looks ahead: pos_ stays put. Clamping each length to what is left keeps the unsigned
// subtraction from wrapping.
size_t RecordReader::afterContinues() const {
  size_t at = pos_;
  while (stream_.size() - at >= 4 && le16(at) == rec::kContinue)
    at += 4 + std::min<size_t>(le16(at + 2), stream_.size() - at - 4);
  return at;
}

void RecordReader::cutShort(uint16_t number, uint16_t length, size_t at, size_t available) const {
  report({number, length, uint32_t(at), stream_.subspan(at + 4, available)}, Severity::Warning,
         "declares " + std::to_string(length) + " bytes, the stream ends after " +
             std::to_string(available),
         "read as far as it goes");
}

size_t ContinuedData::bytesAhead() const {
  const auto stream = in_.stream();
  size_t total = left();
  size_t at = end_;
  while (stream.size() - at >= 4 && (stream[at] | stream[at + 1] << 8) == rec::kContinue) {
    const size_t length =
        std::min<size_t>(size_t(stream[at + 2] | stream[at + 3] << 8), stream.size() - at - 4);
    total += length;
    at += 4 + length;
  }
  return total;
}

bool ContinuedData::nextRecord() {
  if (in_.peekNumber() != rec::kContinue) return false;
  const Record r = in_.next();
  at_ = r.offset + 4;
  end_ = at_ + r.size();
  return true;
}

uint64_t ContinuedData::across(size_t n) {
  uint64_t v = 0;
  for (size_t i = 0; i < n; ++i) {
    // A loop, since a CONTINUE may be empty. A 16-bit field split as 0x34, then 0x12 in the next
    // record, gives 0x1234.
    while (left() == 0) {
      if (!nextRecord()) return v;
    }
    v |= uint64_t(data_[at_++]) << (8 * i);
  }
  return v;
}

std::span<const uint8_t> ContinuedData::bytes(size_t n, std::vector<uint8_t>& joined) {
  if (left() >= n) {
    at_ += n;
    return {data_ + at_ - n, n};
  }
  // The view returned from here on points into joined, so it lasts only until that vector changes.
  joined.clear();
  while (true) {
    const size_t take = std::min(n - joined.size(), left());
    joined.insert(joined.end(), data_ + at_, data_ + at_ + take);
    at_ += take;
    if (joined.size() == n || !nextRecord()) return joined;
  }
}

bool ContinuedData::skip(uint64_t n) {
  while (true) {
    const size_t step = size_t(std::min<uint64_t>(n, left()));
    at_ += step;
    n -= step;
    if (n == 0) return true;
    if (!nextRecord()) return false;
  }
}

bool ContinuedData::charsAcross(std::u16string& out, size_t count) {
  bool wide = false;
  while (count > 0) {
    // The characters go on in a CONTINUE record, after an option byte giving their width.
    if (!nextRecord()) return false;
    if (left() > 0) wide = data_[at_++] & 1;
    // With 5 characters due, a wide CONTINUE of 7 bytes gives 3 after its option byte and leaves 2
    // for the next.
    const size_t n = std::min(count, wide ? left() / 2 : left());
    appendChars(out, n, wide);
    count -= n;
  }
  return true;
}

}  // namespace kelda::biff
