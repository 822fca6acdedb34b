"""Every collection kind and the errors of collections and of the control, from Python."""
import gc
import os
import struct
import tempfile
import unittest

import kelda

SET_NOT_SUPPORTED = 0x800A017F


def workbook():
    ctl = kelda.Dispatch("Kelda.KeldaCtrl.2")
    ctl.InitContent()
    ctl.Worksheets.Count = 1
    return ctl


# Keyed collections: (owner, collection, ProgID, a property that tells elements
# apart, two values of it). Owner "ctl" is the control, "sheet" its first worksheet.
KEYED = [
    ("ctl", "XFonts", "Kelda.XFont.NEW", "Size", 9, 14),
    ("ctl", "CellFormats", "Kelda.CellFormat.NEW", "FontIndex", 1, 2),
    ("sheet", "ColumnFormats", "Kelda.ColumnFormat.NEW", "FirstCol", 3, 4),
    ("sheet", "RowFormats", "Kelda.RowFormat.NEW", "Row", 5, 6),
    ("sheet", "MergedCells", "Kelda.MergedCell.NEW", "LastRow", 7, 8),
    ("sheet", "HPageBreaks", "Kelda.HPageBreak.NEW", "Row", 10, 20),
    ("sheet", "VPageBreaks", "Kelda.VPageBreak.NEW", "Col", 2, 3),
]
# Collections without keys.
UNKEYED = [
    ("Hyperlinks", "Kelda.Hyperlink.NEW", "Address", "https://example.org/", "b.xls"),
    ("Comments", "Kelda.Comment", "Text", "first", "second"),
]


