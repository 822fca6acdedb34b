"""Workbooks read through the C interface, shaped like xlrd's: a Book of Sheets whose
values are Python objects.

    with kelda.open_workbook("q1.xls") as book:
        sheet = book.sheet_by_index(0)
        for row in sheet.iter_rows():
            print(row)

Values: float for numbers, str for texts, bool, CellError for error values, and for numbers
whose number format shows a date or time (as `kelda cat --dates` decides):
datetime.date, datetime.time, datetime.datetime, or datetime.timedelta for elapsed
times ([h]:mm). A serial without such a date (negative, past 9999, or below 61 in the 1900
system, which counts a 29 February 1900 that never was) stays a float. Empty cells are ''
in cell_value, row_values and col_values (as in xlrd) and None in iter_rows.
"""
import contextlib
import ctypes
import datetime
import gc
import os

import numpy as np

from . import _capi
from ._capi import (BLANK, BOOLEAN, EMPTY, ERROR, NUMBER, TEXT, FORMAT_DATE, FORMAT_DATETIME,
                    FORMAT_ELAPSED, FORMAT_NUMBER, FORMAT_TIME, check, lib)

_ERROR_TEXTS = {0x00: "#NULL!", 0x07: "#DIV/0!", 0x0F: "#VALUE!", 0x17: "#REF!",
                0x1D: "#NAME?", 0x24: "#NUM!", 0x2A: "#N/A"}


class CellError:
    """An error value (#N/A, #DIV/0!, ...): `code` is its BIFF code, `text` how it is shown."""
    __slots__ = ("code", "text")

    def __init__(self, code):
        self.code = code
        self.text = _ERROR_TEXTS.get(code, "#ERR%d" % code)

    def __eq__(self, other):
        return isinstance(other, CellError) and other.code == self.code

    def __hash__(self):
        return hash(("CellError", self.code))

    def __repr__(self):
        return "CellError(%r)" % self.text

    __str__ = lambda self: self.text


_CELL_ERRORS = {}


def _cell_error(code):
    e = _CELL_ERRORS.get(code)
    if e is None:
        e = _CELL_ERRORS[code] = CellError(code)
    return e


_SECONDS_PER_DAY = 86400
_TOO_LARGE = {False: 2958466, True: 2958466 - 1462}  # first serial past 9999-12-31
_EPOCH = {False: datetime.date(1899, 12, 30), True: datetime.date(1904, 1, 1)}


