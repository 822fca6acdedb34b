#pragma once
// Writing compound files: a version 3 file (512-byte sectors) holding the root storage and one
// stream, laid out as real writers do and readable by every compound file reader.
//
// Example:
//   kelda::storage::writeCompoundFile("book.xls", u"Workbook", workbookBytes);
#include <array>
#include <string>
#include <string_view>

namespace kelda::storage {

// A compound file as the pieces that follow one another in it: the structure before the
// stream's own sectors, the stream itself (viewed where it lies), the zeros that fill its
// last sector, and the structure after it. `structure` holds the header and every sector
// that is not the stream's; its first `headBytes` come before the stream. A stream in the
// mini stream lies inside the structure, and the stream and padding are empty.
struct CompoundFilePieces {
  std::string structure;
  size_t headBytes = 0;
  std::string_view stream;
  std::string_view padding;

  std::string_view head() const { return std::string_view(structure).substr(0, headBytes); }
  std::string_view tail() const { return std::string_view(structure).substr(headBytes); }
  std::array<std::string_view, 4> views() const { return {head(), stream, padding, tail()}; }
};

// The file buildCompoundFile makes, without copying `data`: the pieces view it, so it must
// outlive them. Throws as buildCompoundFile does.
CompoundFilePieces layOutCompoundFile(std::u16string_view streamName, std::string_view data);

// The file for a stream of `size` bytes (at least 4096) that was written before its size was
// known: its sectors come first, from byte 512 of the file, the header before them (head) and
// the FAT, DIFAT and directory after them and their padding (tail). The stream piece is
// empty: the caller has written it. Throws as buildCompoundFile does.
CompoundFilePieces layOutAfterStream(std::u16string_view streamName, uint64_t size);
// Where the stream of layOutAfterStream starts in the file: right after the header.
inline constexpr uint64_t kStreamFirstOffset = 512;
// A version 3 compound file stays under 2 GB: no stream reaches this size.
inline constexpr uint64_t kStreamSizeLimit = (uint64_t{1} << 31) - kStreamFirstOffset;

// Serialises a version 3 compound file holding the root and one stream named `streamName`
// (1 to 31 UTF-16 units, none of / \ : !) with `data` (under 2 GB). Streams under 4096 bytes
// go into the mini stream; a FAT larger than the header's 109 slots gets DIFAT sectors.
// Throws kelda::Error(E_INVALIDARG) for an invalid name or a stream too large.
std::string buildCompoundFile(std::u16string_view streamName, std::string_view data);

// Writes that file to `path` atomically (see AtomicFile): on any failure the old file at
// `path` is untouched, no temporary file is left and kelda::Error is thrown
// (STG_E_FILENOTFOUND, STG_E_ACCESSDENIED, STG_E_MEDIUMFULL, STG_E_WRITEFAULT) with a message
// naming the path and the cause.
void writeCompoundFile(const std::string& path, std::u16string_view streamName,
                       std::string_view data);

}  // namespace kelda::storage
