#pragma once
// Reading compound files (the OLE structured storage format, versions 3 and 4): the whole file
// is held in memory (a file on disk is read whole), its structure is validated once at open, and
// the streams directly in the root storage can then be read by name.
//
// Example:
//   std::string why;
//   auto file = kelda::storage::CompoundFile::openFile("book.xls", &why);
//   if (!file) { report(why); return; }
//   std::optional<std::string> workbook = file->readStream(u"Workbook");
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kelda/platform/diagnostics.h"
#include "kelda/platform/storage/loaded_file.h"
#include "kelda/platform/storage/stream_layout.h"

namespace kelda::storage {

// True when the file exists and starts with the 8-byte compound file signature.
bool isCompoundFile(const std::string& path);
// True when the bytes start with it.
bool startsCompoundFile(std::string_view bytes);
// True when two entry names are the same name to a compound file: equal once both are
// upper-cased (the simple upper case of Latin letters, as the directory orders names).
bool sameEntryName(std::u16string_view a, std::u16string_view b);

struct DirectoryEntry {
  std::u16string name;
  bool isStream;
  bool isStorage;
  uint64_t size;  // as declared by the entry (32 bits in version 3 files)
};

// A validated, read-only compound file held in memory.
class CompoundFile {
 public:
  // Parses `bytes` (taken over). Returns null when they are not a readable compound file, with
  // a one-sentence reason naming the expected and the found values in *why when `why` is not
  // null. The structure (header, DIFAT, FAT, directory, root's sibling tree, mini FAT, mini
  // stream) must be sound; faults in a single stream's chain only shorten that stream. Where
  // the data still say one thing, a disagreement is mended and kept as a defect: a last
  // sector cut short reads its missing bytes as zeros, a mini stream or stream longer than
  // its chain is what the chain holds, FAT sectors listed beyond the header's count (and
  // marked as FAT sectors) are used, garbage in unused DIFAT slots is ignored, and a stream
  // whose chain runs into a sector of the FAT, DIFAT, directory, mini FAT or mini stream ends
  // before it. Loops in structures, claims past the file and cross-links between two
  // structures or two streams still refuse.
  // Memory used stays proportional to the size of `bytes`, whatever the file claims.
  static std::unique_ptr<CompoundFile> parse(std::string bytes, std::string* why = nullptr);
  // Reads the file at `path` and parses it; a file that cannot be read gives null and a reason
  // naming the path.
  static std::unique_ptr<CompoundFile> openFile(const std::string& path,
                                                std::string* why = nullptr);
  // Parses a file already read (taken over), as parse does; the reason names no path.
  static std::unique_ptr<CompoundFile> fromLoaded(LoadedFile file, std::string* why = nullptr);

  uint16_t majorVersion() const { return majorVersion_; }

  // The root storage's direct children in the directory's tree order (an in-order walk of the
  // red-black tree).
  const std::vector<DirectoryEntry>& rootEntries() const { return rootEntries_; }

  // The bytes of a stream directly in the root, found by name without regard to letter case
  // (sameEntryName), the name exactly as given first; nullopt when there is none (the first in
  // tree order when several share the name). A stream whose
  // chain runs short or whose declared size exceeds its chain yields the bytes that are there.
  std::optional<std::string> readStream(std::u16string_view name) const;
  // The same bytes in place, without a copy, when they lie in one run of the file (the stream's
  // sectors follow each other); nullopt when they do not, or when there is no such stream. The
  // view lives as long as this object.
  std::optional<std::string_view> streamInPlace(std::u16string_view name) const;

  // The bytes of a stream gathered in place: its runs moved together inside the file's own
  // memory, when they lie in ascending order (as writers lay them out), so that no copy is
  // needed; nullopt when they do not or there is no such stream. Afterwards nothing else of
  // the file may be read; the view lives as long as this object.
  std::optional<std::string_view> gatherStream(std::u16string_view name);

  // Defects met while parsing that did not stop it (for diagnostics and strict tests), each a
  // sentence naming the place.
  const std::vector<std::string>& defects() const { return defects_; }
  // The same defects as warnings of the stream "compound file" (a defect shortens a stream or
  // drops a link, and parsing went on).
  void reportDefects(Diagnostics& out) const;

 private:
  struct Parser;
  CompoundFile() = default;
  // `file` once its bytes pass parsing; else null, with `place` and the reason in *why.
  static std::unique_ptr<CompoundFile> validated(std::unique_ptr<CompoundFile> file,
                                                 std::string* why, const std::string& place);
  // Lengthens the bytes with zeros to `size`, pointing bytes_ at the result; false when memory
  // runs out.
  bool growWithZeros(size_t size);
  // The index in rootEntries_ of the stream called `name`, or -1.
  ptrdiff_t streamIndex(std::u16string_view name) const;

  std::string owned_;  // the bytes given to parse
  LoadedFile loaded_;  // or the file opened by openFile
  std::string_view bytes_;
  char* writable_ = nullptr;  // bytes_, for gathering a stream
  bool gathered_ = false;     // a stream was gathered: the rest of the bytes are gone
  uint16_t majorVersion_ = 3;
  std::vector<DirectoryEntry> rootEntries_;
  std::vector<StreamLayout> layouts_;  // parallel to rootEntries_ (empty for storages)
  std::vector<std::string> defects_;
};

}  // namespace kelda::storage
