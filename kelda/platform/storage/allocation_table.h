#pragma once
// An allocation table (the FAT, or the mini FAT over mini sectors): entry i names the item
// after item i in its chain. The table is validated once when it is made, so following a chain
// is bounded by the table's size and can never leave it.
#include <cstdint>
#include <string>
#include <vector>

namespace kelda::storage {

// A chain as far as it could be followed.
struct Chain {
  enum class End {
    complete,  // ENDOFCHAIN reached, or the requested number of items collected
    broken,    // a link leads outside the table or to a free or special entry
    loop,      // a link leads back to an item already in the chain
  };
  std::vector<uint32_t> items;
  End end = End::complete;
  uint32_t from = 0;  // the item whose link stopped the walk (broken, loop)
  uint32_t link = 0;  // that link's value (broken, loop)
};

class AllocationTable {
 public:
  // Takes the raw entries; entries beyond `itemCount` are dropped, missing ones count as free.
  // Links outside the table (other than the special values) are replaced by a broken mark and
  // reported once in `defects` under the table's name.
  AllocationTable(std::vector<uint32_t> entries, uint32_t itemCount, const std::string& name,
                  std::vector<std::string>& defects);

  uint32_t size() const { return static_cast<uint32_t>(next_.size()); }
  uint32_t next(uint32_t item) const { return next_[item]; }

  // Follows the chain starting at `start` and collects at most `maxItems` items. Each item is
  // visited once per walk, so the walk ends after at most size() steps.
  Chain follow(uint32_t start, uint64_t maxItems);

  // One sentence saying why `chain` stopped short, for `what` ("the directory chain"), whose
  // items are called `unit` ("sector").
  std::string describeEnd(const Chain& chain, const std::string& what,
                          const std::string& unit) const;

 private:
  std::vector<uint32_t> next_;
  std::vector<uint32_t> stamp_;  // walk generation that last visited each item
  uint32_t generation_ = 0;
};

}  // namespace kelda::storage
