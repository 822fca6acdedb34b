// Columns by type: what each column of a window holds, the workbook's texts as one table, and
// a window's texts as indices into it. With these a caller reads only the arrays its columns
// need and decodes each distinct text once.
#include <cmath>
#include <limits>
#include <new>

#include "kelda/capi/handles.h"
#include "kelda/model/worksheet.h"

namespace kelda::capi {
namespace {

// Whether a number converts to a 64-bit integer without change (as a column of whole numbers
// becomes an integer column in a data frame).
bool isWhole(double x) {
  // The finite test is needed because floor leaves an infinity unchanged. The bound is 2^63 and is
  // excluded, being one more than the largest int64_t. So 3.0 is whole, 3.5 and 1e300 are not.
  return std::isfinite(x) && std::floor(x) == x && std::fabs(x) < 9223372036854775808.0;
}

// Calls visit(columnInWindow, rowInWindow, cell) for each stored cell of the window.
template <class F>
void forEachInWindow(const CWorksheet& sheet, const kelda_range& w, F&& visit) {
  // The store is walked by row, so columns are filtered cell by cell. With first_col 2 and ncols
  // 3, endCol is 5 and a cell in column 4 is visited as column 2. The caller must have checked the
  // window with windowInSheet first: the cast of the row to uint16_t would otherwise wrap to
  // another row.
  const CCellStorage& store = sheet.cells().store();
  const uint32_t endCol = w.first_col + w.ncols;
  for (uint32_t r = 0; r < w.nrows; ++r) {
    store.forEachInRow(uint16_t(w.first_row + r), [&](const StoredCellRef& cell) {
      const uint32_t col = cell.place().col;
      if (col >= w.first_col && col < endCol) visit(col - w.first_col, r, cell);
    });
  }
}

}  // namespace
}  // namespace kelda::capi

using kelda::capi::failWith;

extern "C" kelda_status kelda_column_infos(const kelda_book* book, size_t sheet,
                                           const kelda_range* window, kelda_column_info* infos) {
  const kelda::CWorksheet* s = book ? book->sheet(sheet) : nullptr;
  // A window without columns needs no array, so infos may be null then.
  if (!s || !window || (!infos && window->ncols))
    return failWith(KELDA_ERROR_ARGUMENT, "kelda_column_infos: no such sheet or no place");
  if (!kelda::capi::windowInSheet(*window))
    return failWith(KELDA_ERROR_ARGUMENT, "kelda_column_infos: the window leaves the sheet");
  // The visit below only increments and sets bits, so whatever the caller's memory held must be
  // cleared first.
  for (uint32_t c = 0; c < window->ncols; ++c) infos[c] = kelda_column_info{};
  kelda::capi::forEachInWindow(*s, *window, [&](uint32_t c, uint32_t, const auto& cell) {
    kelda_column_info& info = infos[c];
    const kelda::capi::CellView v = kelda::capi::cellView(cell);
    ++info.kinds[v.kind];
    if (v.kind == KELDA_NUMBER) {
      // A bit set: a column that mixes formats of several categories ends with several bits on.
      info.categories |= 1u << book->category(cell.formatIndex());
      if (kelda::capi::isWhole(v.number)) ++info.whole_numbers;
    }
  });
  // Empty cells are not stored and so never visited; their count is what the stored kinds leave
  // over. Ten rows with six numbers and one blank give three empty. The sum relies on the stored
  // kinds being consecutive from KELDA_BLANK to KELDA_ERROR.
  for (uint32_t c = 0; c < window->ncols; ++c) {
    uint32_t stored = 0;
    for (int k = KELDA_BLANK; k <= KELDA_ERROR; ++k) stored += infos[c].kinds[k];
    infos[c].kinds[KELDA_EMPTY] = window->nrows - stored;
  }
  return kelda::capi::ok();
}

extern "C" kelda_status kelda_text_table(const kelda_book* book, const char** texts,
                                         const uint64_t** starts, size_t* count) {
  if (!book || !texts || !starts || !count)
    return failWith(KELDA_ERROR_ARGUMENT, "kelda_text_table: no book or no place");
  // Text indices are handed out as int32_t, with -1 for no text, so a larger table could not be
  // addressed.
  if (book->textCount() > size_t(std::numeric_limits<int32_t>::max()))
    return failWith(KELDA_ERROR_LIMIT, "kelda_text_table: more texts than an int32_t counts");
  try {
    // Called for its effect: texts and textStart are read only after it. If memory runs out, the
    // caller's three places are left unwritten. On success they point into the book's own buffers,
    // which the caller must not free.
    book->utf8();
  } catch (const std::bad_alloc&) {
    return failWith(KELDA_ERROR_MEMORY, "kelda_text_table: out of memory");
  }
  *texts = book->texts.data();
  *starts = book->textStart.data();
  *count = book->textCount();
  return kelda::capi::ok();
}

extern "C" kelda_status kelda_text_table_utf16(const kelda_book* book, const uint16_t** units,
                                               const uint32_t** ends, size_t* count) {
  if (!book || !units || !ends || !count)
    return failWith(KELDA_ERROR_ARGUMENT, "kelda_text_table_utf16: no book or no place");
  if (book->textCount() > size_t(std::numeric_limits<int32_t>::max()))
    return failWith(KELDA_ERROR_LIMIT, "kelda_text_table_utf16: more texts than an int32_t counts");
  // No conversion happens here: the caller gets the shared-string table's own storage, lent for as
  // long as the book keeps it.
  const kelda::CSST& sst = book->workbook().worksheets.sharedStrings();
  // The cast below reads char16_t storage as uint16_t, which needs both to have the same size.
  static_assert(sizeof(char16_t) == sizeof(uint16_t));
  *units = reinterpret_cast<const uint16_t*>(sst.units().data());
  *ends = sst.ends().data();
  *count = sst.size();
  return kelda::capi::ok();
}

extern "C" kelda_status kelda_read_text_indices(const kelda_book* book, size_t sheet,
                                                const kelda_range* window, int32_t* indices) {
  const kelda::CWorksheet* s = book ? book->sheet(sheet) : nullptr;
  // Widened before multiplying, so that the product is not cut to 32 bits.
  const size_t n = window ? size_t(window->nrows) * window->ncols : 0;
  if (!s || !window || (!indices && n))
    return failWith(KELDA_ERROR_ARGUMENT, "kelda_read_text_indices: no such sheet or no place");
  if (!kelda::capi::windowInSheet(*window))
    return failWith(KELDA_ERROR_ARGUMENT, "kelda_read_text_indices: the window leaves the sheet");
  if (book->textCount() > size_t(std::numeric_limits<int32_t>::max()))
    return failWith(KELDA_ERROR_LIMIT,
                    "kelda_read_text_indices: more texts than an int32_t counts");
  // Every position starts as "no text"; the visit then overwrites only those that hold one.
  std::fill_n(indices, n, int32_t(-1));
  kelda::capi::forEachInWindow(*s, *window, [&](uint32_t c, uint32_t r, const auto& cell) {
    const kelda::capi::CellView v = kelda::capi::cellView(cell);
    // The output goes column by column: with three rows, column 2, row 1 lands at 2 * 3 + 1 = 7.
    if (v.kind == KELDA_TEXT)
      indices[size_t(c) * window->nrows + r] = int32_t(book->textKey(v.sst));
  });
  return kelda::capi::ok();
}
