"""The data path of the Python package: open_workbook, read_excel beside pandas' xlrd reader
over the corpus, to_excel read back by xlrd, and the Dask helpers on a two-process cluster."""
import datetime
import gc
import glob
import importlib
import math
import os
import shutil
import struct
import subprocess
import tempfile
import unittest
import warnings
import weakref

try:
    import numpy as np
    import pandas as pd
    import xlrd
except ImportError:  # the automation client's tests run without them
    np = pd = xlrd = None

import kelda

HERE = os.path.dirname(os.path.abspath(__file__))
CORPUS = os.environ.get("KELDA_CORPUS", os.path.join(HERE, "..", "..", "..", "shared", "corpus"))

# Files on which kelda.read_excel and pandas' xlrd reader disagree, and why.
DIFFERENT = {
    "edr__StringContinuationAfterCharacterData.xls":
        "the era-year format [$-411]e shows a date, which xlrd takes for a number; and "
        "Kelda's reader loses texts of this file's continued shared strings",
    "poi__44891.xls": "formula cells caching an empty text: Kelda keeps them as blank cells, "
                      "xlrd as texts, which lengthens its sheet by rows of NaN",
    "poi__15228.xls": "formula cells caching an empty text (as poi__44891.xls)",
    "poi__FormatChoiceTests.xls": "formula cells caching an empty text (as poi__44891.xls)",
    "poi__ex42570-20305.xls": "formula cells caching an empty text (as poi__44891.xls)",
}


def pandas_xlrd():
    """pandas.read_excel with xlrd: Debian's pandas asks for xlrd 2, whose .xls reading is
    that of Debian's xlrd 1.2."""
    import pandas.compat._optional as optional
    optional.VERSIONS["xlrd"] = "1.2.0"


def corpus_files():
    return sorted(glob.glob(os.path.join(CORPUS, "*.xls")))


@unittest.skipIf(pd is None, "numpy, pandas and xlrd are needed")
class ReadExcelMatchesPandas(unittest.TestCase):
    """Every corpus file both read, sheet by sheet, with header=0 and header=None."""

    def test_corpus(self):
        files = corpus_files()
        if not files:
            self.skipTest("no corpus at " + CORPUS)
        pandas_xlrd()
        compared = 0
        for path in files:
            name = os.path.basename(path)
            if name in DIFFERENT:
                continue
            for header in (0, None):
                with warnings.catch_warnings():
                    warnings.simplefilter("ignore")
                    try:
                        want = pd.read_excel(path, engine="xlrd", sheet_name=None,
                                             header=header)
                    except Exception:
                        continue  # xlrd cannot read it
                got = kelda.read_excel(path, sheet_name=None, header=header)
                with kelda.open_workbook(path) as book:
                    single = book.biff_version < 50
                if single:
                    # xlrd names the one sheet of a BIFF2-BIFF4 file "Sheet 1", Kelda after
                    # the file.
                    self.assertEqual(len(got), 1, name)
                    pairs = zip(got.values(), want.values())
                else:
                    # xlrd leaves chart and macro sheets out; Kelda keeps them.
                    self.assertEqual([k for k in got if k in want], list(want), name)
                    pairs = ((got[k], want[k]) for k in want)
                for mine, theirs in pairs:
                    with self.subTest(file=name, header=header):
                        pd.testing.assert_frame_equal(mine, theirs)
                    compared += 1
        self.assertGreater(compared, 400)

    def test_arguments(self):
        """The arguments pandas takes, each on a file that makes them matter."""
        path = os.path.join(CORPUS, "poi__SimpleMultiCell.xls")
        if not os.path.exists(path):
            self.skipTest("no corpus at " + CORPUS)
        pandas_xlrd()
        cases = [dict(usecols="A:B"), dict(usecols=[0, 2]), dict(skiprows=1),
                 dict(skiprows=[0, 2]), dict(nrows=2), dict(names=["a", "b", "c", "d"]),
                 dict(dtype=str), dict(na_values=["Hello"]), dict(header=1),
                 dict(sheet_name=[0]), dict(parse_dates=False)]
        for case in cases:
            with self.subTest(**{k: str(v) for k, v in case.items()}):
                want = pd.read_excel(path, engine="xlrd", **case)
                got = kelda.read_excel(path, **case)
                if isinstance(want, dict):
                    self.assertEqual(list(got), list(want))
                    for k in want:
                        pd.testing.assert_frame_equal(got[k], want[k])
                else:
                    pd.testing.assert_frame_equal(got, want)
        with open(path, "rb") as f:
            pd.testing.assert_frame_equal(kelda.read_excel(f.read()), kelda.read_excel(path))
        with self.assertRaises(ValueError):
            kelda.read_excel(path, sheet_name="no such sheet")
        with self.assertRaises(ValueError):
            kelda.read_excel(path, sheet_name=9)


