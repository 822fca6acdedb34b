#pragma once
// CXLSRead: turns one BIFF2-BIFF8 workbook stream into the workbook of a control.
// It walks the records once, front to back, through one RecordReader, and hands each
// record it knows to the handler of its family (see handler_table.h); everything else is
// skipped. A record too long for its version or too short for its handler is skipped too,
// and said so in the result's diagnostics.
//
//   CXLSRead reader(book);
//   ReadResult r = reader.read(u"/data/q1.xls");   // book.fileName is not changed
//   if (!r) std::puts(r.message.c_str());
//
// An encrypted file (a FILEPASS record in the workbook globals) is read from a decrypted
// copy of its stream when the default password or the one given opens it (crypto/); the
// result tells the kind of encryption, and why a file that stays closed does.
//
// Errors that end a read halfway (a sheet record outside a sheet, a sheet without
// a name, a built-in style number out of range) are thrown as biff::FormatError (a
// kelda::Error with E_INVALIDARG) naming the record and its stream offset; what was read
// before stays in the workbook, and diagnostics() holds what the read met until then.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "kelda/biff/crypto/password.h"
#include "kelda/biff/crypto/workbook_decryption.h"
#include "kelda/biff/format_error.h"
#include "kelda/biff/record.h"
#include "kelda/biff/xls_stream.h"
#include "kelda/platform/automation/com.h"
#include "kelda/platform/diagnostics.h"

namespace kelda {
class CXLSReadWrite;
class CWorksheet;
class CCellStorage;
class CRowFormat;
class CComment;
class CSST;
}  // namespace kelda

namespace kelda::biff {

class RecordReader;
class StringTableRead;
class BundledFormats;

// Why a read ended as it did (the numbers are the control's LastReadOutcome).
enum class ReadOutcome : uint8_t {
  Read,                   // the stream was read to its end or to the last sheet
  NoSuchFile,             // the file does not exist or cannot be read
  NotWorkbook,            // neither a compound document with a workbook stream nor a BIFF file
  UnrecognisedBof,        // the first record is not a BOF of a known version
  NeedsPassword,          // encrypted, no password given and the default one does not open it
  WrongPassword,          // encrypted, and neither the password given nor the default one opens it
  EncryptionUnsupported,  // encrypted in a way that cannot be decrypted (message says which)
  Failed,                 // an error ended the read (error and message say which)
};

struct ReadResult {
  ReadOutcome outcome = ReadOutcome::Read;
  HRESULT error = S_OK;  // for Failed
  // One sentence saying why, empty when the file was read. It does not name the file: the
  // caller, who gave the path, does ("q1.xls: no such file").
  std::string message;
  XLSContainer container = XLSContainer::None;  // where the workbook stream was found
  Diagnostics diagnostics;                      // what the read met and went past
  crypto::Encryption encryption;  // how the file is encrypted (kind None when it is not)
  explicit operator bool() const { return outcome == ReadOutcome::Read; }
};

// Choices a caller makes for one read.
struct ReadOptions {
  // The code page of 8-bit text in a BIFF2-BIFF7 file without a CODEPAGE record; 0 takes the
  // process-wide page (codepage::defaultCodePage), as does a page that is not supported.
  uint32_t codePage = 0;
};

class CXLSRead {
 public:
  explicit CXLSRead(CXLSReadWrite& book);
  ~CXLSRead();
  CXLSRead(const CXLSRead&) = delete;
  CXLSRead& operator=(const CXLSRead&) = delete;

  // Opens the file (compound document or plain BIFF file) once and reads it; a BIFF2-BIFF4
  // worksheet file's one sheet is named after the path. An encrypted file opens with the
  // default password, else with `password` (null or empty: none given).
  ReadResult read(const std::u16string& path, const crypto::Password* password = nullptr);
  // The same through a stream of the caller's, which afterwards tells more about a file that
  // was not read (CXLSStream::refusedBytes).
  ReadResult read(const std::u16string& path, CXLSStream& stream,
                  const crypto::Password* password = nullptr);
  // Reads a workbook stream that is open for reading; the one sheet of a BIFF2-BIFF4
  // worksheet file is named after the workbook's FileName.
  ReadResult readStream(CXLSStream& stream, const crypto::Password* password = nullptr);
  // Reads the bytes of a workbook stream (tests, benchmarks).
  ReadResult readBytes(std::string bytes, const crypto::Password* password = nullptr);
  // Reads the bytes of a whole file held in memory: a compound document or a plain BIFF
  // file, as read() would find them on disk. The one sheet of a BIFF2-BIFF4 file is named
  // after `name`. An encrypted workbook opens as read() opens it.
  ReadResult readFileBytes(std::string bytes, const std::u16string& name,
                           const crypto::Password* password = nullptr);

