#pragma once
// The shared string table: every cell text of a workbook, once, by 0-based index.
// Text cells hold an index into it. Reading a file appends its strings as they are
// (duplicates included, so that the file's indexes stay valid); Add finds the first
// equal entry through a hash index instead of a scan.
//
// Storage: the characters of all entries lie end to end in one array, each followed by a
// NUL unit, with the end of each entry in another, so an entry costs its characters, one
// unit and four bytes; hosts that take texts in UTF-16 get the whole table in one piece. The hash
// index is built on the first Add and brought up to date by each later one, so a table that is only
// read and appended to never pays for it.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kelda {

class CSST {
 public:
  // Counts one reference; returns the index of the first entry equal to text
  // (exact, unit by unit), appending one when there is none.
  int32_t Add(std::u16string_view text);
  // Appends an entry without searching (the reader's way); returns its index.
  uint32_t Append(std::u16string_view text);
  // The entry's text, or the empty text for an index outside the table. The view lasts
  // until the table next changes.
  std::u16string_view Get(int64_t index) const;
  // Removes every entry; the total reference count becomes 0.
  void Clear();

  size_t size() const { return ends_.size(); }
  // Every entry's units end to end, each followed by a NUL unit: entry i runs from one past
  // the end of entry i - 1 (0 for the first) to ends()[i].
  std::u16string_view units() const { return chars_; }
  const std::vector<uint32_t>& ends() const { return ends_; }
  uint32_t totalReferences() const { return total_; }
  void setTotalReferences(uint32_t total) { total_ = total; }
  // Room for `entries` more entries holding `chars` more characters in all.
  void reserve(size_t entries, size_t chars);

 private:
  static constexpr uint32_t kEmpty = UINT32_MAX;
  // A slot of the index: an entry's number and its hash (which spares most comparisons
  // and every rehash).
  struct Slot {
    uint32_t entry;
    uint32_t hash;
  };
  static uint32_t hashOf(std::u16string_view text);
  // The slot holding an entry equal to text, or the empty slot where it would go.
  Slot& probe(std::u16string_view text, uint32_t hash);
  // Indexes the entries appended since the index was last brought up to date, with room
  // for `more` entries besides.
  void catchUp(size_t more);

  uint32_t total_ = 0;
  std::u16string chars_;
  std::vector<uint32_t> ends_;
  // Open addressing, linear probing, a power of two in size and at most half full.
  std::vector<Slot> slots_;
  size_t indexed_ = 0;   // entries looked at by the index
  size_t distinct_ = 0;  // entries it holds (the first of each text)
};

}  // namespace kelda
