"""ctypes declarations of the plain C interface (kelda/kelda.h) and the exceptions its
status codes become. Column buffers come back as numpy arrays (copied, so that the C
buffers are freed at once)."""
import contextlib
import ctypes
from ctypes import (POINTER, Structure, byref, c_char_p, c_double, c_int, c_long, c_size_t,
                    c_uint8, c_uint16, c_uint32, c_uint64, c_void_p)

import numpy as np

# kelda_status
OK, ERROR_ARGUMENT, ERROR_NO_FILE, ERROR_NOT_WORKBOOK, ERROR_VERSION, ERROR_ENCRYPTED = range(6)
ERROR_READ, ERROR_WRITE, ERROR_LIMIT, ERROR_BUFFER, ERROR_MEMORY, ERROR_PASSWORD = range(6, 12)
# kelda_kind
EMPTY, BLANK, NUMBER, TEXT, BOOLEAN, ERROR = range(6)
TEXT_KIND = TEXT
# kelda_category
FORMAT_NUMBER, FORMAT_DATE, FORMAT_TIME, FORMAT_DATETIME, FORMAT_ELAPSED = range(5)
# kelda_range_kind
RANGE_CELLS, RANGE_VALUES, RANGE_GRID = range(3)
FONT_BOLD, FONT_ITALIC = 1, 2


class KeldaError(Exception):
    """A call of the library failed: `status` is its code, `reason` its sentence."""

    def __init__(self, status, reason):
        super().__init__(reason)
        self.status = status
        self.reason = reason


class EncryptedError(KeldaError):
    """The workbook is encrypted."""


class WrongPasswordError(EncryptedError):
    """The workbook is encrypted and the password given does not open it."""


class NotAWorkbookError(KeldaError):
    """The bytes are no .xls workbook (nor a BIFF stream of a known version)."""


class NoSuchFileError(KeldaError, FileNotFoundError):
    """The file does not exist or cannot be read."""


_ERRORS = {ERROR_ENCRYPTED: EncryptedError, ERROR_PASSWORD: WrongPasswordError,
           ERROR_NOT_WORKBOOK: NotAWorkbookError,
           ERROR_VERSION: NotAWorkbookError, ERROR_NO_FILE: NoSuchFileError}


class Range(Structure):
    _fields_ = [("first_row", c_uint32), ("first_col", c_uint32), ("nrows", c_uint32),
                ("ncols", c_uint32)]


class Columns(Structure):
    _fields_ = [("first_row", c_uint32), ("first_col", c_uint32), ("nrows", c_uint32),
                ("ncols", c_uint32), ("kinds", POINTER(c_uint8)), ("numbers", POINTER(c_double)),
                ("booleans", POINTER(c_uint8)), ("errors", POINTER(c_uint8)),
                ("categories", POINTER(c_uint8)), ("formats", POINTER(c_uint16)),
                ("text_offset", POINTER(c_uint64)), ("text_length", POINTER(c_uint32)),
                ("text", c_void_p), ("text_capacity", c_size_t), ("text_size", c_size_t)]


class OpenOptions(Structure):
    _fields_ = [("size", c_size_t), ("password", c_char_p), ("code_page", c_uint32)]


_lib = None


