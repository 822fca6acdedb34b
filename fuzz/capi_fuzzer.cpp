// Arbitrary bytes as a whole file opened through the C interface, then every sheet read in
// columns and row by row: whatever the bytes, each call returns a status and touches only its
// buffers.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "kelda/kelda.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kelda_book* book = nullptr;
  if (kelda_open_memory(data, size, nullptr, &book) != KELDA_OK) {
    if (book || !*kelda_last_error()) std::abort();
    return 0;
  }
  for (size_t s = 0; s < kelda_sheet_count(book); ++s) {
    if (!kelda_sheet_name(book, s)) std::abort();
    kelda_range used;
    if (kelda_sheet_range(book, s, KELDA_RANGE_CELLS, &used) != KELDA_OK) std::abort();
    kelda_columns* cols = nullptr;
    if (kelda_sheet_columns(book, s, &used, &cols) != KELDA_OK) std::abort();
    const size_t n = size_t(used.nrows) * used.ncols;
    for (size_t i = 0; i < n; ++i) {
      if (cols->kinds[i] > KELDA_ERROR) std::abort();
      if (cols->kinds[i] == KELDA_TEXT &&
          cols->text_offset[i] + cols->text_length[i] > cols->text_size)
        std::abort();
      if (cols->categories[i] > KELDA_FORMAT_ELAPSED) std::abort();
    }
    kelda_columns_free(cols);
    // The typed calls agree with the columns: counts add up to the window, indices name
    // texts of the table.
    std::vector<kelda_column_info> infos(used.ncols);
    if (kelda_column_infos(book, s, &used, infos.data()) != KELDA_OK) std::abort();
    for (const kelda_column_info& info : infos) {
      uint64_t all = 0;
      for (uint32_t k : info.kinds) all += k;
      if (all != used.nrows || info.whole_numbers > info.kinds[KELDA_NUMBER]) std::abort();
    }
    const char* texts;
    const uint64_t* starts;
    size_t ntexts;
    if (kelda_text_table(book, &texts, &starts, &ntexts) != KELDA_OK || ntexts == 0) std::abort();
    std::vector<int32_t> indices(n);
    if (kelda_read_text_indices(book, s, &used, indices.data()) != KELDA_OK) std::abort();
    for (int32_t i : indices)
      if (i < -1 || i >= int32_t(ntexts) || (i >= 0 && texts[starts[i + 1] - 1] != '\0'))
        std::abort();
    for (size_t m = 0; m < kelda_merged_count(book, s); ++m) {
      kelda_range merged;
      if (kelda_merged_range(book, s, m, &merged) != KELDA_OK) std::abort();
    }
    kelda_rows* rows = nullptr;
    if (kelda_rows_open(book, s, &rows) != KELDA_OK) std::abort();
    uint32_t row;
    const kelda_cell* cells;
    size_t count;
    while (kelda_rows_next(rows, &row, &cells, &count))
      for (size_t k = 0; k < count; ++k)
        if (!cells[k].text || cells[k].text[cells[k].text_size] != '\0') std::abort();
    kelda_rows_close(rows);
  }
  kelda_close(book);
  return 0;
}