class CollectionsTest(unittest.TestCase):
    def setUp(self):
        self.ctl = workbook()
        self.sheet = self.ctl.Worksheets.Item(0)

    def owner(self, name):
        return self.ctl if name == "ctl" else self.sheet

    def make(self, prog_id, prop, value):
        element = kelda.Dispatch(prog_id)
        setattr(element, prop, value)
        return element

    def test_keyed_collections(self):
        for owner, name, prog_id, prop, a, b in KEYED:
            with self.subTest(collection=name):
                coll = getattr(self.owner(owner), name)
                start = coll.Count
                first = coll.Add(self.make(prog_id, prop, a), "one")
                self.assertEqual(first, start)
                # An equal element (key included) is found, not added again.
                self.assertEqual(coll.Add(self.make(prog_id, prop, a), "one"), first)
                self.assertEqual(coll.Add(self.make(prog_id, prop, a), "two"), start + 1)
                self.assertEqual(coll.Add(self.make(prog_id, prop, b)), start + 2)
                self.assertEqual(coll.Count, start + 3)
                self.assertEqual(getattr(coll.Item("two"), prop), a)
                self.assertEqual(getattr(coll.Item(start + 2), prop), b)
                self.assertEqual(coll.Item(start + 2).Key, "")
                # Bad indexes and keys give None and never raise.
                for bad in (-1, start + 3, "nope", "", 1e12):
                    self.assertIsNone(coll.Item(bad), bad)
                # A wrong class is refused with -1.
                self.assertEqual(coll.Add(kelda.Dispatch("Kelda.Comment")), -1)
                self.assertEqual(coll.Add(None), -1)
                with self.assertRaises(kelda.AutomationError) as e:
                    coll.Count = 0
                self.assertEqual(e.exception.scode, SET_NOT_SUPPORTED)
                self.assertEqual(len(list(coll)), start + 3)
                coll.Remove("one")
                coll.Remove("nope")  # ignored
                coll.Remove(99)      # ignored
                self.assertEqual(coll.Count, start + 2)
                self.assertIsNone(coll.Item("one"))
                coll.Clear()
                self.assertEqual(coll.Count, 0)

    def test_unkeyed_collections(self):
        for name, prog_id, prop, a, b in UNKEYED:
            with self.subTest(collection=name):
                coll = getattr(self.sheet, name)
                self.assertEqual(coll.Add(self.make(prog_id, prop, a)), 0)
                self.assertEqual(coll.Add(self.make(prog_id, prop, a)), 0)
                self.assertEqual(coll.Add(self.make(prog_id, prop, b)), 1)
                self.assertEqual(getattr(coll.Item(1), prop), b)
                self.assertIsNone(coll.Item("0"))  # no keys: a string finds nothing
                self.assertIsNone(coll.Item(2))
                coll.Remove("0")                   # ignored
                self.assertEqual(coll.Count, 2)
                self.assertEqual(coll.Add(kelda.Dispatch("Kelda.XFont.NEW")), -1)
                self.assertEqual([getattr(x, prop) for x in coll], [a, b])
                coll.Remove(0)
                self.assertEqual(getattr(coll.Item(0), prop), b)

    def test_styles_and_number_formats(self):
        styles = self.ctl.Styles
        count = styles.Count
        self.assertGreaterEqual(styles.Add(kelda.Dispatch("Kelda.Style.NEW")), 0)
        self.assertEqual(styles.Count, count + 1)
        self.assertEqual(styles.Add(kelda.Dispatch("Kelda.XFont.NEW")), -1)
        self.assertIsNone(styles.Item(styles.Count))
        formats = self.ctl.NumberFormats
        self.assertEqual(formats.Count, 176)
        self.assertEqual(formats.Item(0), "General")
        self.assertEqual(formats.Item(999), "")  # a string, empty outside the list
        at = formats.Add("0.000")
        self.assertEqual(formats.Item(at), "0.000")
        self.assertEqual(formats.Add("0.000"), at)
        self.assertIn("0.000", list(formats))
        with self.assertRaises(kelda.AutomationError):
            formats.Count = 3

    def test_borders_are_fixed(self):
        borders = self.ctl.CellFormats.Item(0).Borders
        self.assertEqual(borders.Count, 6)
        self.assertIsNone(borders.Item(6))
        borders.Item(3).LineStyle = 2
        self.assertEqual(borders.Item(3).LineStyle, 2)
        self.assertEqual(len(list(borders)), 6)

    def test_worksheets_and_cells(self):
        sheets = self.ctl.Worksheets
        sheets.Count = 3  # Count can be assigned on this collection only
        self.assertEqual(sheets.Count, 3)
        self.assertEqual(sheets.Add(kelda.Dispatch("Kelda.Worksheet")), 3)
        self.assertEqual(sheets.Add(kelda.Dispatch("Kelda.XFont.NEW")), -1)
        sheets.Count = 1
        cells = sheets.Item(0).Cells
        cell = kelda.Dispatch("Kelda.Cell.NEW")
        cell.Row, cell.Col, cell.Type, cell.Value = 1, 1, 3, 2.5
        cells.Add(cell)
        self.assertEqual(cells.Item(1, 1).Value, 2.5)
        self.assertIsNone(cells.Item(0, 0))
        cells.Clear()
        self.assertIsNone(cells.Item(1, 1))

    def test_control_errors(self):
        for table in ("WorkbookWindow", "Worksheets", "XFonts", "NumberFormats", "Styles",
                      "CellFormats"):
            with self.subTest(table=table):
                with self.assertRaises(kelda.AutomationError) as e:
                    setattr(self.ctl, table, None)
                self.assertEqual(e.exception.scode, SET_NOT_SUPPORTED)
        with tempfile.TemporaryDirectory() as tmp:
            missing = os.path.join(tmp, "missing.xls")
            self.assertFalse(self.ctl.Read(missing))
            self.assertEqual(self.ctl.FileName, missing)
            self.assertEqual(self.ctl.FileFormat, 0)
            self.assertEqual(self.ctl.Worksheets.Count, 0)
            written = os.path.join(tmp, "out.xls")
            self.assertTrue(self.ctl.Write(written))
            self.assertEqual(self.ctl.FileFormat, 7)
            self.assertTrue(self.ctl.Read(written))
            self.assertEqual(self.ctl.Worksheets.Item(0).Name, "Sheet1")

    def test_password_by_keyword(self):
        with tempfile.TemporaryDirectory() as tmp:
            locked = os.path.join(tmp, "locked.xls")
            self.assertTrue(self.ctl.Write(locked, password="s3cret"))
            self.assertFalse(self.ctl.Read(locked))
            self.assertFalse(self.ctl.Read(locked, password="S3CRET"))
            self.assertTrue(self.ctl.Read(locked, password="s3cret"))
            self.assertTrue(self.ctl.Read(locked, "s3cret"))
            self.assertGreater(self.ctl.Worksheets.Count, 0)
            self.assertTrue(self.ctl.Write(fileName=locked))  # no password: in the clear
            self.assertTrue(self.ctl.Read(locked))
            with self.assertRaises(TypeError):
                self.ctl.Read(locked, pasword="s3cret")
            with self.assertRaises(TypeError):
                self.ctl.Read(locked, "a", password="b")

    def test_code_page_by_keyword(self):
        # A BIFF5 file without a CODEPAGE record holding one LABEL of the byte E4.
        def rec(number, data):
            return struct.pack("<HH", number, len(data)) + data

        def bof(kind):
            return rec(0x0809, struct.pack("<HHHH", 0x0500, kind, 3500, 1995))

        data = (bof(0x0005) + rec(0x0085, struct.pack("<IBBB", 0, 0, 0, 1) + b"S") +
                rec(0x000A, b"") + bof(0x0010) +
                rec(0x0204, struct.pack("<HHHH", 0, 0, 15, 1) + b"\xE4") + rec(0x000A, b""))
        with tempfile.TemporaryDirectory() as tmp:
            plain = os.path.join(tmp, "plain.xls")
            with open(plain, "wb") as f:
                f.write(data)
            texts = {}
            for page in (1251, 1253):
                self.assertTrue(self.ctl.Read(plain, codepage=page))
                index = self.ctl.Worksheets.Item(0).Cells.Item(0, 0).Value  # a shared string
                texts[page] = self.ctl.GetSSTString(index)
            self.assertEqual(texts, {1251: "\u0434", 1253: "\u03b4"})

    def test_variants_both_ways(self):
        # Python -> VARIANT -> model -> VARIANT -> Python, for each type the model keeps.
        cells = self.sheet.Cells
        values = [("empty", None, 1), ("i2/i4", 7, 2), ("r8", 2.5, 3), ("i8 to r8", 1 << 40, 3),
                  ("bool", True, 5), ("bool false", False, 5), ("string index", 3, 4)]
        for row, (label, value, kind) in enumerate(values):
            with self.subTest(value=label):
                cell = kelda.Dispatch("Kelda.Cell.NEW")
                cell.Row, cell.Col, cell.Type, cell.Value = row, 0, kind, value
                cells.Add(cell)
                got = cells.Item(row, 0).Value
                self.assertEqual(got, value)
        self.ctl.UserName = "Grüße 𝄞"  # a character outside the basic plane
        self.assertEqual(self.ctl.UserName, "Grüße 𝄞")
        self.ctl.DateSystem1904 = True
        self.assertIs(self.ctl.DateSystem1904, True)
        self.ctl.MaxChange = 0.25
        self.assertEqual(self.ctl.MaxChange, 0.25)
        self.ctl.FileFormat = 6
        self.assertEqual(self.ctl.FileFormat, 6)  # an unsigned byte
        self.ctl.Colors[0] = 0x123456
        self.assertEqual(self.ctl.Colors(0), 0x123456)
        font = self.ctl.XFonts.Item(0)
        self.assertIsInstance(font, kelda.Object)
        self.assertEqual(self.ctl.XFonts.Item(0), font)  # the same stored element

    def tearDown(self):
        del self.sheet, self.ctl
        gc.collect()
        self.assertTrue(kelda.can_unload())


if __name__ == "__main__":
    unittest.main()
