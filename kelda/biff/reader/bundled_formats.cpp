#include "kelda/biff/reader/bundled_formats.h"

#include <cstdint>

namespace kelda::biff {

int32_t BundledFormats::Table::shared(const std::string& key) const {
  auto it = earlier.find(key);
  return it == earlier.end() ? -1 : it->second;
}

void BundledFormats::Table::add(std::string key, uint16_t index) {
  firstLocal.push_back(first.try_emplace(key, index).first->second);
  keys.push_back(std::move(key));
  local.push_back(index);
}

void BundledFormats::Table::commit() {
  // The first of equal entries is the one later sheets share.
  for (size_t i = 0; i < keys.size(); ++i) earlier.try_emplace(std::move(keys[i]), local[i]);
  keys.clear();
  local.clear();
  firstLocal.clear();
}

void BundledFormats::beginSheet() {
  fonts_.commit();
  xfs_.commit();
}

namespace {

// The sheet's FONT record a font index names (index 4 names none).
size_t fontRecord(uint16_t index) {
  return index == 4 ? SIZE_MAX : index > 4 ? index - 1u : index;
}

}  // namespace

uint16_t BundledFormats::font(uint16_t index) const {
  const size_t record = fontRecord(index);
  return record < fonts_.local.size() ? fonts_.local[record] : index;
}

uint16_t BundledFormats::firstEqualFont(uint16_t index) const {
  const size_t record = fontRecord(index);
  return record < fonts_.firstLocal.size() ? fonts_.firstLocal[record] : index;
}

}  // namespace kelda::biff
