#include "kelda/biff/reader/xls_read.h"

#include <string>

#include "kelda/biff/codecs.h"
#include "kelda/biff/reader/handler_table.h"
#include "kelda/biff/records.h"
#include "kelda/biff/sst_io.h"
#include "kelda/model/workbook.h"
#include "kelda/platform/automation/bstr.h"
#include "kelda/platform/automation/error.h"

namespace kelda::biff {

namespace {

uint16_t le16(std::span<const uint8_t> s, size_t at) {
  return at + 1 < s.size() ? uint16_t(s[at] | s[at + 1] << 8) : 0;
}

// The file's base name: after the last "/" or "\\", without the part from the last full stop on.
std::u16string baseName(const std::u16string& path) {
  size_t slash = path.find_last_of(u"/\\");
  std::u16string name = slash == std::u16string::npos ? path : path.substr(slash + 1);
  size_t dot = name.rfind(u'.');
  if (dot != std::u16string::npos) name.erase(dot);
  return name;
}

}  // namespace

CXLSRead::CXLSRead(CXLSReadWrite& book) : book_(book) {}

ReadResult CXLSRead::read(const std::u16string& path) {
  CXLSStream stream;
  return read(path, stream);
}

ReadResult CXLSRead::read(const std::u16string& path, CXLSStream& stream) {
  book_.fileFormat = 0;
  if (stream.open(toUtf8(path)) == 0) {
    // A stream was found but its first record is not a known BOF; otherwise the
    // file is missing or is no workbook container at all.
    const ReadOutcome why = stream.container() != XLSContainer::None ? ReadOutcome::UnrecognisedBof
                            : stream.openError() == XLSOpenError::Unreadable
                                ? ReadOutcome::NoSuchFile
                                : ReadOutcome::NotWorkbook;
    ReadResult result{why, S_OK, stream.reason(), stream.container(), {}};
    result.diagnostics.append(std::move(stream.diagnostics()));
    return result;
  }
  return readStream(stream, path);
}

ReadResult CXLSRead::readBytes(std::string bytes) {
  CXLSStream stream;
  if (stream.openBytes(std::move(bytes)) == 0) {
    book_.fileFormat = 0;
    return {ReadOutcome::UnrecognisedBof, S_OK, stream.lastError(), stream.container(), {}};
  }
  return readStream(stream);
}

ReadResult CXLSRead::readStream(CXLSStream& stream) {
  return readStream(stream, book_.fileName);
}

ReadResult CXLSRead::readStream(CXLSStream& stream, const std::u16string& path) {
  ReadResult result;
  result.container = stream.container();
  result.diagnostics.append(std::move(stream.diagnostics()));
  singleSheetName_ = baseName(path);
  const std::string_view bytes = stream.data();
  file_ = &stream;
  stream_ = {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()};
  pos_ = 0;
  previous_ = 0;
  version_ = stream.version();
  book_.fileFormat = version_;
  if (version_ == 0) {
    file_ = nullptr;
    result.outcome = ReadOutcome::UnrecognisedBof;
    result.message =
        "the first record (" + hex4(le16(stream_, 0)) + ") is not the BOF of a known BIFF version";
    return result;
  }
  sheetNames_.clear();
  sheetIndex_ = -1;
  insideSheet_ = false;
  stopped_ = false;
  outcome_ = ReadOutcome::Read;
  codePage_ = 0;
  current_ = nullptr;
  cells_ = nullptr;
  formatting_ = {};
  // The built-in styles and, from BIFF5 on, the built-in number formats are there
  // before any record; older files carry every number format they use.
  book_.styles.Clear();
  book_.styles.appendDefaults();
  if (version_ >= 4)
    book_.numberFormats.loadDefaults();
  else
    book_.numberFormats.Clear();
  struct Detach {
    CXLSRead& rd;
    ~Detach() {
      rd.file_ = nullptr;
      rd.stream_ = {};
    }
  } detach{*this};
  run();
  if (outcome_ == ReadOutcome::Encrypted) {
    result.outcome = outcome_;
    result.message = "the workbook is encrypted";
  }
  return result;
}

void CXLSRead::run() {
  const size_t maxLength = maxRecordData(version_);
  const int family = familyOf(version_);
  while (!stopped_ && stream_.size() - pos_ >= 4) {
    const uint32_t header = uint32_t(pos_);
    const uint16_t number = le16(stream_, pos_), length = le16(stream_, pos_ + 2);
    pos_ += 4;
    const size_t available = std::min<size_t>(length, stream_.size() - pos_);
    if (length > maxLength) {  // too long for this version: skipped unread
      pos_ += available;
      continue;
    }
    Record r{number, header, stream_.subspan(pos_, available)};
    pos_ += available;
    if (const HandlerEntry* e = findHandler(number); e && available >= e->minLength[family])
      e->handler(*this, r);
    previous_ = header;
  }
}

int32_t CXLSRead::peekNumber() const {
  return stream_.size() - pos_ >= 4 ? le16(stream_, pos_) : -1;
}

Record CXLSRead::next() {
  if (stream_.size() - pos_ < 4) {
    pos_ = stream_.size();
    return {0, uint32_t(pos_), {}};
  }
  Record r{le16(stream_, pos_), uint32_t(pos_), {}};
  const size_t length = le16(stream_, pos_ + 2);
  pos_ += 4;
  const size_t available = std::min(length, stream_.size() - pos_);
  r.data = stream_.subspan(pos_, available);
  pos_ += available;
  return r;
}

void CXLSRead::fail(const Record& r, const char* what) const {
  throwDataError("record " + hex4(r.number) + " at offset " + std::to_string(r.offset) + ": " +
                 what);
}

CWorksheet& CXLSRead::sheet(const Record& r) {
  if (!current_) fail(r, "a sheet record outside a sheet");
  return *current_;
}

void CXLSRead::beginSheet(const Record& r) {
  ++sheetIndex_;
  insideSheet_ = true;
  if (size_t(sheetIndex_) >= sheetNames_.size()) {
    current_ = nullptr;
    cells_ = nullptr;
    fail(r, "a sheet BOF without a sheet name");
  }
  current_ = &book_.worksheets.appendNew(sheetNames_[size_t(sheetIndex_)]);
  cells_ = &current_->cells().store();
}

void CXLSRead::readSharedStrings(const Record& sst) {
  file_->seek(sst.offset, CXLSStream::kSeekSet);
  readSST(*file_, book_.worksheets.sharedStrings());
  seek(size_t(file_->tell()));
}

std::u16string CXLSRead::text8(std::span<const uint8_t> bytes) const {
  const std::string_view chars(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return codePage_ ? decodeByteText(chars, codePage_) : decodeByteText(chars);
}

}  // namespace kelda::biff
