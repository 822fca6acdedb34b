/* The C interface of kelda.h, driven as a C program (built as C99 and as C++): a workbook
 * written from columns and read back through every reading function, the failures each
 * function reports, and (given the corpus folder) every corpus file opened from its path and
 * from its bytes alike. Usage: test_capi OUT_DIR [CORPUS_DIR] */
#include <dirent.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "kelda/kelda.h"

/* Counts the failed checks of the whole run; main turns it into the exit status. */
static int failures;

/* A failed check is counted and the run goes on, so code that needs the result must test for it
   separately. The condition is evaluated exactly once in every build, which matters because many
   checks contain the call under test. The do-while makes the macro a single statement, usable
   after an if without braces. */
#define CHECK(cond)                                                            \
  do {                                                                         \
    if (!(cond)) {                                                             \
      fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
      ++failures;                                                              \
    }                                                                          \
  } while (0)

/* The test sheet: 4 rows by 5 columns, column after column. Column 0 numbers (one a date),
 * 1 texts (two alike, one empty text, one non-ASCII), 2 booleans and a blank, 3 errors,
 * 4 empty but for a blank cell in its last row. */
enum { ROWS = 4, COLS = 5, CELLS = ROWS * COLS };
/* The cell at (row, col) has index col * ROWS + row in this and the other arrays: the date at (2,
   0) is 2, the blank at (2, 2) is 10 and the one at (3, 4) is 19. */
static const uint8_t kKinds[CELLS] = {
    KELDA_NUMBER,  KELDA_NUMBER,  KELDA_NUMBER, KELDA_NUMBER, /* column 0 */
    KELDA_TEXT,    KELDA_TEXT,    KELDA_TEXT,   KELDA_TEXT,   /* column 1 */
    KELDA_BOOLEAN, KELDA_BOOLEAN, KELDA_BLANK,  KELDA_EMPTY,  /* column 2 */
    KELDA_ERROR,   KELDA_ERROR,   KELDA_ERROR,  KELDA_EMPTY,  /* column 3 */
    KELDA_EMPTY,   KELDA_EMPTY,   KELDA_EMPTY,  KELDA_BLANK,  /* column 4 */
};
/* Only the first four values belong to number cells. The last of these is a real 0, which must
   come back as a number and not as an empty cell. */
static const double kNumbers[CELLS] = {1.5, -2e300, 45292, 0, 0, 0, 0, 0, 0, 0,
                                       0,   0,      0,     0, 0, 0, 0, 0, 0, 0};
static const uint8_t kBooleans[CELLS] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 0};
static const uint8_t kErrors[CELLS] = {0, 0, 0, 0, 0,          0,        0,        0,
                                       0, 0, 0, 0, KELDA_DIV0, KELDA_NA, KELDA_REF};
/* Indexed by row alone, unlike the other arrays. The second text is UTF-8: 8 characters in 11
   bytes, and all lengths in the interface checked here count bytes. */
static const char* const kTexts[ROWS] = {"alpha", "Z\xc3\xbcrich \xe2\x82\xac", "alpha", ""};

/* Puts the texts end to end without terminators, so only offset and length mark them out: offsets
   0, 5, 16 and 21, size 21. "alpha" is stored twice here, although reading back gives it once. The
   caller's blob of 64 bytes must have room for them all. */
static void buildTexts(char* blob, uint64_t* offsets, uint32_t* lengths, size_t* size) {
  size_t at = 0;
  for (int r = 0; r < ROWS; ++r) {
    size_t n = strlen(kTexts[r]);
    memcpy(blob + at, kTexts[r], n);
    offsets[ROWS + r] = at;
    lengths[ROWS + r] = (uint32_t)n;
    at += n;
  }
  *size = at;
}

