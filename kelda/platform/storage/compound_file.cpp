/*
 * Parses the bytes of a compound file into validated tables and then serves its root streams by
 * name. Parser::run goes through header, padding, FAT, sector claims, directory, root tree and
 * stream placement in that order, since each step reads what the earlier ones stored; the first
 * failure leaves its reason in why and ends the parse. Placement fills rootEntries_ and layouts_
 * in step, so a single index from streamIndex serves both. Lookups then apply a stored layout to
 * bytes_ without following a chain again, until gatherStream has moved bytes and shuts them off.
 */
#include "kelda/platform/storage/compound_file.h"

#include <algorithm>
#include <fstream>
#include <system_error>

#include "kelda/platform/storage/allocation_table.h"
#include "kelda/platform/storage/directory.h"
#include "kelda/platform/storage/fat.h"
#include "kelda/platform/storage/format.h"
#include "kelda/platform/storage/header.h"
#include "kelda/platform/storage/sector_claims.h"
#include "kelda/platform/storage/sector_file.h"

namespace kelda::storage {
namespace {

// Rounds up, so a partly filled last unit counts: 5000 bytes in 512-byte sectors give 5511 / 512 =
// 10. Zero bytes need no unit.
uint64_t unitsFor(uint64_t bytes, uint32_t unitSize) {
  return (bytes + unitSize - 1) / unitSize;
}

std::string nameText(const std::u16string& name) {
  std::string text;
  for (char16_t unit : name) {
    if (unit >= 0x20 && unit < 0x7F) {
      text += static_cast<char>(unit);
    } else {
      text += "\\u" + std::to_string(unit);
    }
  }
  return "\"" + text + "\"";
}

}  // namespace

// The steps of parse, sharing the file and the tables read so far.
struct CompoundFile::Parser {
  Parser(CompoundFile& target, std::string& reason) : out(target), why(reason) {}

  CompoundFile& out;
  std::string& why;
  Header header;
  // Holds no bytes until run assigns the real one, once the header has given the sector size.
  SectorFile file{{}, 9};
  std::optional<AllocationTable> fat;
  std::optional<SectorClaims> claims;  // which chain holds each sector
  std::vector<RawDirectoryEntry> entries;
  std::vector<uint32_t> rootChildren;

  bool run() {
    std::optional<Header> parsed = parseHeader(out.bytes_, why, out.defects_);
    if (!parsed) return false;
    header = *parsed;
    out.majorVersion_ = header.majorVersion;
    if (!padLastSector()) return false;
    // Made only after padding, which can move the bytes and repoint bytes_.
    file = SectorFile(out.bytes_, header.sectorShift);
    fat = loadFat(header, file, why, out.defects_);
    return fat && claimFatSectors() && readDirectory() && readRootTree() && placeStreams();
  }

  // The sectors the FAT marks as its own and the DIFAT's: no chain may run into them.
  bool claimFatSectors() {
    // The FAT and DIFAT sectors are claimed before any chain is, so that a chain reaching one of
    // them shows up as a clash.
    claims.emplace(fat->size(), "sector");
    std::vector<uint32_t> fatSectors, difatSectors;
    for (uint32_t i = 0; i < fat->size(); ++i) {
      if (fat->next(i) == kFatSector) fatSectors.push_back(i);
      if (fat->next(i) == kDifatSector) difatSectors.push_back(i);
    }
    return claimStructure(fatSectors, "the FAT") && claimStructure(difatSectors, "the DIFAT");
  }

  // A structure's sectors: one another chain holds already refuses the file.
  bool claimStructure(const std::vector<uint32_t>& sectors, const std::string& what) {
    // Checked before anything is taken, so a refused structure leaves no partial claim.
    if (auto clash = claims->clash(sectors, what)) {
      why = clash->sentence;
      return false;
    }
    claims->take(sectors, what, SectorClaims::Structure);
    return true;
  }

  // A stream's chain. Running into a structure's sector, the stream ends before it (the
  // structure, which the whole file needs, owns the sector); running into another stream's,
  // it is not known whose the bytes are, and the file is refused.
  bool claimStream(SectorClaims& table, std::vector<uint32_t>& items, const std::string& what) {
    if (auto clash = table.clash(items, what)) {
      if (clash->heldBy == SectorClaims::Stream) {
        why = clash->sentence;
        return false;
      }
      out.defects_.push_back(clash->sentence + "; the stream ends before it");
      // Keeps the items in front of the clash: with at = 3, items 0 to 2 remain. Only these are
      // then taken, and the caller sees the shorter list.
      items.resize(clash->at);
    }
    table.take(items, what, SectorClaims::Stream);
    return true;
  }

