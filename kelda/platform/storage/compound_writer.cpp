#include "kelda/platform/storage/compound_writer.h"

#include <algorithm>
#include <cstdint>

#include "kelda/platform/automation/error.h"
#include "kelda/platform/storage/atomic_file.h"
#include "kelda/platform/storage/format.h"

namespace kelda::storage {
namespace {

constexpr uint32_t kShift = 9;
constexpr uint32_t kSectorSize = 1u << kShift;
constexpr uint32_t kLinksPerSector = kSectorSize / 4;
constexpr uint32_t kEntriesPerSector = kSectorSize / kDirectoryEntrySize;
// A version 3 file must stay under 2 GB.
constexpr uint64_t kMaxFileSize = uint64_t{1} << 31;

uint64_t ceilDiv(uint64_t value, uint64_t unit) {
  return (value + unit - 1) / unit;
}

// Where each part of the file goes, in sectors: FAT, DIFAT, directory, mini FAT, mini stream,
// then the stream's own sectors.
struct Layout {
  uint64_t fatCount = 0, difatCount = 0, miniFatCount = 0, miniStreamCount = 0, dataCount = 0;
  uint64_t miniSectorCount = 0;

  explicit Layout(uint64_t size) {
    if (size > 0 && size < kMiniStreamCutoff) {
      miniSectorCount = ceilDiv(size, kMiniSectorSize);
      miniFatCount = ceilDiv(miniSectorCount * 4, kSectorSize);
      miniStreamCount = ceilDiv(miniSectorCount * kMiniSectorSize, kSectorSize);
    } else {
      dataCount = ceilDiv(size, kSectorSize);
    }
    // The FAT maps itself and the DIFAT too: grow both until they cover everything.
    const uint64_t content = 1 + miniFatCount + miniStreamCount + dataCount;
    fatCount = 1;
    while (true) {
      uint64_t fat = ceilDiv(content + fatCount + difatCount, kLinksPerSector);
      uint64_t difat =
          fat > kHeaderDifatSlots ? ceilDiv(fat - kHeaderDifatSlots, kLinksPerSector - 1) : 0;
      if (fat == fatCount && difat == difatCount) break;
      fatCount = fat;
      difatCount = difat;
    }
  }
  uint64_t firstDifat() const { return fatCount; }
  uint64_t directory() const { return fatCount + difatCount; }
  uint64_t firstMiniFat() const { return directory() + 1; }
  uint64_t firstMiniStream() const { return firstMiniFat() + miniFatCount; }
  uint64_t firstData() const { return firstMiniStream() + miniStreamCount; }
  uint64_t sectorCount() const { return firstData() + dataCount; }
};

// The bytes of the file before the stream's own sectors, addressed by sector.
class Image {
 public:
  explicit Image(uint64_t sectors) : bytes_((sectors + 1) * kSectorSize, '\0') {}
  size_t sector(uint64_t n) const { return (n + 1) * kSectorSize; }
  void put16(size_t at, uint16_t v) { storeLe16(bytes_, at, v); }
  void put32(size_t at, uint32_t v) { storeLe32(bytes_, at, v); }
  void put64(size_t at, uint64_t v) { storeLe64(bytes_, at, v); }
  void fill32(size_t at, size_t count, uint32_t v) {
    for (size_t i = 0; i < count; ++i) put32(at + 4 * i, v);
  }
  void copy(size_t at, std::string_view data) {
    std::copy(data.begin(), data.end(), bytes_.begin() + static_cast<ptrdiff_t>(at));
  }
  std::string take() { return std::move(bytes_); }

