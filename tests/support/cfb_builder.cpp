/*
 * Lays out a compound file in one pass over a buffer of known size. build() first counts the
 * sectors of each part, then hands out sector numbers in file order while filling the FAT in
 * memory, copies the stream data, and last writes the header, tables and directory. The sector
 * lists in CfbImage are filled on the way, and the offset methods read them, so fatEntryAt(),
 * miniFatEntryAt() and entryAt() work only once the sectors of their part are assigned.
 */
#include "tests/support/cfb_builder.h"

#include <algorithm>
#include <functional>

namespace kelda::test {
namespace {

constexpr uint32_t kEnd = 0xFFFFFFFE, kFree = 0xFFFFFFFF, kFat = 0xFFFFFFFD, kDif = 0xFFFFFFFC;
constexpr uint32_t kNone = 0xFFFFFFFF;

// Rounds up, and gives 0 for 0, so an empty part takes no sectors.
uint32_t ceilDiv(uint64_t value, uint64_t unit) {
  return static_cast<uint32_t>((value + unit - 1) / unit);
}

// Changes only a to z, so other letters compare by their own code units.
std::u16string upper(const std::u16string& name) {
  std::u16string out = name;
  for (char16_t& c : out) {
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
  }
  return out;
}

}  // namespace

// The FAT's sectors needn't be adjacent, so the table sector is looked up first. With 512-byte
// sectors, sector 300 has its entry in the third FAT sector (300 / 128 = 2), 4 * 44 = 176 bytes
// in.
size_t CfbImage::fatEntryAt(uint32_t sector) const {
  uint32_t perSector = sectorSize / 4;
  return sectorAt(fatSectors[sector / perSector]) + 4 * (sector % perSector);
}

size_t CfbImage::miniFatEntryAt(uint32_t mini) const {
  uint32_t perSector = sectorSize / 4;
  return sectorAt(miniFatSectors[mini / perSector]) + 4 * (mini % perSector);
}

size_t CfbImage::entryAt(uint32_t id) const {
  uint32_t perSector = sectorSize / 128;
  return sectorAt(directorySectors[id / perSector]) + 128 * (id % perSector);
}

void CfbImage::put16(size_t at, uint16_t value) {
  bytes[at] = static_cast<char>(value);
  bytes[at + 1] = static_cast<char>(value >> 8);
}
void CfbImage::put32(size_t at, uint32_t value) {
  put16(at, static_cast<uint16_t>(value));
  put16(at + 2, static_cast<uint16_t>(value >> 16));
}
void CfbImage::put64(size_t at, uint64_t value) {
  put32(at, static_cast<uint32_t>(value));
  put32(at + 4, static_cast<uint32_t>(value >> 32));
}

CfbBuilder& CfbBuilder::stream(std::u16string name, std::string data) {
  entries_.push_back({std::move(name), std::move(data), false});
  return *this;
}

CfbBuilder& CfbBuilder::storage(std::u16string name) {
  entries_.push_back({std::move(name), {}, true});
  return *this;
}

CfbImage CfbBuilder::build() const {
  CfbImage image;
  image.sectorSize = majorVersion_ == 4 ? 4096 : 512;
  const uint32_t size = image.sectorSize, links = size / 4;
  // Empty streams are left out: they own neither sectors nor mini sectors and get kEnd as their
  // start.
  auto isMini = [](const Entry& e) {
    return !e.isStorage && !e.data.empty() && e.data.size() < 4096;
  };

  // Count the sectors of every part.
  uint32_t miniSectors = 0;
  std::vector<uint32_t> counts;  // sectors (or mini sectors) per entry
  uint32_t dataSectors = 0;
  for (const Entry& e : entries_) {
    uint32_t n = isMini(e) ? ceilDiv(e.data.size(), 64) : ceilDiv(e.data.size(), size);
    counts.push_back(n);
    (isMini(e) ? miniSectors : dataSectors) += n;
  }
  // The extra entry is the root, so the directory has at least one sector even with nothing added.
  const uint32_t dirCount = ceilDiv((entries_.size() + 1) * 128, size);
  const uint32_t miniFatCount = ceilDiv(uint64_t{miniSectors} * 4, size);
  const uint32_t miniStreamCount = ceilDiv(uint64_t{miniSectors} * 64, size);
  const uint32_t content = dirCount + miniFatCount + miniStreamCount + dataSectors;
  uint32_t fatCount = 1, difatCount = 0;
  // The FAT also has to describe its own and the DIFAT's sectors, so the counts are repeated until
  // they settle. With 128 links and 200 content sectors, the first pass gives ceil(201 / 128) = 2
  // and the second, ceil(202 / 128), confirms it. The header lists 109 FAT sectors; beyond that
  // each DIFAT sector lists links - 1, its last slot being the link to the next.
  for (;;) {
    uint32_t fat = ceilDiv(content + fatCount + difatCount, links);
    uint32_t difat = fat > 109 ? ceilDiv(fat - 109, links - 1) : 0;
    if (fat == fatCount && difat == difatCount) break;
    fatCount = fat, difatCount = difat;
  }
  const uint32_t total = fatCount + difatCount + content;
  // One sector more than the total, as the header fills a whole sector in front of sector 0.
  image.bytes.assign(size_t{total + 1} * size, '\0');
  std::vector<uint32_t> fat(size_t{fatCount} * links, kFree);

  uint32_t next = 0;
  // Takes the next `n` sectors in a row. With a mark of 0 they are chained, the last one getting
  // kEnd; otherwise each gets the mark itself, as FAT and DIFAT sectors aren't chained through the
  // FAT.
  auto take = [&](uint32_t n, std::vector<uint32_t>& into, uint32_t mark) {
    for (uint32_t i = 0; i < n; ++i) {
      into.push_back(next);
      fat[next] = mark ? mark : i + 1 < n ? next + 1 : kEnd;
      ++next;
    }
  };
  take(fatCount, image.fatSectors, kFat);
  take(difatCount, image.difatSectors, kDif);
  take(dirCount, image.directorySectors, 0);
  take(miniFatCount, image.miniFatSectors, 0);
  take(miniStreamCount, image.miniStreamSectors, 0);

  // Stream contents and the mini FAT.
  std::vector<uint32_t> miniFat(size_t{miniFatCount} * links, kFree);
  uint32_t nextMini = 0;
  image.entrySectors.resize(entries_.size());
  for (size_t i = 0; i < entries_.size(); ++i) {
    const Entry& e = entries_[i];
    auto& sectors = image.entrySectors[i];
    if (isMini(e)) {
      for (uint32_t k = 0; k < counts[i]; ++k) {
        sectors.push_back(nextMini);
        miniFat[nextMini] = k + 1 < counts[i] ? nextMini + 1 : kEnd;
        ++nextMini;
      }
      for (uint32_t k = 0; k < counts[i]; ++k) {
        // Converts a mini sector to a place in the file through the mini stream's sectors. With
        // 512-byte sectors, mini sector 9 starts at 576, which is 64 bytes into the mini stream's
        // second sector.
        uint64_t at = uint64_t{sectors[k]} * 64;
        size_t file = image.sectorAt(image.miniStreamSectors[at / size]) + at % size;
        size_t length = std::min<size_t>(64, e.data.size() - size_t{k} * 64);
        image.bytes.replace(file, length, e.data, size_t{k} * 64, length);
      }
    } else {
      take(counts[i], sectors, 0);
      // One copy is enough because take() gives out consecutive sectors. The rest of the last
      // sector stays zero.
      if (!sectors.empty()) image.bytes.replace(image.sectorAt(sectors[0]), e.data.size(), e.data);
    }
  }

  // Header.
  image.bytes.replace(0, 8, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
  image.put16(0x18, 0x3E);
  image.put16(0x1A, majorVersion_);
  image.put16(0x1C, 0xFFFE);
  image.put16(0x1E, majorVersion_ == 4 ? 12 : 9);
  image.put16(0x20, 6);
  // The directory's sector count is written for version 4 only; version 3 keeps 0 here.
  image.put32(0x28, majorVersion_ == 4 ? dirCount : 0);
  image.put32(0x2C, fatCount);
  image.put32(0x30, image.directorySectors[0]);
  image.put32(0x38, 4096);
  image.put32(0x3C, miniFatCount ? image.miniFatSectors[0] : kEnd);
  image.put32(0x40, miniFatCount);
  image.put32(0x44, difatCount ? image.difatSectors[0] : kEnd);
  image.put32(0x48, difatCount);
  for (uint32_t slot = 0; slot < 109; ++slot) {
    image.put32(0x4C + 4 * slot, slot < fatCount ? image.fatSectors[slot] : kFree);
  }
  for (uint32_t d = 0; d < difatCount; ++d) {
    size_t at = image.sectorAt(image.difatSectors[d]);
    for (uint32_t slot = 0; slot + 1 < links; ++slot) {
      // Continues after the header's 109 slots: with 512-byte sectors the second DIFAT sector
      // starts at FAT sector 109 + 127 = 236.
      uint32_t f = 109 + d * (links - 1) + slot;
      image.put32(at + 4 * slot, f < fatCount ? image.fatSectors[f] : kFree);
    }
    image.put32(at + 4 * (links - 1), d + 1 < difatCount ? image.difatSectors[d + 1] : kEnd);
  }
  for (uint32_t i = 0; i < fat.size(); ++i) image.put32(image.fatEntryAt(i), fat[i]);
  for (uint32_t i = 0; i < miniFat.size(); ++i) image.put32(image.miniFatEntryAt(i), miniFat[i]);

  // Directory: unused entries first, then the root and the added entries.
  for (uint32_t id = 0; id < dirCount * (size / 128); ++id) {
    // Offsets 68, 72 and 76 hold the left sibling, right sibling and child. They need kNone
    // because 0 is a valid id, the root's.
    for (uint32_t field = 68; field < 80; field += 4) image.put32(image.entryAt(id) + field, kNone);
  }
  auto writeEntry = [&](uint32_t id, const std::u16string& name, uint8_t type, uint32_t start,
                        uint64_t length) {
    size_t at = image.entryAt(id);
    for (size_t i = 0; i < name.size(); ++i) image.put16(at + 2 * i, name[i]);
    // The length is in bytes and counts the closing zero, which the zeroed buffer already
    // supplies. It sits right after 64 bytes of name, so a name can have at most 31 code units.
    image.put16(at + 64, static_cast<uint16_t>(2 * name.size() + 2));
    image.bytes[at + 66] = static_cast<char>(type);
    image.bytes[at + 67] = 1;
    image.put32(at + 116, start);
    image.put64(at + 120, length);
  };
  // The root's start and length describe the mini stream, the length being whole mini sectors
  // rather than the sum of the stream sizes.
  writeEntry(0, u"Root Entry", 5, miniStreamCount ? image.miniStreamSectors[0] : kEnd,
             uint64_t{miniSectors} * 64);
  std::vector<uint32_t> order;
  for (size_t i = 0; i < entries_.size(); ++i) {
    const Entry& e = entries_[i];
    const auto& sectors = image.entrySectors[i];
    writeEntry(static_cast<uint32_t>(i + 1), e.name, e.isStorage ? 1 : 2,
               e.isStorage || sectors.empty() ? (e.isStorage ? 0 : kEnd) : sectors[0],
               e.data.size());
    order.push_back(static_cast<uint32_t>(i + 1));
  }
  // Lookups descend the tree by this order, so length comes before spelling: "Z" sorts ahead of
  // "AA". The ids start at 1, hence the `- 1`.
  std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
    const std::u16string &x = entries_[a - 1].name, &y = entries_[b - 1].name;
    return x.size() != y.size() ? x.size() < y.size() : upper(x) < upper(y);
  });
  // Balanced tree over the sorted ids: the middle one is the subtree's root.
  std::function<uint32_t(size_t, size_t)> subtree = [&](size_t from, size_t to) -> uint32_t {
    // An empty range ends the branch. For three entries the second is the top with one child on
    // each side; for two, the second is the top and has only a left child.
    if (from >= to) return kNone;
    size_t middle = (from + to) / 2;
    size_t at = image.entryAt(order[middle]);
    image.put32(at + 68, subtree(from, middle));
    image.put32(at + 72, subtree(middle + 1, to));
    return order[middle];
  };
  image.put32(image.entryAt(0) + 76, subtree(0, order.size()));
  return image;
}

}  // namespace kelda::test