  // A file whose last sector is cut short reads the missing bytes as zeros.
  bool padLastSector() {
    const uint64_t size = header.sectorSize();
    // The header fills the first sector and is left out. With 512-byte sectors and 1300 bytes, 788
    // % 512 leaves a tail of 276, so 236 zeros bring the file to 1536 bytes.
    const uint64_t tail = (out.bytes_.size() - size) % size;
    if (tail == 0) return true;
    const uint64_t missing = size - tail;
    if (!out.growWithZeros(out.bytes_.size() + missing)) {
      why = "out of memory while reading the last sector";
      return false;
    }
    out.defects_.push_back("the last sector is cut short by " + std::to_string(missing) +
                           " bytes; they read as zeros");
    return true;
  }

  // The contents of a structural chain, which must be whole.
  std::optional<std::vector<uint32_t>> wholeChain(uint32_t start, const std::string& what) {
    // A chain visits an item once at most, so a limit of the table's size cannot cut a sound chain
    // short.
    Chain chain = fat->follow(start, fat->size());
    if (chain.end != Chain::End::complete) {
      why = fat->describeEnd(chain, what, "sector");
      return std::nullopt;
    }
    if (!claimStructure(chain.items, what)) return std::nullopt;
    return std::move(chain.items);
  }

  bool readDirectory() {
    auto sectors = wholeChain(header.firstDirectorySector, "the directory chain");
    if (!sectors) return false;
    // The directory's length is not taken from a declared size: UINT64_MAX sets no limit, and the
    // layout covers whatever the chain's sectors hold.
    StreamLayout layout = layoutOfSectors(file, *sectors, UINT64_MAX);
    entries = parseDirectoryEntries(layout.read(out.bytes_), header.majorVersion, out.defects_);
    if (entries.empty()) {
      why = "the directory holds no entry (expected the root entry first)";
      return false;
    }
    // Later steps rely on this: readRootTree starts at entry 0, and readMiniStream takes its start
    // sector and size from it.
    if (entries[0].type != kTypeRoot) {
      why = "directory entry 0 has type " + std::to_string(entries[0].type) +
            " (expected 5, the root storage)";
      return false;
    }
    return true;
  }

  bool readRootTree() {
    // The children are indices into entries, and their order becomes the order of rootEntries_.
    auto children = childrenInTreeOrder(entries, 0, why, out.defects_);
    if (!children) return false;
    rootChildren = std::move(*children);
    return true;
  }

  // Must choose the same streams as the size test in placeStreams, which dereferences miniFat for
  // every small stream. Empty streams have no bytes to place and need no mini FAT.
  bool livesInMiniStream(const RawDirectoryEntry& entry) const {
    return entry.type == kTypeStream && entry.size > 0 && entry.size < kMiniStreamCutoff;
  }

  // The mini stream and the mini FAT, read only when a root stream lives there.
  bool readMiniStream(MiniStream& mini, std::optional<AllocationTable>& miniFat) {
    const RawDirectoryEntry& root = entries[0];
    auto sectors = wholeChain(root.startSector, "the mini stream (the root entry's chain)");
    if (!sectors) return false;
    uint64_t held = layoutOfSectors(file, *sectors, UINT64_MAX).size();
    // A claim larger than the whole file refuses it, while one that merely exceeds the chain is
    // cut down. In a file of 10000 bytes with a chain holding 1024, a claim of 2000 becomes 1024
    // and a claim of 20000 fails.
    if (root.size > held && root.size > out.bytes_.size()) {
      why = "the root entry claims a mini stream of " + std::to_string(root.size) +
            " bytes but its chain holds " + std::to_string(held);
      return false;
    }
    if (root.size > held) {
      out.defects_.push_back("the root entry claims a mini stream of " + std::to_string(root.size) +
                             " bytes but its chain holds " + std::to_string(held) +
                             "; using those");
    }
    mini = MiniStream(file, std::move(*sectors), std::min<uint64_t>(root.size, held));
    auto fatSectors = wholeChain(header.firstMiniFatSector, "the mini FAT chain");
    if (!fatSectors) return false;
    if (fatSectors->size() != header.miniFatSectorCount) {
      out.defects_.push_back("header: " + std::to_string(header.miniFatSectorCount) +
                             " mini FAT sectors claimed, the chain holds " +
                             std::to_string(fatSectors->size()));
    }
    std::string table = layoutOfSectors(file, *fatSectors, UINT64_MAX).read(out.bytes_);
    uint32_t count = mini.miniSectorCount();
    // Capped by the mini sectors that exist, because a mini FAT fills whole sectors. A 512-byte
    // sector has room for 128 links, but a mini stream of 640 bytes has ten mini sectors and needs
    // only ten.
    std::vector<uint32_t> links(std::min<uint64_t>(table.size() / 4, count));
    for (uint32_t i = 0; i < links.size(); ++i) links[i] = loadLe32(table, 4 * i);
    miniFat.emplace(std::move(links), count, "mini FAT", out.defects_);
    return true;
  }

