// Opening a workbook, and what the interface tells of its sheets and cell formats.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <optional>

#include "kelda/biff/crypto/secret.h"
#include "kelda/capi/handles.h"
#include "kelda/format/date_parts.h"
#include "kelda/model/cell_types.h"
#include "kelda/model/cell_value.h"
#include "kelda/platform/automation/bstr.h"
#include "kelda/platform/automation/error.h"
#include "kelda/platform/codepage/codepage.h"

namespace kelda::capi {
namespace {

// Opens a workbook from a path or from bytes in memory, then answers C callers' questions about
// its sheets, merged ranges, cell formats and the text of single cells. Both ways of opening check
// the options first, then run a reader inside the shared template open, which hands the book out
// only once prepare has filled the sheet names, number formats and categories. Later queries look
// those up by index. The UTF-8 shared strings and the shown-text helper are made on first use
// instead, in mutable members, so a call taking a const book may still write to it.
kelda_status statusOf(const biff::ReadResult& result) {
  switch (result.outcome) {
    case biff::ReadOutcome::Read:
      return KELDA_OK;
    case biff::ReadOutcome::NoSuchFile:
      return KELDA_ERROR_NO_FILE;
    case biff::ReadOutcome::NotWorkbook:
      return KELDA_ERROR_NOT_WORKBOOK;
    case biff::ReadOutcome::UnrecognisedBof:
      return KELDA_ERROR_VERSION;
    case biff::ReadOutcome::WrongPassword:
      return KELDA_ERROR_PASSWORD;
    case biff::ReadOutcome::NeedsPassword:
    case biff::ReadOutcome::EncryptionUnsupported:
      return KELDA_ERROR_ENCRYPTED;
    case biff::ReadOutcome::Failed:
      return result.error == E_OUTOFMEMORY ? KELDA_ERROR_MEMORY : KELDA_ERROR_READ;
  }
  return KELDA_ERROR_READ;
}

// The reader's own message wins; the general text for the status fills in when it left none.
std::string messageOf(const biff::ReadResult& result, const std::string& source) {
  return source + ": " +
         (result.message.empty() ? std::string(kelda_status_text(statusOf(result)))
                                 : result.message);
}

constexpr uint8_t categoryOf(DateParts parts) {
  switch (parts) {
    case DateParts::None:
      return KELDA_FORMAT_NUMBER;
    case DateParts::Date:
      return KELDA_FORMAT_DATE;
    case DateParts::Time:
      return KELDA_FORMAT_TIME;
    case DateParts::DateTime:
      return KELDA_FORMAT_DATETIME;
    case DateParts::Elapsed:
      return KELDA_FORMAT_ELAPSED;
  }
  return KELDA_FORMAT_NUMBER;
}

// Reads with `read` into a new book; the book is handed out only when the read succeeded.
template <class Read>
kelda_status open(kelda_book** out, const std::string& source, Read read) {
  // Tested before the write below, which needs somewhere to go.
  if (!out) return failWith(KELDA_ERROR_ARGUMENT, "no place for the book was given");
  *out = nullptr;
  try {
    auto book = std::make_unique<kelda_book>();
    book->ctl = make<CKeldaCtrl>();
    // The reader fills the workbook inside the book's own control, so the model lives as long as
    // the book does.
    biff::ReadResult result = read(book->ctl->workbook());
    if (!result) return failWith(statusOf(result), messageOf(result, source));
    // Runs while the unique_ptr still owns the book, so an exception here frees it and leaves the
    // caller's pointer null.
    book->prepare();
    *out = book.release();
    return ok();
  } catch (const std::bad_alloc&) {
    // This handler has to come before the next one: bad_alloc derives from std::exception and
    // would otherwise be reported as a read error.
    return failWith(KELDA_ERROR_MEMORY, source + ": out of memory while reading");
  } catch (const std::exception& e) {
    return failWith(KELDA_ERROR_READ, source + ": reading stopped: " + e.what());
  }
}

// The password of a kelda_open_* call (null or "": none). The UTF-16 copy made on the way is
// wiped once the Password holds its own.
std::optional<biff::crypto::Password> passwordOf(const char* utf8) {
  if (!utf8 || !*utf8) return std::nullopt;
  std::u16string units = fromUtf8(utf8);
  std::optional<biff::crypto::Password> password(std::in_place, units);
  // The size is in bytes, not UTF-16 units: a password of six units clears 12 bytes.
  biff::crypto::wipe(units.data(), units.size() * sizeof(char16_t));
  return password;
}

// What a kelda_open_*_with call chose: the fields its options have (by their size), checked.
struct OpenChoices {
  // Borrowed from the caller's options, so it is good only while the opening call runs.
  const char* password = nullptr;
  biff::ReadOptions read;
  std::string refusal;  // why the options cannot be used; empty when they can
};

OpenChoices choicesOf(const kelda_open_options* options) {
  OpenChoices c;
  if (!options) return c;
  // A field counts as present only when the caller's size reaches its last byte: one of 8 bytes at
  // offset 8 needs a size of at least 16. A caller built with a shorter struct therefore never has
  // memory past its end read.
  auto has = [&](size_t offset, size_t bytes) { return options->size >= offset + bytes; };
  if (!has(offsetof(kelda_open_options, password), sizeof options->password)) {
    c.refusal = "the options' size (" + std::to_string(options->size) + ") holds no field";
    return c;
  }
  c.password = options->password;
  // A size that stops before the end of this field keeps the default code page and is no error.
  if (has(offsetof(kelda_open_options, code_page), sizeof options->code_page)) {
    c.read.codePage = options->code_page;
    // Zero skips the support check; it is what kelda_open_file and kelda_open_memory pass.
    if (c.read.codePage != 0 && !codepage::isSupported(c.read.codePage))
      c.refusal =
          "code page " + std::to_string(c.read.codePage) + " is not one the reader supports";
  }
  return c;
}

}  // namespace

// Null for an index past the end is what the interface functions test to report a missing sheet.
const CWorksheet* Book::sheet(size_t index) const {
  return index < workbook().worksheets.size() ? workbook().worksheets.at(index) : nullptr;
}

// Two passes over the table: the first adds up lengths, the second writes. For the strings "ab"
// and "" the starts are 0 and 3, the extra empty text starts at 4, the end is 5, and the buffer
// takes 5 bytes. Each text's length is the next start minus its own minus 1, so "ab" gives 3 - 0 -
// 1 = 2.
void Book::utf8() const {
  // An empty table still leaves two entries, so this test stops a second pass for it too.
  if (!textStart.empty()) return;
  const CSST& sst = workbook().worksheets.sharedStrings();
  // Where each text goes first, then the texts written there: the buffer is made once, at
  // its size (zero-filled, which gives each text its NUL), rather than grown and copied.
  textStart.resize(sst.size() + 2);
  uint64_t at = 0;
  for (size_t i = 0; i < sst.size(); ++i) {
    textStart[i] = at;
    // writeUtf8 must write exactly as many bytes as are counted here, or a text would run over its
    // NUL into the next one.
    at += utf8Length(sst.Get(int64_t(i))) + 1;
  }
  // One empty text more: what cells naming a string the table lacks hold.
  textStart[sst.size()] = at;
  textStart[sst.size() + 1] = at + 1;
  texts.resize(size_t(at + 1));
  for (size_t i = 0; i < sst.size(); ++i)
    writeUtf8(texts.data() + textStart[i], sst.Get(int64_t(i)));
}

// Appends to the vectors, so it is meant to run once, on a new book whose workbook has been read.
// Number formats and categories get one entry each per cell format, which keeps a cell's format
// index good for both.
void Book::prepare() {
  const CXLSReadWrite& book = workbook();
  // textKey and hasText judge indexes by this count while utf8 asks the table itself, so the table
  // must not change size after this.
  sstSize = book.worksheets.sharedStrings().size();
  for (size_t i = 0; i < book.worksheets.size(); ++i)
    sheetNames.push_back(toUtf8(book.worksheets.at(i)->Name()));
  for (size_t i = 0; i < book.cellFormats.size(); ++i) {
    int32_t id = book.cellFormats.at(i)->NumberFormatIndex();
    std::u16string_view format =
        id >= 0 ? book.numberFormats.at(size_t(id)) : std::u16string_view();
    numberFormats.push_back(toUtf8(format));
    categories.push_back(categoryOf(numberFormatDateParts(id, format)));
  }
}

// Relies on the order of the cell type constants: a value type added outside these two bounds
// would be left out of the ranges kelda_sheet_range reports.
bool holdsValue(const StoredCellRef& cell) {
  return cell.type() >= xlCellTypeInteger && cell.type() <= xlCellTypeErrorFormula;
}

CellView cellView(const StoredCellRef& cell) {
  const CellValue v = CellValue::of(cell.type(), cell.value());
  switch (v.kind) {
    case CellValue::Kind::Number:
      return {KELDA_NUMBER, v.number, 0};
    case CellValue::Kind::Text:
      // An index that is negative or too large for 32 bits becomes UINT32_MAX, so -1 does not wrap
      // into some other string's index; Book::textKey then leads it to the empty text.
      return {KELDA_TEXT, 0,
              v.stringIndex >= 0 && v.stringIndex < int64_t(UINT32_MAX) ? uint32_t(v.stringIndex)
                                                                        : UINT32_MAX};
    case CellValue::Kind::Boolean:
      return {KELDA_BOOLEAN, v.isTrue() ? 1.0 : 0.0, 0};
    case CellValue::Kind::Error:
      // The code travels in the number field; fillColumns narrows it back to a byte.
      return {KELDA_ERROR, double(v.errorCode), 0};
    default:
      return {KELDA_BLANK, 0, 0};
  }
}

}  // namespace kelda::capi