def lib():
    """libkelda.so with the C interface's signatures declared (loaded on first use)."""
    global _lib
    if _lib is None:
        from . import library
        L = library()
        B, W = c_void_p, c_void_p  # kelda_book*, kelda_writer*
        sigs = {
            "kelda_abi_version": (c_int, []),
            "kelda_version": (c_char_p, []),
            "kelda_huge_pages_advised": (c_int, []),
            "kelda_last_error": (c_char_p, []),
            "kelda_open_file": (c_int, [c_char_p, c_char_p, POINTER(c_void_p)]),
            "kelda_open_memory": (c_int, [c_char_p, c_size_t, c_char_p, POINTER(c_void_p)]),
            "kelda_open_file_with": (c_int, [c_char_p, POINTER(OpenOptions), POINTER(c_void_p)]),
            "kelda_open_memory_with": (c_int, [c_char_p, c_size_t, POINTER(OpenOptions),
                                               POINTER(c_void_p)]),
            "kelda_close": (None, [B]),
            "kelda_date_system": (c_int, [B]),
            "kelda_biff_version": (c_int, [B]),
            "kelda_sheet_count": (c_size_t, [B]),
            "kelda_sheet_name": (c_char_p, [B, c_size_t]),
            "kelda_sheet_index": (c_long, [B, c_char_p]),
            "kelda_sheet_visibility": (c_int, [B, c_size_t]),
            "kelda_sheet_range": (c_int, [B, c_size_t, c_int, POINTER(Range)]),
            "kelda_merged_count": (c_size_t, [B, c_size_t]),
            "kelda_merged_range": (c_int, [B, c_size_t, c_size_t, POINTER(Range)]),
            "kelda_format_count": (c_size_t, [B]),
            "kelda_format_number_format": (c_char_p, [B, c_size_t]),
            "kelda_format_category": (c_int, [B, c_size_t]),
            "kelda_cell_text": (c_int, [B, c_size_t, c_uint32, c_uint32, ctypes.c_char_p, c_size_t,
                                        POINTER(c_size_t)]),
            "kelda_sheet_columns": (c_int, [B, c_size_t, POINTER(Range),
                                            POINTER(POINTER(Columns))]),
            "kelda_columns_free": (None, [POINTER(Columns)]),
            "kelda_read_columns": (c_int, [B, c_size_t, POINTER(Columns)]),
            "kelda_column_infos": (c_int, [B, c_size_t, POINTER(Range), c_void_p]),
            "kelda_text_table_utf16": (c_int, [B, POINTER(c_void_p), POINTER(POINTER(c_uint32)),
                                               POINTER(c_size_t)]),
            "kelda_read_text_indices": (c_int, [B, c_size_t, POINTER(Range), c_void_p]),
            "kelda_writer_new": (c_int, [POINTER(c_void_p)]),
            "kelda_writer_free": (None, [W]),
            "kelda_writer_set_date_system": (c_int, [W, c_int]),
            "kelda_writer_add_sheet": (c_int, [W, c_char_p, POINTER(c_size_t)]),
            "kelda_writer_add_format": (c_int, [W, c_char_p, ctypes.c_uint, POINTER(c_uint16)]),
            "kelda_writer_put_columns": (c_int, [W, c_size_t, POINTER(Columns)]),
            "kelda_writer_set_column_width": (c_int, [W, c_size_t, c_uint32, c_uint32, c_double]),
            "kelda_writer_merge": (c_int, [W, c_size_t, POINTER(Range)]),
            "kelda_writer_save": (c_int, [W, c_char_p]),
        }
        for name, (restype, argtypes) in sigs.items():
            f = getattr(L, name)
            f.restype = restype
            f.argtypes = argtypes
        _lib = L
    return _lib


_numpy_huge_pages = None  # numpy's switch for its huge-page advice, where it has one


@contextlib.contextmanager
def small_pages():
    """Inside, numpy gives its large arrays no huge-page advice where the library gives its
    own blocks none (kelda_huge_pages_advised): on a machine whose memory balloon takes
    freed memory back, a fresh huge page costs several times its small pages, which for the
    arrays of a large sheet is much of the read (W1's numbers: 26-38 ms, 12-14 ms without)."""
    global _numpy_huge_pages
    if _numpy_huge_pages is None:
        try:
            from numpy.core.multiarray import _set_madvise_hugepage
        except ImportError:
            _set_madvise_hugepage = False
        _numpy_huge_pages = _set_madvise_hugepage if not lib().kelda_huge_pages_advised() \
            else False
    if not _numpy_huge_pages:
        yield
        return
    before = _numpy_huge_pages(False)
    try:
        yield
    finally:
        _numpy_huge_pages(before)


def check(status):
    """Raises the exception of a failed call's status."""
    if status != OK:
        reason = lib().kelda_last_error().decode("utf-8", "replace")
        if status == ERROR_MEMORY:
            raise MemoryError(reason)
        raise _ERRORS.get(status, KeldaError)(status, reason)


class _Owner:
    """Library-owned columns, freed when the last array viewing them goes."""

    def __init__(self, pointer):
        self.pointer = pointer

    def __del__(self):
        lib().kelda_columns_free(self.pointer)