static void writeBook(const char* path) {
  kelda_writer* w = NULL;
  /* 99 is no index the writer should give, so the checks for 0 and 1 also show that the calls
     stored a result. */
  size_t data = 99, hidden = 99;
  uint16_t dateFormat = 0, boldFormat = 0, again = 0;
  uint16_t formats[CELLS] = {0};
  char blob[64];
  uint64_t offsets[CELLS] = {0};
  uint32_t lengths[CELLS] = {0};
  kelda_columns cols;
  /* First row, first column, rows, columns: the merge covers rows 0 and 1 of columns 3 and 4. */
  kelda_range merge = {0, 3, 2, 2};

  CHECK(kelda_writer_new(&w) == KELDA_OK);
  CHECK(kelda_writer_add_sheet(w, "Data", &data) == KELDA_OK && data == 0);
  CHECK(kelda_writer_add_sheet(w, "Hidden", &hidden) == KELDA_OK && hidden == 1);
  CHECK(kelda_writer_set_sheet_visibility(w, hidden, KELDA_HIDDEN) == KELDA_OK);
  CHECK(kelda_writer_add_format(w, "yyyy-mm-dd", 0, &dateFormat) == KELDA_OK);
  CHECK(kelda_writer_add_format(w, NULL, KELDA_FONT_BOLD, &boldFormat) == KELDA_OK);
  /* Asking again for an equal format must give the same index, not a second entry. */
  CHECK(kelda_writer_add_format(w, "yyyy-mm-dd", 0, &again) == KELDA_OK && again == dateFormat);
  CHECK(dateFormat != boldFormat && dateFormat != 0);
  /* The date format is what makes 45292 read back as a date; the cell's kind stays KELDA_NUMBER.
     The blank cells get a format as they have no value to carry. */
  formats[2] = dateFormat;
  formats[4] = boldFormat;
  formats[10] = boldFormat; /* the blank cells */
  formats[19] = boldFormat;

  /* Zeroing sets the window's first row and column to 0 and leaves every unused pointer null. */
  memset(&cols, 0, sizeof cols);
  cols.nrows = ROWS;
  cols.ncols = COLS;
  /* The casts drop const because one struct serves both ways: the writer is given these arrays as
     input, while kelda_read_columns fills them. */
  cols.kinds = (uint8_t*)kKinds;
  cols.numbers = (double*)kNumbers;
  cols.booleans = (uint8_t*)kBooleans;
  cols.errors = (uint8_t*)kErrors;
  cols.formats = formats;
  cols.text_offset = offsets;
  cols.text_length = lengths;
  cols.text = blob;
  buildTexts(blob, offsets, lengths, &cols.text_size);
  CHECK(kelda_writer_put_columns(w, data, &cols) == KELDA_OK);
  CHECK(kelda_writer_set_column_width(w, data, 1, 2, 20) == KELDA_OK);
  CHECK(kelda_writer_merge(w, data, &merge) == KELDA_OK);
  /* Reading must report 1904 again; the date cell still holds the same number, 45292. */
  CHECK(kelda_writer_set_date_system(w, 1904) == KELDA_OK);
  CHECK(kelda_writer_save(w, path) == KELDA_OK);
  kelda_writer_free(w);
}