  // ---- what handlers use ----
  CXLSReadWrite& book() { return book_; }
  // FileFormat of the file: 1 BIFF2, 2 BIFF3, 3 BIFF4, 4 BIFF5, 5 BIFF7, 6 BIFF8.
  int version() const { return version_; }
  // The sheet whose substream is being read; throws for a record outside a sheet.
  CWorksheet& sheet(const Record& r);
  // Its cell store (kept at hand: every cell record asks for it).
  CCellStorage& cells(const Record& r) {
    if (!cells_) outsideSheet(r);
    return *cells_;
  }
  // Throws FormatError naming the record and its offset.
  [[noreturn]] void fail(const Record& r, FormatError::Kind kind, std::string expected,
                         std::string found) const;

  // The records: handlers that own the records after theirs read them from here.
  RecordReader& records() { return *in_; }
  // Reads the SST record `r` into the workbook's shared strings, a large table on a thread
  // of its own (StringTableRead).
  void readStrings(const Record& r);
  // The workbook's shared strings, whole: for a cell that adds a text of its own.
  CSST& sharedStrings();
  // Where the previous dispatched record's header began.
  uint32_t previousHeader() const { return previous_; }
  // What the read met so far.
  Diagnostics& diagnostics() { return diagnostics_; }
  // Adds a diagnostic about record `r`.
  void report(const Record& r, Severity severity, std::string found, std::string done);

  // 8-bit text of BIFF2-BIFF7 files, in the file's code page.
  std::u16string text8(std::span<const uint8_t> bytes) const;
  // The page a CODEPAGE record chose (0: the page of the options, else the process-wide one).
  void setCodePage(uint32_t page) { codePage_ = page; }
  // The page of 8-bit text: the CODEPAGE record's, else the options' (0: the process-wide page).
  uint32_t codePage() const { return codePage_ ? codePage_ : options_.codePage; }
  // The options of the reads that follow (a page that is not supported counts as none).
  void setOptions(const ReadOptions& options);

  // What the formatting handlers remember between records.
  struct Formatting {
    // BIFF2-BIFF4 number formats are found or appended by their text: the id of
    // each text in the list.
    std::unordered_map<std::u16string, int32_t> numberFormatIds;
    // Excel 2.0 files carry no XF records: their cells' attribute bytes are the
    // format. The cell formats made from them so far, by attribute bytes.
    std::unordered_map<uint32_t, uint16_t> attributeFormats;
    // BIFF2-BIFF4 XF records name a number format by the position of its FORMAT record (in a
    // BIFF4 workbook, within the sheet): the id of each position so far.
    std::vector<int32_t> formatIdAt;
    // A BIFF4 workbook: the user styles the sheets so far defined (each sheet repeats them),
    // and the palette the first sheet that has one gave.
    std::unordered_set<std::u16string> userStyles;
    std::vector<uint32_t> palette;
  };
  Formatting& formatting() { return formatting_; }

  // A BIFF4 workbook (its globals' BOF has type 0x0100) nests sheets that each carry their
  // own formatting tables; null for every other file.
  BundledFormats* bundled() { return bundled_.get(); }
  // The workbook's cell format for the XF index a cell, row or column record carries.
  uint16_t cellFormat(uint16_t xf) const { return bundled_ ? bundledCellFormat(xf) : xf; }
  void beginBundle();