using kelda::capi::failWith;

extern "C" kelda_status kelda_open_file_with(const char* path, const kelda_open_options* options,
                                             kelda_book** book) {
  // Cleared before any check, so that a refusal below also leaves the caller with null.
  if (book) *book = nullptr;
  if (!path) return failWith(KELDA_ERROR_ARGUMENT, "no path was given");
  const kelda::capi::OpenChoices choices = kelda::capi::choicesOf(options);
  if (!choices.refusal.empty()) return failWith(KELDA_ERROR_ARGUMENT, choices.refusal);
  std::string source(path);
  return kelda::capi::open(book, source, [&](kelda::CXLSReadWrite& workbook) {
    workbook.fileName = kelda::fromUtf8(source);
    // Kept in a local until read returns, because the reader is given a pointer to it.
    const auto secret = kelda::capi::passwordOf(choices.password);
    kelda::biff::CXLSRead reader(workbook);
    reader.setOptions(choices.read);
    return reader.read(workbook.fileName, secret ? &*secret : nullptr);
  });
}

extern "C" kelda_status kelda_open_memory_with(const void* data, size_t size,
                                               const kelda_open_options* options,
                                               kelda_book** book) {
  if (book) *book = nullptr;
  // Null with a size of zero passes and reaches the reader as zero bytes.
  if (!data && size) return failWith(KELDA_ERROR_ARGUMENT, "no bytes were given");
  const kelda::capi::OpenChoices choices = kelda::capi::choicesOf(options);
  if (!choices.refusal.empty()) return failWith(KELDA_ERROR_ARGUMENT, choices.refusal);
  return kelda::capi::open(book, "the buffer", [&](kelda::CXLSReadWrite& workbook) {
    // A single-sheet file (BIFF2-BIFF4) names its sheet after the file.
    const auto secret = kelda::capi::passwordOf(choices.password);
    kelda::biff::CXLSRead reader(workbook);
    reader.setOptions(choices.read);
    // The bytes are copied into a string, so the caller's buffer is needed only during this call.
    return reader.readFileBytes(std::string(static_cast<const char*>(data), size), u"Sheet1",
                                secret ? &*secret : nullptr);
  });
}