/* Each way a writer call refuses, with the status it gives and a message. */
static void writerFailures(const char* dir) {
  kelda_writer* w = NULL;
  size_t sheet = 0;
  uint16_t format = 0;
  uint8_t kind = KELDA_NUMBER, textKind = KELDA_TEXT, badKind = 17;
  double nan = NAN;
  uint64_t offset = 5;
  uint32_t length = 10;
  char path[4096];
  kelda_columns number, text, bad, outside;
  kelda_range one = {0, 0, 1, 1};
  CHECK(kelda_writer_new(&w) == KELDA_OK);
  /* The only save tried before a sheet exists, as a workbook without sheets is refused. The path
     is valid, so the status can't come from the file system. */
  snprintf(path, sizeof path, "%s/no-sheets.xls", dir);
  CHECK(kelda_writer_save(w, path) == KELDA_ERROR_ARGUMENT);
  CHECK(kelda_writer_add_sheet(w, "S", &sheet) == KELDA_OK);
  memset(&number, 0, sizeof number);
  number.nrows = number.ncols = 1;
  number.kinds = &kind;
  number.numbers = &nan;
  /* The other windows are copies of this one with a single thing changed, so each refusal has one
     cause. In text the span starts at 5 and runs for 10 bytes, in a buffer of 5. */
  text = number;
  text.kinds = &textKind;
  text.text_offset = &offset;
  text.text_length = &length;
  text.text = (char*)"short";
  text.text_size = 5;
  bad = number;
  bad.kinds = &badKind;
  outside = number;
  /* A sheet has 256 columns, so 255 is the last valid index. */
  outside.first_col = 256;
  {
    /* The calls run while the array is being initialised, and C leaves their order open, so no
       case may depend on another. Several lie just past a limit: a name of 32 characters where 31
       are allowed, row 65536 where 65535 is the last, a merge of a single cell. */
    struct {
      const char* what;
      kelda_status got;
      kelda_status want;
    } cases[] = {
        {"duplicate name", kelda_writer_add_sheet(w, "S", NULL), KELDA_ERROR_ARGUMENT},
        {"empty name", kelda_writer_add_sheet(w, "", NULL), KELDA_ERROR_ARGUMENT},
        {"name with /", kelda_writer_add_sheet(w, "a/b", NULL), KELDA_ERROR_ARGUMENT},
        {"name of 32", kelda_writer_add_sheet(w, "abcdefghijklmnopqrstuvwxyz012345", NULL),
         KELDA_ERROR_ARGUMENT},
        {"NaN", kelda_writer_put_columns(w, sheet, &number), KELDA_ERROR_ARGUMENT},
        {"text outside", kelda_writer_put_columns(w, sheet, &text), KELDA_ERROR_ARGUMENT},
        {"unknown kind", kelda_writer_put_columns(w, sheet, &bad), KELDA_ERROR_ARGUMENT},
        {"window outside", kelda_writer_put_columns(w, sheet, &outside), KELDA_ERROR_ARGUMENT},
        {"no such sheet", kelda_writer_put_columns(w, 5, &number), KELDA_ERROR_ARGUMENT},
        {"width 300", kelda_writer_set_column_width(w, sheet, 0, 0, 300), KELDA_ERROR_ARGUMENT},
        {"columns reversed", kelda_writer_set_column_width(w, sheet, 2, 1, 9),
         KELDA_ERROR_ARGUMENT},
        {"merge of one", kelda_writer_merge(w, sheet, &one), KELDA_ERROR_ARGUMENT},
        {"visibility 3", kelda_writer_set_sheet_visibility(w, sheet, 3), KELDA_ERROR_ARGUMENT},
        {"formula", kelda_writer_set_formula(w, sheet, 0, 1, "=SUM(A1:A3)*2"), KELDA_OK},
        {"constant", kelda_writer_set_formula(w, sheet, 0, 2, "12.5"), KELDA_OK},
        {"formula syntax", kelda_writer_set_formula(w, sheet, 0, 1, "=SUM(A1"),
         KELDA_ERROR_ARGUMENT},
        {"formula cell", kelda_writer_set_formula(w, sheet, 65536, 0, "=1"), KELDA_ERROR_ARGUMENT},
        {"formula sheet", kelda_writer_set_formula(w, 5, 0, 0, "=1"), KELDA_ERROR_ARGUMENT},
        {"no formula", kelda_writer_set_formula(w, sheet, 0, 0, NULL), KELDA_ERROR_ARGUMENT},
        {"name", kelda_writer_define_name(w, "Rate", "=S!$A$1"), KELDA_OK},
        {"name of a cell", kelda_writer_define_name(w, "A1", "=1"), KELDA_ERROR_ARGUMENT},
        {"name's formula", kelda_writer_define_name(w, "Ok", "=S!A1+"), KELDA_ERROR_ARGUMENT},
        {"date system", kelda_writer_set_date_system(w, 2000), KELDA_ERROR_ARGUMENT},
        {"format place", kelda_writer_add_format(w, "0", 0, NULL), KELDA_ERROR_ARGUMENT},
        {"no folder", kelda_writer_save(w, "/nonexistent-folder/x.xls"), KELDA_ERROR_WRITE},
    };
    size_t i;
    for (i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
      /* CHECK would name only the loop's line, so the case and both statuses are printed first. */
      if (cases[i].got != cases[i].want)
        fprintf(stderr, "writer case '%s': %d, wanted %d\n", cases[i].what, cases[i].got,
                cases[i].want);
      CHECK(cases[i].got == cases[i].want);
    }
  }
  CHECK(strlen(kelda_last_error()) > 0);
  /* Called again on its own so that the last error is surely this one. The message must name the
     cell and the place: "=SUM(A1" has 7 characters, so position 7, counted from 0, is its end,
     where more was expected. */
  CHECK(kelda_writer_set_formula(w, sheet, 0, 1, "=SUM(A1") == KELDA_ERROR_ARGUMENT);
  CHECK(strstr(kelda_last_error(), "row 0, column 1") != NULL);
  CHECK(strstr(kelda_last_error(), "at 7, expected") != NULL);
  CHECK(kelda_writer_add_format(w, "0.00", 0, &format) == KELDA_OK);
  kelda_writer_free(w);
}