def serial_value(serial, category, system1904):
    """A date serial as the Python value the number format's category calls for, or the
    float itself when the serial has no such value."""
    if category == FORMAT_NUMBER or not serial >= 0 or serial >= _TOO_LARGE[system1904]:
        return serial
    days = int(serial)
    seconds = int(round((serial - days) * _SECONDS_PER_DAY))  # half to even
    if seconds == _SECONDS_PER_DAY:
        seconds = 0
        days += 1
        if days == _TOO_LARGE[system1904]:
            return serial
    hms = (seconds // 3600, seconds // 60 % 60, seconds % 60)
    if category == FORMAT_TIME:
        return datetime.time(*hms)
    if category == FORMAT_ELAPSED:
        return datetime.timedelta(days=days, seconds=seconds)
    if not system1904 and days < 61:
        return serial
    date = _EPOCH[system1904] + datetime.timedelta(days=days)
    if category == FORMAT_DATE:
        return date
    return datetime.datetime(date.year, date.month, date.day, *hms)


@contextlib.contextmanager
def no_collection():
    """Makes many objects at once without the cycle collector looking at each batch (they
    hold no cycles), and then puts them in its oldest generation without looking at them
    either: left young, the next collection would go over each of them once more, cold (for
    W1's 65,536 rows of 20 numbers 30-70 ms). The young generations are collected first, so
    that what goes to the oldest one is what was made inside; a process that has frozen
    objects of its own (gc.freeze) keeps them frozen, and its new objects young."""
    if not gc.isenabled():
        yield
        return
    gc.collect(1)
    gc.disable()
    try:
        yield
    finally:
        if gc.get_freeze_count() == 0:
            gc.freeze()
            gc.unfreeze()  # the frozen objects, ours, go to the oldest generation
        gc.enable()


# xlrd's cell types, for Cell.ctype.
XL_CELL_EMPTY, XL_CELL_TEXT, XL_CELL_NUMBER, XL_CELL_DATE = 0, 1, 2, 3
XL_CELL_BOOLEAN, XL_CELL_ERROR, XL_CELL_BLANK = 4, 5, 6
_KIND_NAMES = {EMPTY: "empty", BLANK: "blank", NUMBER: "number", TEXT: "text",
               BOOLEAN: "boolean", ERROR: "error"}
_CTYPES = {EMPTY: XL_CELL_EMPTY, BLANK: XL_CELL_BLANK, NUMBER: XL_CELL_NUMBER,
           TEXT: XL_CELL_TEXT, BOOLEAN: XL_CELL_BOOLEAN, ERROR: XL_CELL_ERROR}


class Cell:
    """One cell: its value, what kind it is, its format, and (`text`) what it shows."""
    __slots__ = ("row", "col", "value", "kind", "ctype", "xf_index", "number_format",
                 "category", "_sheet")

    def __init__(self, row, col, value, kind, xf_index, number_format, category, sheet=None):
        self.row, self.col, self.value = row, col, value
        self.kind = _KIND_NAMES[kind]
        self.ctype = _CTYPES[kind]
        if kind == NUMBER and category != FORMAT_NUMBER and not isinstance(value, float):
            self.ctype = XL_CELL_DATE
        self.xf_index, self.number_format, self.category = xf_index, number_format, category
        self._sheet = sheet

    @property
    def text(self):
        """The text the cell shows, its number format applied ("12.50%", "03/15/2024"), as
        Excel's Range.Text and `kelda cat --formatted` give it."""
        if self._sheet is None:
            return ""
        return self._sheet.cell_text(self.row, self.col)

    def __repr__(self):
        return "Cell(%d, %d, %s, %r)" % (self.row, self.col, self.kind, self.value)


class Sheet:
    """One sheet. nrows and ncols reach from A1 to the last row and column that hold a
    value (blank formatted cells do not count), as xlrd's do."""

    def __init__(self, book, index):
        self.book = book
        self.index = index
        handle = book._handle
        self.name = lib().kelda_sheet_name(handle, index).decode("utf-8")
        self.visibility = lib().kelda_sheet_visibility(handle, index)
        grid = _capi.Range()
        check(lib().kelda_sheet_range(handle, index, _capi.RANGE_GRID, grid))
        self.nrows, self.ncols = grid.nrows, grid.ncols
        merged = []
        r = _capi.Range()
        for m in range(lib().kelda_merged_count(handle, index)):
            check(lib().kelda_merged_range(handle, index, m, r))
            merged.append((r.first_row, r.first_row + r.nrows, r.first_col,
                           r.first_col + r.ncols))
        # (first row, row past the last, first column, column past the last), as xlrd's.
        self.merged_cells = merged
        self._columns = None
        self._values = None  # object array (ncols, nrows), '' for empty cells
        self._rows = None

    def __repr__(self):
        return "<kelda.Sheet %r %dx%d>" % (self.name, self.nrows, self.ncols)

    def columns(self):
        """The sheet's grid as column arrays (kelda._capi.ColumnData)."""
        if self._columns is None:
            with _capi.small_pages():
                self._columns = _capi.ColumnData(self.book._handle, self.index, 0, 0,
                                                 self.nrows, self.ncols)
        return self._columns

    def window(self, first_row, end_row):
        """Rows first_row to end_row - 1 (at most nrows - 1) as column arrays."""
        end_row = min(end_row, self.nrows)
        return _capi.ColumnData(self.book._handle, self.index, first_row, 0,
                                max(end_row - first_row, 0), self.ncols)

    # Rows read at a time for row_values of a sheet of plain numbers: the buffer is reused,
    # so the sheet's numbers never sit in fresh memory all at once.
    _ROWS_PER_READ = 4096

    def _plain_number_rows(self):
        """The rows as lists of floats when every cell of the grid holds a number in a
        number format that is no date or time, else None; only the numbers are read."""
        if self.nrows == 0 or self.ncols == 0:
            return None
        handle = self.book._handle
        info = _capi.column_infos(handle, self.index, 0, 0, self.nrows, self.ncols)
        if not ((info[:, NUMBER] == self.nrows).all() and
                (info[:, 6] == 1 << FORMAT_NUMBER).all()):
            return None
        rows = []
        buffer = np.empty(self._ROWS_PER_READ * self.ncols, dtype=np.float64)
        for first in range(0, self.nrows, self._ROWS_PER_READ):
            n = min(self._ROWS_PER_READ, self.nrows - first)
            part = buffer[:n * self.ncols].reshape(self.ncols, n)
            _capi.read_numbers(handle, self.index, first, 0, n, self.ncols, out=part)
            rows += part.T.tolist()
        return rows

    def _row(self, rowx):
        """Row rowx made anew, as _rows held it."""
        if rowx < 0:
            rowx += self.nrows
        if self._values is not None:
            return self._values[:, rowx].tolist()
        one = _capi.read_numbers(self.book._handle, self.index, rowx, 0, 1, self.ncols)
        return one[:, 0].tolist()

    def _grid(self):
        if self._values is None:
            with no_collection(), _capi.small_pages():
                self._values = _values(self.columns(), self.book._system1904)
        return self._values

    def cell_value(self, rowx, colx):
        return self._grid()[colx, rowx]

    def row_values(self, rowx, start_colx=0, end_colx=None):
        rows = self._rows
        if rows is None:
            # Every row made at once, in one call per block of rows; a sheet of plain numbers
            # needs neither the other arrays nor objects for them.
            with no_collection():
                rows = self._plain_number_rows() if self._values is None else None
                self._rows = rows = rows if rows is not None else self._grid().T.tolist()
        if start_colx == 0 and end_colx is None:
            # The row's list is handed to the caller, whose it is from then on (the same
            # row asked for again is made anew): no copy, and no list kept twice.
            row = rows[rowx]
            if row is None:
                return self._row(rowx)
            rows[rowx] = None
            return row
        row = rows[rowx]
        return (row if row is not None else self._row(rowx))[start_colx:end_colx]

    def col_values(self, colx, start_rowx=0, end_rowx=None):
        return self._grid()[colx, start_rowx:end_rowx].tolist()

    def iter_rows(self, values_only=True):
        """Each row from the first to nrows - 1: a tuple of values (None for empty cells), or
        of Cell objects when values_only is false."""
        if not values_only:
            for r in range(self.nrows):
                yield tuple(self.cell(r, c) for c in range(self.ncols))
            return
        grid = self._grid().copy()
        grid[self.columns().kinds <= BLANK] = None
        for row in grid.T.tolist():
            yield tuple(row)

    def cell(self, rowx, colx):
        if not (0 <= rowx < self.nrows and 0 <= colx < self.ncols):
            raise IndexError("no cell (%d, %d) in a %dx%d sheet" % (rowx, colx, self.nrows,
                                                                    self.ncols))
        c = self.columns()
        fmt = int(c.formats[colx, rowx])
        kind = int(c.kinds[colx, rowx])
        return Cell(rowx, colx, self._grid()[colx, rowx], kind, fmt,
                    self.book.number_format(fmt) if kind != EMPTY else "",
                    int(c.categories[colx, rowx]), self)

    def cell_text(self, rowx, colx):
        """The text the cell at (rowx, colx) shows, its number format applied."""
        size = ctypes.c_size_t(0)
        buffer = ctypes.create_string_buffer(64)
        status = lib().kelda_cell_text(self.book._handle, self.index, rowx, colx, buffer, 64,
                                       ctypes.byref(size))
        if size.value >= 64:
            buffer = ctypes.create_string_buffer(size.value + 1)
            status = lib().kelda_cell_text(self.book._handle, self.index, rowx, colx, buffer,
                                           size.value + 1, ctypes.byref(size))
        check(status)
        return buffer.value.decode("utf-8")


def _values(c, system1904):
    """The Python value of every cell of the columns, '' for empty ones."""
    # Every entry a float first (the common case, made in one pass), then the others.
    out = c.numbers.astype(object)
    numbers = c.kinds == NUMBER
    out[~numbers] = ""
    plain = numbers & (c.categories == FORMAT_NUMBER)
    dated = numbers & ~plain
    if dated.any():
        out[dated] = [serial_value(v, k, system1904)
                      for v, k in zip(c.numbers[dated].tolist(), c.categories[dated].tolist())]
    texts = c.kinds == TEXT
    out[texts] = c.strings(texts)
    booleans = c.kinds == BOOLEAN
    out[booleans] = (c.booleans[booleans] != 0).tolist()
    errors = c.kinds == ERROR
    if errors.any():
        out[errors] = [_cell_error(e) for e in c.errors[errors].tolist()]
    return out


class Book:
    """A workbook read whole into memory. Use as a context manager, or call close()."""

    def __init__(self, handle):
        self._handle = handle
        L = lib()
        self._system1904 = L.kelda_date_system(handle) == 1904
        self.datemode = 1 if self._system1904 else 0
        self.biff_version = L.kelda_biff_version(handle) * 10
        self.nsheets = L.kelda_sheet_count(handle)
        self._names = [L.kelda_sheet_name(handle, i).decode("utf-8")
                       for i in range(self.nsheets)]
        self._sheets = {}
        self._formats = {}
        self._tables = {}

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def __del__(self):
        self.close()

    def close(self):
        if getattr(self, "_handle", None):
            lib().kelda_close(self._handle)
            self._handle = None

    def _open(self):
        if not self._handle:
            raise ValueError("the workbook is closed")
        return self._handle

    def sheet_names(self):
        return list(self._names)

    def sheet_by_index(self, index):
        self._open()
        if not 0 <= index < self.nsheets:
            raise IndexError("no sheet %d in a workbook of %d" % (index, self.nsheets))
        sheet = self._sheets.get(index)
        if sheet is None:
            sheet = self._sheets[index] = Sheet(self, index)
        return sheet

    def sheet_by_name(self, name):
        try:
            return self.sheet_by_index(self._names.index(name))
        except ValueError:
            raise KeyError("no sheet named %r" % name) from None

    def sheets(self):
        return [self.sheet_by_index(i) for i in range(self.nsheets)]

    def _text_table(self, missing):
        """The workbook's texts decoded once (kelda._capi.TextTable), `missing` standing for
        cells without text."""
        key = repr(missing)
        table = self._tables.get(key)
        if table is None:
            with no_collection():
                table = self._tables[key] = _capi.TextTable(self._open(), missing)
        return table

    def number_format(self, xf_index):
        """The number format string of a cell format ('' for a built-in one the file gives no
        string for)."""
        text = self._formats.get(xf_index)
        if text is None:
            raw = lib().kelda_format_number_format(self._open(), xf_index)
            text = self._formats[xf_index] = raw.decode("utf-8") if raw is not None else ""
        return text


def open_workbook(path_or_bytes, password=None, codepage=None):
    """Reads a workbook from a path (str or os.PathLike) or from the bytes of a whole file.
    Raises NoSuchFileError, NotAWorkbookError, EncryptedError or KeldaError. An encrypted
    workbook opens with `password` (or without one when Excel's default password was used);
    it raises EncryptedError when none opens it, WrongPasswordError (an EncryptedError) when
    the password given is wrong. `codepage` is the Windows code page of 8-bit text in a
    BIFF2-BIFF7 file without a CODEPAGE record (e.g. 1251), for this workbook only; a page
    the library does not support raises KeldaError."""
    options = _capi.OpenOptions(ctypes.sizeof(_capi.OpenOptions),
                                password.encode("utf-8") if password is not None else None,
                                int(codepage or 0))
    handle = ctypes.c_void_p()
    if isinstance(path_or_bytes, (bytes, bytearray, memoryview)):
        data = bytes(path_or_bytes)
        check(lib().kelda_open_memory_with(data, len(data), options, handle))
    else:
        check(lib().kelda_open_file_with(os.fsencode(path_or_bytes), options, handle))
    return Book(handle.value)
