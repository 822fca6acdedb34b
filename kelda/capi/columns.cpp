// Cells in bulk: a window of a sheet into column arrays, and the rows of a sheet one by one.
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>

#include "kelda/capi/handles.h"
#include "kelda/model/worksheet.h"

namespace kelda::capi {
namespace {

// A text placed in the window's buffer: where it comes from and where it goes.
struct Placed {
  const char* source;
  size_t size;
  uint64_t at;
};

// The texts a window's buffer gets: where each comes from and goes, and the texts converted
// for the window alone.
struct WindowTexts {
  std::vector<Placed> placed;
  std::unordered_map<uint32_t, std::string> converted;  // by text key (nodes stay put)
};

// Fills every array of `cols` but the text; returns the texts to copy into it.
WindowTexts fillColumns(const Book& book, const CWorksheet& sheet, kelda_columns& cols) {
  const size_t n = size_t(cols.nrows) * cols.ncols;
  if (cols.kinds) std::memset(cols.kinds, 0, n);
  if (cols.numbers) std::fill_n(cols.numbers, n, std::numeric_limits<double>::quiet_NaN());
  if (cols.booleans) std::memset(cols.booleans, 0, n);
  if (cols.errors) std::memset(cols.errors, 0, n);
  if (cols.categories) std::memset(cols.categories, 0, n);
  if (cols.formats) std::fill_n(cols.formats, n, uint16_t(0));
  if (cols.text_offset) std::fill_n(cols.text_offset, n, uint64_t(0));
  if (cols.text_length) std::fill_n(cols.text_length, n, uint32_t(0));

  // Shared strings are placed once per call. For a window of many cells, arrays the size of
  // the table (made once per book) mark what this call placed with a new stamp; a window of
  // few cells beside a large table keeps a map of its own instead, so that reading a header
  // row does not make those arrays.
  const bool fewCells = n < (book.textCount() + 1) / 8;
  std::unordered_map<uint32_t, uint64_t> placedHere;
  if (!fewCells) {
    if (book.placedStamp.size() != book.textCount() + 1) {
      book.placedStamp.assign(book.textCount() + 1, 0);
      book.placedAt.assign(book.textCount() + 1, 0);
    }
    if (++book.stamp == 0) {
      std::fill(book.placedStamp.begin(), book.placedStamp.end(), 0);
      book.stamp = 1;
    }
  }
  // A window of few cells beside a table not yet made into UTF-8 converts only its own
  // texts (a header row beside 300,000 shared strings), each once.
  const bool ownTexts = fewCells && !book.utf8Made();
  WindowTexts out;
  auto& converted = out.converted;
  auto textOf = [&](uint32_t sst) -> std::string_view {
    if (!ownTexts) return book.text(sst);
    auto [it, added] = converted.try_emplace(book.textKey(sst));
    if (added && size_t(sst) < book.sstSize)
      it->second = toUtf8(book.workbook().worksheets.sharedStrings().Get(sst));
    return it->second;
  };
  std::vector<Placed>& placed = out.placed;
  uint64_t size = 0;
  // Where the text of shared string `key` is in the window's buffer, placing it there first.
  auto place = [&](uint32_t key, std::string_view text) {
    bool fresh;
    uint64_t* at;
    if (fewCells) {
      auto [it, added] = placedHere.try_emplace(key, size);
      fresh = added;
      at = &it->second;
    } else {
      fresh = book.placedStamp[key] != book.stamp;
      book.placedStamp[key] = book.stamp;
      at = &book.placedAt[key];
      if (fresh) *at = size;
    }
    if (fresh) {
      placed.push_back({text.data(), text.size(), size});
      size += text.size() + 1;
    }
    return *at;
  };
  const uint32_t firstCol = cols.first_col, endCol = cols.first_col + cols.ncols;
  const CCellStorage& store = sheet.cells().store();
  for (uint32_t r = 0; r < cols.nrows; ++r) {
    store.forEachInRow(uint16_t(cols.first_row + r), [&](const StoredCellRef& cell) {
      const uint32_t col = cell.place().col;
      if (col < firstCol || col >= endCol) return;
      const size_t i = size_t(col - firstCol) * cols.nrows + r;
      const CellView v = cellView(cell);
      if (cols.kinds) cols.kinds[i] = v.kind;
      if (cols.formats) cols.formats[i] = uint16_t(cell.formatIndex());
      if (cols.categories) cols.categories[i] = book.category(cell.formatIndex());
      switch (v.kind) {
        case KELDA_NUMBER:
          if (cols.numbers) cols.numbers[i] = v.number;
          break;
        case KELDA_BOOLEAN:
          if (cols.booleans) cols.booleans[i] = uint8_t(v.number);
          break;
        case KELDA_ERROR:
          if (cols.errors) cols.errors[i] = uint8_t(v.number);
          break;
        case KELDA_TEXT: {
          // A text naming a shared string the table lacks is empty, placed like the others.
          std::string_view text = textOf(v.sst);
          const size_t length = text.size();
          const uint64_t at = place(book.textKey(v.sst), text);
          if (cols.text_offset) cols.text_offset[i] = at;
          if (cols.text_length) cols.text_length[i] = uint32_t(length);
          break;
        }
        default:
          break;
      }
    });
  }
  cols.text_size = size_t(size);
  return out;
}

void copyTexts(const WindowTexts& texts, char* text) {
  for (const Placed& p : texts.placed) {
    if (p.size) std::memcpy(text + p.at, p.source, p.size);  // an empty text may have no bytes
    text[p.at + p.size] = '\0';
  }
}

bool validWindow(const kelda_columns& cols) {
  return windowInSheet({cols.first_row, cols.first_col, cols.nrows, cols.ncols});
}

// A kelda_columns whose arrays the library owns.
struct OwnedColumns : kelda_columns {
  std::vector<uint8_t> kindArray, booleanArray, errorArray, categoryArray;
  std::vector<double> numberArray;
  std::vector<uint16_t> formatArray;
  std::vector<uint64_t> offsetArray;
  std::vector<uint32_t> lengthArray;
  std::vector<char> textArray;
};

}  // namespace
}  // namespace kelda::capi

