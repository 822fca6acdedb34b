#pragma once
// The shared string table: every cell text of a workbook, once, by 0-based index.
// Text cells hold an index into it. Reading a file appends its strings as they are
// (duplicates included, so that the file's indexes stay valid); Add finds the first
// equal entry through a hash index instead of a scan.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kelda {

class CSST {
 public:
  static constexpr uint16_t kDefaultMaxRecordLength = 8224;

  // Counts one reference; returns the index of the first entry equal to text
  // (exact, unit by unit), appending one when there is none.
  int32_t Add(std::u16string_view text);
  // Appends an entry without searching (the reader's way); returns its index.
  uint32_t Append(std::u16string text);
  // The entry's text, or the empty text for an index outside the table.
  std::u16string_view Get(int64_t index) const;
  // Removes every entry; the total reference count becomes 0 and the maximum
  // record length 8224.
  void Clear();

  size_t size() const { return entries_.size(); }
  uint32_t totalReferences() const { return total_; }
  void setTotalReferences(uint32_t total) { total_ = total; }
  uint16_t maxRecordLength() const { return maxRecordLength_; }
  void setMaxRecordLength(uint16_t n) { maxRecordLength_ = n; }
  void reserve(size_t n);

 private:
  uint16_t maxRecordLength_ = kDefaultMaxRecordLength;
  uint32_t total_ = 0;
  std::vector<std::u16string> entries_;
  // Text -> index of its first entry (the index keeps its own copy of each key).
  std::unordered_map<std::u16string, uint32_t> first_;
};

}  // namespace kelda
