#include "kelda/biff/sst_io.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "kelda/biff/codecs.h"
#include "kelda/biff/records.h"

namespace kelda::biff {
namespace {

static_assert(std::endian::native == std::endian::little, "UTF-16LE units are copied as they lie");

constexpr uint8_t kHighByte = 0x01;  // characters are UTF-16LE units
constexpr uint8_t kPhonetic = 0x04;  // a phonetic block follows the runs
constexpr uint8_t kRichText = 0x08;  // formatting runs follow the characters
constexpr size_t kStringHeader = 3;  // character count and option flags
constexpr size_t kRunBytes = 4;

uint16_t u16At(std::string_view data, size_t at) {
  return uint16_t(uint8_t(data[at]) | uint8_t(data[at + 1]) << 8);
}

uint32_t u32At(std::string_view data, size_t at) {
  return uint32_t(u16At(data, at)) | uint32_t(u16At(data, at + 2)) << 16;
}

// A position inside the data of the SST record or of one of its CONTINUE records.
class RecordCursor {
 public:
  RecordCursor(std::string_view data, size_t headerAt) : data_(data) { enter(headerAt); }

  size_t left() const { return end_ - pos_; }
  size_t position() const { return pos_; }
  // The end of the current record's data (bounded by the stream).
  size_t recordEnd() const { return end_; }
  uint8_t u8() { return uint8_t(data_[pos_++]); }
  uint16_t u16() {
    pos_ += 2;
    return u16At(data_, pos_ - 2);
  }
  uint32_t u32() {
    pos_ += 4;
    return u32At(data_, pos_ - 4);
  }
  std::string_view take(size_t n) {
    pos_ += n;
    return data_.substr(pos_ - n, n);
  }
  void skip(size_t n) { pos_ += n; }

  // Moves into the record after the current one when it is a CONTINUE; false (staying at the
  // end of the current record) when it is another record or the stream ends.
  bool nextContinue() {
    if (data_.size() - end_ < 4 || u16At(data_, end_) != rec::kContinue) return false;
    enter(end_);
    return true;
  }

  // The data bytes of the record at the current position and of the CONTINUE records after it.
  size_t bytesInChain() const {
    size_t total = left();
    size_t at = end_;
    while (data_.size() - at >= 4 && u16At(data_, at) == rec::kContinue) {
      size_t length = std::min<size_t>(u16At(data_, at + 2), data_.size() - at - 4);
      total += length;
      at += 4 + length;
    }
    return total;
  }

 private:
  void enter(size_t headerAt) {
    pos_ = headerAt + 4;
    end_ = pos_ + std::min<size_t>(u16At(data_, headerAt + 2), data_.size() - pos_);
  }

  std::string_view data_;
  size_t pos_ = 0;
  size_t end_ = 0;
};

// Appends the characters in `bytes`, one byte (Latin-1) or two (UTF-16LE) each.
void appendChars(std::u16string& text, std::string_view bytes, bool wide) {
  const size_t at = text.size(), n = wide ? bytes.size() / 2 : bytes.size();
  text.resize(at + n);
  char16_t* out = text.data() + at;
  if (wide)
    std::memcpy(out, bytes.data(), 2 * n);  // UTF-16LE units, as the host keeps them
  else
    widenLatin1(bytes, out);
}

// Reads one string at the cursor; false when the records end before it does.
bool readString(RecordCursor& cursor, std::u16string& text) {
  while (cursor.left() < kStringHeader) {
    if (!cursor.nextContinue()) return false;
  }
  size_t remaining = cursor.u16();
  uint8_t flags = cursor.u8();
  size_t runs = 0;
  uint64_t phonetic = 0;
  if (flags & kRichText) {
    if (cursor.left() < 2) return false;
    runs = cursor.u16();
  }
  if (flags & kPhonetic) {
    if (cursor.left() < 4) return false;
    phonetic = cursor.u32();
  }

  text.clear();
  text.reserve(remaining);
  bool wide = flags & kHighByte;
  while (true) {
    size_t width = wide ? 2 : 1;
    size_t n = std::min(remaining, cursor.left() / width);
    appendChars(text, cursor.take(n * width), wide);
    remaining -= n;
    if (remaining == 0) break;
    // The characters go on in a CONTINUE record, after an option byte giving their width.
    if (!cursor.nextContinue()) return false;
    if (cursor.left() > 0) wide = cursor.u8() & kHighByte;
  }

  // Formatting runs and the phonetic block are skipped, across records if need be.
  uint64_t skip = uint64_t(runs) * kRunBytes + phonetic;
  while (true) {
    size_t n = size_t(std::min<uint64_t>(skip, cursor.left()));
    cursor.skip(n);
    skip -= n;
    if (skip == 0) return true;
    if (!cursor.nextContinue()) return false;
  }
}

}  // namespace

void readSST(CXLSStream& stream, CSST& sst) {
  std::string_view data = stream.data();
  uint64_t start = stream.tell();
  if (start > data.size() || data.size() - start < 4) return;
  RecordCursor cursor(data, size_t(start));

  uint8_t counts[8] = {};
  size_t countBytes = std::min<size_t>(sizeof counts, cursor.left());
  std::copy_n(cursor.take(countBytes).data(), countBytes, counts);
  std::string_view countView(reinterpret_cast<const char*>(counts), sizeof counts);
  sst.setTotalReferences(u32At(countView, 0));
  uint32_t unique = u32At(countView, 4);

  // Every string takes at least its 3-byte header and every character a byte, which bounds
  // what the bytes can hold: the table grows once, not by doubling.
  const size_t bytes = cursor.bytesInChain();
  sst.reserve(std::min<size_t>(unique, bytes / kStringHeader), bytes);
  std::u16string text;
  for (uint32_t i = 0; i < unique; ++i) {
    if (!readString(cursor, text)) break;
    sst.Append(text);
  }
  stream.seek(int64_t(cursor.recordEnd()), CXLSStream::kSeekSet);
}

}  // namespace kelda::biff