  // What the sheet handlers remember within one sheet's substream (emptied when a sheet
  // begins): the row format of each row so far, and the first comment of each object id.
  struct SheetMemory {
    // By row number, made at the first ROW record: zero pages from the system, so only
    // those of the rows there are touched (a map's node per row cost a sheet of 65,536
    // rows some 3 MB).
    struct FreeBlock {
      void operator()(void* p) const { std::free(p); }
    };
    std::unique_ptr<CRowFormat*[], FreeBlock> rowFormats;
    std::unordered_map<uint16_t, CComment*> commentsByObjectId;
    // The data of the sheet's drawing records so far, and the first of them.
    std::vector<uint8_t> drawing;
    Record firstDrawing;
    // The OBJ records of BIFF8 pictures: those the drawing does not yield are counted as
    // not kept.
    uint32_t pictureObjects = 0;
  };
  SheetMemory& sheetMemory() { return sheetMemory_; }
  // The image store index of each entry of the drawing group's blip store (0: none).
  std::vector<int32_t>& blipEntries() { return blipEntries_; }

  // The substream walk. A BOUNDSHEET record gives a name and, from BIFF5 on, the offset of
  // its sheet's BOF and the sheet's visibility.
  void addSheetName(std::u16string name, int64_t bofOffset = -1, uint8_t visibility = 0);
  const std::vector<std::u16string>& sheetNames() const { return sheetNames_; }
  // The name of the one sheet of a file without BOUNDSHEET records: the file's base name.
  const std::u16string& singleSheetName() const { return singleSheetName_; }
  int32_t sheetIndex() const { return sheetIndex_; }
  // Moves to the next sheet substream and appends its worksheet, named by the BOUNDSHEET
  // whose offset is the BOF's (or, when none is, by the first name not taken, with a
  // diagnostic). Charges the read budget for the worksheet.
  void beginSheet(const Record& r);
  // Moves past a sheet substream that holds no worksheet, taking its name as beginSheet does.
  void skipSheet(const Record& r);

  bool insideSheet() const { return insideSheet_; }
  void setInsideSheet(bool inside) { insideSheet_ = inside; }
  // Ends the loop after the current record.
  void stop(ReadOutcome outcome) {
    stopped_ = true;
    outcome_ = outcome;
  }

 private:
  void run();
  // Decrypts the stream when it is encrypted, then reads it.
  ReadResult readStream(CXLSStream& stream, const std::u16string& path,
                        const crypto::Password* password);
  // Reads a stream that is not (or no longer) encrypted.
  ReadResult readPlain(CXLSStream& stream, const std::u16string& path);
  // Counts what the compound file holds beside the workbook stream that the model does not
  // keep (a VBA project).
  void noteStorages(const CXLSStream& stream);
  [[noreturn]] void outsideSheet(const Record& r) const;
  uint16_t bundledCellFormat(uint16_t xf) const;
  [[gnu::cold, gnu::noinline]] void skipped(const Record& r, size_t expected);
  // Which BOUNDSHEET the substream whose BOF is `bof` belongs to; marks it taken.
  size_t takeSheetName(const Record& bof);

  CXLSReadWrite& book_;
  RecordReader* in_ = nullptr;  // the records of the stream being read
  Diagnostics diagnostics_;
  uint32_t previous_ = 0;
  int version_ = 0;
  uint32_t codePage_ = 0;  // 0: the options' page
  ReadOptions options_;
  std::vector<std::u16string> sheetNames_;
  std::vector<uint8_t> sheetVisibility_;
  std::u16string singleSheetName_;
  int32_t sheetIndex_ = -1;
  bool insideSheet_ = false;
  bool stopped_ = false;
  CWorksheet* current_ = nullptr;  // the sheet being read
  CCellStorage* cells_ = nullptr;  // its cells
  ReadOutcome outcome_ = ReadOutcome::Read;
  std::unique_ptr<StringTableRead> strings_;  // the SST, while it is being read
  Formatting formatting_;
  std::unique_ptr<BundledFormats> bundled_;  // a BIFF4 workbook's, else null
  SheetMemory sheetMemory_;
  std::vector<int32_t> blipEntries_;
  std::unordered_map<uint32_t, size_t> sheetNameAt_;  // BOUNDSHEET by BOF offset (the first)
  std::vector<bool> sheetNameTaken_;
  size_t firstFreeName_ = 0;  // no name before it is free
  uint64_t modelBytes_ = 0;   // charged to the read budget so far
  uint64_t modelBudget_ = 0;
};

}  // namespace kelda::biff
