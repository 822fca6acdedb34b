"""xlrd reads a workbook and prints the checksum line (every value touched)."""
import sys

import xlrd

book = xlrd.open_workbook(sys.argv[1], formatting_info=len(sys.argv) > 2)
cells = num = strchars = bools = 0
total = 0.0
for sheet in book.sheets():
    for r in range(sheet.nrows):
        for ctype, value in zip(sheet.row_types(r), sheet.row_values(r)):
            if ctype == xlrd.XL_CELL_EMPTY or ctype == xlrd.XL_CELL_BLANK:
                continue
            cells += 1
            if ctype == xlrd.XL_CELL_TEXT:
                strchars += len(value)
            elif ctype == xlrd.XL_CELL_BOOLEAN:
                bools += value
            elif ctype == xlrd.XL_CELL_NUMBER or ctype == xlrd.XL_CELL_DATE:
                total += value
print("cells=%d num=%.4f strchars=%d bools=%d" % (cells, total, strchars, bools))
