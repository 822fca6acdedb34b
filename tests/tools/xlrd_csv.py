"""Writes, for each sheet of a workbook, the CSV that xlrd's values give, in the
conventions of `kelda cat --format csv --dates`: A1 to the last used row and column,
RFC 4180 quoting with CRLF line ends, numbers in the shortest form that reads back
as the same double (fixed or exponent notation, whichever is shorter), TRUE/FALSE,
error texts, and numbers with a date format as ISO 8601.

usage: xlrd_csv.py WORKBOOK OUTDIR   (writes OUTDIR/0.csv, 1.csv, ...; prints the count)
"""
import decimal
import os
import sys

import xlrd


def shortest(x):
    if x == 0:
        return "0"
    sign, digits, exp = decimal.Decimal(repr(x)).as_tuple()
    ds = "".join(map(str, digits)).rstrip("0")
    exp += len(digits) - len(ds)
    n = len(ds)
    if exp >= 0:
        fixed = ds + "0" * exp
    elif -exp < n:
        fixed = ds[:n + exp] + "." + ds[n + exp:]
    else:
        fixed = "0." + "0" * (-exp - n) + ds
    e = exp + n - 1
    sci = ds[0] + ("." + ds[1:] if n > 1 else "") + "e" + ("-" if e < 0 else "+") + "%02d" % abs(e)
    return ("-" if sign else "") + (fixed if len(fixed) <= len(sci) else sci)


def date_text(value, datemode):
    try:
        y, mo, d, h, mi, s = xlrd.xldate_as_tuple(value, datemode)
    except xlrd.xldate.XLDateError:
        return shortest(value)
    day = "%04d-%02d-%02d" % (y, mo, d)
    time = "%02d:%02d:%02d" % (h, mi, s)
    if (y, mo, d) == (0, 0, 0):
        return time
    return day if (h, mi, s) == (0, 0, 0) else day + "T" + time


def text(cell, datemode):
    t = cell.ctype
    if t == xlrd.XL_CELL_TEXT:
        return cell.value
    if t == xlrd.XL_CELL_NUMBER:
        return shortest(float(cell.value))
    if t == xlrd.XL_CELL_DATE:
        return date_text(cell.value, datemode)
    if t == xlrd.XL_CELL_BOOLEAN:
        return "TRUE" if cell.value else "FALSE"
    if t == xlrd.XL_CELL_ERROR:
        return xlrd.error_text_from_code.get(cell.value, "#ERR%d" % cell.value)
    return ""


def field(s):
    if any(c in s for c in ',"\r\n'):
        return '"' + s.replace('"', '""') + '"'
    return s


def main():
    book = xlrd.open_workbook(sys.argv[1], formatting_info=True, logfile=open(os.devnull, "w"))
    for i, sheet in enumerate(book.sheets()):
        with open(os.path.join(sys.argv[2], "%d.csv" % i), "w", encoding="utf-8", newline="") as out:
            for r in range(sheet.nrows):
                out.write(",".join(field(text(sheet.cell(r, c), book.datemode))
                                   for c in range(sheet.ncols)) + "\r\n")
    print(book.nsheets)


main()
