/* Kelda's plain C interface: reading .xls workbooks (BIFF2-BIFF8) into column buffers or row
 * by row, and writing BIFF8 workbooks from columns. C99; usable from C++ as it is.
 *
 * Conventions
 *   - Every handle is opaque and owned by the caller once made; each has its free function.
 *   - Text is UTF-8 in and out. Text the library hands out lives as long as the handle it came
 *     from, unless the function says otherwise.
 *   - Functions that can fail return a kelda_status; KELDA_OK is 0. After a failure,
 *     kelda_last_error() gives a sentence saying why (per thread).
 *   - Rows and columns are zero-based. A sheet has at most 65536 rows and 256 columns.
 *   - A handle may be used by one thread at a time; different handles need no locking.
 *
 * Example (error handling shortened):
 *   kelda_book *book;
 *   if (kelda_open_file("q1.xls", NULL, &book) != KELDA_OK) {
 *     fprintf(stderr, "%s\n", kelda_last_error());
 *     return 1;
 *   }
 *   kelda_range used;
 *   kelda_sheet_range(book, 0, KELDA_RANGE_VALUES, &used);
 *   kelda_columns *cols;
 *   kelda_sheet_columns(book, 0, &used, &cols);
 *   double first = cols->numbers[0];      // cell (used.first_row, used.first_col)
 *   kelda_columns_free(cols);
 *   kelda_close(book);
 */
#ifndef KELDA_KELDA_H
#define KELDA_KELDA_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The version of this interface. It grows when functions or fields are added; a program
 * built against version N runs with a library whose kelda_abi_version() is N or more.
 * Version 2 added KELDA_ERROR_PASSWORD, decryption in kelda_open_file and kelda_open_memory,
 * kelda_column_infos, kelda_text_table and kelda_read_text_indices. Version 3 added
 * kelda_text_table_utf16, kelda_huge_pages_advised, kelda_open_options, kelda_open_file_with
 * and kelda_open_memory_with. */
#define KELDA_ABI_VERSION 3

/* The interface version of the loaded library (KELDA_ABI_VERSION it was built with). */
int kelda_abi_version(void);
/* The library's release as text, e.g. "0.1.0". */
const char* kelda_version(void);
/* 1 when the library advises transparent huge pages for its large blocks of memory on this
 * machine, 0 where it does not: on a virtual machine whose memory balloon hands freed memory
 * back to the host, a fresh huge page costs several times what its small pages do. A host
 * that makes large buffers for the library's calls may follow the same rule. */
int kelda_huge_pages_advised(void);

/* ---- Status codes ---- */
typedef enum kelda_status {
  KELDA_OK = 0,
  KELDA_ERROR_ARGUMENT = 1,     /* a null pointer, a sheet or cell outside what exists */
  KELDA_ERROR_NO_FILE = 2,      /* the file does not exist or cannot be read */
  KELDA_ERROR_NOT_WORKBOOK = 3, /* neither a compound document with a workbook nor BIFF */
  KELDA_ERROR_VERSION = 4,      /* a workbook stream whose first record is no known BOF */
  KELDA_ERROR_ENCRYPTED = 5,    /* the workbook is encrypted */
  KELDA_ERROR_READ = 6,         /* the file is damaged: reading stopped halfway */
  KELDA_ERROR_WRITE = 7,        /* the file cannot be written there */
  KELDA_ERROR_LIMIT = 8,        /* beyond what BIFF8 holds (a text or name too long) */
  KELDA_ERROR_BUFFER = 9,       /* the caller's text buffer is too small */
  KELDA_ERROR_MEMORY = 10,      /* out of memory */
  KELDA_ERROR_PASSWORD = 11     /* encrypted, and the password given does not open it */
} kelda_status;

/* A short fixed description of a status ("the file is encrypted"); never null. */
const char* kelda_status_text(int status);
/* Why the last call that failed on this thread failed, as one sentence; "" when none has.
 * Valid until the next failing call on the same thread. */
const char* kelda_last_error(void);

/* ---- Opening a workbook ---- */
typedef struct kelda_book kelda_book;

