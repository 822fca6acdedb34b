"""Prints what `kelda info` counts in a workbook, as xlrd reads it: the fonts and the
cell formats of the workbook, then for each of xlrd's sheets the index kelda gives it
with its hyperlinks and comments.

usage: xlrd_counts.py WORKBOOK
  fonts N
  cellFormats N
  sheet INDEX hyperlinks N comments N   (one line per sheet)
"""
import os
import sys

import xlrd

from xlrd_csv import kelda_indexes


def main():
    book = xlrd.open_workbook(sys.argv[1], formatting_info=True, on_demand=True,
                              logfile=open(os.devnull, "w"))
    fonts = len(book.font_list)
    # xlrd puts a stand-in at index 4, which no font record uses, once a fifth font comes.
    print("fonts", fonts - 1 if fonts > 4 else fonts)
    print("cellFormats", len(book.xf_list))
    for index, sheet in zip(kelda_indexes(book), book.sheets()):
        print("sheet", index, "hyperlinks", len(sheet.hyperlink_list),
              "comments", len(sheet.cell_note_map))


if __name__ == "__main__":
    main()