extern "C" kelda_status kelda_open_file(const char* path, const char* password, kelda_book** book) {
  // Giving the full struct size makes choicesOf take both fields.
  const kelda_open_options options{sizeof options, password, 0};
  return kelda_open_file_with(path, &options, book);
}

extern "C" kelda_status kelda_open_memory(const void* data, size_t size, const char* password,
                                          kelda_book** book) {
  const kelda_open_options options{sizeof options, password, 0};
  return kelda_open_memory_with(data, size, &options, book);
}

// Ends the life of the name and format pointers handed out; a walk from kelda_rows_open also
// points into the book and must not be used after this.
extern "C" void kelda_close(kelda_book* book) {
  delete book;
}

extern "C" int kelda_date_system(const kelda_book* book) {
  return book && book->workbook().dateSystem1904 ? 1904 : 1900;
}

extern "C" int kelda_biff_version(const kelda_book* book) {
  // Indexed by the workbook's fileFormat: 5 gives 7 and 6 gives 8. Zero answers for a null book or
  // a format outside the table.
  static constexpr int kVersions[] = {0, 2, 3, 4, 5, 7, 8};
  int format = book ? book->workbook().fileFormat : 0;
  return format >= 0 && format <= 6 ? kVersions[format] : 0;
}

extern "C" size_t kelda_sheet_count(const kelda_book* book) {
  return book ? book->sheetNames.size() : 0;
}

