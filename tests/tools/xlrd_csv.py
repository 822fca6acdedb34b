"""Writes, for each sheet of a workbook, the CSV that xlrd's values give, in the
conventions of `kelda cat --format csv --dates`: A1 to the last used row and column,
RFC 4180 quoting with CRLF line ends, numbers in the shortest form that reads back
as the same double (fixed or exponent notation, whichever is shorter), TRUE/FALSE,
error texts, and numbers with a date or time format as ISO 8601 text of the parts
the format shows: a date (2024-02-29), a time of day (13:45:00), an elapsed time
(36:00:00) or both (2024-02-29T13:45:00).

usage: xlrd_csv.py WORKBOOK OUTDIR
Writes OUTDIR/N.csv for each of xlrd's sheets, N being the index `kelda cat --sheet`
gives that sheet, and prints those indexes, one line each.
"""
import decimal
import os
import struct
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
        # The exact value of the double, as fixed notation in printf and std::to_chars
        # gives it; for integers past 2**53 its digits end in more than zeros.
        fixed = str(abs(int(x)))
    elif -exp < n:
        fixed = ds[:n + exp] + "." + ds[n + exp:]
    else:
        fixed = "0." + "0" * (-exp - n) + ds
    e = exp + n - 1
    sci = ds[0] + ("." + ds[1:] if n > 1 else "") + "e" + ("-" if e < 0 else "+") + "%02d" % abs(e)
    return ("-" if sign else "") + (fixed if len(fixed) <= len(sci) else sci)


def startswith_word(s, i, word):
    return s[i:i + len(word)].lower() == word


def format_parts(fmt, era=True):
    """'date', 'time', 'elapsed', 'datetime' or None, by the first section of the
    format: date letters y d e (the era year, unless era is false) and m for months;
    time letters h s and m for minutes (right after h or right before s), and the
    elapsed-time brackets [h] [m] [s]."""
    letters = []
    i = 0
    while i < len(fmt):
        c = fmt[i].lower()
        if c == ";":
            break
        if c == '"':
            close = fmt.find('"', i + 1)
            i = len(fmt) if close < 0 else close + 1
        elif c in "\\_*":
            i += 2
        elif c == "[":
            close = fmt.find("]", i + 1)
            if fmt[i + 1:i + 2].lower() in ("h", "m", "s"):
                letters.append("E")
            i = len(fmt) if close < 0 else close + 1
        elif startswith_word(fmt, i, "general"):
            i += 7
        elif startswith_word(fmt, i, "am/pm"):
            i += 5
        elif startswith_word(fmt, i, "a/p"):
            i += 3
        elif c in "ymdhs" or (era and c == "e"):
            if not letters or letters[-1] != c:
                letters.append(c)
            i += 1
        elif c == "." and i > 0 and fmt[i - 1].lower() == "s":
            i += 1
            while i < len(fmt) and fmt[i] == "0":
                i += 1
        elif c in "0#?":
            return None
        else:
            i += 1
    date = time = elapsed = False
    for k, c in enumerate(letters):
        if c == "m":
            if (k > 0 and letters[k - 1] == "h") or letters[k + 1:k + 2] == ["s"]:
                time = True
            else:
                date = True
        elif c == "E":
            elapsed = True
        elif c in "hs":
            time = True
        else:
            date = True
    if date:
        return "datetime" if time or elapsed else "date"
    return "elapsed" if elapsed else ("time" if time else None)


def builtin_parts(fmt_id):
    """For a built-in format id the file gives no string for. A workbook read by kelda
    holds the built-in strings of a Simplified Chinese locale, where ids 32, 33, 55 and
    56 are times; xlrd counts every East Asian id as a date (in a Japanese locale 55
    and 56 are). The ids that table leaves empty are dates."""
    if 18 <= fmt_id <= 21 or fmt_id in (32, 33, 45, 47, 55, 56):
        return "time"
    if 14 <= fmt_id <= 17 or 27 <= fmt_id <= 31 or 34 <= fmt_id <= 36 or 50 <= fmt_id <= 58:
        return "date"
    return {46: "elapsed", 22: "datetime"}.get(fmt_id)