/* Compares the length first and then the bytes, so it does not rely on a terminator and also finds
   a text that is too long. */
static int textIs(const kelda_columns* c, size_t i, const char* want) {
  return c->text_length[i] == strlen(want) &&
         memcmp(c->text + c->text_offset[i], want, strlen(want)) == 0;
}

/* The columns of the test sheet's window at (0, 0), whoever allocated them. */
static void checkColumns(const kelda_book* book, const kelda_columns* c) {
  size_t i;
  CHECK(c->nrows == ROWS && c->ncols == COLS);
  for (i = 0; i < CELLS; ++i) {
    uint8_t want = kKinds[i];
    CHECK(c->kinds[i] == want);
    if (want == KELDA_NUMBER) CHECK(c->numbers[i] == kNumbers[i]);
    /* Cells that are not numbers hold NaN here, so a 0 in this array is always a stored number.
       The boolean and error arrays have no such mark and hold 0, so the kind must be looked at
       first. */
    if (want != KELDA_NUMBER) CHECK(isnan(c->numbers[i]));
    CHECK(c->booleans[i] == (want == KELDA_BOOLEAN ? kBooleans[i] : 0));
    CHECK(c->errors[i] == (want == KELDA_ERROR ? kErrors[i] : 0));
    /* Format 0 is kept for cells that are not stored. Cells written with format 0 must therefore
       come back with another number, so written and read format numbers are not to be compared. */
    CHECK((c->formats[i] == 0) == (want == KELDA_EMPTY));
  }
  for (i = 0; i < ROWS; ++i) CHECK(textIs(c, ROWS + i, kTexts[i]));
  /* Equal shared texts are one text in the buffer; the texts take their bytes once. */
  CHECK(c->text_offset[ROWS + 0] == c->text_offset[ROWS + 2]);
  /* 5 + 11 + 0 bytes of distinct texts and 3 terminators make 19, against the 21 bytes without
     terminators that were written. */
  CHECK(c->text_size == strlen("alpha") + strlen(kTexts[1]) + 3); /* and "", each with a NUL */
  /* The terminator lies outside text_length, so a C program can use the text in place. */
  CHECK(c->text[c->text_offset[ROWS + 1] + c->text_length[ROWS + 1]] == '\0');
  CHECK(c->categories[2] == KELDA_FORMAT_DATE && c->categories[0] == KELDA_FORMAT_NUMBER);
  CHECK(kelda_format_category(book, c->formats[2]) == KELDA_FORMAT_DATE);
  CHECK(strcmp(kelda_format_number_format(book, c->formats[2]), "yyyy-mm-dd") == 0);
  {
    /* The date cell shows through its format; a short buffer holds the start of it. */
    char text[32], shortText[4];
    size_t length = 0;
    for (i = 0; i < CELLS; ++i) {
      /* Turns the index back into a position: 2 becomes row 2, column 0, and 5 becomes row 1,
         column 1. */
      const uint32_t row = (uint32_t)(i % ROWS), col = (uint32_t)(i / ROWS);
      CHECK(kelda_cell_text(book, 0, row, col, text, sizeof text, &length) == KELDA_OK);
      CHECK(strlen(text) == length);
      if (kKinds[i] == KELDA_EMPTY) CHECK(length == 0);
    }
    CHECK(kelda_cell_text(book, 0, 2 % ROWS, 2 / ROWS, text, sizeof text, &length) == KELDA_OK);
    /* The shape of yyyy-mm-dd: ten characters with dashes at 4 and 7. */
    CHECK(length == 10 && text[4] == '-' && text[7] == '-');
    /* A buffer of 4 gets three characters and the terminator, while length still reports the full
       10. A caller can thus make a buffer of length + 1 and ask again. */
    CHECK(kelda_cell_text(book, 0, 2 % ROWS, 2 / ROWS, shortText, sizeof shortText, &length) ==
          KELDA_ERROR_BUFFER);
    CHECK(length == 10 && strlen(shortText) == 3 && memcmp(shortText, text, 3) == 0);
    CHECK(kelda_cell_text(book, 9, 0, 0, text, sizeof text, NULL) == KELDA_ERROR_ARGUMENT);
    CHECK(kelda_cell_text(NULL, 0, 0, 0, text, sizeof text, NULL) == KELDA_ERROR_ARGUMENT);
  }
}

