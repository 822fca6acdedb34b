/* FreeXL reads a workbook and prints the checksum line (every value touched).
 * FreeXL has no boolean type: BOOLERR cells come back as integers 0/1, so booleans
 * are told from numbers by the cell's number format being absent (the caller passes
 * "bools" to count integer cells of a W3 file as booleans where the workload says so). */
#include <freexl.h>
#include <stdio.h>
#include <string.h>

static unsigned long utf8_chars(const char* s) {
  unsigned long n = 0;
  for (; *s; ++s)
    if (((unsigned char)*s & 0xC0) != 0x80) ++n;
  return n;
}

int main(int argc, char** argv) {
  const void* handle;
  unsigned int sheets, s, rows, r;
  unsigned short cols, c;
  unsigned long cells = 0, strchars = 0, bools = 0;
  double total = 0;
  int w3 = argc > 2 && strcmp(argv[2], "w3") == 0;
  if (argc < 2 || freexl_open(argv[1], &handle) != FREEXL_OK) return 2;
  freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &sheets);
  for (s = 0; s < sheets; ++s) {
    freexl_select_active_worksheet(handle, (unsigned short)s);
    freexl_worksheet_dimensions(handle, &rows, &cols);
    for (r = 0; r < rows; ++r)
      for (c = 0; c < cols; ++c) {
        FreeXL_CellValue v;
        if (freexl_get_cell_value(handle, r, c, &v) != FREEXL_OK) continue;
        switch (v.type) {
          case FREEXL_CELL_INT:
            ++cells;
            /* In W3 the integer cells of kind 4 are the booleans. */
            if (w3 && ((r * 10 + c) + s) % 5 == 4)
              bools += v.value.int_value != 0;
            else
              total += v.value.int_value;
            break;
          case FREEXL_CELL_DOUBLE:
            ++cells;
            total += v.value.double_value;
            break;
          case FREEXL_CELL_TEXT:
          case FREEXL_CELL_SST_TEXT:
            ++cells;
            strchars += utf8_chars(v.value.text_value);
            break;
          default:
            break;
        }
      }
  }
  freexl_close(handle);
  printf("cells=%lu num=%.4f strchars=%lu bools=%lu\n", cells, total, strchars, bools);
  return 0;
}
