# Prints the comments xlrd finds in .xls files, each file's after a "file<TAB>path" line:
# per comment "comment", sheet, row, column, author, "shown" or "hidden" and the text, with
# backslash, tab and line breaks written as \\, \t, \n and \r.
import sys

import xlrd


def escape(s):
    return s.replace("\\", "\\\\").replace("\t", "\\t").replace("\n", "\\n").replace("\r", "\\r")


for path in sys.argv[1:]:
    print("file\t" + path)
    try:
        book = xlrd.open_workbook(path)
    except Exception as e:  # a file xlrd cannot open is reported, not fatal
        print("error\t" + str(e).replace("\n", " "))
        continue
    for s in range(book.nsheets):
        notes = book.sheet_by_index(s).cell_note_map
        for (row, col), note in sorted(notes.items()):
            print("\t".join(["comment", str(s), str(row), str(col), escape(note.author),
                             "shown" if note.show else "hidden", escape(note.text)]))