def every_dtype_frame():
    """One column of each kind pandas has, NaN, None and NaT among them."""
    return pd.DataFrame({
        "int": np.array([1, -2, 3, 2 ** 40], dtype=np.int64),
        "float": [1.5, np.nan, -0.25, 1e300],
        "bool": [True, False, True, False],
        "text": ["a", "Zürich €", None, ""],
        "when": pd.to_datetime(["2024-02-29 13:45:00", "1999-12-31", None, "1900-03-01"]),
        "day": [datetime.date(2024, 1, 1), None, datetime.date(1900, 1, 1),
                datetime.date(2000, 2, 29)],
        "category": pd.Categorical(["x", "y", "x", None]),
        "mixed": [1, "two", 3.5, None],
        "small": np.array([1, 2, 3, 4], dtype=np.uint8),
    }, index=pd.Index([10, 20, 30, 40], name="id"))


POI_JAR = "/usr/share/java/poi.jar"


def poi_value(x):
    """What PoiCells.java prints of a cell written from x: a float for numbers, "b:", "s:"
    and "d:" (a date in a date format, to the second) for the others; None for no cell."""
    if x is None or x is pd.NaT or (isinstance(x, float) and math.isnan(x)):
        return None
    if isinstance(x, (bool, np.bool_)):
        return "b:" + ("true" if x else "false")
    if isinstance(x, str):
        return "s:" + x
    if isinstance(x, datetime.datetime):
        return "d:" + x.strftime("%Y-%m-%d %H:%M:%S")
    if isinstance(x, datetime.date):
        return "d:" + x.strftime("%Y-%m-%d") + " 00:00:00"
    return float(x)


