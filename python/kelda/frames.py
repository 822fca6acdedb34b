"""pandas DataFrames from and to .xls workbooks.

read_excel gives the frame pandas.read_excel(path, engine="xlrd") gives for the same
arguments: the cells are read by Kelda, typed as xlrd types them (numbers, texts, booleans,
errors as NaN, numbers in a date format as datetimes), and handed to pandas' own text
parser; a sheet whose every column is plain numbers, dates, booleans or plain texts is built
straight from the column arrays instead, with the dtypes that parser would infer.

to_excel writes what DataFrame.to_excel wrote through xlwt: a bold header row, the index as
bold first columns, dates in number formats, widths from the content.
"""
import datetime
import math
import os

import numpy as np

from . import _capi
from ._capi import BLANK, BOOLEAN, EMPTY, ERROR, NUMBER, TEXT, FORMAT_NUMBER, check, lib
from .book import no_collection, open_workbook

# ---- reading ----

_XLRD_EPOCH_1904 = datetime.datetime(1904, 1, 1)
_XLRD_EPOCH_EARLY = datetime.datetime(1899, 12, 31)  # 1900 serials below 60
_XLRD_EPOCH_1900 = datetime.datetime(1899, 12, 30)
_BOOL_TEXTS = {"True", "TRUE", "true", "False", "FALSE", "false"}