def clock(seconds):
    return "%02d:%02d:%02d" % (seconds // 3600, seconds // 60 % 60, seconds % 60)


# The first serial past 9999-12-31 in the 1900 and the 1904 system.
TOO_LARGE = (2958466, 2958466 - 1462)


def date_text(value, datemode, parts):
    if parts is None or value < 0:
        return shortest(value)
    if parts in ("time", "elapsed"):
        # These need no date, which xlrd has none of for 1900 serials below 61: the
        # seconds are counted here, rounded half to even as xlrd rounds them.
        days = int(value)
        total = days * 86400 + round((value - days) * 86400)
        if total // 86400 >= TOO_LARGE[datemode]:
            return shortest(value)
        return clock(total % 86400 if parts == "time" else total)
    try:
        y, mo, d, h, mi, s = xlrd.xldate_as_tuple(value, datemode)
    except xlrd.xldate.XLDateError:
        return shortest(value)
    if (y, mo, d) == (0, 0, 0):
        # xlrd gives no date to a serial below 1 in either system: in 1900 it has none
        # ("1900-01-00"), in 1904 it is 1904-01-01.
        if datemode == 0:
            return shortest(value)
        y, mo, d = 1904, 1, 1
    day = "%04d-%02d-%02d" % (y, mo, d)
    return day if parts == "date" else day + "T" + clock(h * 3600 + mi * 60 + s)


def cell_parts(book, cell, era=True):
    fmt_key = book.xf_list[cell.xf_index].format_key
    fmt = book.format_map.get(fmt_key)
    return format_parts(fmt.format_str, era) if fmt and fmt.format_str else builtin_parts(fmt_key)


def text(book, cell):
    t = cell.ctype
    if t == xlrd.XL_CELL_TEXT:
        return cell.value
    if t == xlrd.XL_CELL_NUMBER:
        # xlrd does not know the era year e: "[$-411]e" shows a date as 27 (Heisei 27).
        if cell_parts(book, cell, era=False) is None and cell_parts(book, cell) is not None:
            return date_text(cell.value, book.datemode, cell_parts(book, cell))
        return shortest(float(cell.value))
    if t == xlrd.XL_CELL_DATE:
        return date_text(cell.value, book.datemode, cell_parts(book, cell))
    if t == xlrd.XL_CELL_BOOLEAN:
        return "TRUE" if cell.value else "FALSE"
    if t == xlrd.XL_CELL_ERROR:
        return xlrd.error_text_from_code.get(cell.value, "#ERR%d" % cell.value)
    return ""


def kelda_indexes(book):
    """For each of xlrd's sheets, the index kelda gives it. Kelda makes a sheet of
    every worksheet, macro sheet and chart sheet, in order; xlrd keeps worksheets
    only. A Visual Basic module (BIFF5-BIFF7) is a sheet in neither."""
    if book.biff_version < 50:
        return list(range(book.nsheets))
    types = []
    pos = book.base
    while pos + 4 <= len(book.mem):
        code, length = struct.unpack_from("<HH", book.mem, pos)
        if code == 0x000A:  # EOF of the workbook globals
            break
        if code == 0x0085:  # BOUNDSHEET: the sheet type is the byte at data offset 5
            types.append(book.mem[pos + 9])
        pos += 4 + length
    kept = [t for t in types if t != 6]
    return [i for i, t in enumerate(kept) if t == 0]


def main():
    book = xlrd.open_workbook(sys.argv[1], formatting_info=True, on_demand=True,
                              logfile=open(os.devnull, "w"))
    indexes = kelda_indexes(book)
    for index, sheet in zip(indexes, book.sheets()):
        with open(os.path.join(sys.argv[2], "%d.csv" % index), "w", encoding="utf-8",
                  newline="") as out:
            for r in range(sheet.nrows):
                out.write(",".join(field(text(book, sheet.cell(r, c)))
                                   for c in range(sheet.ncols)) + "\r\n")
        print(index)


def field(s):
    if any(c in s for c in ',"\r\n'):
        return '"' + s.replace('"', '""') + '"'
    return s


if __name__ == "__main__":
    main()