  // Works out where each root stream's bytes are; faults in a stream's own chain become
  // defects and shorten it.
  // Two streams that share a sector or mini sector refuse the file, as a stream that runs
  // into a structure's sector does.
  bool placeStreams() {
    MiniStream mini;
    std::optional<AllocationTable> miniFat;
    // The mini stream and mini FAT must be claimed before any stream. claimStructure refuses on
    // every clash, whereas a stream that meets a structure is only shortened, so the reverse order
    // would reject files that can be mended. The miniFat test makes this happen once; without
    // small streams neither chain is read, and faults in them go unnoticed.
    for (uint32_t id : rootChildren) {
      if (livesInMiniStream(entries[id]) && !miniFat && !readMiniStream(mini, miniFat)) {
        return false;
      }
    }
    SectorClaims miniClaims(miniFat ? miniFat->size() : 0, "mini sector");
    for (uint32_t id : rootChildren) {
      const RawDirectoryEntry& entry = entries[id];
      bool isStream = entry.type == kTypeStream;
      // Storages are listed too, and the size is the declared one even when the layout turns out
      // shorter.
      out.rootEntries_.push_back({entry.name, isStream, entry.type == kTypeStorage, entry.size});
      StreamLayout layout;
      if (isStream && entry.size > 0) {
        bool small = entry.size < kMiniStreamCutoff;
        AllocationTable& table = small ? *miniFat : *fat;
        // The walk stops once the declared size is covered, so links beyond that are not looked at
        // and a longer chain is no defect.
        Chain chain = table.follow(
            entry.startSector, unitsFor(entry.size, small ? kMiniSectorSize : file.sectorSize()));
        std::string what = "stream " + nameText(entry.name);
        // Remembers the length before claimStream may cut the list. If it did, the place where the
        // walk broke off lies past the stream's new end, and only the clash is reported.
        const size_t walked = chain.items.size();
        if (!claimStream(small ? miniClaims : *claims, chain.items, what)) return false;
        layout = small ? mini.layoutOf(chain.items, entry.size)
                       : layoutOfSectors(file, chain.items, entry.size);
        if (chain.end != Chain::End::complete && chain.items.size() == walked) {
          out.defects_.push_back(table.describeEnd(chain, what, small ? "mini sector" : "sector"));
        }
        if (layout.size() < entry.size) {
          out.defects_.push_back(what + " claims " + std::to_string(entry.size) +
                                 " bytes but its chain holds " + std::to_string(layout.size()));
        }
      }
      // Pushed for every child, with an empty layout for storages and empty streams, because
      // layouts_ is indexed like rootEntries_.
      out.layouts_.push_back(std::move(layout));
    }
    return true;
  }
};

bool CompoundFile::growWithZeros(size_t size) {
  // Tells which member holds the bytes: owned_ after parse, loaded_ after fromLoaded. With both
  // empty, the string grows.
  if (!owned_.empty() || loaded_.bytes().empty()) {
    owned_.resize(size, '\0');
    // Resizing may reallocate, so the view and the writable pointer are both taken anew.
    bytes_ = owned_;
    writable_ = owned_.data();
    return true;
  }
  if (!loaded_.growWithZeros(size)) return false;
  bytes_ = loaded_.bytes();
  writable_ = loaded_.data();
  return true;
}

std::unique_ptr<CompoundFile> CompoundFile::validated(std::unique_ptr<CompoundFile> file,
                                                      std::string* why, const std::string& place) {
  std::string reason;
  // The parser keeps references to the file and to reason, so both must outlive it. On failure the
  // half-filled file is destroyed here and the caller gets null.
  Parser parser(*file, reason);
  if (parser.run()) return file;
  if (why) *why = place + reason;
  return nullptr;
}

std::unique_ptr<CompoundFile> CompoundFile::parse(std::string bytes, std::string* why) {
  std::unique_ptr<CompoundFile> file(new CompoundFile());
  file->owned_ = std::move(bytes);
  // The view is taken after the move, because a short string keeps its characters inside the
  // object itself. The file stays at one heap address from here on, so the view remains valid.
  file->bytes_ = file->owned_;
  file->writable_ = file->owned_.data();
  return validated(std::move(file), why, "");
}

std::unique_ptr<CompoundFile> CompoundFile::openFile(const std::string& path, std::string* why) {
  LoadedFile loaded;
  if (int error = loaded.open(path); error != 0) {
    if (why) *why = "cannot read \"" + path + "\": " + std::generic_category().message(error);
    return nullptr;
  }
  auto file = fromLoaded(std::move(loaded), why);
  // fromLoaded knows no path, so it is put in front of the reason here.
  if (!file && why) *why = "\"" + path + "\": " + *why;
  return file;
}

std::unique_ptr<CompoundFile> CompoundFile::fromLoaded(LoadedFile loaded, std::string* why) {
  std::unique_ptr<CompoundFile> file(new CompoundFile());
  file->loaded_ = std::move(loaded);
  file->bytes_ = file->loaded_.bytes();
  file->writable_ = file->loaded_.data();
  return validated(std::move(file), why, "");
}

void CompoundFile::reportDefects(Diagnostics& out) const {
  for (const std::string& defect : defects_)
    out.add({Severity::Warning, "compound file", -1, {}, -1, defect, {}});
}

// With streams "BOOK" and "Book" in this order, "Book" finds the second and "book" the first.
// Storages are passed over even when their name matches.
ptrdiff_t CompoundFile::streamIndex(std::u16string_view name) const {
  // The name as given wins over the same name in another case.
  for (size_t i = 0; i < rootEntries_.size(); ++i) {
    if (rootEntries_[i].isStream && rootEntries_[i].name == name) return ptrdiff_t(i);
  }
  for (size_t i = 0; i < rootEntries_.size(); ++i) {
    if (rootEntries_[i].isStream && sameEntryName(rootEntries_[i].name, name)) return ptrdiff_t(i);
  }
  return -1;
}

std::optional<std::string> CompoundFile::readStream(std::u16string_view name) const {
  ptrdiff_t i = streamIndex(name);
  // After a gather the layouts no longer describe where bytes lie, so every lookup gives nullopt,
  // even for the gathered stream.
  if (i < 0 || gathered_) return std::nullopt;
  return layouts_[size_t(i)].read(bytes_);
}

std::optional<std::string_view> CompoundFile::streamInPlace(std::u16string_view name) const {
  ptrdiff_t i = streamIndex(name);
  if (i < 0 || gathered_) return std::nullopt;
  return layouts_[size_t(i)].inPlace(bytes_);
}

std::optional<std::string_view> CompoundFile::gatherStream(std::u16string_view name) {
  ptrdiff_t i = streamIndex(name);
  if (i < 0 || gathered_ || !writable_) return std::nullopt;
  std::optional<std::string_view> stream = layouts_[size_t(i)].gather(writable_);
  // Set only on success: when the runs could not be gathered, the caller can still fall back to
  // readStream.
  gathered_ = stream.has_value();
  return stream;
}

bool startsCompoundFile(std::string_view bytes) {
  // substr gives what is there when fewer than 8 bytes exist, and the comparison then fails.
  return bytes.substr(0, 8) == std::string_view(kSignature, 8);
}

namespace {

// The upper case of a letter of the ASCII and Latin-1 ranges; other units stay.
char16_t upperUnit(char16_t unit) {
  if (unit >= u'a' && unit <= u'z') return char16_t(unit - 0x20);
  // In this range upper case lies 0x20 lower, as 0xE9 becomes 0xC9. 0xF7 is the division sign and
  // has no case.
  if (unit >= 0xE0 && unit <= 0xFE && unit != 0xF7) return char16_t(unit - 0x20);
  // The capital of this letter lies outside Latin-1, so the fixed distance does not apply.
  if (unit == 0xFF) return 0x178;
  return unit;
}

}  // namespace

bool sameEntryName(std::u16string_view a, std::u16string_view b) {
  // upperUnit maps one unit to one unit, so names of different length cannot match.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (upperUnit(a[i]) != upperUnit(b[i])) return false;
  }
  return true;
}

bool isCompoundFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  char start[8];
  // A file that cannot be opened or is shorter than 8 bytes fails the read, and start is then not
  // looked at.
  return in.read(start, 8) && std::string_view(start, 8) == std::string_view(kSignature, 8);
}

}  // namespace kelda::storage