@unittest.skipIf(pd is None, "numpy, pandas and xlrd are needed")
class ToExcel(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.path = os.path.join(self.dir.name, "frame.xls")

    def tearDown(self):
        self.dir.cleanup()

    def test_every_dtype_read_by_xlrd(self):
        frame = every_dtype_frame()
        kelda.to_excel(frame, self.path, sheet_name="Data")
        book = xlrd.open_workbook(self.path, formatting_info=True)
        sheet = book.sheet_by_name("Data")
        self.assertEqual((sheet.nrows, sheet.ncols), (5, 10))
        self.assertEqual(sheet.row_values(0), ["id"] + list(frame.columns))
        # The header and the index are bold; the columns are wider than their texts.
        for c in (0, 4):
            font = book.font_list[book.xf_list[sheet.cell_xf_index(0, c)].font_index]
            self.assertEqual(font.weight, 700)
        self.assertGreaterEqual(sheet.colinfo_map[4].width, 256 * len("Zürich €"))
        column = {name: c for c, name in enumerate(sheet.row_values(0))}

        def value(r, name):
            cell = sheet.cell(r + 1, column[name])
            if cell.ctype == xlrd.XL_CELL_DATE:
                return xlrd.xldate.xldate_as_datetime(cell.value, book.datemode)
            return cell.value if cell.ctype != xlrd.XL_CELL_EMPTY else None

        for r in range(4):
            self.assertEqual(value(r, "id"), frame.index[r])
            self.assertEqual(value(r, "int"), frame["int"].iloc[r])
            self.assertEqual(value(r, "small"), frame["small"].iloc[r])
            f = frame["float"].iloc[r]
            self.assertEqual(value(r, "float"), None if math.isnan(f) else f)
            self.assertEqual(value(r, "bool"), int(frame["bool"].iloc[r]))
            self.assertEqual(value(r, "category"), frame["category"].iloc[r]
                             if isinstance(frame["category"].iloc[r], str) else None)
            when = frame["when"].iloc[r]
            self.assertEqual(value(r, "when"), None if pd.isna(when) else when.to_pydatetime())
        self.assertEqual([value(r, "text") for r in range(4)], ["a", "Zürich €", None, ""])
        self.assertEqual([value(r, "mixed") for r in range(4)], [1, "two", 3.5, None])
        # Dates in date formats; 1900-01-01 is before the serials' 29 February 1900.
        self.assertEqual(value(0, "day"), datetime.datetime(2024, 1, 1))
        self.assertEqual(value(2, "day"), datetime.datetime(1900, 1, 1))
        self.assertEqual(value(3, "when"), datetime.datetime(1900, 3, 1))

    @unittest.skipUnless(shutil.which("soffice"), "LibreOffice is not installed")
    def test_every_dtype_read_by_libreoffice(self):
        kelda.to_excel(every_dtype_frame(), self.path, sheet_name="Data")
        subprocess.run(["soffice", "-env:UserInstallation=file://" + self.dir.name + "/profile",
                        "--headless", "--convert-to", "csv:Text - txt - csv (StarCalc):44,34,76",
                        "--outdir", self.dir.name, self.path], check=True, timeout=300,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        with open(os.path.join(self.dir.name, "frame.csv"), encoding="utf-8") as f:
            rows = [line.rstrip("\n").split(",") for line in f]
        # As LibreOffice shows the cells. Booleans come as 1 and 0; and LibreOffice counts
        # serials before March 1900 without the 29 February 1900 that the file's serials
        # count, so 1900-01-01 shows as 1899-12-31.
        self.assertEqual(rows, [
            ["id", "int", "float", "bool", "text", "when", "day", "category", "mixed", "small"],
            ["10", "1", "1.5", "1", "a", "2024-02-29 13:45:00", "2024-01-01", "x", "1", "1"],
            ["20", "-2", "", "0", "Zürich €", "1999-12-31 00:00:00", "", "y", "two", "2"],
            ["30", "3", "-0.25", "1", "", "", "1899-12-31", "x", "3.5", "3"],
            ["40", "1099511627776", "1E+300", "0", "", "1900-03-01 00:00:00", "2000-02-29", "",
             "", "4"]])

    @unittest.skipUnless(os.path.exists(POI_JAR) and shutil.which("javac") and
                         shutil.which("java"), "Apache POI and a JDK are needed")
    def test_every_dtype_read_by_poi(self):
        """POI (one JVM for the files) reads the frame's values, with dates as dates."""
        frame = every_dtype_frame()
        files = [(os.path.join(self.dir.name, "indexed.xls"), {"Data": frame}, True, True),
                 (os.path.join(self.dir.name, "bare.xls"), {"A": frame, "B": frame.head(2)},
                  False, False)]
        for path, frames, index, header in files:
            kelda.to_excel(frames, path, index=index, header=header)
        cp = ":".join("/usr/share/java/%s.jar" % j for j in
                      ("poi", "commons-collections4", "commons-math3", "commons-codec"))
        subprocess.run(["javac", "-nowarn", "-cp", cp, "-d", self.dir.name,
                        os.path.join(HERE, "PoiCells.java")], check=True, timeout=300,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        out = subprocess.run(["java", "-cp", cp + ":" + self.dir.name, "PoiCells"] +
                             [f[0] for f in files], check=True, timeout=300,
                             capture_output=True, text=True).stdout
        read = {}  # path -> sheet name -> {(row, col): value}
        for line in out.splitlines():
            kind, *rest = line.split("\t")
            self.assertNotEqual(kind, "error", line)
            if kind == "file":
                book = read[rest[0]] = {}
            elif kind == "sheet":
                cells = book[rest[0]] = {}
            elif kind == "cell" and rest[3] != "blank":
                value = rest[3]
                cells[(int(rest[1]), int(rest[2]))] = \
                    float(value[2:]) if value.startswith("n:") else value
        for path, frames, index, header in files:
            self.assertEqual(list(read[path]), list(frames))
            for name, f in frames.items():
                table = f.reset_index() if index else f
                rows = ([list(table.columns)] if header else []) + \
                    table.astype(object).values.tolist()
                want = {(r, c): poi_value(x) for r, row in enumerate(rows)
                        for c, x in enumerate(row) if poi_value(x) is not None}
                with self.subTest(file=os.path.basename(path), sheet=name):
                    self.assertEqual(read[path][name], want)

    def test_typed_columns_beside_pandas(self):
        """The typed read (columns of one dtype each, texts from the workbook's table decoded
        piece by piece) gives pandas' frame: texts holding a NUL, pieces of every size, and
        int, float and text columns side by side."""
        frame = pd.DataFrame({"t": ["a\0b", "c", "a\0b", "dé", "e"], "n": [1.5, 2, 3, 4, 5],
                              "i": [1, 2, 3, 4, 5], "u": ["x", "y", "z", "x", "€"]})
        kelda.to_excel(frame, self.path, index=False)
        pandas_xlrd()
        from kelda import _capi
        piece = _capi.TextTable.PIECE
        try:
            for size in (1, 2, 3, 4096):
                _capi.TextTable.PIECE = size
                for header in (0, None):
                    with self.subTest(piece=size, header=header):
                        pd.testing.assert_frame_equal(
                            kelda.read_excel(self.path, header=header),
                            pd.read_excel(self.path, engine="xlrd", header=header))
        finally:
            _capi.TextTable.PIECE = piece

    def test_dates_and_booleans_beside_pandas(self):
        """Columns of dates and of booleans, with and without empty cells, read straight from
        the numbers and booleans (the typed read takes them) give pandas' frame; so do the
        sheets it leaves to pandas' parser: times of day, dates beside plain numbers."""
        from kelda import frames
        stamps = pd.to_datetime(["2024-02-29 23:59:59.9996", "1900-01-05", "1900-02-28 06:00",
                                 "1900-03-01", "2100-12-31 00:00:00.0005"])
        cases = [
            ("dates", {"d": stamps}, True),
            ("dates with gaps", {"d": stamps.where([True, False, True, True, False])}, True),
            ("booleans", {"b": [True, False, True, True, False]}, True),
            ("booleans with gaps", {"b": [True, None, False, None, True]}, True),
            ("all kinds", {"d": stamps, "b": [False] * 5, "n": [1.5, 2, 3, 4, 5],
                           "i": [1, 2, 3, 4, 5], "t": list("abcde")}, True),
            ("times of day", {"d": [datetime.time(6, 30)] * 5}, False),
            ("dates beside numbers", {"d": list(stamps[:4]) + [2.5]}, False),
        ]
        pandas_xlrd()
        for name, columns, typed in cases:
            kelda.to_excel(pd.DataFrame(columns), self.path, index=False)
            with kelda.open_workbook(self.path) as book:
                self.assertEqual(frames._fast_frame(book, book.sheet_by_index(0), 0) is not None,
                                 typed, name)
            for header in (0, None):
                with self.subTest(case=name, header=header):
                    pd.testing.assert_frame_equal(
                        kelda.read_excel(self.path, header=header),
                        pd.read_excel(self.path, engine="xlrd", header=header))

    def test_round_trip_through_read_excel(self):
        frame = every_dtype_frame()[["int", "float", "text", "when"]]
        kelda.to_excel({"A": frame, "B": frame.head(2)}, self.path, index=False)
        back = kelda.read_excel(self.path, sheet_name=None)
        self.assertEqual(list(back), ["A", "B"])
        want = frame.reset_index(drop=True)
        want["text"] = want["text"].replace("", np.nan)  # an empty text reads as NaN
        pd.testing.assert_frame_equal(back["A"], want, check_dtype=False)
        pd.testing.assert_frame_equal(back["B"], want.head(2), check_dtype=False)

    def test_refusals(self):
        cases = [
            (pd.DataFrame({"a": range(65536)}), ValueError),  # header + 65536 rows
            (pd.DataFrame({"t": pd.to_datetime(["2024-01-01"]).tz_localize("UTC")}),
             ValueError),
            ({"bad/name": pd.DataFrame({"a": [1]})}, kelda.KeldaError),
        ]
        for frame, error in cases:
            with self.subTest(error=error.__name__), self.assertRaises(error):
                kelda.to_excel(frame, self.path)

    def test_row_values_beside_xlrd(self):
        """row_values as xlrd gives them, for a sheet of plain numbers (read as numbers only)
        and one of mixed cells: every row asked for twice, whole and in slices, from the
        front and from the end, each answer a list of the caller's own."""
        frames = {"numbers": pd.DataFrame(np.arange(60.0).reshape(12, 5) / 4),
                  "mixed": pd.DataFrame({"n": [1.5, 2.0, None], "t": ["x", None, "é"],
                                         "b": [True, False, True]})}
        asks = [dict(), dict(start_colx=1), dict(start_colx=1, end_colx=3), dict(end_colx=2)]
        for name, frame in frames.items():
            kelda.to_excel(frame, self.path, index=False, header=name == "mixed")
            theirs = xlrd.open_workbook(self.path).sheet_by_index(0)
            with kelda.open_workbook(self.path) as book:
                mine = book.sheet_by_index(0)
                self.assertEqual(mine.nrows, theirs.nrows)
                for rowx in list(range(theirs.nrows)) * 2 + [-1, -theirs.nrows]:
                    for ask in asks:
                        with self.subTest(sheet=name, row=rowx, **ask):
                            got = mine.row_values(rowx, **ask)
                            self.assertEqual(got, theirs.row_values(rowx, **ask))
                            got.append("changed by the caller")
                with self.assertRaises(IndexError):
                    mine.row_values(theirs.nrows)

    def test_bulk_reads_leave_the_collector_as_they_found_it(self):
        """The rows made at once end in the collector's oldest generation (no collection
        left to go over them); the caller's young garbage is collected, not carried along;
        a collector the caller turned off stays off, and objects it froze stay frozen."""
        kelda.to_excel(pd.DataFrame(np.arange(20000.0).reshape(4000, 5)), self.path,
                       index=False, header=False)

        class Node:
            pass

        for case in ("enabled", "disabled", "frozen"):
            with self.subTest(case=case), kelda.open_workbook(self.path) as book:
                gc.collect()
                kept = Node()
                if case == "frozen":
                    gc.freeze()  # kept among them
                garbage = Node()
                garbage.me = garbage  # a cycle only the collector frees
                gone = weakref.ref(garbage)
                del garbage
                if case == "disabled":
                    gc.disable()
                try:
                    sheet = book.sheet_by_index(0)
                    row = sheet.row_values(0)
                    self.assertEqual(gc.isenabled(), case != "disabled")
                    if case == "enabled":
                        self.assertIsNone(gone())
                        self.assertLess(gc.get_count()[0], gc.get_threshold()[0])
                        self.assertTrue(any(o is row for o in gc.get_objects(generation=2)),
                                        "the row is not in the oldest generation")
                    if case == "frozen":  # no generation holds it: it is still frozen
                        self.assertFalse(any(o is kept for o in gc.get_objects()))
                finally:
                    gc.unfreeze()
                    gc.enable()

    def test_open_workbook(self):
        frame = pd.DataFrame({"n": [1.5, 2.0], "d": pd.to_datetime(["2024-02-29", "2000-01-01"]),
                              "b": [True, False], "t": ["x", None]})
        kelda.to_excel(frame, self.path, index=False, sheet_name="S")
        with open(self.path, "rb") as f:
            data = f.read()
        for source in (self.path, data):
            with kelda.open_workbook(source) as book:
                self.assertEqual((book.nsheets, book.sheet_names()), (1, ["S"]))
                sheet = book.sheet_by_name("S")
                self.assertIs(sheet, book.sheet_by_index(0))
                self.assertEqual((sheet.nrows, sheet.ncols), (3, 4))
                self.assertEqual(sheet.row_values(1),
                                 [1.5, datetime.datetime(2024, 2, 29), True, "x"])
                self.assertEqual(sheet.col_values(3), ["t", "x", ""])
                self.assertEqual(list(sheet.iter_rows())[2],
                                 (2.0, datetime.datetime(2000, 1, 1), False, None))
                cell = sheet.cell(1, 1)
                self.assertEqual((cell.kind, cell.ctype, cell.number_format),
                                 ("number", xlrd.XL_CELL_DATE, "YYYY-MM-DD HH:MM:SS"))
                self.assertEqual(sheet.cell(0, 0).kind, "text")
        with self.assertRaises(KeyError):
            kelda.open_workbook(data).sheet_by_name("T")
        failures = [(os.path.join(self.dir.name, "missing.xls"), kelda.NoSuchFileError),
                    (b"not a workbook", kelda.NotAWorkbookError),
                    (data[:700], kelda.NotAWorkbookError)]
        for source, error in failures:
            with self.subTest(error=error.__name__), self.assertRaises(error) as caught:
                kelda.open_workbook(source)
            self.assertTrue(caught.exception.reason)
            self.assertIsInstance(caught.exception, kelda.KeldaError)

    def test_code_page_of_one_workbook(self):
        """An old file that names no code page reads its 8-bit text in the page given for it,
        from a path and from bytes, by open_workbook and read_excel."""
        def record(number, data):
            return struct.pack("<HH", number, len(data)) + data
        bof = struct.pack("<HHHH", 0x0500, 0x0005, 3500, 1995)
        data = (record(0x0809, bof) + record(0x0085, struct.pack("<IBBB", 0, 0, 0, 1) + b"S") +
                record(0x000A, b"") + record(0x0809, bof[:2] + b"\x10\x00" + bof[4:]) +
                record(0x0204, struct.pack("<HHHH", 0, 0, 15, 2) + b"\xE4\xE5") +
                record(0x000A, b""))
        with open(self.path, "wb") as f:
            f.write(data)
        for page, text in ((1251, "\u0434\u0435"), (1253, "\u03b4\u03b5"), (None, "\xe4\xe5")):
            for source in (self.path, data):
                with self.subTest(page=page, source=type(source).__name__):
                    with kelda.open_workbook(source, codepage=page) as book:
                        self.assertEqual(book.sheet_by_index(0).cell_value(0, 0), text)
                    self.assertEqual(list(kelda.read_excel(source, header=None, codepage=page)
                                          .iloc[0]), [text])
        with self.assertRaises(kelda.KeldaError) as caught:
            kelda.open_workbook(data, codepage=77)
        self.assertIn("code page 77", caught.exception.reason)


# Encrypted corpus files and their passwords; "" for those Excel's default password opens.
ENCRYPTED = [
    ("poi__password.xls", "password"),                                   # RC4
    ("tika__testEXCEL_protected_passtika.xls", "tika"),                  # RC4
    ("parseexcel__pers-encrypted-def-pass-QwErTyUiOp.xls", "QwErTyUiOp"),  # RC4
    ("poi__35897-type4.xls", "freedom"),                                 # CryptoAPI 128-bit
    ("parseexcel__pers-encrypted-RC4-pass-11.xls", "11"),                # CryptoAPI 40-bit
    ("edr__Test_git_issue_477_crypto_keylength40.xls", "password"),      # CryptoAPI 40-bit
    ("poi__xor-encryption-abc.xls", "abc"),                              # BIFF8 XOR
    ("edr__Test_git_issue_242_xor_pwd_password.xls", "password"),        # BIFF5 XOR
    ("poi__50833.xls", ""),                                              # RC4, default
]


@unittest.skipIf(pd is None, "numpy, pandas and xlrd are needed")
class EncryptedWorkbooks(unittest.TestCase):
    def test_passwords_open_what_msoffcrypto_decrypts(self):
        """Each file opens with its password, from its path and from its bytes; its frames
        equal pandas' over the file msoffcrypto-tool decrypts (which does not take XOR)."""
        if not os.path.exists(os.path.join(CORPUS, ENCRYPTED[0][0])):
            self.skipTest("no corpus at " + CORPUS)
        try:
            import msoffcrypto
        except ImportError:
            msoffcrypto = None
        import io
        pandas_xlrd()
        compared = 0
        for name, password in ENCRYPTED:
            path = os.path.join(CORPUS, name)
            with open(path, "rb") as f:
                data = f.read()
            with self.subTest(file=name):
                if password:
                    with self.assertRaises(kelda.EncryptedError) as none:
                        kelda.open_workbook(path)
                    self.assertNotIsInstance(none.exception, kelda.WrongPasswordError)
                    with self.assertRaises(kelda.WrongPasswordError):
                        kelda.open_workbook(data, password=password + "x")
                got = kelda.read_excel(path, sheet_name=None, password=password or None)
                same = kelda.read_excel(data, sheet_name=None, password=password or None)
                self.assertEqual(list(got), list(same))
                for k in got:
                    pd.testing.assert_frame_equal(got[k], same[k])
                if msoffcrypto is None:
                    continue
                try:
                    source = msoffcrypto.OfficeFile(io.BytesIO(data))
                    source.load_key(password=password or "VelvetSweatshop")
                    plain = io.BytesIO()
                    source.decrypt(plain)
                except Exception:  # XOR obfuscation, BIFF5
                    continue
                with warnings.catch_warnings():
                    warnings.simplefilter("ignore")
                    want = pd.read_excel(io.BytesIO(plain.getvalue()), engine="xlrd",
                                         sheet_name=None)
                for k in want:
                    pd.testing.assert_frame_equal(got[k], want[k])
                compared += 1
        if msoffcrypto is not None:
            self.assertGreaterEqual(compared, 6)
        # A text checked by hand against LibreOffice, from a BIFF5 XOR file.
        with kelda.open_workbook(os.path.join(CORPUS, ENCRYPTED[-2][0]),
                                 password="password") as book:
            self.assertEqual(book.sheet_by_index(0).cell_value(0, 0), "Password: password")


@unittest.skipIf(pd is None, "numpy, pandas and xlrd are needed")
class OpenWorkbookMatchesXlrd(unittest.TestCase):
    def test_values_dates_errors_merges(self):
        """Corpus files holding dates in both systems, errors, merges and hidden sheets,
        cell by cell beside xlrd."""
        names = ["poi__1900DateWindowing.xls", "poi__1904DateWindowing.xls",
                 "poi__TwoSheetsOneHidden.xls", "poi__SimpleMultiCell.xls",
                 "poi__45538_form_Header.xls", "parseexcel__Dates1904.xls"]
        paths = [os.path.join(CORPUS, n) for n in names if os.path.exists(os.path.join(CORPUS, n))]
        if not paths:
            self.skipTest("no corpus at " + CORPUS)
        for path in paths:
            theirs = xlrd.open_workbook(path, formatting_info=True)
            with kelda.open_workbook(path) as mine:
                self.assertEqual(mine.datemode, theirs.datemode)
                self.assertEqual(mine.sheet_names(), theirs.sheet_names())
                for t in theirs.sheets():
                    m = mine.sheet_by_name(t.name)
                    with self.subTest(file=os.path.basename(path), sheet=t.name):
                        self.assertEqual(m.visibility, t.visibility)
                        self.assertEqual(sorted(m.merged_cells), sorted(t.merged_cells))
                        for r in range(m.nrows):
                            for c in range(m.ncols):
                                self.assertEqual(_as_xlrd(m.cell(r, c), mine),
                                                 _xlrd_value(t, r, c))


class TextAsKeldaCatFormatted(unittest.TestCase):
    def test_cell_text_is_what_cat_formatted_shows(self):
        """sheet.cell(r, c).text is the cell's shown text, as `kelda cat --formatted` prints it."""
        tool = os.environ.get("KELDA_TOOL")
        names = ["poi__DateFormats.xls", "parseexcel__FmtTest.xls", "poi__1904DateWindowing.xls"]
        paths = [os.path.join(CORPUS, n) for n in names if os.path.exists(os.path.join(CORPUS, n))]
        if not tool or not paths or np is None:
            self.skipTest("needs KELDA_TOOL, numpy and the corpus")
        import json
        checked = 0
        for path in paths:
            with kelda.open_workbook(path) as book:
                for index in range(book.nsheets):
                    shown = json.loads(subprocess.run(
                        [tool, "cat", "--formatted", "--format", "json", "--sheet", str(index),
                         path], check=True, capture_output=True).stdout)[0]["rows"]
                    sheet = book.sheet_by_index(index)
                    for r, row in enumerate(shown):
                        for c, text in enumerate(row):
                            if r >= sheet.nrows or c >= sheet.ncols:
                                continue
                            if text is None or isinstance(text, bool):
                                continue  # empty cells and booleans are not texts in JSON
                            with self.subTest(file=os.path.basename(path), cell=(r, c)):
                                self.assertEqual(sheet.cell(r, c).text, str(text))
                            checked += 1
        self.assertGreater(checked, 20)


class DatesAsKeldaCat(unittest.TestCase):
    def test_same_rule_as_cat_dates(self):
        """Dates, times and elapsed times as `kelda cat --dates` shows them, in both systems."""
        tool = os.environ.get("KELDA_TOOL")
        names = ["poi__DateFormats.xls", "poi__1900DateWindowing.xls",
                 "poi__1904DateWindowing.xls", "parseexcel__Dates1904.xls",
                 "edr__Test_git_issue_283_TimeSpan.xls", "parseexcel__FmtTest.xls"]
        paths = [os.path.join(CORPUS, n) for n in names if os.path.exists(os.path.join(CORPUS, n))]
        if not tool or not paths or np is None:
            self.skipTest("needs KELDA_TOOL, numpy and the corpus")
        import json
        checked = 0
        for path in paths:
            with kelda.open_workbook(path) as book:
                for index in range(book.nsheets):
                    # The command's JSON is a list of {"name", "rows"}, one sheet here.
                    shown = json.loads(subprocess.run(
                        [tool, "cat", "--dates", "--format", "json", "--sheet", str(index), path],
                        check=True, capture_output=True).stdout)[0]["rows"]
                    sheet = book.sheet_by_index(index)
                    for r, row in enumerate(shown):
                        for c, text in enumerate(row):
                            if r >= sheet.nrows or c >= sheet.ncols:
                                continue
                            value = sheet.cell_value(r, c)
                            if isinstance(value, datetime.timedelta):
                                s = int(value.total_seconds())
                                mine = "%02d:%02d:%02d" % (s // 3600, s // 60 % 60, s % 60)
                            elif isinstance(value, (datetime.date, datetime.time)):
                                mine = value.isoformat()
                            else:
                                continue
                            with self.subTest(file=os.path.basename(path), cell=(r, c)):
                                self.assertEqual(mine, text)
                            checked += 1
        self.assertGreater(checked, 20)


def _as_xlrd(cell, book):
    if cell.kind in ("empty", "blank"):
        return None
    if cell.kind == "error":
        return ("error", cell.value.code)
    if cell.kind == "boolean":
        return int(cell.value)
    if isinstance(cell.value, (datetime.date, datetime.time, datetime.timedelta)):
        return "date"
    return cell.value


def _xlrd_value(sheet, r, c):
    if r >= sheet.nrows or c >= sheet.ncols:
        return None
    cell = sheet.cell(r, c)
    if cell.ctype in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK):
        return None
    if cell.ctype == xlrd.XL_CELL_ERROR:
        return ("error", cell.value)
    if cell.ctype == xlrd.XL_CELL_DATE:
        return "date"
    return cell.value


@unittest.skipIf(pd is None, "numpy, pandas and xlrd are needed")
class DaskCluster(unittest.TestCase):
    def test_read_and_convert_on_two_processes(self):
        files = [p for p in corpus_files()[:40]
                 if os.path.basename(p) not in DIFFERENT]
        readable = []
        for p in files:
            try:
                kelda.read_excel(p)
                readable.append(p)
            except (kelda.KeldaError, ValueError):
                pass
        if not readable:
            self.skipTest("no corpus at " + CORPUS)
        kelda_dask = importlib.import_module("kelda.dask")
        from distributed import Client, LocalCluster
        with LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                          dashboard_address=None) as cluster, Client(cluster) as client:
            frame = kelda_dask.read_excel(readable)
            self.assertEqual(frame.npartitions, len(readable))
            for i, path in enumerate(readable):
                pd.testing.assert_frame_equal(frame.get_partition(i).compute(),
                                              kelda.read_excel(path))
            with tempfile.TemporaryDirectory() as out:
                outcomes = kelda_dask.convert(files, out, client=client)
                tool = kelda_dask._tool()
                import subprocess
                for outcome, path in zip(outcomes, files):
                    alone = subprocess.run([tool, "convert", path, "-o",
                                            os.path.join(out, "alone.xls")],
                                           capture_output=True)
                    self.assertEqual(outcome["input"], path)
                    self.assertEqual(outcome["exit_code"], alone.returncode, path)
                    if outcome["ok"]:
                        self.assertEqual(len(kelda.read_excel(outcome["output"],
                                                              sheet_name=None)),
                                         len(kelda.read_excel(path, sheet_name=None)))


if __name__ == "__main__":
    unittest.main()
