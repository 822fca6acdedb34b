#pragma once
// Builds BIFF record streams for reader tests: records with little-endian fields, written in
// the order given.
//
// Example:
//   RecordBuilder r;
//   r.bof8(0x0005);
//   r.begin(0x00FC).u32(1).u32(1).string16(u"abc").end();  // SST with one string
//   r.record(0x000A, {});                                  // EOF
//   stream.openBytes(r.str());
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace kelda::test {

class RecordBuilder {
 public:
  // A whole record: header (with the data's length) and data.
  RecordBuilder& record(uint16_t number, std::initializer_list<uint8_t> data);
  RecordBuilder& record(uint16_t number, std::string_view data);
  // Starts a record whose length end() fills in from the fields appended in between.
  RecordBuilder& begin(uint16_t number);
  RecordBuilder& end();
  // A raw header with any length (for records that lie about their size).
  RecordBuilder& header(uint16_t number, uint16_t length);

  // BOF records: BIFF8 (0x0809, version 0x0600, 16 bytes), BIFF5 (0x0809, version 0x0500, 8
  // bytes) and the BIFF2-BIFF4 ones (record 0x0009 / 0x0209 / 0x0409; 4 or 6 bytes).
  RecordBuilder& bof8(uint16_t type, uint16_t build = 0x0DBB, uint16_t year = 0x07CC);
  RecordBuilder& bof5(uint16_t type, uint16_t build, uint16_t year);
  RecordBuilder& bofOld(uint16_t number, uint16_t version, uint16_t type);
  RecordBuilder& eof();

  // Fields, appended to the open record (or as raw bytes when none is open).
  RecordBuilder& u8(uint8_t v);
  RecordBuilder& u16(uint16_t v);
  RecordBuilder& u32(uint32_t v);
  RecordBuilder& i16(int16_t v) { return u16(uint16_t(v)); }
  RecordBuilder& i32(int32_t v) { return u32(uint32_t(v)); }
  RecordBuilder& f64(double v);
  RecordBuilder& bytes(std::string_view data);
  RecordBuilder& bytes(std::initializer_list<uint8_t> data);
  RecordBuilder& zeros(size_t n);
  // UTF-16LE units without count or flags.
  RecordBuilder& utf16(std::u16string_view text);
  // Option byte and characters: uncompressed (flags 1, UTF-16LE) or compressed (flags 0, the
  // low byte of each unit).
  RecordBuilder& chars(std::u16string_view text, bool compressed = false);
  // BIFF8 strings with a 16-bit or an 8-bit character count before chars().
  RecordBuilder& string16(std::u16string_view text, bool compressed = false);
  RecordBuilder& string8(std::u16string_view text, bool compressed = false);

  const std::string& str() const { return bytes_; }
  size_t size() const { return bytes_.size(); }

 private:
  std::string bytes_;
  size_t openAt_ = std::string::npos;  // where the open record's data starts
};

}  // namespace kelda::test
