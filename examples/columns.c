/* The C interface (kelda/kelda.h): writes a small table from columns, then reads it back
 * whole into column buffers and row by row. Usage: example_columns OUT.xls */
#include <stdio.h>
#include <string.h>

#include "kelda/kelda.h"

#define ROWS 5

/* Returns 1 so that a caller can report and leave in one statement. */
static int fail(const char* what) {
  fprintf(stderr, "%s: %s\n", what, kelda_last_error());
  return 1;
}

/* The arrays run column by column: row r of column c is at c * ROWS + r. B3 is therefore entry 5 +
   2 = 7 and holds 9. */
static int writeTable(const char* path) {
  static const char* const names[ROWS] = {"one", "two", "three", "four", "five"};
  uint8_t kinds[2 * ROWS];
  double numbers[2 * ROWS];
  uint64_t offsets[2 * ROWS];
  uint32_t lengths[2 * ROWS];
  uint16_t formats[2 * ROWS] = {0};
  /* The names are packed without closing zeros, 19 bytes in all; offset and length mark each one,
     so "three" is at 6 with length 5. */
  char text[64];
  size_t used = 0, sheet;
  uint16_t bold;
  kelda_columns cols;
  kelda_writer* w;
  int r;
  if (kelda_writer_new(&w) != KELDA_OK) return fail("new");
  kelda_writer_add_sheet(w, "Squares", &sheet);
  kelda_writer_add_format(w, "0.0", KELDA_FONT_BOLD, &bold);
  for (r = 0; r < ROWS; ++r) {
    kinds[r] = KELDA_TEXT; /* column A: names */
    offsets[r] = used;
    lengths[r] = (uint32_t)strlen(names[r]);
    memcpy(text + used, names[r], lengths[r]);
    used += lengths[r];
    kinds[ROWS + r] = KELDA_NUMBER; /* column B: squares, bold */
    numbers[ROWS + r] = (r + 1) * (r + 1);
    formats[ROWS + r] = bold;
  }
  /* Zeroed first so that members not set below are null or 0 rather than stray stack contents. */
  memset(&cols, 0, sizeof cols);
  cols.nrows = ROWS;
  cols.ncols = 2;
  cols.kinds = kinds;
  cols.numbers = numbers;
  cols.formats = formats;
  cols.text_offset = offsets;
  cols.text_length = lengths;
  cols.text = text;
  cols.text_size = used;
  if (kelda_writer_put_columns(w, sheet, &cols) != KELDA_OK) return fail("put");
  kelda_writer_set_column_width(w, sheet, 0, 0, 12);
  if (kelda_writer_save(w, path) != KELDA_OK) return fail("save");
  kelda_writer_free(w);
  return 0;
}

int main(int argc, char** argv) {
  kelda_book* book;
  kelda_range used;
  kelda_columns* cols;
  kelda_rows* rows;
  uint32_t row, r;
  const kelda_cell* cells;
  size_t n;
  double sum = 0;
  if (argc != 2) {
    fprintf(stderr, "usage: %s OUT.xls\n", argv[0]);
    return 2;
  }
  if (writeTable(argv[1])) return 1;
  if (kelda_open_file(argv[1], NULL, &book) != KELDA_OK) return fail(argv[1]);
  printf("%s: %zu sheet(s), first \"%s\", interface version %d\n", argv[1], kelda_sheet_count(book),
         kelda_sheet_name(book, 0), kelda_abi_version());

  /* The whole used range in one call: column B is the second run of nrows entries. */
  kelda_sheet_range(book, 0, KELDA_RANGE_VALUES, &used);
  if (kelda_sheet_columns(book, 0, &used, &cols) != KELDA_OK) return fail("columns");
  /* The offset comes from the nrows that was read back, not from ROWS. The squares 1, 4, 9, 16 and
     25 add up to 55. */
  for (r = 0; r < cols->nrows; ++r) sum += cols->numbers[cols->nrows + r];
  printf("sum of column B = %g (format \"%s\")\n", sum,
         kelda_format_number_format(book, cols->formats[cols->nrows]));
  /* Freed after the printf above, which still reads the format index from these buffers. */
  kelda_columns_free(cols);

  /* Row by row. */
  kelda_rows_open(book, 0, &rows);
  /* The test for two cells guards cells[1]; rows with another count are passed over. */
  while (kelda_rows_next(rows, &row, &cells, &n))
    if (n == 2) printf("%s = %g\n", cells[0].text, cells[1].number);
  kelda_rows_close(rows);
  kelda_close(book);
  return 0;
}
