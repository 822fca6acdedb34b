#include "kelda/platform/storage/fat.h"

#include <algorithm>

#include "kelda/platform/storage/format.h"

namespace kelda::storage {
namespace {

std::string sectorName(uint32_t value) {
  if (value == kFreeSector) return "FREESECT";
  if (value == kEndOfChain) return "ENDOFCHAIN";
  return std::to_string(value);
}

// Collects the FAT's sector numbers; false with `why` when one is unusable. The values of the
// slots after the last one used (in the header, or in the last DIFAT sector read) that are not
// FREESECT go to `unused`.
bool listFatSectors(const Header& header, const SectorFile& file, std::vector<uint32_t>& sectors,
                    std::vector<uint32_t>& unused, std::string& why,
                    std::vector<std::string>& defects) {
  const uint32_t wanted = header.fatSectorCount;
  const std::string beyond = ", beyond the " + std::to_string(file.count()) + " sectors present";
  // Adds one listed FAT sector; returns false to stop listing.
  auto add = [&](uint32_t sector, const std::string& place) {
    if (sector == kFreeSector || sector == kEndOfChain) {
      defects.push_back(place + " is " + sectorName(sector) + " although the header claims " +
                        std::to_string(wanted) + " FAT sectors; using the " +
                        std::to_string(sectors.size()) + " listed");
      return false;
    }
    if (sector >= file.count()) {
      why = place + " names FAT sector " + std::to_string(sector) + beyond;
      return false;
    }
    sectors.push_back(sector);
    return true;
  };
  for (uint32_t slot = 0; slot < kHeaderDifatSlots && sectors.size() < wanted; ++slot) {
    if (!add(header.headerDifat[slot], "header DIFAT slot " + std::to_string(slot))) {
      return why.empty();
    }
  }
  if (sectors.size() == wanted) {
    for (uint32_t slot = wanted; slot < kHeaderDifatSlots; ++slot) {
      if (header.headerDifat[slot] != kFreeSector) unused.push_back(header.headerDifat[slot]);
    }
    if (header.difatSectorCount != 0) {
      defects.push_back("header: " + std::to_string(header.difatSectorCount) +
                        " DIFAT sectors claimed but none needed; ignored");
    }
    return true;
  }
  // The rest comes from DIFAT sectors: all slots but the last list FAT sectors, the last slot
  // names the next DIFAT sector.
  const uint32_t perSector = file.sectorSize() / 4 - 1;
  const uint64_t needed = (uint64_t{wanted} - kHeaderDifatSlots + perSector - 1) / perSector;
  if (needed != header.difatSectorCount) {
    defects.push_back("header: " + std::to_string(header.difatSectorCount) +
                      " DIFAT sectors claimed (expected " + std::to_string(needed) + " for " +
                      std::to_string(wanted) + " FAT sectors)");
  }
  std::vector<bool> seen(file.count(), false);
  uint32_t difat = header.firstDifatSector;
  for (uint64_t index = 0; sectors.size() < wanted; ++index) {
    const std::string place = "DIFAT sector #" + std::to_string(index);
    if (difat == kEndOfChain || difat == kFreeSector) {
      defects.push_back("the DIFAT chain ends after " + std::to_string(index) + " of " +
                        std::to_string(needed) + " sectors; using the " +
                        std::to_string(sectors.size()) + " FAT sectors listed");
      return true;
    }
    if (difat >= file.count()) {
      why = place + " is sector " + std::to_string(difat) + beyond;
      return false;
    }
    if (seen[difat]) {
      why = "the DIFAT chain loops: " + place + " is sector " + std::to_string(difat) +
            ", already in the chain";
      return false;
    }
    seen[difat] = true;
    std::string_view data = file.sector(difat);
    uint32_t slot = 0;
    for (; slot < perSector && sectors.size() < wanted; ++slot) {
      uint32_t sector = 4 * slot + 4 <= data.size() ? loadLe32(data, 4 * slot) : kFreeSector;
      if (!add(sector, place + " slot " + std::to_string(slot))) return why.empty();
    }
    for (; sectors.size() == wanted && slot < perSector && 4 * slot + 4 <= data.size(); ++slot) {
      if (uint32_t value = loadLe32(data, 4 * slot); value != kFreeSector) unused.push_back(value);
    }
    difat = 4 * perSector + 4 <= data.size() ? loadLe32(data, 4 * perSector) : kEndOfChain;
  }
  return true;
}

}  // namespace

std::optional<AllocationTable> loadFat(const Header& header, const SectorFile& file,
                                       std::string& why, std::vector<std::string>& defects) {
  if (header.fatSectorCount == 0) {
    why = "the header claims no FAT sector (expected at least 1)";
    return std::nullopt;
  }
  if (header.fatSectorCount > file.count()) {
    why = "the header claims " + std::to_string(header.fatSectorCount) +
          " FAT sectors but the file holds only " + std::to_string(file.count()) + " sectors";
    return std::nullopt;
  }
  std::vector<uint32_t> fatSectors;
  fatSectors.reserve(header.fatSectorCount);  // bounded by the sector count just checked
  std::vector<uint32_t> unused;
  if (!listFatSectors(header, file, fatSectors, unused, why, defects)) return std::nullopt;

  // Only the first file.count() entries describe sectors that exist.
  const uint32_t perSector = file.sectorSize() / 4;
  std::vector<uint32_t> entries;
  entries.reserve(std::min<uint64_t>(uint64_t{perSector} * fatSectors.size(), file.count()));
  auto appendEntries = [&](uint32_t sector) {
    std::string_view data = file.sector(sector);
    for (uint32_t slot = 0; slot < perSector && entries.size() < file.count(); ++slot) {
      entries.push_back(4 * slot + 4 <= data.size() ? loadLe32(data, 4 * slot) : kFreeSector);
    }
  };
  for (uint32_t sector : fatSectors) appendEntries(sector);
  // A slot past the header's count names one more FAT sector when the FAT read so far marks
  // that sector as one (a writer that miscounted); any other value is garbage left in an
  // unused slot. Each extra sector is marked by entries already read, so none is taken twice.
  uint32_t extra = 0, garbage = 0;
  for (uint32_t value : unused) {
    bool listed = value < entries.size() && entries[value] == kFatSector && garbage == 0;
    if (listed) listed = std::find(fatSectors.begin(), fatSectors.end(), value) == fatSectors.end();
    if (listed) {
      fatSectors.push_back(value);
      appendEntries(value);
      ++extra;
    } else {
      ++garbage;
    }
  }
  if (extra > 0) {
    defects.push_back("the DIFAT lists " + std::to_string(extra) +
                      " FAT sectors beyond the header's " + std::to_string(header.fatSectorCount) +
                      "; using them");
  }
  if (garbage > 0) {
    defects.push_back("the DIFAT holds " + std::to_string(garbage) +
                      " unused slots that are not FREESECT; ignored");
  }
  uint32_t unmarked = 0;
  AllocationTable fat(std::move(entries), file.count(), "FAT", defects);
  for (uint32_t sector : fatSectors) unmarked += fat.next(sector) != kFatSector;
  if (unmarked > 0) {
    defects.push_back("FAT: " + std::to_string(unmarked) + " FAT sectors not marked FATSECT");
  }
  return fat;
}

}  // namespace kelda::storage
