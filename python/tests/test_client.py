"""The Python client driving the automation interface of libkelda.so."""
import gc
import unittest

import kelda


class ClientTest(unittest.TestCase):
    def setUp(self):
        self.ctl = kelda.Dispatch("Kelda.KeldaCtrl.2")

    def test_properties_read_and_assign(self):
        self.assertEqual(self.ctl.MaxIterations, 100)
        self.assertAlmostEqual(self.ctl.MaxChange, 0.001)
        self.assertTrue(self.ctl.SaveLinkValues)
        self.ctl.UserName = "Grüße ∑"
        self.assertEqual(self.ctl.UserName, "Grüße ∑")
        self.ctl.FileFormat = 262
        self.assertEqual(self.ctl.FileFormat, 6)
        self.ctl.MaxChange = "0.5"  # converted by the interface
        self.assertEqual(self.ctl.MaxChange, 0.5)

    def test_errors_carry_hresult_scode_and_description(self):
        with self.assertRaises(kelda.AutomationError) as e:
            self.ctl.Worksheets = 1
        self.assertEqual(e.exception.hresult, 0x80020009)
        self.assertEqual(e.exception.scode, 0x800A017F)
        self.assertTrue(e.exception.description)
        with self.assertRaises(AttributeError):
            self.ctl.NoSuchThing
        with self.assertRaises(kelda.AutomationError) as e:
            self.ctl.Worksheets.Count = -1
        self.assertEqual(e.exception.scode, 0x80070057)
        with self.assertRaises(kelda.AutomationError):
            kelda.Dispatch("Kelda.NoSuchClass")

    def test_read_and_write_failures_raise_when_asked(self):
        import os
        import tempfile
        with tempfile.TemporaryDirectory() as folder:
            page = os.path.join(folder, "page.xls")
            with open(page, "w") as f:
                f.write("<html><body><table><tr><td>1</td></tr></table></body></html>")
            self.assertFalse(self.ctl.Read(page))
            self.assertTrue(self.ctl.LastError.startswith(page + ": not a workbook: it is an HTML"))
            strict = kelda.Dispatch("Kelda.KeldaCtrl.2", exceptions=True)
            with self.assertRaises(kelda.ReadError) as e:
                strict.Read(page)
            self.assertEqual(e.exception.reason, strict.LastError)
            self.assertIsInstance(e.exception, kelda.FileError)
            nowhere = os.path.join(folder, "no such folder", "x.xls")
            with self.assertRaises(kelda.WriteError) as e:
                strict.Write(nowhere)
            self.assertIn(nowhere, e.exception.reason)
            good = os.path.join(folder, "good.xls")
            self.assertTrue(strict.Write(good))
            self.assertTrue(strict.Read(good))
            self.assertEqual(strict.LastError, "")
            self.assertEqual(strict.Diagnostics.Count, 0)
            del e, strict  # the exception's traceback holds the control
            gc.collect()

    def test_write_says_what_it_leaves_out(self):
        import os
        import struct
        import tempfile

        def record(number, data=b""):
            return struct.pack("<HH", number, len(data)) + data

        def bof(kind):
            fields = struct.pack("<HHHHII", 0x0600, kind, 0x0DBB, 0x07CC, 0x100C1, 0x406)
            return record(0x0809, fields)

        # One sheet with a data-validation rule and an embedded chart.
        sheet_at = 20 + 4 + 12 + 4
        sheet = record(0x0085, struct.pack("<IBBBB", sheet_at, 0, 0, 4, 0) + b"Data")
        stream = (bof(0x0005) + sheet + record(0x000A) + bof(0x0010) + record(0x01BE, bytes(20))
                  + bof(0x0020) + record(0x000A) + record(0x000A))
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "unkept.xls")
            with open(path, "wb") as f:
                f.write(stream)
            self.assertTrue(self.ctl.Read(path))
            self.assertTrue(self.ctl.Write(os.path.join(folder, "out.xls")))
            self.assertEqual(self.ctl.Diagnostics.Count, 1)
            self.assertEqual(self.ctl.Diagnostics.Item(0),
                             "not written: a chart, a data-validation rule")

    def test_collections_items_and_iteration(self):
        sheets = self.ctl.Worksheets
        for name in ("a", "A", "a"):
            sheet = kelda.Dispatch("Kelda.Worksheet")
            sheet.Name = name
            sheets.Add(sheet)
        self.assertEqual(sheets.Count, 3)
        self.assertEqual([s.Name for s in sheets], ["a", "A", "a"])
        self.assertEqual(sheets.Item("A").Name, "A")
        self.assertEqual(sheets(1.6).Name, "a")  # the default member
        self.assertIsNone(sheets.Item(""))
        self.assertIsNone(sheets.Item(3))
        self.assertEqual(sheets.Item(0), sheets.Item("a"))  # one stored element
        sheets.Remove("a")
        self.assertEqual([s.Name for s in sheets], ["A", "a"])

    def test_cells_values_of_every_kind(self):
        sheets = self.ctl.Worksheets
        sheets.Count = 1
        cells = sheets.Item(0).Cells
        values = [(0, 3, 2.5), (1, 4, self.ctl.AddSSTString("text")), (2, 5, True),
                  (3, 0, None), (4, 2, 7)]
        for row, kind, value in values:
            cell = kelda.Dispatch("Kelda.Cell.NEW")
            cell.Row, cell.Col, cell.Type, cell.Value = row, 2, kind, value
            cells.Add(cell)
        for row, kind, value in values:
            stored = cells.Item(row, 2)
            self.assertEqual(stored.Type, kind)
            self.assertEqual(stored.Value, value)
        self.assertEqual(self.ctl.GetSSTString(cells.Item(1, 2).Value), "text")
        self.assertIsNone(cells.Item(9, 9))
        cells.Remove(0, 2)
        self.assertIsNone(cells.Item(0, 2))

    def test_sheet_values_in_one_call(self):
        """Worksheet.Values: the used range as rows of values, as Range.Value gives them."""
        sheets = self.ctl.Worksheets
        sheets.Count = 1
        sheet = sheets.Item(0)
        self.assertIsNone(sheet.Values)
        cells = sheet.Cells
        for row, col, kind, value in [(1, 1, 3, 2.5), (1, 3, 4, self.ctl.AddSSTString("text")),
                                      (2, 2, 5, True), (3, 1, 6, 0x2A)]:
            cell = kelda.Dispatch("Kelda.Cell.NEW")
            cell.Row, cell.Col, cell.Type, cell.Value = row, col, kind, value
            cells.Add(cell)
        na = 0x800A07FA - (1 << 32)  # CVErr(2042), #N/A
        self.assertEqual(sheet.Values, ((2.5, None, "text"), (None, True, None),
                                        (na, None, None)))
        self.assertEqual(sheet.RangeValues(0, 0, 1, 1), ((None, None), (None, 2.5)))
        with self.assertRaises(kelda.AutomationError):
            sheet.RangeValues(1, 0, 0, 0)

    def test_references_are_released(self):
        sheets = self.ctl.Worksheets
        sheets.Count = 2
        held = [s for s in sheets]
        del held, sheets, self.ctl
        gc.collect()
        self.assertTrue(kelda.can_unload())


if __name__ == "__main__":
    unittest.main()
