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


if __name__ == "__main__":
    unittest.main()