/* Reads the workbook at `path` (UTF-8) whole into memory; *book is null after a failure.
 * An encrypted workbook (XOR obfuscation, RC4, RC4 CryptoAPI) opens with Excel's default
 * password when that was used, else with `password` (UTF-8; NULL or "" for none). Without a
 * password that opens it the call fails: KELDA_ERROR_ENCRYPTED when none was given or the
 * encryption is of a kind not supported, KELDA_ERROR_PASSWORD for a wrong one. The library
 * keeps no copy of the password. */
kelda_status kelda_open_file(const char* path, const char* password, kelda_book** book);
/* As kelda_open_file, from the `size` bytes of a whole file in memory (a compound document
 * or a plain BIFF file); the bytes are copied, the caller keeps its buffer. The one sheet of
 * a BIFF2-BIFF4 worksheet file, which is named after its file, is named "Sheet1" here. */
kelda_status kelda_open_memory(const void* data, size_t size, const char* password,
                               kelda_book** book);
/* The choices of one open. Fields are only ever added at the end: set `size` to
 * sizeof(kelda_open_options) (the library reads no field beyond it) and zero what is not
 * chosen. */
typedef struct kelda_open_options {
  size_t size;
  const char* password; /* as kelda_open_file's (NULL or "" for none) */
  /* The Windows code page of 8-bit text in a BIFF2-BIFF7 file without a CODEPAGE record,
   * for this open only (e.g. 1251 for Cyrillic); 0 for the process-wide page (1252 unless
   * the host set another). A page the library does not support is KELDA_ERROR_ARGUMENT. */
  uint32_t code_page;
} kelda_open_options;

/* As kelda_open_file and kelda_open_memory, with the options (NULL for none). */
kelda_status kelda_open_file_with(const char* path, const kelda_open_options* options,
                                  kelda_book** book);
kelda_status kelda_open_memory_with(const void* data, size_t size,
                                    const kelda_open_options* options, kelda_book** book);
/* Frees the workbook and everything handed out from it (null is ignored). */
void kelda_close(kelda_book* book);

/* 1900 or 1904: the date system the workbook's date serials count in. */
int kelda_date_system(const kelda_book* book);
/* The BIFF version the file was written in: 2, 3, 4, 5, 7 or 8. */
int kelda_biff_version(const kelda_book* book);

/* ---- Sheets ---- */
enum kelda_visibility { KELDA_VISIBLE = 0, KELDA_HIDDEN = 1, KELDA_VERY_HIDDEN = 2 };

/* A rectangle of cells: nrows == 0 or ncols == 0 for none. */
typedef struct kelda_range {
  uint32_t first_row;
  uint32_t first_col;
  uint32_t nrows;
  uint32_t ncols;
} kelda_range;

/* The sheets in workbook order: worksheets, and chart and macro sheets (which hold no
 * cells); Visual Basic modules are not counted. */
size_t kelda_sheet_count(const kelda_book* book);
/* The sheet's name (UTF-8, NUL-terminated), or null for an index past the last sheet. */
const char* kelda_sheet_name(const kelda_book* book, size_t sheet);
/* The index of the sheet named exactly `name`, or -1. */
long kelda_sheet_index(const kelda_book* book, const char* name);
/* A kelda_visibility, or -1 for an index past the last sheet. */
int kelda_sheet_visibility(const kelda_book* book, size_t sheet);

/* Which cells kelda_sheet_range counts. */
enum kelda_range_kind {
  KELDA_RANGE_CELLS = 0,  /* every stored cell, blank formatted cells included */
  KELDA_RANGE_VALUES = 1, /* cells holding a value (number, text, boolean, error) */
  KELDA_RANGE_GRID = 2    /* from A1 to the last row and column holding a value */
};
/* The smallest rectangle holding the cells of that kind; empty for a sheet without any. */
kelda_status kelda_sheet_range(const kelda_book* book, size_t sheet, int kind, kelda_range* range);

/* The merged rectangles in the order the file lists them. */
size_t kelda_merged_count(const kelda_book* book, size_t sheet);
kelda_status kelda_merged_range(const kelda_book* book, size_t sheet, size_t index,
                                kelda_range* range);