struct kelda_rows {
  const kelda_book* book;
  const kelda::CCellStorage* store;
  uint32_t next;
  uint32_t end;
  std::vector<kelda_cell> cells;
};

using kelda::capi::failWith;

extern "C" kelda_status kelda_read_columns(const kelda_book* book, size_t sheet,
                                           kelda_columns* cols) {
  const kelda::CWorksheet* s = book ? book->sheet(sheet) : nullptr;
  if (!s || !cols) return failWith(KELDA_ERROR_ARGUMENT, "kelda_read_columns: no such sheet");
  if (!kelda::capi::validWindow(*cols))
    return failWith(KELDA_ERROR_ARGUMENT, "kelda_read_columns: the window leaves the sheet");
  try {
    auto texts = kelda::capi::fillColumns(*book, *s, *cols);
    if (!cols->text) return kelda::capi::ok();
    if (cols->text_capacity < cols->text_size)
      return failWith(KELDA_ERROR_BUFFER, "kelda_read_columns: the texts need " +
                                              std::to_string(cols->text_size) + " bytes");
    kelda::capi::copyTexts(texts, cols->text);
    return kelda::capi::ok();
  } catch (const std::bad_alloc&) {
    return failWith(KELDA_ERROR_MEMORY, "kelda_read_columns: out of memory");
  }
}