static void readBook(const char* path) {
  kelda_book* book = NULL;
  kelda_range r;
  kelda_columns* owned = NULL;
  kelda_columns mine;
  uint8_t kinds[CELLS], booleans[CELLS], errors[CELLS], categories[CELLS];
  double numbers[CELLS];
  uint16_t formats[CELLS];
  uint64_t offsets[CELLS];
  uint32_t lengths[CELLS];
  char text[64];
  kelda_rows* rows = NULL;
  uint32_t row = 0, seen = 0;
  const kelda_cell* cells = NULL;
  size_t n = 0;

  CHECK(kelda_open_file(path, NULL, &book) == KELDA_OK);
  /* Nothing below can run without a book; the failure has been counted already. */
  if (!book) return;
  CHECK(kelda_date_system(book) == 1904);
  CHECK(kelda_biff_version(book) == 8);
  CHECK(kelda_sheet_count(book) == 2);
  CHECK(strcmp(kelda_sheet_name(book, 0), "Data") == 0);
  CHECK(kelda_sheet_name(book, 2) == NULL);
  /* Sheet names are looked up with their letter case, so "hidden" finds nothing and gives -1. */
  CHECK(kelda_sheet_index(book, "Hidden") == 1 && kelda_sheet_index(book, "hidden") == -1);
  CHECK(kelda_sheet_visibility(book, 0) == KELDA_VISIBLE);
  CHECK(kelda_sheet_visibility(book, 1) == KELDA_HIDDEN);
  CHECK(kelda_sheet_visibility(book, 2) == -1);

  /* The blank cell counts only among all cells; every kind starts at row 0. */
  {
    /* The blank cell at (3, 4) is the only one in column 4, so counting it makes the range five
       columns wide and leaving it out makes it four. */
    struct {
      int kind;
      kelda_range want;
    } ranges[] = {{KELDA_RANGE_CELLS, {0, 0, 4, 5}},
                  {KELDA_RANGE_VALUES, {0, 0, 4, 4}},
                  {KELDA_RANGE_GRID, {0, 0, 4, 4}}};
    size_t i;
    for (i = 0; i < 3; ++i) {
      CHECK(kelda_sheet_range(book, 0, ranges[i].kind, &r) == KELDA_OK);
      CHECK(memcmp(&r, &ranges[i].want, sizeof r) == 0);
    }
    /* An empty sheet is no error: the call succeeds with a range of no rows. */
    CHECK(kelda_sheet_range(book, 1, KELDA_RANGE_VALUES, &r) == KELDA_OK && r.nrows == 0);
    CHECK(kelda_sheet_range(book, 0, 7, &r) == KELDA_ERROR_ARGUMENT);
  }
  CHECK(kelda_merged_count(book, 0) == 1 && kelda_merged_count(book, 1) == 0);
  CHECK(kelda_merged_range(book, 0, 0, &r) == KELDA_OK);
  CHECK(r.first_row == 0 && r.first_col == 3 && r.nrows == 2 && r.ncols == 2);
  CHECK(kelda_merged_range(book, 0, 1, &r) == KELDA_ERROR_ARGUMENT);

  /* r still holds the merged range, so all four fields are set anew. */
  r.first_row = r.first_col = 0;
  r.nrows = ROWS;
  r.ncols = COLS;
  CHECK(kelda_sheet_columns(book, 0, &r, &owned) == KELDA_OK);
  if (owned) checkColumns(book, owned);
  kelda_columns_free(owned);

  /* Caller buffers: sized first with no text buffer, refused when too small, then filled. */
  memset(&mine, 0, sizeof mine);
  mine.nrows = ROWS;
  mine.ncols = COLS;
  mine.kinds = kinds;
  mine.numbers = numbers;
  mine.booleans = booleans;
  mine.errors = errors;
  mine.categories = categories;
  mine.formats = formats;
  mine.text_offset = offsets;
  mine.text_length = lengths;
  /* With no text buffer the call succeeds, fills the other arrays and reports in text_size how
     many bytes the texts need, here 19. */
  CHECK(kelda_read_columns(book, 0, &mine) == KELDA_OK);
  CHECK(mine.text_size == strlen("alpha") + strlen(kTexts[1]) + 3);
  mine.text = text;
  /* 3 bytes cannot hold the 19, and the call must refuse rather than cut a text short. With 64 the
     same struct can be used again as it is. */
  mine.text_capacity = 3;
  CHECK(kelda_read_columns(book, 0, &mine) == KELDA_ERROR_BUFFER);
  mine.text_capacity = sizeof text;
  CHECK(kelda_read_columns(book, 0, &mine) == KELDA_OK);
  checkColumns(book, &mine);

  /* A window off the origin, and windows leaving the sheet. */
  mine.first_row = 1;
  mine.first_col = 1;
  mine.nrows = 1;
  mine.ncols = 1;
  CHECK(kelda_read_columns(book, 0, &mine) == KELDA_OK);
  /* Results are indexed from the window's corner, so the cell at (1, 1) arrives at index 0. */
  CHECK(kinds[0] == KELDA_TEXT && textIs(&mine, 0, kTexts[1]));
  /* Rows 65535 and 65536 are asked for, and the second is outside. The arrays have room for only
     CELLS entries, so these refusals must come before anything is filled in. */
  mine.first_row = 65535;
  mine.nrows = 2;
  CHECK(kelda_read_columns(book, 0, &mine) == KELDA_ERROR_ARGUMENT);
  /* The rows are made valid again so that only the columns are wrong: 256 of them from column 1
     would end at 256, one past the last. */
  mine.first_row = 0;
  mine.nrows = 1;
  mine.ncols = 256;
  CHECK(kelda_read_columns(book, 0, &mine) == KELDA_ERROR_ARGUMENT);
  CHECK(kelda_read_columns(book, 9, &mine) == KELDA_ERROR_ARGUMENT);

  /* Rows one by one: the stored cells of each in column order. */
  CHECK(kelda_rows_open(book, 0, &rows) == KELDA_OK);
  /* The walk returns 0 after the last row. Comparing each row with seen shows that the rows come
     in order from 0 with none left out. */
  while (kelda_rows_next(rows, &row, &cells, &n)) {
    size_t k;
    CHECK(row == seen);
    for (k = 0; k < n; ++k) {
      /* Back to the column-after-column index of the expected arrays. */
      size_t i = cells[k].col * ROWS + row;
      CHECK(k == 0 || cells[k].col > cells[k - 1].col);
      CHECK(cells[k].kind == kKinds[i]);
      if (cells[k].kind == KELDA_NUMBER) CHECK(cells[k].number == kNumbers[i]);
      if (cells[k].kind == KELDA_TEXT)
        CHECK(strcmp(cells[k].text, kTexts[row]) == 0 && cells[k].text_size == strlen(kTexts[row]));
      /* A row's cell has one number field, which also carries error codes and booleans, whereas
         the columns keep these in arrays of their own. */
      if (cells[k].kind == KELDA_ERROR) CHECK(cells[k].number == kErrors[i]);
      if (cells[k].kind == KELDA_BOOLEAN) CHECK(cells[k].number == kBooleans[i]);
    }
    /* Empty cells are left out but blank ones are given: rows 0 to 2 have cells in columns 0 to 3,
       and row 3 has them in columns 0, 1 and 4. */
    CHECK(n == (row == 3 ? 3u : 4u));
    ++seen;
  }
  CHECK(seen == ROWS);
  /* Asking again after the end must give 0 again. */
  CHECK(kelda_rows_next(rows, &row, &cells, &n) == 0);
  kelda_rows_close(rows);
  CHECK(kelda_rows_open(book, 1, &rows) == KELDA_OK);
  CHECK(kelda_rows_next(rows, &row, &cells, &n) == 0);
  kelda_rows_close(rows);
  /* rows still holds the closed walk from before, so the check for NULL shows that a failed open
     clears it. */
  CHECK(kelda_rows_open(book, 2, &rows) == KELDA_ERROR_ARGUMENT && rows == NULL);
  kelda_close(book);
}

