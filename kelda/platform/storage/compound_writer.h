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

// A compound file as the pieces that follow one another in it: everything before the
// stream's own sectors (which come last), the stream itself, viewed where it lies, and the
// zeros that fill its last sector. A stream in the mini stream lies inside `head`, and the
// other two pieces are empty.
struct CompoundFilePieces {
  std::string head;
  std::string_view stream;
  std::string_view padding;

  std::array<std::string_view, 3> views() const { return {head, stream, padding}; }
};

// The file buildCompoundFile makes, without copying `data`: the pieces view it, so it must
// outlive them. Throws as buildCompoundFile does.
CompoundFilePieces layOutCompoundFile(std::u16string_view streamName, std::string_view data);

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