/* ---- Cells ---- */
/* What a cell holds. A formula cell holds the kind of its cached result. */
enum kelda_kind {
  KELDA_EMPTY = 0, /* no cell */
  KELDA_BLANK = 1, /* a cell with a format and no value */
  KELDA_NUMBER = 2,
  KELDA_TEXT = 3,
  KELDA_BOOLEAN = 4,
  KELDA_ERROR = 5
};

/* Error values as their BIFF codes. */
enum kelda_error_code {
  KELDA_NULL = 0x00,  /* #NULL! */
  KELDA_DIV0 = 0x07,  /* #DIV/0! */
  KELDA_VALUE = 0x0F, /* #VALUE! */
  KELDA_REF = 0x17,   /* #REF! */
  KELDA_NAME = 0x1D,  /* #NAME? */
  KELDA_NUM = 0x24,   /* #NUM! */
  KELDA_NA = 0x2A     /* #N/A */
};

/* What a cell format's number format shows of a number: which is how dates are told from
 * numbers. A format counts as a date format by the letters of its first section (y, m, d, e
 * for dates; h, m, s for times; [h] [m] [s] for elapsed times) outside quotes and brackets,
 * unless it also shows a digit placeholder (0 # ?); built-in ids without a string by their
 * built-in meaning (14-17, 22, 27-36, 45-47, 50-58). */
enum kelda_category {
  KELDA_FORMAT_NUMBER = 0,   /* General and number formats */
  KELDA_FORMAT_DATE = 1,     /* a date */
  KELDA_FORMAT_TIME = 2,     /* a time of day */
  KELDA_FORMAT_DATETIME = 3, /* a date and a time */
  KELDA_FORMAT_ELAPSED = 4   /* an elapsed time ([h]:mm) */
};

/* Cell formats: a cell's format index names one. */
size_t kelda_format_count(const kelda_book* book);
/* The number format string of a cell format ("0.00", "yyyy-mm-dd"; "General"); for a
 * built-in number format the file gives no string for, "" (its category still applies).
 * Null for an index past the last format. */
const char* kelda_format_number_format(const kelda_book* book, size_t format);
/* A kelda_category, or -1 for an index past the last format. */
int kelda_format_category(const kelda_book* book, size_t format);

/* The text the cell at (row, col) of a sheet shows, its number format applied (Excel's
 * Range.Text: "12.50%", "03/15/2024", "(45.00)"), as UTF-8 into `buffer` of `size` bytes,
 * NUL-terminated when size > 0. *length (when not null) receives the bytes of the whole text
 * without its NUL; a buffer too small for it holds its first bytes (cut between characters)
 * and gives KELDA_ERROR_BUFFER. An empty cell gives "". KELDA_ERROR_ARGUMENT for a null book
 * or a sheet past the last.
 *   char text[64];
 *   if (kelda_cell_text(book, 0, 4, 2, text, sizeof text, NULL) == KELDA_OK) puts(text); */
kelda_status kelda_cell_text(const kelda_book* book, size_t sheet, uint32_t row, uint32_t col,
                             char* buffer, size_t size, size_t* length);

/* A window of cells as columns. The caller sets the window; the arrays hold
 * nrows * ncols entries column after column: the cell at (first_row + r, first_col + c) is
 * entry c * nrows + r. Any array may be null (it is then neither filled nor, for writing,
 * read). Entries of cells without that kind of value are 0 (numbers: NaN). */
typedef struct kelda_columns {
  uint32_t first_row, first_col, nrows, ncols;
  uint8_t* kinds;        /* kelda_kind */
  double* numbers;       /* KELDA_NUMBER values */
  uint8_t* booleans;     /* KELDA_BOOLEAN: 0 or 1 */
  uint8_t* errors;       /* KELDA_ERROR: kelda_error_code */
  uint8_t* categories;   /* kelda_category of the cell's format (0 for empty cells) */
  uint16_t* formats;     /* the cell's format index (0 for empty cells) */
  uint64_t* text_offset; /* KELDA_TEXT: where its UTF-8 bytes start in `text` */
  uint32_t* text_length; /* KELDA_TEXT: how many bytes it has there (without its NUL) */
  /* The texts of the window end to end, each followed by a NUL, each shared text once
   * (cells holding the same shared string point to the same bytes). */
  char* text;
  size_t text_capacity; /* bytes at `text` */
  size_t text_size;     /* bytes the window's texts take (set by the library) */
} kelda_columns;

