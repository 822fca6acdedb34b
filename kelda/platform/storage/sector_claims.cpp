/*
 * Records chains as numbered holders: take gives a chain the next number and writes it on its
 * items, and clash looks those numbers up without changing anything.
 */
#include "kelda/platform/storage/sector_claims.h"

namespace kelda::storage {

SectorClaims::SectorClaims(uint32_t count, std::string unit)
    : holder_(count, 0), unit_(std::move(unit)) {}

std::optional<SectorClaims::Clash> SectorClaims::clash(const std::vector<uint32_t>& items,
                                                       const std::string& what) const {
  for (size_t i = 0; i < items.size(); ++i) {
    if (const uint32_t holder = holder_[items[i]]; holder != 0)
      return Clash{i, kinds_[holder - 1],
                   what + " runs into " + unit_ + " " + std::to_string(items[i]) + ", which " +
                       names_[holder - 1] + " holds (the chains are cross-linked)"};
  }
  return std::nullopt;
}

void SectorClaims::take(const std::vector<uint32_t>& items, std::string what, Holder kind) {
  names_.push_back(std::move(what));
  kinds_.push_back(kind);
  // Numbers start at 1, as 0 means free: the second chain taken gets 2 and its name is names_[1].
  const uint32_t self = uint32_t(names_.size());
  for (uint32_t item : items) holder_[item] = self;
}

}  // namespace kelda::storage