class _View:
    """An array interface over library memory that keeps its owner alive."""

    def __init__(self, owner, address, n, dtype):
        self.owner = owner
        self.__array_interface__ = {"data": (address, False), "shape": (n,),
                                    "typestr": np.dtype(dtype).str, "version": 3}


def _view(owner, pointer, n, dtype):
    return np.asarray(_View(owner, ctypes.cast(pointer, c_void_p).value, n, dtype))


class ColumnData:
    """A window of a sheet as numpy arrays of shape (ncols, nrows) over the library's
    buffers, and its text bytes."""

    def __init__(self, book_handle, sheet, first_row, first_col, nrows, ncols):
        window = Range(first_row, first_col, nrows, ncols)
        out = POINTER(Columns)()
        check(lib().kelda_sheet_columns(book_handle, sheet, byref(window), byref(out)))
        owner = _Owner(out)
        c = out.contents
        n = nrows * ncols
        shape = (ncols, nrows)
        for name, field, dtype in (("kinds", c.kinds, np.uint8),
                                   ("numbers", c.numbers, np.float64),
                                   ("booleans", c.booleans, np.uint8),
                                   ("errors", c.errors, np.uint8),
                                   ("categories", c.categories, np.uint8),
                                   ("formats", c.formats, np.uint16),
                                   ("offsets", c.text_offset, np.uint64),
                                   ("lengths", c.text_length, np.uint32)):
            setattr(self, name, _view(owner, field, max(n, 1), dtype)[:n].reshape(shape))
        self.text = ctypes.string_at(c.text, c.text_size) if c.text_size else b""
        self.nrows, self.ncols = nrows, ncols
        self._texts = None

    def texts(self):
        """(table, index): every text of the window decoded once, and for each cell the
        position of its text in the table (-1 for cells without text)."""
        if self._texts is None:
            index = np.full(self.kinds.shape, -1, dtype=np.int64)
            mask = (self.kinds == TEXT_KIND)
            offsets = self.offsets[mask]
            unique, inverse = np.unique(offsets, return_inverse=True)
            # Each text is followed by a NUL: the decoded buffer splits into the texts in
            # the order of their offsets, unless a text holds a NUL of its own.
            blob = self.text
            texts = None
            if unique.size:
                from .book import no_collection
                with no_collection():
                    parts = blob.decode("utf-8").split("\0")
                if len(parts) == unique.size + 1:
                    texts = parts[:-1]
                else:
                    lengths = self.lengths[mask]
                    first = np.zeros(unique.size, dtype=np.int64)
                    first[inverse] = np.arange(inverse.size)
                    texts = [blob[o:o + n].decode("utf-8") for o, n in
                             zip(unique.tolist(), lengths[first].tolist())]
            else:
                texts = []
            table = np.empty(len(texts), dtype=object)
            table[:] = texts
            index[mask] = inverse
            self._texts = (table, index)
        return self._texts

    def strings(self, mask):
        """The texts of the text cells under `mask` (a boolean array of the columns' shape),
        in the order numpy visits them."""
        table, index = self.texts()
        return table[index[mask & (self.kinds == TEXT_KIND)]]


# ---- columns by type ----

_INFO_FIELDS = 8  # kelda_column_info: kinds[6], categories, whole_numbers (uint32 each)


def column_infos(handle, sheet, first_row, first_col, nrows, ncols):
    """What each column of a window holds, as a uint32 array of shape (ncols, 8): columns
    0-5 the cells of each kind, 6 the bits of the number formats' categories, 7 the whole
    numbers."""
    out = np.zeros((ncols, _INFO_FIELDS), dtype=np.uint32)
    window = Range(first_row, first_col, nrows, ncols)
    check(lib().kelda_column_infos(handle, sheet, byref(window), out.ctypes.data))
    return out


def read_numbers(handle, sheet, first_row, first_col, nrows, ncols, out=None):
    """The numbers of a window as float64 of shape (ncols, nrows), NaN for other cells;
    into `out` (C-contiguous, of that shape) when given."""
    if out is None:
        out = np.empty((ncols, nrows), dtype=np.float64)
    elif out.shape != (ncols, nrows) or out.dtype != np.float64 or \
            not out.flags["C_CONTIGUOUS"]:
        raise ValueError("read_numbers: out must be C-contiguous float64 of the window's shape")
    cols = Columns()
    cols.first_row, cols.first_col, cols.nrows, cols.ncols = first_row, first_col, nrows, ncols
    cols.numbers = out.ctypes.data_as(POINTER(c_double))
    check(lib().kelda_read_columns(handle, sheet, byref(cols)))
    return out