def _xlrd_date(serial, system1904):
    """A date serial as pandas' xlrd reader turns it into a value: a datetime counted from
    the system's epoch to the millisecond, a time when it falls on the epoch's day; the
    float itself when it is out of datetime's range."""
    if system1904:
        epoch = _XLRD_EPOCH_1904
    else:
        epoch = _XLRD_EPOCH_EARLY if serial < 60 else _XLRD_EPOCH_1900
    days = int(serial)
    ms = int(round((serial - days) * 86400000.0))
    try:
        value = epoch + datetime.timedelta(days, ms // 1000, 0, ms % 1000)
    except OverflowError:
        return serial
    day = (value.year, value.month, value.day)
    if day == ((1904, 1, 1) if system1904 else (1899, 12, 31)):
        return datetime.time(value.hour, value.minute, value.second, value.microsecond)
    return value


def _cell_objects(c, system1904):
    """The cells of the columns as pandas' xlrd reader hands them to its parser: '' for
    empty, int for whole numbers, NaN for errors; shape (ncols, nrows)."""
    out = np.full(c.kinds.shape, "", dtype=object)
    numbers = c.kinds == NUMBER
    plain = numbers & (c.categories == FORMAT_NUMBER)
    v = c.numbers[plain]
    whole = np.isfinite(v) & (np.floor(v) == v)
    small = whole & (np.abs(v) < 2.0 ** 63)
    values = np.empty(v.shape, dtype=object)
    values[~whole] = v[~whole].tolist()
    values[small] = v[small].astype(np.int64).tolist()
    big = whole & ~small
    if big.any():
        values[big] = [int(x) for x in v[big].tolist()]
    out[plain] = values
    dated = numbers & ~plain
    if dated.any():
        out[dated] = [_xlrd_date(x, system1904) for x in c.numbers[dated].tolist()]
    texts = c.kinds == TEXT
    out[texts] = c.strings(texts)
    booleans = c.kinds == BOOLEAN
    out[booleans] = (c.booleans[booleans] != 0).tolist()
    out[c.kinds == ERROR] = np.nan
    return out


# What the texts pandas' parser does not keep as texts can start with: NA markers, boolean
# words, numbers (digits, signs, a point, inf, nan), or white space before them.
_SPECIAL_START = np.zeros(256, dtype=bool)
_SPECIAL_START[np.frombuffer(b"\x000123456789+-.#<NnTtFfIi \t\r\n\x0b\x0c", dtype=np.uint8)] = True
_NUMERIC_START = frozenset("0123456789+-.")


def _unplain_texts(holder, table, first_bytes, na_texts):
    """For each text of a table (an object array of str and the first UTF-8 byte of each):
    whether pandas' parser would not keep it as a plain text (an NA marker, a boolean word,
    or a number in text form). Made once and kept on `holder`."""
    import pandas as pd
    flags = getattr(holder, "_unplain", None)
    if flags is None:
        flags = np.zeros(len(first_bytes), dtype=bool)
        candidates = np.nonzero(_SPECIAL_START[first_bytes])[0]
        texts = {int(i): table[i] for i in candidates}
        for i, t in texts.items():
            flags[i] = t in na_texts or t in _BOOL_TEXTS
        # Only texts that start like a number (or spell inf or nan) can parse as one.
        maybe = [i for i, t in texts.items()
                 if t and (t.lstrip()[:1] in _NUMERIC_START or
                           t.lstrip()[:3].lower() in ("inf", "nan"))]
        if maybe:
            numeric = pd.to_numeric(pd.Series([texts[i] for i in maybe], dtype=object),
                                    errors="coerce").notna().to_numpy()
            flags[np.asarray(maybe)[numeric]] = True
        holder._unplain = flags
    return flags


# Columns of kelda_column_info (kelda._capi.column_infos).
_CATEGORIES, _WHOLE = 6, 7

_DAY_ZERO_NS = {False: np.datetime64("1899-12-30", "ns").astype(np.int64),
                True: np.datetime64("1904-01-01", "ns").astype(np.int64)}
_EARLY_DAY_ZERO_NS = np.datetime64("1899-12-31", "ns").astype(np.int64)
# Serials read as datetime64 straight from the numbers: from the first day after the epoch's
# (a serial below 1 is a time of day to xlrd, which pandas keeps as an object) to well inside
# datetime64[ns]'s range (to the year 2173); the sheets with others take pandas' parser.
_FIRST_DAY_SERIAL, _LAST_DAY_SERIAL = 1.0, 100000.0


def _datetimes(serials, system1904):
    """Date serials (float64, NaN for empty cells) as datetime64[ns] (NaT for empty cells),
    as pandas' xlrd reader makes them: whole days from the epoch (the day before it below
    serial 60 in the 1900 system) and the fraction rounded to the millisecond; None when a
    serial lies outside the days read so."""
    given = ~np.isnan(serials)
    v = serials[given]
    if v.size and not ((v >= _FIRST_DAY_SERIAL) & (v < _LAST_DAY_SERIAL)).all():
        return None
    days = np.trunc(v)
    ms = np.round((v - days) * 86400000.0).astype(np.int64)
    epoch = _DAY_ZERO_NS[True] if system1904 else \
        np.where(v < 60, _EARLY_DAY_ZERO_NS, _DAY_ZERO_NS[False])
    ns = np.full(serials.shape, np.iinfo(np.int64).min, dtype=np.int64)  # NaT
    ns[given] = epoch + days.astype(np.int64) * _DAY_NS + ms * 10 ** 6
    return ns.view("datetime64[ns]")


def _fast_frame(book, sheet, header):
    """The frame of a sheet whose columns below the header each hold only plain numbers,
    only dates, only booleans or only plain texts besides empty cells (the dtypes pandas'
    parser infers for those: int64 for whole numbers without gaps, float64 with NaN
    otherwise; datetime64[ns] with NaT for dates; bool for booleans without gaps, float64
    (1.0, 0.0, NaN) with; object texts with NaN), or None for any other sheet. Only the
    arrays those columns need are read: numbers straight into float64, texts as indices into
    the workbook's table, each text decoded once."""
    import pandas as pd
    from pandas._libs.parsers import STR_NA_VALUES
    from pandas.io.parsers import TextParser
    first = 0 if header is None else header + 1
    nrows, ncols = sheet.nrows - first, sheet.ncols
    if nrows < 2:
        return None
    handle = book._handle
    window = (handle, sheet.index, first, 0, nrows, ncols)
    info = _capi.column_infos(*window)
    counts = info[:, :6].astype(np.int64)
    empty = counts[:, EMPTY] + counts[:, BLANK]
    numbers, texts, booleans = counts[:, NUMBER], counts[:, TEXT], counts[:, BOOLEAN]
    plain = (info[:, _CATEGORIES] & ~np.uint32(1 << FORMAT_NUMBER)) == 0
    dated_format = (info[:, _CATEGORIES] & np.uint32(1 << FORMAT_NUMBER)) == 0
    only_numbers = (numbers > 0) & (numbers + empty == nrows)
    numeric = plain & only_numbers
    dated = dated_format & only_numbers
    textual = (texts > 0) & (texts + empty == nrows)
    boolean = (booleans > 0) & (booleans + empty == nrows)
    if not (numeric | dated | textual | boolean).all():
        return None  # an empty column, errors, numbers in both kinds of format, mixed kinds
    table = None
    if textual.any():
        table = book._text_table(np.nan)
        indices = _capi.read_text_indices(*window)
        unplain = _unplain_texts(table, table.texts, table.first_bytes, STR_NA_VALUES)
        if unplain.any():  # only then can a cell hold such a text
            used = indices[textual]
            if unplain[used[used >= 0]].any():
                return None
    values = _capi.read_numbers(*window) if (numeric | dated).any() else None
    stamps = None
    if dated.any():
        stamps = _datetimes(values[dated], book._system1904)
        if stamps is None:
            return None
    integral = numeric & (info[:, _WHOLE].astype(np.int64) == numbers) & (empty == 0)
    rest = numeric & ~integral
    # One 2-D array per dtype, (columns, rows) being the layout pandas keeps its blocks in.
    blocks = []
    if textual.any():
        blocks.append((textual, table.texts[indices if textual.all() else indices[textual]]))
    if integral.any():
        blocks.append((integral, (values if integral.all() else values[integral])
                       .astype(np.int64)))
    if rest.any():
        blocks.append((rest, values if rest.all() else values[rest]))
    if dated.any():
        blocks.append((dated, stamps))
    if boolean.any():
        whole = boolean & (empty == 0)
        gaps = boolean & ~whole
        truth, kinds = _capi.read_booleans(handle, sheet.index, first, 0, nrows, ncols,
                                           kinds=True)
        if whole.any():
            blocks.append((whole, truth[whole] != 0))
        if gaps.any():
            # 1.0 and 0.0 with NaN for the empty cells, as pandas gives such a column.
            flags = truth[gaps].astype(np.float64)
            flags[kinds[gaps] != BOOLEAN] = np.nan
            blocks.append((gaps, flags))
    if header is None:
        names = pd.RangeIndex(ncols)
    else:
        # The names come from pandas' parser over the header row and one row below it.
        head = sheet.window(header, header + 2)
        rows = _cell_objects(head, book._system1904).T.tolist()
        names = TextParser(rows, header=0, skip_blank_lines=False).read().columns
    frame = _frame_of_blocks(blocks, nrows, ncols)
    frame.columns = names
    return frame


def _frame_of_blocks(blocks, nrows, ncols):
    """A frame whose columns come from 2-D arrays of one dtype each: (mask, array) with the
    array's rows the columns under the mask. The arrays become the frame's blocks as they are
    (through the block interface pandas offers libraries that build frames, as pyarrow
    does); where that is missing, the frame is put together column by column."""
    import pandas as pd
    index, columns = pd.RangeIndex(nrows), pd.RangeIndex(ncols)
    if len(blocks) == 1:
        return pd.DataFrame(blocks[0][1].T, index=index, columns=columns, copy=False)
    try:
        from pandas.core.internals import BlockManager
        from pandas.core.internals.api import make_block
        manager = BlockManager([make_block(a, placement=np.nonzero(m)[0]) for m, a in blocks],
                               [columns, index])
        return pd.DataFrame(manager)
    except (ImportError, TypeError, ValueError):
        parts = {}
        for m, a in blocks:
            parts.update(zip(np.nonzero(m)[0].tolist(), a))
        return pd.DataFrame(dict(sorted(parts.items())), index=index)


def _sheet_frame(book, sheet, header, names, usecols, skiprows, nrows, dtype, na_values,
                 parse_dates):
    import pandas as pd
    from pandas.io.excel._util import maybe_convert_usecols
    from pandas.io.parsers import TextParser
    if sheet.nrows == 0 or sheet.ncols == 0:
        return pd.DataFrame()
    simple = (names is None and usecols is None and skiprows is None and nrows is None and
              dtype is None and na_values is None and header in (0, None))
    if simple:
        frame = _fast_frame(book, sheet, header)
        if frame is not None:
            return frame
    c = sheet.columns()
    with no_collection():
        data = _cell_objects(c, book._system1904).T.tolist()
    parser = TextParser(data, names=names, header=header, index_col=None,
                        has_index_names=False, dtype=dtype, skiprows=skiprows, nrows=nrows,
                        na_values=na_values, skip_blank_lines=False, parse_dates=parse_dates,
                        usecols=maybe_convert_usecols(usecols), mangle_dupe_cols=True)
    return parser.read(nrows=nrows)


def read_excel(io, sheet_name=0, header=0, names=None, usecols=None, skiprows=None,
               nrows=None, dtype=None, na_values=None, parse_dates=True, password=None,
               codepage=None):
    """A sheet of a workbook (a path or the bytes of a file) as a DataFrame, as
    pandas.read_excel(io, engine="xlrd", ...) reads it. sheet_name: a sheet's index or name,
    a list of them, or None for all; a list or None gives a dict of frames. `password` and
    `codepage` are open_workbook's."""
    with open_workbook(io, password=password, codepage=codepage) as book, \
            _capi.small_pages():
        if sheet_name is None:
            keys, as_dict = book.sheet_names(), True
        elif isinstance(sheet_name, list):
            keys, as_dict = list(dict.fromkeys(sheet_name)), True
        else:
            keys, as_dict = [sheet_name], False
        frames = {}
        for key in keys:
            if isinstance(key, str):
                if key not in book.sheet_names():
                    raise ValueError("Worksheet named '%s' not found" % key)
                sheet = book.sheet_by_name(key)
            else:
                if not 0 <= key < book.nsheets:
                    raise ValueError("Worksheet index %d is invalid, %d worksheets found" %
                                     (key, book.nsheets))
                sheet = book.sheet_by_index(key)
            frames[key] = _sheet_frame(book, sheet, header, names, usecols, skiprows, nrows,
                                       dtype, na_values, parse_dates)
    return frames if as_dict else frames[keys[0]]


# ---- writing ----

_EPOCH_NS = np.datetime64("1899-12-30", "ns").astype(np.int64)
_MARCH_1900 = np.datetime64("1900-03-01", "ns").astype(np.int64)
_JAN_1900 = np.datetime64("1900-01-01", "ns").astype(np.int64)
_DAY_NS = 86400 * 10 ** 9
_WIDEST = 60


class _Block:
    """The cells of a sheet being written, column by column, as the C interface takes them."""

    def __init__(self, nrows, ncols):
        self.nrows, self.ncols = nrows, ncols
        shape = (ncols, nrows)
        self.kinds = np.zeros(shape, dtype=np.uint8)
        self.numbers = np.zeros(shape, dtype=np.float64)
        self.booleans = np.zeros(shape, dtype=np.uint8)
        self.formats = np.zeros(shape, dtype=np.uint16)
        self.offsets = np.zeros(shape, dtype=np.uint64)
        self.lengths = np.zeros(shape, dtype=np.uint32)
        self.pieces = []
        self.size = 0
        self.widths = [0] * ncols

    def texts(self, col, rows, strings):
        """Stores texts (a list of str) at the rows (an index array) of a column."""
        import pandas as pd
        if len(strings) == 0:
            return
        codes, uniques = pd.factorize(np.asarray(strings, dtype=object))
        encoded = [u.encode("utf-8", "surrogatepass") for u in uniques]
        lengths = np.fromiter((len(b) for b in encoded), dtype=np.uint64, count=len(encoded))
        starts = np.cumsum(lengths) - lengths + np.uint64(self.size)
        self.pieces.extend(encoded)
        self.size += int(lengths.sum())
        self.kinds[col, rows] = TEXT
        self.offsets[col, rows] = starts[codes]
        self.lengths[col, rows] = lengths[codes].astype(np.uint32)
        widest = max(len(u) for u in uniques)
        self.widths[col] = max(self.widths[col], widest)

    def put(self, writer, sheet, first_row, first_col):
        text = b"".join(self.pieces)
        keep = [self.kinds, self.numbers, self.booleans, self.formats, self.offsets,
                self.lengths]
        keep = [np.ascontiguousarray(a) for a in keep]
        cols = _capi.Columns()
        cols.first_row, cols.first_col = first_row, first_col
        cols.nrows, cols.ncols = self.nrows, self.ncols
        for name, a in zip(("kinds", "numbers", "booleans", "formats", "text_offset",
                            "text_length"), keep):
            setattr(cols, name, a.ctypes.data_as(type(getattr(cols, name))))
        buffer = (np.frombuffer(text, dtype=np.uint8) if text else np.zeros(1, np.uint8))
        cols.text = buffer.ctypes.data
        cols.text_size = len(text)
        check(lib().kelda_writer_put_columns(writer, sheet, cols))


class _Formats:
    def __init__(self, writer, date_format, datetime_format):
        self.writer = writer
        self.cache = {}
        self.date = self.get(date_format)
        self.datetime = self.get(datetime_format)
        self.time = self.get("HH:MM:SS")
        self.elapsed = self.get("[h]:mm:ss")
        self.bold = self.get(None, _capi.FONT_BOLD)

    def get(self, number_format, flags=0):
        key = (number_format, flags)
        if key not in self.cache:
            out = _capi.c_uint16()
            check(lib().kelda_writer_add_format(
                self.writer, number_format.encode() if number_format else None, flags, out))
            self.cache[key] = out.value
        return self.cache[key]


def _datetime_serials(ns):
    """datetime64[ns] values (as int64, NaT included) as 1900 serials; NaN for NaT and for
    dates before 1900, which have none."""
    nat = ns == np.iinfo(np.int64).min
    serial = (ns - _EPOCH_NS) / _DAY_NS
    serial = np.where(ns < _MARCH_1900, serial - 1, serial)  # the 29 February 1900 counted
    serial[nat | (ns < _JAN_1900)] = np.nan
    return serial


def _put_series(block, col, values, formats):
    """Stores one column's values (a pandas Series) at column col of the block."""
    import pandas as pd
    from pandas.api import types
    dtype = values.dtype
    if isinstance(dtype, pd.CategoricalDtype):
        values = values.astype(object)
        dtype = values.dtype
    if types.is_bool_dtype(dtype) and not types.is_extension_array_dtype(dtype):
        block.kinds[col] = BOOLEAN
        block.booleans[col] = values.to_numpy(dtype=np.uint8)
        block.widths[col] = max(block.widths[col], 5)
    elif (types.is_integer_dtype(dtype) or types.is_float_dtype(dtype)) and \
            not types.is_extension_array_dtype(dtype):
        v = values.to_numpy(dtype=np.float64)
        finite = np.isfinite(v)
        block.kinds[col] = np.where(finite, NUMBER, EMPTY)
        block.numbers[col] = np.where(finite, v, 0)
        infinite = np.isinf(v)
        if infinite.any():
            rows = np.nonzero(infinite)[0]
            block.texts(col, rows, ["inf" if x > 0 else "-inf" for x in v[rows]])
        if finite.any():
            block.widths[col] = max(block.widths[col], min(len(repr(float(np.max(
                np.abs(v[finite]))))) + 1, 15))
    elif types.is_datetime64_dtype(dtype):
        serial = _datetime_serials(values.to_numpy(dtype="datetime64[ns]").view(np.int64))
        ok = ~np.isnan(serial)
        block.kinds[col] = np.where(ok, NUMBER, EMPTY)
        block.numbers[col] = np.where(ok, serial, 0)
        block.formats[col] = formats.datetime
        block.widths[col] = max(block.widths[col], 19)
        early = np.nonzero(values.notna().to_numpy() & ~ok)[0]
        if early.size:
            block.texts(col, early, [values.iloc[i].isoformat() for i in early])
    elif types.is_datetime64tz_dtype(dtype):
        raise ValueError("Excel does not support datetimes with timezones; "
                         "remove the timezone first (Series.dt.tz_localize(None))")
    elif types.is_timedelta64_dtype(dtype):
        ns = values.to_numpy(dtype="timedelta64[ns]").view(np.int64)
        ok = ns != np.iinfo(np.int64).min
        block.kinds[col] = np.where(ok, NUMBER, EMPTY)
        block.numbers[col] = np.where(ok, ns / _DAY_NS, 0)
        block.formats[col] = formats.elapsed
        block.widths[col] = max(block.widths[col], 10)
    else:
        _put_objects(block, col, values.astype(object).tolist(), formats)


def _put_objects(block, col, items, formats):
    """Stores a column of Python objects, each by its own type."""
    import pandas as pd
    text_rows, texts = [], []
    for r, x in enumerate(items):
        if x is None or x is pd.NaT or x is pd.NA:
            continue
        if isinstance(x, str):
            text_rows.append(r)
            texts.append(x)
        elif isinstance(x, (bool, np.bool_)):
            block.kinds[col, r] = BOOLEAN
            block.booleans[col, r] = bool(x)
        elif isinstance(x, (int, float, np.integer, np.floating)):
            f = float(x)
            if math.isnan(f):
                continue
            if math.isinf(f):
                text_rows.append(r)
                texts.append("inf" if f > 0 else "-inf")
                continue
            block.kinds[col, r] = NUMBER
            block.numbers[col, r] = f
            block.widths[col] = max(block.widths[col], min(len(repr(f)), 15))
        elif isinstance(x, (datetime.datetime, datetime.date)):
            is_datetime = isinstance(x, datetime.datetime)
            if is_datetime and x.tzinfo is not None:
                raise ValueError("Excel does not support datetimes with timezones")
            stamp = np.datetime64(x.replace(tzinfo=None) if is_datetime else x, "ns")
            serial = _datetime_serials(np.array([stamp.astype(np.int64)]))[0]
            if math.isnan(serial):
                text_rows.append(r)
                texts.append(x.isoformat())
                continue
            block.kinds[col, r] = NUMBER
            block.numbers[col, r] = serial
            block.formats[col, r] = formats.datetime if is_datetime else formats.date
            block.widths[col] = max(block.widths[col], 19 if is_datetime else 10)
        elif isinstance(x, datetime.time):
            block.kinds[col, r] = NUMBER
            block.numbers[col, r] = (x.hour * 3600 + x.minute * 60 + x.second +
                                     x.microsecond / 1e6) / 86400
            block.formats[col, r] = formats.time
            block.widths[col] = max(block.widths[col], 8)
        elif isinstance(x, datetime.timedelta):
            block.kinds[col, r] = NUMBER
            block.numbers[col, r] = x.total_seconds() / 86400
            block.formats[col, r] = formats.elapsed
        else:
            text_rows.append(r)
            texts.append(str(x))
    block.texts(col, np.asarray(text_rows, dtype=np.int64), texts)


def _label(name):
    if isinstance(name, tuple):
        return ".".join(str(n) for n in name)
    return name


def _write_frame(writer, sheet, frame, index, header, formats):
    import pandas as pd
    index_cols = frame.index.nlevels if index else 0
    first_row = 1 if header else 0
    if frame.shape[0] + first_row > 65536 or frame.shape[1] + index_cols > 256:
        raise ValueError("a frame of %d rows and %d columns does not fit a sheet of 65536 rows "
                         "and 256 columns" % (frame.shape[0] + first_row,
                                              frame.shape[1] + index_cols))
    block = _Block(frame.shape[0], frame.shape[1] + index_cols)
    if index:
        levels = frame.index.to_frame(index=False) if index_cols > 1 else \
            pd.DataFrame({0: frame.index})
        for k in range(index_cols):
            _put_series(block, k, levels.iloc[:, k], formats)
            block.formats[k][block.formats[k] == 0] = formats.bold
    for j in range(frame.shape[1]):
        _put_series(block, index_cols + j, frame.iloc[:, j], formats)
    if header:
        names = ([_label(n) if n is not None else "" for n in frame.index.names]
                 if index else []) + [_label(c) for c in frame.columns]
        head = _Block(1, len(names))
        _put_objects_row(head, names, formats)
        head.formats[:] = formats.bold
        head.formats[head.kinds == EMPTY] = 0
        head.put(writer, sheet, 0, 0)
        block.widths = [max(a, b) for a, b in zip(block.widths, head.widths)]
    if frame.shape[0]:
        block.put(writer, sheet, first_row, 0)
    for col, width in enumerate(block.widths):
        width = min(max(width + 2, 8), _WIDEST)
        check(lib().kelda_writer_set_column_width(writer, sheet, col, col, float(width)))


def _put_objects_row(block, names, formats):
    for col, name in enumerate(names):
        _put_objects(block, col, [name], formats)


def to_excel(frames, path, index=True, header=True, date_format=None, datetime_format=None,
             sheet_name="Sheet1"):
    """Writes a DataFrame (to the sheet `sheet_name`) or a dict of them (sheet name ->
    frame) as an .xls file. Dates get the number formats date_format (datetime.date values,
    default YYYY-MM-DD) and datetime_format (datetime64 and datetime values, default
    YYYY-MM-DD HH:MM:SS); NaN, None and NaT leave the cell empty."""
    if not isinstance(frames, dict):
        frames = {sheet_name: frames}
    handle = _capi.c_void_p()
    check(lib().kelda_writer_new(handle))
    writer = handle.value
    try:
        formats = _Formats(writer, date_format or "YYYY-MM-DD",
                           datetime_format or "YYYY-MM-DD HH:MM:SS")
        for name, frame in frames.items():
            sheet = _capi.c_size_t()
            check(lib().kelda_writer_add_sheet(writer, str(name).encode("utf-8"), sheet))
            _write_frame(writer, sheet.value, frame, index, header, formats)
        check(lib().kelda_writer_save(writer, os.fsencode(path)))
    finally:
        lib().kelda_writer_free(writer)
