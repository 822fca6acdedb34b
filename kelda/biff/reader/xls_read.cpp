/*
 * Reads a workbook stream into the book: the entry points open a file or bytes, `readStream`
 * decrypts where needed, and `readPlain` resets the state of the read and runs the record loop.
 * The loop looks up a handler for each record, and the handlers call back into this object to name
 * and begin sheets, reach the current one, read strings and report problems. Sheet names must be
 * added before the sheets that take them begin. The shared strings may still be loading on another
 * thread, so they are reached through `sharedStrings()`, which waits for them.
 */
#include "kelda/biff/reader/xls_read.h"

#include <string>

#include "kelda/biff/codecs.h"
#include "kelda/biff/read_budget.h"
#include "kelda/biff/reader/bundled_formats.h"
#include "kelda/biff/reader/handler_table.h"
#include "kelda/biff/reader/handlers.h"
#include "kelda/biff/reader/string_table_read.h"
#include "kelda/biff/record_reader.h"
#include "kelda/biff/records.h"
#include "kelda/model/workbook.h"
#include "kelda/platform/automation/bstr.h"
#include "kelda/platform/automation/error.h"
#include "kelda/platform/codepage/codepage.h"

namespace kelda::biff {

namespace {

// The file's base name: after the last "/" or "\\", without the part from the last full stop on.
// The name of a file's one sheet: its base name made a name a workbook may hold (none of
// [ ] : ? * / \, at most 31 characters without splitting a surrogate pair, never empty).
std::u16string singleSheetNameOf(const std::u16string& path) {
  constexpr size_t kLongestSheetName = 31;
  size_t slash = path.find_last_of(u"/\\");
  std::u16string name = slash == std::u16string::npos ? path : path.substr(slash + 1);
  // The folders are gone by now, so a full stop in a folder's name cannot cut the result:
  // "a.b/report" gives "report", and "x/Q1.2024.xls" gives "Q1.2024".
  size_t dot = name.rfind(u'.');
  if (dot != std::u16string::npos) name.erase(dot);
  for (char16_t& c : name)
    if (std::u16string_view(u"[]:?*/\\").find(c) != std::u16string_view::npos) c = u'_';
  if (name.size() > kLongestSheetName) {
    size_t keep = kLongestSheetName;
    // If the 31st unit is a high surrogate, its other half would be cut off, so the name ends at
    // 30 units instead.
    if (name[keep - 1] >= 0xD800 && name[keep - 1] < 0xDC00) --keep;  // a pair's first half
    name.erase(keep);
  }
  // A path such as ".xls" leaves nothing before the full stop.
  return name.empty() ? u"Sheet1" : name;
}

}  // namespace

CXLSRead::CXLSRead(CXLSReadWrite& book)
    : book_(book), strings_(std::make_unique<StringTableRead>()) {}
// Defined here, where the types held by pointer are complete, as deleting them needs.
CXLSRead::~CXLSRead() = default;

// From here on `bundled_` being set marks a BIFF4 workbook with nested sheets, and `beginSheet`
// restarts the formatting numbers for each sheet.
void CXLSRead::beginBundle() {
  bundled_ = std::make_unique<BundledFormats>();
}

// May be called only after `beginBundle`: `bundled_` is dereferenced unchecked.
uint16_t CXLSRead::bundledCellFormat(uint16_t xf) const {
  return bundled_->cellFormat(xf);
}

ReadResult CXLSRead::read(const std::u16string& path, const crypto::Password* password) {
  CXLSStream stream;
  return read(path, stream, password);
}

ReadResult CXLSRead::read(const std::u16string& path, CXLSStream& stream,
                          const crypto::Password* password) {
  // Cleared first, so that a file that cannot be opened leaves 0 and not the format of an earlier
  // read.
  book_.fileFormat = 0;
  if (stream.open(toUtf8(path)) == 0) {
    // A stream was found but its first record is not a known BOF; otherwise the
    // file is missing or is no workbook container at all.
    const ReadOutcome why = stream.container() != XLSContainer::None ? ReadOutcome::UnrecognisedBof
                            : stream.openError() == XLSOpenError::Unreadable
                                ? ReadOutcome::NoSuchFile
                                : ReadOutcome::NotWorkbook;
    ReadResult result{why, S_OK, stream.reason(), stream.container(), {}, {}};
    result.diagnostics.append(std::move(stream.diagnostics()));
    return result;
  }
  return readStream(stream, path, password);
}

ReadResult CXLSRead::readBytes(std::string bytes, const crypto::Password* password) {
  CXLSStream stream;
  if (stream.openBytes(std::move(bytes)) == 0) {
    book_.fileFormat = 0;
    return {ReadOutcome::UnrecognisedBof, S_OK, stream.lastError(), stream.container(), {}, {}};
  }
  return readStream(stream, password);
}

// Reads a file already in memory; `name` stands in for the path and names the sheet of a
// single-sheet file.
ReadResult CXLSRead::readFileBytes(std::string bytes, const std::u16string& name,
                                   const crypto::Password* password) {
  book_.fileFormat = 0;
  CXLSStream stream;
  if (stream.openMemory(std::move(bytes)) == 0) {
    const ReadOutcome why = stream.container() != XLSContainer::None ? ReadOutcome::UnrecognisedBof
                                                                     : ReadOutcome::NotWorkbook;
    ReadResult result{why, S_OK, stream.reason(), stream.container(), {}, {}};
    result.diagnostics.append(std::move(stream.diagnostics()));
    return result;
  }
  return readStream(stream, name, password);
}

// With no path given, a single sheet is named after the book's own file name.
ReadResult CXLSRead::readStream(CXLSStream& stream, const crypto::Password* password) {
  return readStream(stream, book_.fileName, password);
}

// A plain stream is read as it is, a decrypted one through a temporary copy, and one that stays
// locked is not read at all: its result says why.
ReadResult CXLSRead::readStream(CXLSStream& stream, const std::u16string& path,
                                const crypto::Password* password) {
  crypto::Decryption d;
  if (stream.version() != 0) d = crypto::decryptWorkbook(stream.data(), stream.version(), password);
  if (d.outcome == crypto::Unlock::Plain) {
    ReadResult result = readPlain(stream, path);
    // Must follow `readPlain`, which clears the `unkept` counts at its start.
    noteStorages(stream);
    return result;
  }
  ReadResult result;
  if (d.outcome == crypto::Unlock::Decrypted) {
    // The stream's own diagnostics come first, then the read's of the decrypted copy.
    Diagnostics found = std::move(stream.diagnostics());
    CXLSStream plain;
    plain.openBytes(std::move(d.plain));
    result = readPlain(plain, path);
    // The storages are looked up in the original stream, since the decrypted copy was opened from
    // the workbook's bytes alone.
    noteStorages(stream);
    found.append(std::move(result.diagnostics));
    result.diagnostics = std::move(found);
  } else {
    // The format is known even though the contents stay locked.
    book_.fileFormat = stream.version();
    result.diagnostics.append(std::move(stream.diagnostics()));
    const std::string kind = " (" + d.encryption.description + ")";
    switch (d.outcome) {
      case crypto::Unlock::NeedsPassword:
        result.outcome = ReadOutcome::NeedsPassword;
        result.message = "the workbook is encrypted" + kind + " and needs a password";
        break;
      case crypto::Unlock::WrongPassword:
        result.outcome = ReadOutcome::WrongPassword;
        result.message = "the password does not open the encrypted workbook" + kind;
        break;
      default:
        result.outcome = ReadOutcome::EncryptionUnsupported;
        result.message = "the workbook is encrypted with " + d.encryption.description +
                         ", which cannot be decrypted";
        break;
    }
  }
  // Replaces the container `readPlain` took from the decrypted copy with that of the file itself.
  result.container = stream.container();
  result.encryption = std::move(d.encryption);
  return result;
}

// Resets everything a former read left in this object, then runs the loop. A stream of unknown
// version returns before the book's styles, names and counts are cleared.
ReadResult CXLSRead::readPlain(CXLSStream& stream, const std::u16string& path) {
  ReadResult result;
  result.container = stream.container();
  result.diagnostics.append(std::move(stream.diagnostics()));
  singleSheetName_ = singleSheetNameOf(path);
  const std::string_view bytes = stream.data();
  const std::span<const uint8_t> data{reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()};
  previous_ = 0;
  version_ = stream.version();
  book_.fileFormat = version_;
  diagnostics_.clear();
  if (version_ == 0) {
    result.outcome = ReadOutcome::UnrecognisedBof;
    // The record number is little-endian: bytes 09 08 read as 0x0809. Fewer than two bytes are
    // shown as 0.
    result.message = "the first record (" + hex4(data.size() >= 2 ? data[0] | data[1] << 8 : 0) +
                     ") is not the BOF of a known BIFF version";
    return result;
  }
  const std::string streamName =
      stream.container() == XLSContainer::CompoundBook ? "Book" : "Workbook";
  RecordReader records(data, version_, &diagnostics_, streamName);
  // `in_` points at a local reader, so it is valid only during this call; `Detach` resets it.
  in_ = &records;
  sheetNames_.clear();
  sheetVisibility_.clear();
  sheetNameAt_.clear();
  sheetNameTaken_.clear();
  firstFreeName_ = 0;
  sheetMemory_ = {};
  blipEntries_.clear();
  modelBytes_ = 0;
  modelBudget_ = readBudget().modelBytes;
  sheetIndex_ = -1;
  insideSheet_ = false;
  stopped_ = false;
  outcome_ = ReadOutcome::Read;
  codePage_ = 0;
  current_ = nullptr;
  cells_ = nullptr;
  formatting_ = {};
  bundled_.reset();
  // The built-in styles and, from BIFF5 on, the built-in number formats are there
  // before any record (assumed until a FORMAT record defines them); older files carry
  // every number format they use.
  book_.styles.Clear();
  book_.names.Clear();
  book_.formulaLinks.clear();
  book_.unkept.clear();
  book_.styles.appendDefaults();
  if (version_ >= 4)
    book_.numberFormats.loadAssumedDefaults();
  else
    book_.numberFormats.Clear();
  // Does the closing steps on a normal return and on an exception alike. Declared after `records`,
  // it is destroyed first, so the string thread has ended and `in_` is null before the reader goes
  // away.
  struct Detach {
    CXLSRead& rd;
    ~Detach() {
      rd.strings_->wait();  // finished already unless the read was given up
      // Whatever was read, its formulas get what they refer to.
      finishFormulas(rd);
      rd.in_ = nullptr;
    }
  } detach{*this};
  run();
  // Raises what stopped the string thread and puts its diagnostics in their place, so it must come
  // before `diagnostics_` is moved into the result.
  strings_->finish();
  // A sheet cut short before its EOF still gets the pictures of its drawing.
  if (insideSheet_ && current_) finishSheetDrawing(*this, sheetMemory_.firstDrawing);
  reportUnreadableFormulas(*this, streamName);
  result.diagnostics.append(std::move(diagnostics_));
  diagnostics_.clear();
  return result;
}

void CXLSRead::noteStorages(const CXLSStream& stream) {
  if (stream.holdsStorage(u"_VBA_PROJECT_CUR")) book_.unkept.note(UnkeptFeature::VbaProject);
}

// Handlers may read on through `in_` themselves, as a skipped substream does, so the next turn
// starts wherever they left the reader. Records without a handler are passed over.
void CXLSRead::run() {
  RecordReader& in = *in_;
  const size_t maxLength = in.maxLength();
  const int family = familyOf(version_);
  while (!stopped_ && !in.atEnd()) {
    const Record r = in.next();
    if (r.length > maxLength) [[unlikely]] {  // too long for this version: skipped unread
      in.reportTooLong(r);
      continue;
    }
    if (const HandlerEntry* e = findHandler(r.number)) {
      // The shortest length a handler accepts depends on the BIFF family; thanks to this check a
      // handler can read its fixed fields without testing the size.
      if (r.size() >= e->minLength[family]) [[likely]]
        e->handler(*this, r);
      else
        skipped(r, e->minLength[family]);
    }
    // Offset of the last record that was not too long, whether or not a handler took it.
    previous_ = r.offset;
  }
}

// On return the reader is past the table's CONTINUE records, though the strings themselves may
// still be loading.
void CXLSRead::readStrings(const Record& r) {
  strings_->start(*in_, r, book_.worksheets.sharedStrings());
}

// Waits for the table before handing it out, so the caller and the string thread do not touch it
// together. An error from that thread is raised here; with no read pending the wait costs next to
// nothing.
CSST& CXLSRead::sharedStrings() {
  strings_->finish();
  return book_.worksheets.sharedStrings();
}

void CXLSRead::report(const Record& r, Severity severity, std::string found, std::string done) {
  in_->report(r, severity, std::move(found), std::move(done));
}

void CXLSRead::skipped(const Record& r, size_t expected) {
  // A cut-off record at the end of the stream has been reported already.
  if (r.size() < r.length) return;
  report(r, Severity::Warning,
         "is " + std::to_string(r.size()) + " bytes, " + std::to_string(expected) + " expected",
         isCellRecord(r.number) ? "cell skipped" : "record skipped");
}

// Gives up the read by throwing; it does not return to the caller.
void CXLSRead::fail(const Record& r, FormatError::Kind kind, std::string expected,
                    std::string found) const {
  throw FormatError(kind, r.number, r.offset, std::move(expected), std::move(found));
}

void CXLSRead::outsideSheet(const Record& r) const {
  fail(r, FormatError::Kind::OutsideSheet, "a sheet's substream",
       sheetIndex_ < 0 ? "the workbook globals" : "after the end of a sheet");
}

// A record that needs a sheet while there is none ends the read with a format error, so callers
// may use the reference unchecked.
CWorksheet& CXLSRead::sheet(const Record& r) {
  if (!current_) outsideSheet(r);
  return *current_;
}

void CXLSRead::addSheetName(std::u16string name, int64_t bofOffset, uint8_t visibility) {
  // The map takes the index the name is about to get, so this comes before the `push_back`. If two
  // names give the same offset, the first keeps it; an offset outside 32 bits is not mapped.
  if (bofOffset >= 0 && bofOffset <= UINT32_MAX)
    sheetNameAt_.try_emplace(uint32_t(bofOffset), sheetNames_.size());
  sheetNames_.push_back(std::move(name));
  // The three lists run in parallel: one index means the same sheet in each.
  sheetVisibility_.push_back(visibility);
  sheetNameTaken_.push_back(false);
}

// Finds the name whose BOUNDSHEET points at this BOF, otherwise the first one not taken. With
// names at offsets 500 and 300, a BOF at 300 takes index 1 and the one at 500 then takes index 0.
size_t CXLSRead::takeSheetName(const Record& bof) {
  // The size of the list stands for "no name" and is also what the caller gets when none is left.
  size_t index = sheetNames_.size();
  if (auto it = sheetNameAt_.find(bof.offset);
      it != sheetNameAt_.end() && !sheetNameTaken_[it->second])
    index = it->second;
  if (index == sheetNames_.size()) {
    while (firstFreeName_ < sheetNames_.size() && sheetNameTaken_[firstFreeName_]) ++firstFreeName_;
    index = firstFreeName_;
    // Without any offsets, taking names by order is the normal case and needs no warning.
    if (index < sheetNames_.size() && !sheetNameAt_.empty())
      report(bof, Severity::Warning, "no BOUNDSHEET gives this offset for its sheet",
             "named by order: the first name not taken");
  }
  if (index < sheetNames_.size()) sheetNameTaken_[index] = true;
  return index;
}

// Makes the next worksheet current. The name and the memory budget are checked before the sheet is
// appended, so a failure adds no sheet to the book.
void CXLSRead::beginSheet(const Record& r) {
  ++sheetIndex_;
  insideSheet_ = true;
  // Drops what was remembered about the sheet before, such as its table of row formats.
  sheetMemory_ = {};
  if (bundled_) {  // the sheet numbers its own formatting records from 0
    bundled_->beginSheet();
    formatting_.formatIdAt.clear();
  }
  // What the sheet before holds is known now; the new one costs at least its own size.
  if (current_) modelBytes_ += cells_->memoryBytes();
  // The sum is checked only when a sheet begins, so the cells of the last sheet are not counted
  // here.
  modelBytes_ += sizeof(CWorksheet);
  const size_t name =
      size_t(sheetIndex_) < sheetNames_.size() ? takeSheetName(r) : sheetNames_.size();
  if (name >= sheetNames_.size()) {
    // Both pointers are cleared before the throw, so that the closing steps do not take the
    // previous sheet for the current one.
    current_ = nullptr;
    cells_ = nullptr;
    fail(r, FormatError::Kind::UnnamedSheet,
         "at most " + std::to_string(sheetNames_.size()) + " sheets (the names in the globals)",
         "sheet " + std::to_string(sheetIndex_ + 1));
  }
  if (modelBytes_ > modelBudget_) {
    current_ = nullptr;
    cells_ = nullptr;
    throw Error(status::kOutOfMemory,
                "record " + hex4(r.number) + " at offset " + std::to_string(r.offset) +
                    ": the workbook needs more memory than the read budget allows (" +
                    std::to_string(modelBudget_ >> 20) + " MB) at sheet " +
                    std::to_string(sheetIndex_ + 1) + " of " + std::to_string(sheetNames_.size()));
  }
  current_ = &book_.worksheets.appendNew(sheetNames_[name]);
  if (name < sheetVisibility_.size()) current_->setVisibility(sheetVisibility_[name]);
  // `cells_` points into the current sheet's store, so the two pointers are set and cleared
  // together.
  cells_ = &current_->cells().store();
  // Formulas refer to sheets by their place in the file: the sheet keeps it, so that a
  // write after sheets were moved, renamed or removed still finds it.
  cells_->formulas().setTab(sheetIndex_);
}

// Uses up a place and a name without making a worksheet, so the sheets after it keep their own
// names and tab numbers.
void CXLSRead::skipSheet(const Record& r) {
  ++sheetIndex_;
  takeSheetName(r);
}

void CXLSRead::setOptions(const ReadOptions& options) {
  options_ = options;
  // An unsupported code page becomes 0.
  if (!codepage::isSupported(options_.codePage)) options_.codePage = 0;
}

std::u16string CXLSRead::text8(std::span<const uint8_t> bytes) const {
  const std::string_view chars(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  const uint32_t page = codePage();
  // Page 0 means none is known, and the decoder is called without one.
  return page ? decodeByteText(chars, page) : decodeByteText(chars);
}

}  // namespace kelda::biff