/* Reads a whole file into memory that the caller must free. If the file can't be opened it returns
   NULL and leaves size alone, so callers set size to 0 first. */
static char* slurp(const char* path, size_t* size) {
  FILE* f = fopen(path, "rb");
  char* bytes;
  long n;
  if (!f) return NULL;
  fseek(f, 0, SEEK_END);
  n = ftell(f);
  fseek(f, 0, SEEK_SET);
  /* At least one byte is requested, as malloc(0) may return NULL and an empty file would then look
     like one that could not be opened. */
  bytes = (char*)malloc(n > 0 ? (size_t)n : 1);
  *size = fread(bytes, 1, (size_t)n, f);
  fclose(f);
  return bytes;
}

/* The reading failures: each gives its status, no book and a message. */
static void openFailures(const char* dir, const char* written) {
  static const char kText[] = "name,value\n1,2\n";
  char path[4096];
  size_t size = 0;
  char* bytes = slurp(written, &size);
  /* A made-up pointer that is never followed: the first failing open has to replace it with NULL,
     or the check would find it unchanged. */
  kelda_book* book = (kelda_book*)1;
  struct {
    const char* what;
    const void* data;
    size_t size;
    kelda_status want;
  } buffers[] = {
      {"text", kText, sizeof kText - 1, KELDA_ERROR_VERSION},
      {"nothing", kText, 0, KELDA_ERROR_VERSION},
      {"a compound file cut short", bytes, 600, KELDA_ERROR_NOT_WORKBOOK},
      {"no bytes", NULL, 5, KELDA_ERROR_ARGUMENT},
  };
  size_t i;
  for (i = 0; i < sizeof buffers / sizeof buffers[0]; ++i) {
    kelda_status got = kelda_open_memory(buffers[i].data, buffers[i].size, NULL, &book);
    if (got != buffers[i].want)
      fprintf(stderr, "buffer '%s': %d (%s)\n", buffers[i].what, got, kelda_last_error());
    CHECK(got == buffers[i].want && book == NULL);
    CHECK(strlen(kelda_last_error()) > 0);
  }
  snprintf(path, sizeof path, "%s/missing.xls", dir);
  CHECK(kelda_open_file(path, NULL, &book) == KELDA_ERROR_NO_FILE && book == NULL);
  CHECK(strstr(kelda_last_error(), "missing.xls") != NULL);
  CHECK(kelda_open_file(NULL, NULL, &book) == KELDA_ERROR_ARGUMENT);
  CHECK(kelda_open_file(written, NULL, NULL) == KELDA_ERROR_ARGUMENT);
  /* The whole file from memory reads as from its path. */
  CHECK(kelda_open_memory(bytes, size, NULL, &book) == KELDA_OK);
  CHECK(book && kelda_sheet_count(book) == 2);
  kelda_close(book);
  CHECK(strcmp(kelda_status_text(KELDA_ERROR_ENCRYPTED), "the workbook is encrypted") == 0);
  CHECK(strcmp(kelda_status_text(99), "unknown status") == 0);
  free(bytes);
}

