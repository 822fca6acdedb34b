#!/usr/bin/python3
"""Prints what xlrd reads from .xls files as JSON lines, one fact per line, in the
canonical form the reader's oracle test compares with (compact separators, ASCII
escapes, doubles as the hex of their IEEE bits).

  ["mode", "formatting" | "values"]
  ["sheet", name]
  ["cell", sheet, row, col, "n", "<hex bits>"] | [..., "s", text] | [..., "b", 0|1]
                                   | [..., "e", code] | [..., "blank"]
  ["xf", sheet, row, col, xf]              (formatting mode)
  ["merged", sheet, first_row, last_row, first_col, last_col]
  ["colwidth", sheet, col, width_in_256ths]
  ["rowheight", sheet, row, height_in_twips]
  ["font", index, name, height_in_quarter_points, bold, italic, colour_index]
                                           (BIFF5-BIFF8 bold: weight 700 or more;
                                           xlrd's own flag reads an unused bit)
  ["format", id, text]
  ["palette", index, "rrggbb"]             (the colours of the PALETTE record)
Each file's facts follow a ["file", path] line; a file xlrd cannot open gets
["unreadable", message] instead of facts.
"""
import json
import struct
import sys

import xlrd


def emit(*fact):
    print(json.dumps(list(fact), separators=(",", ":"), ensure_ascii=True))


def cell_fact(sheet, r, c, cell):
    t = cell.ctype
    if t in (xlrd.XL_CELL_NUMBER, xlrd.XL_CELL_DATE):
        return ("cell", sheet, r, c, "n", struct.pack("<d", float(cell.value)).hex())
    if t == xlrd.XL_CELL_TEXT:
        if cell.value == "":
            return ("cell", sheet, r, c, "blank")
        return ("cell", sheet, r, c, "s", cell.value)
    if t == xlrd.XL_CELL_BOOLEAN:
        return ("cell", sheet, r, c, "b", int(cell.value))
    if t == xlrd.XL_CELL_ERROR:
        return ("cell", sheet, r, c, "e", int(cell.value))
    if t == xlrd.XL_CELL_BLANK:
        return ("cell", sheet, r, c, "blank")
    return None


def main(path):
    formatting = True
    try:
        book = xlrd.open_workbook(path, formatting_info=True, on_demand=False, logfile=open("/dev/null", "w"))
    except Exception:
        formatting = False
        try:
            book = xlrd.open_workbook(path, logfile=open("/dev/null", "w"))
        except Exception as e:
            emit("unreadable", str(e))
            return
    emit("mode", "formatting" if formatting else "values")
    for sheet in book.sheets():
        name = sheet.name
        emit("sheet", name)
        for r in range(sheet.nrows):
            for c in range(sheet.row_len(r)):
                cell = sheet.cell(r, c)
                fact = cell_fact(name, r, c, cell)
                if fact is None:
                    continue
                emit(*fact)
                if formatting:
                    emit("xf", name, r, c, cell.xf_index)
        if formatting:
            for rlo, rhi, clo, chi in sheet.merged_cells:
                emit("merged", name, rlo, rhi - 1, clo, chi - 1)
            for c, info in sorted(sheet.colinfo_map.items()):
                emit("colwidth", name, c, info.width)
            for r, info in sorted(sheet.rowinfo_map.items()):
                emit("rowheight", name, r, info.height)
    if formatting:
        for i, f in enumerate(book.font_list):
            bold = f.weight >= 700 if book.biff_version >= 50 else f.bold
            emit("font", i, f.name, int(f.height / 20.0 * 4), int(bold), int(f.italic), f.colour_index)
        for k, f in sorted(book.format_map.items()):
            emit("format", k, f.format_str)
        for i, rgb in enumerate(book.palette_record):
            emit("palette", 8 + i, "%02x%02x%02x" % rgb)


if __name__ == "__main__":
    for arg in sys.argv[1:]:
        emit("file", arg)
        main(arg)
        sys.stdout.flush()