/* Fills the caller's arrays for the window in `cols`. With `text` null the offsets, lengths
 * and text_size are set and no text is copied (so a caller can size its buffer); with a
 * buffer smaller than text_size the call fails with KELDA_ERROR_BUFFER, text_size set and
 * no text copied. A window reaching past row 65535 or column 255 is KELDA_ERROR_ARGUMENT. */
kelda_status kelda_read_columns(const kelda_book* book, size_t sheet, kelda_columns* cols);
/* The same, into arrays the library allocates (every array and the text): *cols is freed
 * with kelda_columns_free. */
kelda_status kelda_sheet_columns(const kelda_book* book, size_t sheet, const kelda_range* window,
                                 kelda_columns** cols);
void kelda_columns_free(kelda_columns* cols);

/* ---- Columns by type ----
 * For callers that build typed columns (a float64 array per numeric column, a dictionary-
 * encoded one per text column): first what each column holds, then only the arrays needed,
 * e.g. numbers through kelda_read_columns with every other array null, texts as indices
 * into the workbook's text table, so that each distinct text is decoded once. */

/* What one column of a window holds, counted in one pass over its cells. */
typedef struct kelda_column_info {
  uint32_t kinds[6];      /* cells of each kelda_kind; kinds[KELDA_EMPTY]: places with none */
  uint32_t categories;    /* bit 1 << category for each kelda_category its numbers show */
  uint32_t whole_numbers; /* numbers that are whole and of magnitude below 2^63 */
} kelda_column_info;

/* Fills infos[0] to infos[window->ncols - 1], one per column of the window. A window
 * reaching past row 65535 or column 255 is KELDA_ERROR_ARGUMENT. */
kelda_status kelda_column_infos(const kelda_book* book, size_t sheet, const kelda_range* window,
                                kelda_column_info* infos);

/* The workbook's texts, each once, as one UTF-8 buffer: text i is the `starts[i + 1] -
 * starts[i] - 1` bytes at texts + starts[i], each followed by a NUL; *count texts, so
 * `starts` has *count + 1 entries. The last text is empty: it stands for the texts of cells
 * naming a string the file lacks. Valid while the book is open. KELDA_ERROR_LIMIT when the
 * table holds more than 2^31 - 1 texts (no index below fits in an int32_t then). */
kelda_status kelda_text_table(const kelda_book* book, const char** texts, const uint64_t** starts,
                              size_t* count);

/* The same texts as UTF-16 units, for hosts whose strings are UTF-16 (or that decode it
 * fastest), without the UTF-8 copy kelda_text_table makes on its first call: every text of
 * the file's table followed by a NUL unit, text i running from units + (i == 0 ? 0 :
 * ends[i - 1] + 1) to units + ends[i]. *count is the number of the file's texts, one less
 * than kelda_text_table's: the empty text standing for strings the file lacks (index *count
 * of kelda_read_text_indices) is not among them. Units are as the file holds them (a lone
 * surrogate stays one). Valid while the book is open; KELDA_ERROR_LIMIT as kelda_text_table. */
kelda_status kelda_text_table_utf16(const kelda_book* book, const uint16_t** units,
                                    const uint32_t** ends, size_t* count);

/* For each cell of the window, column after column as in kelda_columns (entry c * nrows + r),
 * the index of its text in kelda_text_table, or -1 for a cell holding no text. */
kelda_status kelda_read_text_indices(const kelda_book* book, size_t sheet,
                                     const kelda_range* window, int32_t* indices);

/* ---- Streaming rows ---- */
/* One cell of a row. */
typedef struct kelda_cell {
  uint32_t col;
  uint8_t kind;     /* kelda_kind (never KELDA_EMPTY) */
  uint8_t category; /* kelda_category of its format */
  uint16_t format;  /* its format index */
  double number;    /* NUMBER: the value; BOOLEAN: 0 or 1; ERROR: the code; else 0 */
  const char* text; /* TEXT: UTF-8, NUL-terminated, valid while the book is open; else "" */
  size_t text_size; /* bytes of text without the NUL */
} kelda_cell;