extern "C" kelda_status kelda_sheet_columns(const kelda_book* book, size_t sheet,
                                            const kelda_range* window, kelda_columns** out) {
  if (!out) return failWith(KELDA_ERROR_ARGUMENT, "kelda_sheet_columns: no place for the columns");
  *out = nullptr;
  const kelda::CWorksheet* s = book ? book->sheet(sheet) : nullptr;
  if (!s || !window) return failWith(KELDA_ERROR_ARGUMENT, "kelda_sheet_columns: no such sheet");
  try {
    auto owned = std::make_unique<kelda::capi::OwnedColumns>();
    kelda::capi::OwnedColumns& c = *owned;
    static_cast<kelda_columns&>(c) = kelda_columns{};
    c.first_row = window->first_row;
    c.first_col = window->first_col;
    c.nrows = window->nrows;
    c.ncols = window->ncols;
    if (!kelda::capi::validWindow(c))
      return failWith(KELDA_ERROR_ARGUMENT, "kelda_sheet_columns: the window leaves the sheet");
    // At least one entry each, so that no array is null.
    const size_t n = std::max<size_t>(size_t(c.nrows) * c.ncols, 1);
    c.kindArray.resize(n);
    c.booleanArray.resize(n);
    c.errorArray.resize(n);
    c.categoryArray.resize(n);
    c.numberArray.resize(n);
    c.formatArray.resize(n);
    c.offsetArray.resize(n);
    c.lengthArray.resize(n);
    c.kinds = c.kindArray.data();
    c.booleans = c.booleanArray.data();
    c.errors = c.errorArray.data();
    c.categories = c.categoryArray.data();
    c.numbers = c.numberArray.data();
    c.formats = c.formatArray.data();
    c.text_offset = c.offsetArray.data();
    c.text_length = c.lengthArray.data();
    auto texts = kelda::capi::fillColumns(*book, *s, c);
    c.textArray.resize(std::max<size_t>(c.text_size, 1));
    c.text = c.textArray.data();
    c.text_capacity = c.textArray.size();
    kelda::capi::copyTexts(texts, c.text);
    *out = owned.release();
    return kelda::capi::ok();
  } catch (const std::bad_alloc&) {
    return failWith(KELDA_ERROR_MEMORY, "kelda_sheet_columns: out of memory");
  }
}

extern "C" void kelda_columns_free(kelda_columns* cols) {
  delete static_cast<kelda::capi::OwnedColumns*>(cols);
}

extern "C" kelda_status kelda_rows_open(const kelda_book* book, size_t sheet, kelda_rows** rows) {
  if (!rows) return failWith(KELDA_ERROR_ARGUMENT, "kelda_rows_open: no place for the walk");
  *rows = nullptr;
  const kelda::CWorksheet* s = book ? book->sheet(sheet) : nullptr;
  if (!s) return failWith(KELDA_ERROR_ARGUMENT, "kelda_rows_open: no such sheet");
  try {
    book->utf8();  // the texts the walk hands out, made here where running out can be said
    const kelda::CCellStorage& store = s->cells().store();
    kelda::CCellStorage::Range used = store.scan();
    uint32_t end = store.cellCount() ? uint32_t(used.lastRow) + 1 : 0;
    uint32_t first = store.cellCount() ? used.firstRow : 0;
    *rows = new kelda_rows{book, &store, first, end, {}};
    return kelda::capi::ok();
  } catch (const std::bad_alloc&) {
    return failWith(KELDA_ERROR_MEMORY, "kelda_rows_open: out of memory");
  }
}

extern "C" int kelda_rows_next(kelda_rows* rows, uint32_t* row, const kelda_cell** cells,
                               size_t* ncells) {
  if (!rows) return 0;
  rows->cells.clear();
  while (rows->next < rows->end && rows->cells.empty()) {
    const uint32_t r = rows->next++;
    rows->store->forEachInRow(uint16_t(r), [&](const kelda::StoredCellRef& cell) {
      const kelda::capi::CellView v = kelda::capi::cellView(cell);
      kelda_cell c{cell.place().col,
                   v.kind,
                   rows->book->category(cell.formatIndex()),
                   uint16_t(cell.formatIndex()),
                   0,
                   "",
                   0};
      if (v.kind == KELDA_TEXT) {
        c.text = rows->book->textPointer(v.sst);
        c.text_size = rows->book->text(v.sst).size();
      } else if (v.kind != KELDA_BLANK) {
        c.number = v.number;
      }
      rows->cells.push_back(c);
    });
    if (!rows->cells.empty() && row) *row = r;
  }
  if (rows->cells.empty()) return 0;
  if (cells) *cells = rows->cells.data();
  if (ncells) *ncells = rows->cells.size();
  return 1;
}

extern "C" void kelda_rows_close(kelda_rows* rows) {
  delete rows;
}
