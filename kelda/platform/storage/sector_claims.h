#pragma once
// SectorClaims: which chain holds each sector (or each mini sector) of a compound file. Two
// chains that claim one sector are cross-linked: reading either would read the other's bytes
// as its own. One entry per sector and O(1) per chain item, whatever the chains claim.
//
//   SectorClaims claims(fat.size(), "sector");
//   if (auto c = claims.clash(directorySectors, "the directory chain")) refuse(c->sentence);
//   claims.take(directorySectors, "the directory chain", SectorClaims::Structure);
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kelda::storage {

class SectorClaims {
 public:
  enum Holder : uint8_t { Structure, Stream };
  // The first item of a chain that another chain holds.
  struct Clash {
    size_t at;      // its position in the chain
    Holder heldBy;  // what kind of chain holds it
    std::string sentence;
  };

  // `count` sectors, all free, called `unit` in sentences.
  SectorClaims(uint32_t count, std::string unit);

  // The first item of `items` (each below the count) that a chain taken before holds, with a
  // sentence naming both chains; nullopt when none does.
  std::optional<Clash> clash(const std::vector<uint32_t>& items, const std::string& what) const;
  // Marks the items as held by `what`.
  void take(const std::vector<uint32_t>& items, std::string what, Holder kind);

 private:
  std::vector<uint32_t> holder_;  // 0: free, else 1 + the index of the holder
  std::vector<std::string> names_;
  std::vector<Holder> kinds_;
  std::string unit_;
};

}  // namespace kelda::storage
