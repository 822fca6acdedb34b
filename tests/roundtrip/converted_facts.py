#!/usr/bin/python3
"""Prints the sheet names, cell values and picture counts of workbooks other programs converted our
written files to, in the lines of tests/roundtrip/facts.h, each file's after a
"file<TAB>name.xls" line (the name of the file they were converted from):

  converted_facts.py xlsx FILE.xlsx...      (LibreOffice's conversions)
  converted_facts.py gnumeric FILE.gnumeric...  (Gnumeric's)

A file that cannot be parsed gets an "error<TAB>message" line."""
import gzip
import os
import re
import struct
import sys
import zipfile
import xml.etree.ElementTree as ET

# An error text of no BIFF code (one of a peer's own) is -1.
ERRORS = {"#NULL!": 0, "#DIV/0!": 7, "#VALUE!": 15, "#REF!": 23, "#NAME?": 29, "#NUM!": 36, "#N/A": 42}
MAIN = "{http://schemas.openxmlformats.org/spreadsheetml/2006/main}"
RELS = "{http://schemas.openxmlformats.org/package/2006/relationships}"
OFFICE_REL = "{http://schemas.openxmlformats.org/officeDocument/2006/relationships}id"
GNM = "{http://www.gnumeric.org/v10.dtd}"
XDR = "{http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing}"


def esc(text):
    units = text.encode("utf-16-le", "surrogatepass")
    out = []
    for i in range(0, len(units), 2):
        u = units[i] | units[i + 1] << 8
        out.append("\\\\" if u == 0x5C else chr(u) if 0x20 <= u < 0x7F else "\\u%04x" % u)
    return "".join(out)


def number(text):
    return "n:" + struct.pack(">d", float(text)).hex()


def text(value):
    return "s:" + esc(value) if value else None


def place(ref):
    letters, digits = re.match(r"([A-Z]+)(\d+)", ref).groups()
    col = 0
    for ch in letters:
        col = col * 26 + ord(ch) - 64
    return int(digits) - 1, col - 1


def xlsx(path, emit):
    with zipfile.ZipFile(path) as z:
        strings = []
        if "xl/sharedStrings.xml" in z.namelist():
            for si in ET.fromstring(z.read("xl/sharedStrings.xml")).iter(MAIN + "si"):
                strings.append("".join(t.text or "" for t in si.iter(MAIN + "t")))
        targets = {r.get("Id"): r.get("Target") for r in
                   ET.fromstring(z.read("xl/_rels/workbook.xml.rels")).iter(RELS + "Relationship")}
        book = ET.fromstring(z.read("xl/workbook.xml"))
        for s, sheet in enumerate(book.iter(MAIN + "sheet")):
            emit("sheet", s, esc(sheet.get("name")))
            part = "xl/" + targets[sheet.get(OFFICE_REL)]
            rows = ET.fromstring(z.read(part))
            pictures(z, part, s, emit)
            for c in rows.iter(MAIN + "c"):
                v = c.find(MAIN + "v")
                kind = c.get("t", "n")
                if kind == "inlineStr":
                    value = text("".join(t.text or "" for t in c.iter(MAIN + "t")))
                elif v is None:
                    continue
                elif kind == "s":
                    value = text(strings[int(v.text)])
                elif kind == "str":
                    value = text(v.text or "")
                elif kind == "b":
                    value = "b:" + v.text
                elif kind == "e":
                    value = "e:%d" % ERRORS.get(v.text, -1)
                else:
                    value = number(v.text)
                if value:
                    emit("cell", s, *place(c.get("r")), value)


def pictures(z, part, s, emit):
    """The pictures of a sheet's drawing part, counted from 0."""
    folder, name = os.path.split(part)
    rels = folder + "/_rels/" + name + ".rels"
    if rels not in z.namelist():
        return
    n = 0
    for r in ET.fromstring(z.read(rels)).iter(RELS + "Relationship"):
        if not r.get("Type", "").endswith("/drawing"):
            continue
        drawing = os.path.normpath(os.path.join(folder, r.get("Target")))
        for _ in ET.fromstring(z.read(drawing)).iter(XDR + "pic"):
            emit("picture", s, n)
            n += 1


def gnumeric(path, emit):
    root = ET.fromstring(gzip.open(path).read())
    for s, sheet in enumerate(root.iter(GNM + "Sheet")):
        emit("sheet", s, esc(sheet.find(GNM + "Name").text or ""))
        for n, _ in enumerate(sheet.iter(GNM + "SheetObjectImage")):
            emit("picture", s, n)
        for c in sheet.iter(GNM + "Cell"):
            kind, content = c.get("ValueType"), c.text or ""
            if kind == "20":
                value = "b:%d" % (content.upper() == "TRUE")
            elif kind in ("30", "40"):
                value = number(content)
            elif kind == "50":
                value = "e:%d" % ERRORS.get(content, -1)
            elif kind == "60":
                value = text(content)
            else:
                continue
            if value:
                emit("cell", s, int(c.get("Row")), int(c.get("Col")), value)


def main():
    out = sys.stdout
    emit = lambda *fields: out.write("\t".join(str(f) for f in fields) + "\n")
    read = {"xlsx": xlsx, "gnumeric": gnumeric}[sys.argv[1]]
    for path in sys.argv[2:]:
        emit("file", os.path.splitext(os.path.basename(path))[0] + ".xls")
        try:
            read(path, emit)
        except Exception as e:
            emit("error", esc(repr(e)))


main()