/* A sheet's cells as the row walk gives them, as one checksum. */
static double rowSum(const kelda_book* book, size_t sheet, size_t* cellsSeen) {
  kelda_rows* rows = NULL;
  uint32_t row;
  const kelda_cell* cells;
  size_t n, k;
  double sum = 0;
  if (kelda_rows_open(book, sheet, &rows) != KELDA_OK) return -1;
  while (kelda_rows_next(rows, &row, &cells, &n))
    for (k = 0; k < n; ++k) {
      sum += cells[k].number + (double)cells[k].text_size + row + cells[k].col;
      ++*cellsSeen;
    }
  kelda_rows_close(rows);
  return sum;
}

/* Every corpus file: opened from its path and from its bytes with the same outcome, sheets
 * and cells; the encrypted ones say so. */
static void corpus(const char* dir) {
  DIR* d = opendir(dir);
  struct dirent* e;
  int files = 0, opened = 0, encrypted = 0;
  /* A missing folder is reported but is no failure, so the test also runs where there is no
     corpus. */
  if (!d) {
    printf("corpus: %s absent, skipped\n", dir);
    return;
  }
  while ((e = readdir(d)) != NULL) {
    char path[4096];
    size_t size = 0, s;
    char* bytes;
    kelda_book *a = NULL, *b = NULL;
    kelda_status sa, sb;
    size_t len = strlen(e->d_name);
    /* The length is tested first, because a name shorter than four characters would put the
       comparison before its start. */
    if (len < 4 || strcmp(e->d_name + len - 4, ".xls") != 0) continue;
    snprintf(path, sizeof path, "%s/%s", dir, e->d_name);
    bytes = slurp(path, &size);
    sa = kelda_open_file(path, NULL, &a);
    /* The message is looked at before the next open, which could replace it. */
    CHECK(sa == KELDA_OK || strlen(kelda_last_error()) > 0);
    sb = kelda_open_memory(bytes, size, NULL, &b);
    if (sa != sb) fprintf(stderr, "%s: from the path %d, from the bytes %d\n", e->d_name, sa, sb);
    CHECK(sa == sb);
    ++files;
    if (sa == KELDA_ERROR_ENCRYPTED) ++encrypted;
    if (a && b) {
      ++opened;
      CHECK(kelda_sheet_count(a) == kelda_sheet_count(b));
      /* Bounded by both counts, so that a difference between them, already counted as a failure,
         does not lead to sheets that one book lacks. */
      for (s = 0; s < kelda_sheet_count(a) && s < kelda_sheet_count(b); ++s) {
        size_t ca = 0, cb = 0;
        double sumA = rowSum(a, s, &ca), sumB = rowSum(b, s, &cb);
        kelda_range grid;
        kelda_columns* cols = NULL;
        /* A single-sheet file (BIFF2-BIFF4) names its sheet after the file or "Sheet1". */
        if (kelda_biff_version(a) >= 5)
          CHECK(strcmp(kelda_sheet_name(a, s), kelda_sheet_name(b, s)) == 0);
        /* NaN is unequal to itself, so two sums that are both NaN need their own test; the equal
           cell counts are then what is left to compare. */
        CHECK(ca == cb && (sumA == sumB || (isnan(sumA) && isnan(sumB))));
        /* The window is the range of all stored cells, so this also tries the column reader on
           empty sheets. Only the status is checked here, not the values. */
        CHECK(kelda_sheet_range(a, s, KELDA_RANGE_CELLS, &grid) == KELDA_OK);
        CHECK(kelda_sheet_columns(a, s, &grid, &cols) == KELDA_OK);
        kelda_columns_free(cols);
      }
    }
    /* Both are closed whatever the outcome, so this loop relies on kelda_close accepting the NULL
       that a refused file leaves behind. */
    kelda_close(a);
    kelda_close(b);
    free(bytes);
  }
  closedir(d);
  printf("corpus: %d files, %d opened, %d encrypted\n", files, opened, encrypted);
  /* The corpus has to contain at least one encrypted file, or that status would go untried without
     notice. */
  CHECK(files > 0 && opened > 0 && encrypted > 0);
}

int main(int argc, char** argv) {
  char path[4096];
  if (argc < 2) {
    fprintf(stderr, "usage: %s OUT_DIR [CORPUS_DIR]\n", argv[0]);
    /* Status 2 sets wrong usage apart from failed checks, which give 1. */
    return 2;
  }
  CHECK(kelda_abi_version() == KELDA_ABI_VERSION);
  CHECK(strlen(kelda_version()) > 0);
  CHECK(kelda_huge_pages_advised() == 0 || kelda_huge_pages_advised() == 1);
  snprintf(path, sizeof path, "%s/capi.xls", argv[1]);
  /* Must come first: readBook and openFailures both work on the file it writes. */
  writeBook(path);
  readBook(path);
  writerFailures(argv[1]);
  openFailures(argv[1], path);
  if (argc > 2) corpus(argv[2]);
  if (failures) fprintf(stderr, "%d checks failed\n", failures);
  /* Returns 1 rather than the count, since an exit status usually keeps only 8 bits and 256
     failures would look like success. */
  return failures ? 1 : 0;
}
