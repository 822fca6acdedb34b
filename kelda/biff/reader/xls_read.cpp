#include "kelda/biff/reader/xls_read.h"

#include <fstream>
#include <iterator>
#include <string>

#include "kelda/biff/reader/dispatch.h"
#include "kelda/biff/reader/text.h"
#include "kelda/control/workbook.h"
#include "kelda/platform/automation/bstr.h"
#include "kelda/platform/automation/error.h"
#include "kelda/platform/storage/compound_file.h"

namespace kelda::biff {

namespace {

uint16_t le16(std::span<const uint8_t> s, size_t at) {
  return at + 1 < s.size() ? uint16_t(s[at] | s[at + 1] << 8) : 0;
}

std::string hex4(uint32_t v) {
  static const char digits[] = "0123456789ABCDEF";
  std::string s = "0x0000";
  for (int i = 0; i < 4; ++i) s[5 - i] = digits[(v >> (4 * i)) & 0xF];
  return s;
}

}  // namespace

int detectVersion(std::span<const uint8_t> stream) {
  // The first record's header and the first words of its data.
  uint16_t number = le16(stream, 0);
  switch (number) {
    case 0x0009: return 1;
    case 0x0209: return 2;
    case 0x0409: return 3;
    case 0x0809: break;
    default: return 0;
  }
  uint16_t vers = le16(stream, 4);
  if (vers == 0x0600) return 6;
  if (vers != 0x0500) return 0;
  uint16_t build = le16(stream, 8), year = le16(stream, 10);
  if (year < 1994 || build == 2412 || build == 3218 || build == 3321) return 4;
  return 5;
}

CXLSRead::CXLSRead(CXLSReadWrite& book) : book_(book) {}

ReadResult CXLSRead::read(const std::u16string& path) {
  const std::string file = toUtf8(path);
  book_.fileFormat = 0;
  std::ifstream in(file, std::ios::binary);
  if (!in) return {ReadOutcome::NoSuchFile, S_OK, "cannot open " + file};
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  if (storage::isCompoundFile(file)) {
    std::string why;
    auto doc = storage::CompoundFile::parse(std::move(bytes), &why);
    if (!doc) return {ReadOutcome::NotWorkbook, S_OK, file + " is not a readable compound document: " + why};
    // "Workbook" (BIFF8) wins over "Book" (BIFF5, BIFF7).
    auto stream = doc->readStream(u"Workbook");
    if (!stream) stream = doc->readStream(u"Book");
    if (!stream) return {ReadOutcome::NotWorkbook, S_OK, file + " holds no Workbook or Book stream"};
    bytes = std::move(*stream);
  }
  ReadResult result = readStream({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
  stream_ = {};
  return result;
}

ReadResult CXLSRead::readStream(std::span<const uint8_t> stream) {
  stream_ = stream;
  pos_ = 0;
  previous_ = 0;
  version_ = detectVersion(stream);
  book_.fileFormat = version_;
  if (version_ == 0) {
    return {ReadOutcome::UnrecognisedBof, S_OK,
            "the first record (" + hex4(le16(stream, 0)) + ") is not the BOF of a known BIFF version"};
  }
  sheetNames_.clear();
  sheetIndex_ = -1;
  insideSheet_ = false;
  stopped_ = false;
  outcome_ = ReadOutcome::Read;
  codePage_ = 0;
  current_ = nullptr;
  run();
  if (outcome_ == ReadOutcome::Encrypted) return {outcome_, S_OK, "the workbook is encrypted"};
  return {};
}

void CXLSRead::run() {
  const size_t maxLength = version_ >= 6 ? 8224 : 2080;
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
  throwInvalidArg("record " + hex4(r.number) + " at offset " + std::to_string(r.offset) + ": " + what);
}

CWorksheet& CXLSRead::sheet(const Record& r) {
  if (!current_) fail(r, "a sheet record outside a sheet");
  return *current_;
}

CCellStorage& CXLSRead::cells(const Record& r) { return sheet(r).cells().store(); }

void CXLSRead::beginSheet(const Record& r) {
  ++sheetIndex_;
  insideSheet_ = true;
  if (size_t(sheetIndex_) >= sheetNames_.size()) {
    current_ = nullptr;
    fail(r, "a sheet BOF without a sheet name");
  }
  current_ = &book_.worksheets.appendNew(sheetNames_[size_t(sheetIndex_)]);
}

std::u16string CXLSRead::text8(std::span<const uint8_t> bytes) const {
  return decode8(bytes, codePage_);
}

}  // namespace kelda::biff
