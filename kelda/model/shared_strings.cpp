/*
 * Keeps the shared strings in one character buffer and finds equal ones through a hash table.
 * Append adds an entry without touching the hash table; Add first lets catchUp index what was
 * appended since, then looks the text up. indexed_ counts the entries already visited, distinct_
 * the slots in use.
 */
#include "kelda/model/shared_strings.h"

#include <algorithm>
#include <functional>

#include "kelda/platform/automation/error.h"

namespace kelda {

uint32_t CSST::hashOf(std::u16string_view text) {
  return uint32_t(std::hash<std::u16string_view>{}(text));
}

CSST::Slot& CSST::probe(std::u16string_view text, uint32_t hash) {
  // The size is a power of two, so the mask wraps the index. The search ends because catchUp keeps
  // at least half the slots empty; it must have run first.
  const size_t mask = slots_.size() - 1;
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    Slot& s = slots_[i];
    if (s.entry == kEmpty || (s.hash == hash && Get(s.entry) == text)) return s;
  }
}

void CSST::catchUp(size_t more) {
  // Counts unindexed entries as if all were distinct. 32 entries fit 64 slots; 33 need 66, so the
  // table grows to 128.
  const size_t needed = distinct_ + (ends_.size() - indexed_) + more;
  size_t size = std::max<size_t>(64, slots_.size());
  while (size < 2 * needed) size *= 2;
  if (size != slots_.size()) {
    // Rebuilt from the slots alone: their hashes are kept, so no entry is hashed twice.
    std::vector<Slot> old(size, Slot{kEmpty, 0});
    old.swap(slots_);
    const size_t mask = size - 1;
    for (const Slot& s : old) {
      if (s.entry == kEmpty) continue;
      size_t i = s.hash & mask;
      while (slots_[i].entry != kEmpty) i = (i + 1) & mask;
      slots_[i] = s;
    }
  }
  // In table order, so that the first of equal entries is the one kept.
  for (; indexed_ < ends_.size(); ++indexed_) {
    std::u16string_view text = Get(int64_t(indexed_));
    uint32_t hash = hashOf(text);
    Slot& s = probe(text, hash);
    if (s.entry != kEmpty) continue;
    s = Slot{uint32_t(indexed_), hash};
    ++distinct_;
  }
}

int32_t CSST::Add(std::u16string_view text) {
  ++total_;
  catchUp(1);
  uint32_t hash = hashOf(text);
  Slot& s = probe(text, hash);
  if (s.entry != kEmpty) return int32_t(s.entry);
  uint32_t index = Append(text);
  // The slot reference is still good, because Append does not touch slots_.
  s = Slot{index, hash};
  ++indexed_;
  ++distinct_;
  return int32_t(index);
}

uint32_t CSST::Append(std::u16string_view text) {
  // The extra one is the closing NUL; the ends are stored in 32 bits.
  if (chars_.size() + text.size() + 1 > UINT32_MAX)
    throw Error(E_OUTOFMEMORY, "the shared strings exceed 2^32 characters");
  chars_.append(text);
  ends_.push_back(uint32_t(chars_.size()));
  chars_.push_back(u'\0');
  return uint32_t(ends_.size() - 1);
}

std::u16string_view CSST::Get(int64_t index) const {
  if (index < 0 || uint64_t(index) >= ends_.size()) return {};
  // Skips the previous NUL: after "ab" and "c" the ends are 2 and 4, so entry 1 begins at 3. The
  // view is valid until the buffer next changes.
  const uint32_t begin = index == 0 ? 0 : ends_[size_t(index) - 1] + 1;
  return std::u16string_view(chars_).substr(begin, ends_[size_t(index)] - begin);
}

void CSST::Clear() {
  chars_.clear();
  ends_.clear();
  slots_.clear();
  indexed_ = 0;
  distinct_ = 0;
  total_ = 0;
}

void CSST::reserve(size_t entries, size_t chars) {
  ends_.reserve(ends_.size() + entries);
  chars_.reserve(chars_.size() + chars + entries);
}

}  // namespace kelda