// The pointer is into the book's own string and lasts until kelda_close.
extern "C" const char* kelda_sheet_name(const kelda_book* book, size_t sheet) {
  return book && sheet < book->sheetNames.size() ? book->sheetNames[sheet].c_str() : nullptr;
}

// Compares bytes exactly, so case matters, and the first match wins.
extern "C" long kelda_sheet_index(const kelda_book* book, const char* name) {
  if (!book || !name) return -1;
  for (size_t i = 0; i < book->sheetNames.size(); ++i)
    if (book->sheetNames[i] == name) return long(i);
  return -1;
}

extern "C" int kelda_sheet_visibility(const kelda_book* book, size_t sheet) {
  const kelda::CWorksheet* s = book ? book->sheet(sheet) : nullptr;
  return s ? s->visibility() : -1;
}

extern "C" kelda_status kelda_sheet_range(const kelda_book* book, size_t sheet, int kind,
                                          kelda_range* range) {
  const kelda::CWorksheet* s = book ? book->sheet(sheet) : nullptr;
  if (!s || !range || kind < KELDA_RANGE_CELLS || kind > KELDA_RANGE_GRID)
    return failWith(KELDA_ERROR_ARGUMENT, "kelda_sheet_range: no such sheet, kind or range");
  // KELDA_RANGE_CELLS counts every stored cell, blank ones included; the other kinds count only
  // cells with a value. With values in rows 2 to 5 and columns 1 to 3, the grid kind gives 6 rows
  // by 4 columns from 0,0, and otherwise the result is 4 by 3 from 2,1.
  const kelda::CCellStorage::Range r = s->cells().store().scan([&](const kelda::StoredCellRef& c) {
    return kind == KELDA_RANGE_CELLS || kelda::capi::holdsValue(c);
  });
  if (r.firstRow > r.lastRow) {
    *range = {0, 0, 0, 0};
  } else if (kind == KELDA_RANGE_GRID) {
    *range = {0, 0, uint32_t(r.lastRow) + 1, uint32_t(r.lastCol) + 1};
  } else {
    *range = {r.firstRow, r.firstCol, uint32_t(r.lastRow - r.firstRow) + 1,
              uint32_t(r.lastCol - r.firstCol) + 1};
  }
  return kelda::capi::ok();
}

