/*
 * Turns a table of next-item links into lists of items, with an end to every walk even when the
 * table is damaged. The constructor fits the table to the item count and marks links that point
 * outside it; follow() walks a chain and records where it broke or looped, and describeEnd() puts
 * that into words. Walks share the stamp array, so one table must not be followed from two threads
 * at once.
 */
#include "kelda/platform/storage/allocation_table.h"

#include <algorithm>

#include "kelda/platform/storage/format.h"

namespace kelda::storage {
namespace {

// Stands for a link that was found outside the table when the table was validated.
constexpr uint32_t kBrokenLink = 0xFFFFFFFB;

bool isMark(uint32_t value) {
  return value == kEndOfChain || value == kFreeSector || value == kFatSector ||
         value == kDifatSector;
}

std::string linkName(uint32_t value) {
  switch (value) {
    case kEndOfChain:
      return "ENDOFCHAIN";
    case kFreeSector:
      return "FREESECT";
    case kFatSector:
      return "FATSECT";
    case kDifatSector:
      return "DIFSECT";
    default:
      return std::to_string(value);
  }
}

}  // namespace

AllocationTable::AllocationTable(std::vector<uint32_t> entries, uint32_t itemCount,
                                 const std::string& name, std::vector<std::string>& defects)
    : next_(std::move(entries)) {
  // Gives each item exactly one link: missing entries count as free, surplus ones are cut off.
  next_.resize(itemCount, kFreeSector);
  uint64_t outside = 0;
  uint32_t firstItem = 0, firstLink = 0;
  for (uint32_t i = 0; i < itemCount; ++i) {
    uint32_t link = next_[i];
    if (link < itemCount || isMark(link)) continue;
    if (outside++ == 0) firstItem = i, firstLink = link;
    next_[i] = kBrokenLink;
  }
  if (outside > 0) {
    defects.push_back(name + ": " + std::to_string(outside) + " entries point outside its " +
                      std::to_string(itemCount) + " items (first: entry " +
                      std::to_string(firstItem) + " -> " + linkName(firstLink) + ")");
  }
}

Chain AllocationTable::follow(uint32_t start, uint64_t maxItems) {
  Chain chain;
  if (start == kEndOfChain || maxItems == 0) return chain;
  if (stamp_.size() != next_.size()) stamp_.assign(next_.size(), 0);
  // A new generation unmarks all items without clearing the array. When the counter wraps to 0,
  // old stamps could match again, so they are cleared and counting restarts at 1.
  if (++generation_ == 0) {
    std::fill(stamp_.begin(), stamp_.end(), 0);
    generation_ = 1;
  }
  uint32_t from = kNoStream;
  uint32_t item = start;
  while (true) {
    // Only ENDOFCHAIN ends a chain properly; another mark, such as FREESECT, lies above the item
    // indexes and stops here as broken.
    if (item >= next_.size()) {
      chain.end = Chain::End::broken;
      chain.from = from;
      chain.link = item;
      return chain;
    }
    // Links 0 -> 1 -> 2 -> 0 followed from 0 give items 0, 1, 2, then a loop with from 2 and link
    // 0.
    if (stamp_[item] == generation_) {
      chain.end = Chain::End::loop;
      chain.from = from;
      chain.link = item;
      return chain;
    }
    stamp_[item] = generation_;
    chain.items.push_back(item);
    // Tested before the next link is read, so damage after the last wanted item is not reported.
    if (chain.items.size() >= maxItems) return chain;
    from = item;
    item = next_[item];
    if (item == kEndOfChain) return chain;
  }
}

std::string AllocationTable::describeEnd(const Chain& chain, const std::string& what,
                                         const std::string& unit) const {
  std::string present = "the " + std::to_string(next_.size()) + " " + unit + "s present";
  // No item led here, so the start itself was outside the table.
  if (chain.from == kNoStream) {
    return what + " starts at " + unit + " " + linkName(chain.link) + ", outside " + present;
  }
  std::string place = what + " at " + unit + " " + std::to_string(chain.from);
  if (chain.end == Chain::End::loop) {
    return place + " leads back to " + unit + " " + std::to_string(chain.link) +
           ", already in the chain";
  }
  // The constructor overwrote the link's own number, so a marked link can only be called outside.
  std::string found =
      chain.link == kBrokenLink ? "outside " + present : "to " + linkName(chain.link);
  return place + " leads " + found + " (expected another " + unit + " or ENDOFCHAIN)";
}

}  // namespace kelda::storage
