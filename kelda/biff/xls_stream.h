#pragma once
// The workbook stream of an .xls file, as bytes with a position.
//
// Reading: open() finds the stream (the "Workbook" or "Book" stream of a compound file, or the
// whole file when it is a plain BIFF file) and decides its BIFF version from the first record.
// The file is read into memory; the stream is its bytes in place when they are contiguous
// (always for a plain file), else its pieces moved together there, or one copy of them when
// they do not lie in order. read/seek/tell then work on those bytes, and data() hands the
// whole stream to the record reader (biff::RecordReader), which walks records without
// copying. Workbooks are written by the writer (CXLSWrite), not through this class.
//
// The layer knows nothing of records beyond the 4-byte header (number, data length, both
// 16-bit little-endian); it never splits or joins CONTINUE records.
//
// Example:
//   kelda::CXLSStream stream;
//   if (stream.open("book.xls") == 0) return explain(stream.lastError());
//   uint8_t header[4];
//   while (stream.readHeader(header) == 4) { ... }
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kelda/platform/diagnostics.h"
#include "kelda/platform/storage/loaded_file.h"

namespace kelda::storage {
class CompoundFile;
}

namespace kelda {

// Where the stream came from.
enum class XLSContainer : uint8_t {
  None,              // nothing open
  CompoundWorkbook,  // the "Workbook" stream of a compound file
  CompoundBook,      // the "Book" stream of a compound file
  Plain,             // a plain BIFF file, or bytes given to openBytes
  XmlSpreadsheet,    // no BIFF stream: an XML Spreadsheet 2003 file (read by the XML reader)
};

// Why the last open failed.
enum class XLSOpenError : uint8_t {
  None,
  Unreadable,      // no such file, a folder, no right to read it
  NotWorkbook,     // a damaged compound file, or one without a workbook stream
  UnknownVersion,  // a stream whose first record is not a BOF of a known version
};

class CXLSStream {
 public:
  CXLSStream();
  ~CXLSStream();
  CXLSStream(const CXLSStream&) = delete;
  CXLSStream& operator=(const CXLSStream&) = delete;

  static constexpr int kSeekSet = 0;
  static constexpr int kSeekCurrent = 1;
  static constexpr int kSeekEnd = 2;

  // Opens `path` for reading and returns its XlExcelVersion number (1-6), or 0 when the file
  // cannot be used; lastError() then says why. In a compound file the stream "Workbook" is
  // taken when there is one, else "Book" (names among the root's streams, in any
  // letter case). A file that is not a compound file is read as a BIFF stream itself. The version
  // comes from the first 20 bytes (missing ones count as zero). After a successful open the
  // position is 0. After a failure nothing is held, but container() still tells which stream
  // was found when the failure was its first record.
  uint8_t open(const std::string& path);
  // Uses `bytes` as a plain stream (tests, fuzzing, streams already in memory); as open().
  uint8_t openBytes(std::string bytes);
  // Uses `bytes` as the whole file that open() would read: a compound file when they start
  // with its signature, else a plain BIFF file. Failures name "the buffer".
  uint8_t openMemory(std::string bytes);

  // Copies up to n bytes from the position on; returns how many (0 at the end).
  size_t read(void* buffer, size_t n);
  // read(four, 4): a record header.
  size_t readHeader(void* four);
  // Moves to offset from the start (origin 0), the position (1) or the end (2) and returns
  // the new position. A target before the start gives 0; an unknown origin leaves the
  // position. A position past the end reads nothing.
  uint64_t seek(int64_t offset, int origin);
  uint64_t tell() const { return position_; }

  // Drops the stream and forgets the file.
  void close();

  // The whole stream.
  std::string_view data() const { return view_; }
  XLSContainer container() const { return container_; }
  // The version the last open decided (0 when none).
  uint8_t version() const { return version_; }
  // Why the last open failed, naming the path; empty after a success.
  const std::string& lastError() const { return lastError_; }
  // The same without the path, for a caller that names the file itself ("no such file",
  // "not a workbook: it is a Word document (...)"; see file_kind.h).
  const std::string& reason() const { return reason_; }
  XLSOpenError openError() const { return openError_; }
  // What the last open met and went past (the compound file's defects).
  Diagnostics& diagnostics() { return diagnostics_; }
  // The bytes of a plain file the last open refused for its first record, for a caller that
  // reads other formats from them without opening the file again (empty otherwise; they are
  // kept until the next open or close).
  std::string_view refusedBytes() const { return refused_.bytes(); }
  // Whether the compound file the stream came from holds a storage of this name beside it
  // (in any letter case), such as the VBA project's "_VBA_PROJECT_CUR".
  bool holdsStorage(std::u16string_view name) const;

 private:
  uint8_t openCompound(const std::string& path);
  // Takes the workbook stream of a parsed compound file; `path` names it in messages.
  uint8_t useCompound(std::unique_ptr<storage::CompoundFile> file, const std::string& path);
  uint8_t decideVersion();
  uint8_t fail(std::string why);
  uint8_t fail(XLSOpenError error, std::string reason, std::string sentence);
  // Drops the bytes and whatever holds them.
  void release();

  XLSContainer container_ = XLSContainer::None;
  uint8_t version_ = 0;
  // What a stream open for reading is held in: the plain file read, the compound file whose
  // bytes hold the stream in place, or bytes of our own (a copy, openBytes).
  storage::LoadedFile plain_;
  storage::LoadedFile refused_;  // a plain file that holds no BIFF stream
  std::unique_ptr<storage::CompoundFile> compound_;
  std::vector<std::u16string> storages_;  // the root's storages, of a compound file
  std::string bytes_;
  std::string_view view_;  // the stream open for reading
  uint64_t position_ = 0;
  std::string lastError_;
  std::string reason_;
  XLSOpenError openError_ = XLSOpenError::None;
  Diagnostics diagnostics_;
};

}  // namespace kelda