def read_booleans(handle, sheet, first_row, first_col, nrows, ncols, kinds=False):
    """The booleans of a window as uint8 of shape (ncols, nrows): 1 for TRUE, 0 for FALSE
    and for other cells; with kinds, (booleans, the cells' kinds) read at once."""
    out = np.empty((ncols, nrows), dtype=np.uint8)
    cols = Columns()
    cols.first_row, cols.first_col, cols.nrows, cols.ncols = first_row, first_col, nrows, ncols
    cols.booleans = out.ctypes.data_as(POINTER(c_uint8))
    if kinds:
        kind = np.empty((ncols, nrows), dtype=np.uint8)
        cols.kinds = kind.ctypes.data_as(POINTER(c_uint8))
    check(lib().kelda_read_columns(handle, sheet, byref(cols)))
    return (out, kind) if kinds else out


def read_text_indices(handle, sheet, first_row, first_col, nrows, ncols):
    """For each cell of a window its text's index in the book's TextTable, -1 for cells
    without text; int32 of shape (ncols, nrows)."""
    out = np.empty((ncols, nrows), dtype=np.int32)
    window = Range(first_row, first_col, nrows, ncols)
    check(lib().kelda_read_text_indices(handle, sheet, byref(window), out.ctypes.data))
    return out


class TextTable:
    """The workbook's texts, each decoded once: `texts` an object array of str whose entry
    -1 (one past the last text) is `missing`, so that indexing it with the indices of
    read_text_indices gives `missing` for cells without text; `first_bytes` the first
    character of each text as a byte (0 for an empty one, 0xFF for one above it)."""

    # Texts decoded per piece of the table: a piece's decoded copy stays small (in cache, in
    # memory already the process's), where one of the whole table would take fresh pages.
    PIECE = 4096

    def __init__(self, handle, missing):
        units, ends, count = c_void_p(), POINTER(c_uint32)(), c_size_t()
        check(lib().kelda_text_table_utf16(handle, byref(units), byref(ends), byref(count)))
        n = count.value
        start = np.zeros(n + 1, dtype=np.int64)
        if n:
            start[1:] = np.ctypeslib.as_array(ends, shape=(n,))
            start[1:] += 1  # past each text's NUL
        size = int(start[n])
        raw = (ctypes.c_uint16 * size).from_address(units.value) if size else \
            (ctypes.c_uint16 * 1)()
        # The file's texts, then the empty text of cells naming a string the file lacks,
        # then `missing`.
        self.texts = np.empty(n + 2, dtype=object)
        _split_texts(memoryview(raw).cast("B")[:2 * size], start, n, self.PIECE, self.texts)
        self.texts[n] = ""
        self.texts[n + 1] = missing
        self.first_bytes = np.zeros(n + 1, dtype=np.uint8)
        if n:
            np.minimum(np.frombuffer(raw, dtype=np.uint16)[start[:-1]], 0xFF,
                       out=self.first_bytes[:n], casting="unsafe")


def _split_texts(blob, start, n, piece, out):
    """Puts the n texts of a table's UTF-16 units (each text followed by a NUL unit, text i
    at unit start[i]) into out[:n] as str, decoding `piece` texts at a time and splitting
    them at the NULs: the texts' str are made by the decoder and the split, at the cost of
    making them and no more. A piece holding a text with a NUL of its own (the split then
    gives too many parts) has its texts decoded one by one. A lone surrogate becomes
    U+FFFD, as in the interface's UTF-8 texts."""
    import codecs
    decode = codecs.utf_16_le_decode
    for first in range(0, n, piece):
        last = min(first + piece, n)
        parts = decode(blob[2 * int(start[first]):2 * int(start[last])], "replace")[0] \
            .split("\0")
        parts.pop()  # after the piece's last NUL
        if len(parts) != last - first:
            bounds = start[first:last + 1].tolist()
            parts = [decode(blob[2 * a:2 * (b - 1)], "replace")[0]
                     for a, b in zip(bounds[:-1], bounds[1:])]
        out[first:last] = parts