typedef struct kelda_rows kelda_rows;

/* Starts a walk over the rows of a sheet that hold cells, in order. */
kelda_status kelda_rows_open(const kelda_book* book, size_t sheet, kelda_rows** rows);
/* Moves to the next row holding cells: 1 and its number and cells (in column order, valid
 * until the next call), or 0 at the end. */
int kelda_rows_next(kelda_rows* rows, uint32_t* row, const kelda_cell** cells, size_t* ncells);
void kelda_rows_close(kelda_rows* rows);

/* ---- Writing ---- */
typedef struct kelda_writer kelda_writer;

/* A new empty workbook (no sheets; the 1900 date system). */
kelda_status kelda_writer_new(kelda_writer** writer);
void kelda_writer_free(kelda_writer* writer);
/* 1900 or 1904. */
kelda_status kelda_writer_set_date_system(kelda_writer* writer, int system);
/* Appends a worksheet; *sheet is its index. Names are at most 31 characters and unique. */
kelda_status kelda_writer_add_sheet(kelda_writer* writer, const char* name, size_t* sheet);

/* Font flags of kelda_writer_add_format. */
enum kelda_font_flags { KELDA_FONT_BOLD = 1, KELDA_FONT_ITALIC = 2 };
/* A cell format showing numbers in `number_format` (null: General) in the default font with
 * the `font_flags`; *format is its index for kelda_columns.formats. Asking twice for the
 * same gives the same index. */
kelda_status kelda_writer_add_format(kelda_writer* writer, const char* number_format,
                                     unsigned font_flags, uint16_t* format);

/* Stores the window's cells: kinds (required), numbers, booleans, errors, text_offset with
 * text_length into text (text_size bytes), formats (null: the default format; 0 in an entry
 * also means the default). KELDA_EMPTY entries store nothing; KELDA_BLANK ones a formatted
 * empty cell. categories is not read. Cells stored before at the same places are replaced. */
kelda_status kelda_writer_put_columns(kelda_writer* writer, size_t sheet,
                                      const kelda_columns* cols);
/* The width of columns first_col to last_col in characters of the default font (0-255). */
kelda_status kelda_writer_set_column_width(kelda_writer* writer, size_t sheet, uint32_t first_col,
                                           uint32_t last_col, double width);
/* Merges a rectangle of cells (at least two cells; the values stay where they are). */
kelda_status kelda_writer_merge(kelda_writer* writer, size_t sheet, const kelda_range* range);
/* A kelda_visibility for the sheet's tab. A workbook needs one visible sheet to be opened. */
kelda_status kelda_writer_set_sheet_visibility(kelda_writer* writer, size_t sheet, int visibility);
/* Sets a cell from text (UTF-8) as a spreadsheet's Formula takes it: "=SUM(A1:A3)*2" is a
 * formula, which has no cached result and is calculated by the program that opens the file;
 * anything else is a number, TRUE or FALSE, an error value (#N/A ...) or a text, and "" a
 * blank cell. A formula that does not compile fails with KELDA_ERROR_ARGUMENT, and
 * kelda_last_error() names the position (counted from 0) and what was expected there; the
 * cell stays as it was. A cell's format is kept. */
kelda_status kelda_writer_set_formula(kelda_writer* writer, size_t sheet, uint32_t row,
                                      uint32_t col, const char* formula);
/* Defines a name ("Rate", or "Sheet1!Rate" for a name of that sheet alone) as a formula
 * ("=Sheet1!$A$1:$B$4", whose references name their sheet) or a constant without '='.
 * Defining a name again replaces its formula. KELDA_ERROR_ARGUMENT for a name a spreadsheet
 * refuses (a cell reference, a blank ...) or a formula that does not compile. */
kelda_status kelda_writer_define_name(kelda_writer* writer, const char* name,
                                      const char* refers_to);
/* Writes the workbook as a BIFF8 .xls at `path` (UTF-8), replacing any file there only once
 * the whole new one is written. The writer stays usable. */
kelda_status kelda_writer_save(kelda_writer* writer, const char* path);

#ifdef __cplusplus
}
#endif

#endif /* KELDA_KELDA_H */