 private:
  std::string bytes_;
};

// A table of links (FAT or mini FAT) written as an array of 32-bit entries at `at`.
void writeChain(Image& image, size_t tableAt, uint64_t first, uint64_t count, uint32_t mark) {
  for (uint64_t i = 0; i < count; ++i) {
    uint32_t link = mark != 0       ? mark
                    : i + 1 < count ? static_cast<uint32_t>(first + i + 1)
                                    : kEndOfChain;
    image.put32(tableAt + 4 * (first + i), link);
  }
}

void writeEntry(Image& image, size_t at, std::u16string_view name, uint8_t type, uint32_t child,
                uint32_t start, uint64_t size) {
  for (size_t i = 0; i < name.size(); ++i) image.put16(at + 2 * i, name[i]);
  image.put16(at + entry_field::kNameLength, static_cast<uint16_t>(2 * (name.size() + 1)));
  image.put16(at + entry_field::kType, static_cast<uint16_t>(type | (kColourBlack << 8)));
  image.put32(at + entry_field::kLeft, kNoStream);
  image.put32(at + entry_field::kRight, kNoStream);
  image.put32(at + entry_field::kChild, child);
  image.put32(at + entry_field::kStartSector, start);
  image.put64(at + entry_field::kSize, size);
}

void checkName(std::u16string_view name) {
  if (name.empty() || name.size() > 31) {
    throwInvalidArg("a stream name needs 1 to 31 UTF-16 units (found " +
                    std::to_string(name.size()) + ")");
  }
  if (name.find_first_of(u"/\\:!") != std::u16string_view::npos) {
    throwInvalidArg("a stream name may not contain / \\ : or !");
  }
}

}  // namespace

CompoundFilePieces layOutCompoundFile(std::u16string_view streamName, std::string_view data) {
  checkName(streamName);
  const Layout layout(data.size());
  if ((layout.sectorCount() + 1) * kSectorSize > kMaxFileSize) {
    throwInvalidArg("a stream of " + std::to_string(data.size()) +
                    " bytes does not fit in a version 3 compound file (under 2 GB)");
  }
  // The stream's own sectors come last: everything before them is built here, and the stream
  // is written from where it lies.
  Image image(layout.firstData());

  // Header.
  image.copy(0, {kSignature, 8});
  image.put16(0x18, 0x003E);
  image.put16(0x1A, 3);
  image.put16(0x1C, 0xFFFE);
  image.put16(0x1E, kShift);
  image.put16(0x20, kMiniSectorShift);
  image.put32(0x2C, static_cast<uint32_t>(layout.fatCount));
  image.put32(0x30, static_cast<uint32_t>(layout.directory()));
  image.put32(0x38, kMiniStreamCutoff);
  bool mini = layout.miniSectorCount > 0;
  image.put32(0x3C, mini ? static_cast<uint32_t>(layout.firstMiniFat()) : kEndOfChain);
  image.put32(0x40, static_cast<uint32_t>(layout.miniFatCount));
  image.put32(0x44, layout.difatCount ? static_cast<uint32_t>(layout.firstDifat()) : kEndOfChain);
  image.put32(0x48, static_cast<uint32_t>(layout.difatCount));

  // DIFAT: the header's 109 slots, then DIFAT sectors of 127 slots and a link to the next.
  image.fill32(kHeaderDifatOffset, kHeaderDifatSlots, kFreeSector);
  for (uint64_t d = 0; d < layout.difatCount; ++d) {
    image.fill32(image.sector(layout.firstDifat() + d), kLinksPerSector, kFreeSector);
    image.put32(image.sector(layout.firstDifat() + d) + 4 * (kLinksPerSector - 1),
                d + 1 < layout.difatCount ? static_cast<uint32_t>(layout.firstDifat() + d + 1)
                                          : kEndOfChain);
  }
  for (uint64_t f = 0; f < layout.fatCount; ++f) {
    size_t slot =
        f < kHeaderDifatSlots
            ? kHeaderDifatOffset + 4 * f
            : image.sector(layout.firstDifat() + (f - kHeaderDifatSlots) / (kLinksPerSector - 1)) +
                  4 * ((f - kHeaderDifatSlots) % (kLinksPerSector - 1));
    image.put32(slot, static_cast<uint32_t>(f));
  }

  // FAT: the FAT sectors are contiguous from sector 0, so entry n is at sector(0) + 4n.
  const size_t fatAt = image.sector(0);
  image.fill32(fatAt, layout.fatCount * kLinksPerSector, kFreeSector);
  writeChain(image, fatAt, 0, layout.fatCount, kFatSector);
  writeChain(image, fatAt, layout.firstDifat(), layout.difatCount, kDifatSector);
  writeChain(image, fatAt, layout.directory(), 1, 0);
  writeChain(image, fatAt, layout.firstMiniFat(), layout.miniFatCount, 0);
  writeChain(image, fatAt, layout.firstMiniStream(), layout.miniStreamCount, 0);
  writeChain(image, fatAt, layout.firstData(), layout.dataCount, 0);

  // Mini FAT and mini stream.
  if (mini) {
    const size_t miniFatAt = image.sector(layout.firstMiniFat());
    image.fill32(miniFatAt, layout.miniFatCount * kLinksPerSector, kFreeSector);
    writeChain(image, miniFatAt, 0, layout.miniSectorCount, 0);
    image.copy(image.sector(layout.firstMiniStream()), data);
  }

  // Directory: the root (holding the mini stream), the stream, and unused entries.
  const size_t dirAt = image.sector(layout.directory());
  writeEntry(image, dirAt, u"Root Entry", kTypeRoot, 1,
             mini ? static_cast<uint32_t>(layout.firstMiniStream()) : kEndOfChain,
             layout.miniSectorCount * kMiniSectorSize);
  uint32_t start = mini           ? 0
                   : data.empty() ? kEndOfChain
                                  : static_cast<uint32_t>(layout.firstData());
  writeEntry(image, dirAt + kDirectoryEntrySize, streamName, kTypeStream, kNoStream, start,
             data.size());
  for (uint32_t unused = 2; unused < kEntriesPerSector; ++unused) {
    size_t at = dirAt + unused * kDirectoryEntrySize;
    image.fill32(at + entry_field::kLeft, 3, kNoStream);
  }
  if (mini) return {image.take(), {}, {}};
  static constexpr char kZeros[kSectorSize] = {};
  return {image.take(), data, {kZeros, layout.dataCount * kSectorSize - data.size()}};
}

std::string buildCompoundFile(std::u16string_view streamName, std::string_view data) {
  CompoundFilePieces pieces = layOutCompoundFile(streamName, data);
  std::string file = std::move(pieces.head);
  file.reserve(file.size() + pieces.stream.size() + pieces.padding.size());
  file.append(pieces.stream).append(pieces.padding);
  return file;
}

void writeCompoundFile(const std::string& path, std::u16string_view streamName,
                       std::string_view data) {
  const CompoundFilePieces pieces = layOutCompoundFile(streamName, data);
  AtomicFile file(path);
  file.write(pieces.views());
  file.commit();
}

}  // namespace kelda::storage
