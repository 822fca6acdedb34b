#!/usr/bin/python3
"""Prints what xlrd reads of the sheet layout, hyperlinks and comments of .xls files
as JSON lines, one fact per line, in the form the layout oracle test compares with
(compact separators, ASCII escapes):

  ["mode", "formatting" | "values"]
  ["sheet", name]
  ["hlink", sheet, first_row, last_row, first_col, last_col, address, location,
            display_text, frame, tip]
  ["note", sheet, row, col, text]
  ["frozen", sheet, rows, cols]
  ["zoom", sheet, percent]                      (when the sheet has an SCL record)
  ["merged", sheet, first_row, last_row, first_col, last_col]   (formatting mode)
  ["colwidth", sheet, col, width_in_256ths]                     (formatting mode)
  ["rowheight", sheet, row, height_in_twips]                    (formatting mode;
                                     BIFF2-BIFF4 heights cut to whole points)
Each file's facts follow a ["file", path] line; a file xlrd cannot open gets
["unreadable", message] instead of facts.
"""
import json
import sys

import xlrd


def emit(*fact):
    print(json.dumps(list(fact), separators=(",", ":"), ensure_ascii=True))


def text(value):
    if value is None:
        return ""
    if isinstance(value, bytes):
        return value.decode("latin-1")
    return value


def main(path):
    formatting = True
    log = open("/dev/null", "w")
    try:
        book = xlrd.open_workbook(path, formatting_info=True, logfile=log)
    except Exception:
        formatting = False
        try:
            book = xlrd.open_workbook(path, logfile=log)
        except Exception as e:
            emit("unreadable", str(e))
            return
    emit("mode", "formatting" if formatting else "values")
    whole_points = book.biff_version < 50
    for sheet in book.sheets():
        name = sheet.name
        emit("sheet", name)
        for h in sheet.hyperlink_list:
            emit("hlink", name, h.frowx, h.lrowx, h.fcolx, h.lcolx, text(h.url_or_path),
                 text(h.textmark), text(h.desc), text(h.target), text(h.quicktip))
        for (r, c), note in sorted(sheet.cell_note_map.items()):
            emit("note", name, r, c, text(note.text))
        if sheet.panes_are_frozen:
            emit("frozen", name, sheet.horz_split_pos, sheet.vert_split_pos)
        if sheet.scl_mag_factor is not None:
            emit("zoom", name, sheet.scl_mag_factor)
        if formatting:
            for rlo, rhi, clo, chi in sheet.merged_cells:
                emit("merged", name, rlo, rhi - 1, clo, chi - 1)
            for c, info in sorted(sheet.colinfo_map.items()):
                emit("colwidth", name, c, info.width)
            for r, info in sorted(sheet.rowinfo_map.items()):
                height = info.height // 20 * 20 if whole_points else info.height
                emit("rowheight", name, r, height)


if __name__ == "__main__":
    for arg in sys.argv[1:]:
        emit("file", arg)
        main(arg)
        sys.stdout.flush()
