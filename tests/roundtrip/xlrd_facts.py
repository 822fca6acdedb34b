#!/usr/bin/python3
"""Prints what xlrd reads from .xls files in the lines of tests/roundtrip/facts.h,
each file's after a "file<TAB>path" line; a file xlrd cannot open gets an
"error<TAB>message" line instead."""
import struct
import sys

import xlrd


def esc(text):
    units = text.encode("utf-16-le", "surrogatepass")
    out = []
    for i in range(0, len(units), 2):
        u = units[i] | units[i + 1] << 8
        out.append("\\\\" if u == 0x5C else chr(u) if 0x20 <= u < 0x7F else "\\u%04x" % u)
    return "".join(out)


def value(cell):
    t = cell.ctype
    if t in (xlrd.XL_CELL_NUMBER, xlrd.XL_CELL_DATE):
        return "n:" + struct.pack(">d", float(cell.value)).hex()
    if t == xlrd.XL_CELL_TEXT and cell.value != "":
        return "s:" + esc(cell.value)
    if t == xlrd.XL_CELL_BOOLEAN:
        return "b:%d" % cell.value
    if t == xlrd.XL_CELL_ERROR:
        return "e:%d" % cell.value
    return None


def dump(book, emit):
    used = set()
    for s, sheet in enumerate(book.sheets()):
        emit("sheet", s, esc(sheet.name))
        for r in range(sheet.nrows):
            for c in range(sheet.row_len(r)):
                cell = sheet.cell(r, c)
                if cell.ctype == xlrd.XL_CELL_EMPTY:
                    continue
                v = value(cell)
                if v is not None:
                    emit("cell", s, r, c, v)
                emit("at", s, r, c, cell.xf_index)
                used.add(cell.xf_index)
        for c, info in sorted(sheet.colinfo_map.items()):
            emit("col", s, c, info.width)
        for r, info in sorted(sheet.rowinfo_map.items()):
            emit("row", s, r, info.height)
        for rlo, rhi, clo, chi in sheet.merged_cells:
            emit("merged", s, rlo, clo, rhi - 1, chi - 1)
    for i in sorted(used):
        xf = book.xf_list[i]
        f = book.font_list[xf.font_index]
        b, g = xf.border, xf.background
        emit("xf", i, "%d:%s" % (xf.format_key, esc(book.format_map[xf.format_key].format_str or "")),
             esc(f.name), f.height, int(f.weight >= 700), int(f.italic), f.colour_index,
             g.fill_pattern, g.pattern_colour_index, g.background_colour_index,
             "%d,%d,%d,%d" % (b.left_line_style, b.top_line_style, b.right_line_style, b.bottom_line_style),
             "%d,%d,%d,%d" % (b.left_colour_index, b.top_colour_index, b.right_colour_index,
                              b.bottom_colour_index))


def main():
    out = sys.stdout
    emit = lambda *fields: out.write("\t".join(str(f) for f in fields) + "\n")
    for path in sys.argv[1:]:
        emit("file", path)
        try:
            book = xlrd.open_workbook(path, formatting_info=True, logfile=open("/dev/null", "w"))
        except Exception as e:
            emit("error", esc(str(e)))
            continue
        try:
            dump(book, emit)
        except Exception as e:
            emit("error", esc(repr(e)))


main()
