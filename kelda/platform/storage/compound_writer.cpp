#include "kelda/platform/storage/compound_writer.h"

#include <algorithm>
#include <cstdint>

#include "kelda/platform/failure.h"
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
// then the stream's own sectors; or, for a stream written before its size was known, the
// stream's sectors first and the rest after them.
struct Layout {
  uint64_t fatCount = 0, difatCount = 0, miniFatCount = 0, miniStreamCount = 0, dataCount = 0;
  uint64_t miniSectorCount = 0;
  bool streamFirst = false;

  Layout(uint64_t size, bool streamFirst) : streamFirst(streamFirst) {
    if (!streamFirst && size > 0 && size < kMiniStreamCutoff) {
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
  uint64_t firstFat() const { return streamFirst ? dataCount : 0; }
  uint64_t firstDifat() const { return firstFat() + fatCount; }
  uint64_t directory() const { return firstDifat() + difatCount; }
  uint64_t firstMiniFat() const { return directory() + 1; }
  uint64_t firstMiniStream() const { return firstMiniFat() + miniFatCount; }
  uint64_t firstData() const { return streamFirst ? 0 : firstMiniStream() + miniStreamCount; }
  uint64_t sectorCount() const {
    return fatCount + difatCount + 1 + miniFatCount + miniStreamCount + dataCount;
  }
};

// The header and the sectors that are not the stream's (`first` on, `count` of them),
// addressed by sector.
class Image {
 public:
  Image(uint64_t first, uint64_t count) : first_(first), bytes_((count + 1) * kSectorSize, '\0') {}
  size_t sector(uint64_t n) const { return (n - first_ + 1) * kSectorSize; }
  void put16(size_t at, uint16_t v) { storeLe16(bytes_, at, v); }
  void put32(size_t at, uint32_t v) { storeLe32(bytes_, at, v); }
  void put64(size_t at, uint64_t v) { storeLe64(bytes_, at, v); }
  void fill32(size_t at, size_t count, uint32_t v) {
    for (size_t i = 0; i < count; ++i) put32(at + 4 * i, v);
  }
  void copy(size_t at, std::string_view data) {
    std::copy(data.begin(), data.end(), bytes_.begin() + static_cast<ptrdiff_t>(at));
  }
  size_t size() const { return bytes_.size(); }
  std::string take() { return std::move(bytes_); }

 private:
  uint64_t first_;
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

namespace {

// Everything of the file but the stream's own bytes, for a stream of `size` bytes, in one
// of the two orders (the mini stream only in the usual one); `data` is the stream for the
// mini stream, else unused.
CompoundFilePieces layOut(std::u16string_view streamName, uint64_t size, std::string_view data,
                          bool streamFirst) {
  checkName(streamName);
  const Layout layout(size, streamFirst);
  if ((layout.sectorCount() + 1) * kSectorSize > kMaxFileSize) {
    throwInvalidArg("a stream of " + std::to_string(size) +
                    " bytes does not fit in a version 3 compound file (under 2 GB)");
  }
  // The stream is written from where it lies; everything else is built here.
  Image image(layout.streamFirst ? layout.dataCount : 0,
              layout.streamFirst ? layout.sectorCount() - layout.dataCount : layout.firstData());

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
    image.put32(slot, static_cast<uint32_t>(layout.firstFat() + f));
  }

  // FAT: the FAT sectors follow each other, so entry n is at sector(firstFat) + 4n.
  const size_t fatAt = image.sector(layout.firstFat());
  image.fill32(fatAt, layout.fatCount * kLinksPerSector, kFreeSector);
  writeChain(image, fatAt, layout.firstFat(), layout.fatCount, kFatSector);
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
  uint32_t start = mini ? 0 : size == 0 ? kEndOfChain : static_cast<uint32_t>(layout.firstData());
  writeEntry(image, dirAt + kDirectoryEntrySize, streamName, kTypeStream, kNoStream, start, size);
  for (uint32_t unused = 2; unused < kEntriesPerSector; ++unused) {
    size_t at = dirAt + unused * kDirectoryEntrySize;
    image.fill32(at + entry_field::kLeft, 3, kNoStream);
  }
  static constexpr char kZeros[kSectorSize] = {};
  const std::string_view padding =
      mini ? std::string_view() : std::string_view(kZeros, layout.dataCount * kSectorSize - size);
  const size_t head = layout.streamFirst ? kSectorSize : image.size();
  return {image.take(), head, mini ? std::string_view() : data, padding};
}

}  // namespace

CompoundFilePieces layOutCompoundFile(std::u16string_view streamName, std::string_view data) {
  return layOut(streamName, data.size(), data, false);
}

CompoundFilePieces layOutAfterStream(std::u16string_view streamName, uint64_t size) {
  // Readers take a shorter stream to be in the mini stream.
  if (size < kMiniStreamCutoff)
    throw Error(status::kUnexpected,
                "a stream of " + std::to_string(size) + " bytes belongs in the mini stream");
  return layOut(streamName, size, {}, true);
}

std::string buildCompoundFile(std::u16string_view streamName, std::string_view data) {
  const CompoundFilePieces pieces = layOutCompoundFile(streamName, data);
  std::string file;
  file.reserve(pieces.structure.size() + pieces.stream.size() + pieces.padding.size());
  for (std::string_view piece : pieces.views()) file.append(piece);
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