extern "C" size_t kelda_merged_count(const kelda_book* book, size_t sheet) {
  const kelda::CWorksheet* s = book ? book->sheet(sheet) : nullptr;
  return s ? s->mergedCells().size() : 0;
}

extern "C" kelda_status kelda_merged_range(const kelda_book* book, size_t sheet, size_t index,
                                           kelda_range* range) {
  const kelda::CWorksheet* s = book ? book->sheet(sheet) : nullptr;
  if (!s || !range || index >= s->mergedCells().size())
    return failWith(KELDA_ERROR_ARGUMENT, "kelda_merged_range: no such sheet or merged range");
  const auto& m = s->mergedCells().at(index)->fields();
  // Bounds are kept as the file gave them; a reversed or negative one is put in order.
  int32_t r0 = std::min(m.firstRow, m.lastRow), r1 = std::max(m.firstRow, m.lastRow);
  int32_t c0 = std::min(m.firstCol, m.lastCol), c1 = std::max(m.firstCol, m.lastCol);
  // Only the starts are raised to zero. Rows -2 to 3 become 0 to 3, a count of 4; rows -5 to -2
  // end before the start and give a count of 0.
  r0 = std::max(r0, 0);
  c0 = std::max(c0, 0);
  *range = {uint32_t(r0), uint32_t(c0), r1 >= r0 ? uint32_t(r1 - r0 + 1) : 0,
            c1 >= c0 ? uint32_t(c1 - c0 + 1) : 0};
  return kelda::capi::ok();
}

extern "C" size_t kelda_format_count(const kelda_book* book) {
  return book ? book->categories.size() : 0;
}

extern "C" const char* kelda_format_number_format(const kelda_book* book, size_t format) {
  return book && format < book->numberFormats.size() ? book->numberFormats[format].c_str()
                                                     : nullptr;
}

// A format the book lacks gives -1 here, while Book::category gives 0 for it.
extern "C" int kelda_format_category(const kelda_book* book, size_t format) {
  return book && format < book->categories.size() ? book->categories[format] : -1;
}

extern "C" kelda_status kelda_cell_text(const kelda_book* book, size_t sheet, uint32_t row,
                                        uint32_t col, char* buffer, size_t size, size_t* length) {
  using namespace kelda::capi;
  if (!book) return failWith(KELDA_ERROR_ARGUMENT, "no workbook");
  const kelda::CWorksheet* ws = book->sheet(sheet);
  if (!ws) return failWith(KELDA_ERROR_ARGUMENT, "no sheet " + std::to_string(sheet));
  std::string text;
  // A cell that is not stored leaves the text empty and is not an error.
  if (auto cell = ws->cells().store().find(row, col)) {
    if (!book->shown) book->shown = std::make_unique<kelda::ShownText>(book->workbook());
    book->shown->append(cell->type(), cell->value(), cell->formatIndex(), text);
  }
  // The full length without the NUL, set even when the text gets cut, so a caller can retry with
  // length + 1 bytes.
  if (length) *length = text.size();
  // With no room at all the buffer is not touched, so it may be null; this also keeps size - 1
  // below from wrapping.
  if (size == 0)
    return text.empty() ? ok() : failWith(KELDA_ERROR_BUFFER, "the buffer is too small");
  size_t n = std::min(text.size(), size - 1);
  // Cut between characters: not inside a UTF-8 sequence.
  while (n > 0 && n < text.size() && (uint8_t(text[n]) & 0xC0) == 0x80) --n;
  // For "aé", 3 bytes, and a size of 3, n starts at 2, where the second byte of "é" lies, and
  // drops to 1, so the buffer gets "a" and its NUL.
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  if (n < text.size()) return failWith(KELDA_ERROR_BUFFER, "the buffer is too small for the text");
  return ok();
}
