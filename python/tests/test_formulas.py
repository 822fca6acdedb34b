"""Formulas through the Python client: a cell's Formula and HasFormula, the control's Names."""
import os
import unittest

import kelda

CORPUS = os.path.join(os.path.dirname(__file__), "..", "..", "..", "shared", "corpus")


def corpus(name):
    path = os.path.join(CORPUS, name)
    if not os.path.exists(path):
        raise unittest.SkipTest("no corpus")
    return os.path.abspath(path)


class FormulaTest(unittest.TestCase):
    def setUp(self):
        self.ctl = kelda.Dispatch("Kelda.KeldaCtrl.2")

    def test_cells_of_a_shared_formula(self):
        self.ctl.Read(corpus("edr__RowWithDifferentNumberOfColumns.xls"))
        cells = self.ctl.Worksheets.Item(0).Cells
        for row in (247, 248):
            cell = cells.Item(row, 1)
            self.assertTrue(cell.HasFormula)
            self.assertEqual(cell.Formula, "=+E%d+H%d" % (row + 1, row + 1))
            self.assertEqual(cell.Type, 7)  # the cached number stays as it was

    def test_a_constant_has_no_formula(self):
        cell = kelda.Dispatch("Kelda.Cell.NEW")
        self.assertFalse(cell.HasFormula)
        self.assertEqual(cell.Formula, "")

    def test_names_with_their_formulas(self):
        self.ctl.Read(corpus("poi__testNames.xls"))
        names = {n.Name: n for n in self.ctl.Names}
        self.assertEqual(names["nr_A1"].RefersTo, "=Sheet1!$A$1")
        self.assertEqual(names["n_array"].RefersTo, '={"A","CC","BBB"}')
        self.assertTrue(names["nr_A1"].Visible)
        self.assertEqual(names["nr_A1"].Sheet, "")
        self.assertEqual(self.ctl.Names.Item("nr_B2_D3").RefersTo, "=Sheet1!$B$2:$D$3")


class HostFormulaTest(unittest.TestCase):
    """Formulas and names a host sets from text."""

    def setUp(self):
        self.ctl = kelda.Dispatch("Kelda.KeldaCtrl.2")
        self.ctl.InitContent()
        sheet = kelda.Dispatch("Kelda.Worksheet")
        sheet.Name = "Data"
        self.ctl.Worksheets.Add(sheet)
        self.cells = self.ctl.Worksheets.Item(0).Cells
        for col in (0, 1):
            cell = kelda.Dispatch("Kelda.Cell.NEW")
            cell.Row, cell.Col, cell.Type, cell.Value = 0, col, 3, 2.0
            self.cells.Add(cell)

    def test_formula_set_and_read_back(self):
        cell = self.cells.Item(0, 1)
        cell.Formula = "=sum(A1:A3)*2"
        self.assertTrue(cell.HasFormula)
        self.assertEqual(cell.Formula, "=SUM(A1:A3)*2")
        self.assertEqual(cell.Type, 1)  # no result until a reader calculates it
        cell.Formula = "12"
        self.assertFalse(cell.HasFormula)
        self.assertEqual(cell.Value, 12.0)

    def test_syntax_error_names_the_position(self):
        cell = self.cells.Item(0, 1)
        with self.assertRaises(kelda.AutomationError) as caught:
            cell.Formula = "=SUM(A1"
        self.assertEqual(caught.exception.scode, 0x80070057)
        self.assertIn("at 7, expected", caught.exception.description)
        self.assertFalse(cell.HasFormula)

    def test_names_add_and_remove(self):
        self.assertEqual(self.ctl.Names.Add("Rate", "=Data!$A$1"), 0)
        self.cells.Item(0, 1).Formula = "=Rate*2"
        self.assertEqual(self.cells.Item(0, 1).Formula, "=Rate*2")
        self.assertEqual(self.ctl.Names.Item("rate").RefersTo, "=Data!$A$1")
        with self.assertRaises(kelda.AutomationError):
            self.ctl.Names.Add("A1", "=1")
        self.ctl.Names.Remove("Rate")
        self.assertEqual(self.ctl.Names.Count, 0)


if __name__ == "__main__":
    unittest.main()
