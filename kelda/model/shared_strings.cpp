#include "kelda/model/shared_strings.h"

namespace kelda {

int32_t CSST::Add(std::u16string_view text) {
  ++total_;
  std::u16string key(text);
  auto it = first_.find(key);
  if (it != first_.end()) return int32_t(it->second);
  uint32_t index = uint32_t(entries_.size());
  entries_.push_back(key);
  first_.emplace(std::move(key), index);
  return int32_t(index);
}

uint32_t CSST::Append(std::u16string text) {
  uint32_t index = uint32_t(entries_.size());
  first_.try_emplace(text, index);
  entries_.push_back(std::move(text));
  return index;
}

std::u16string_view CSST::Get(int64_t index) const {
  if (index < 0 || uint64_t(index) >= entries_.size()) return {};
  return entries_[size_t(index)];
}

void CSST::Clear() {
  entries_.clear();
  first_.clear();
  total_ = 0;
  maxRecordLength_ = kDefaultMaxRecordLength;
}

void CSST::reserve(size_t n) {
  entries_.reserve(n);
  first_.reserve(n);
}

}  // namespace kelda
