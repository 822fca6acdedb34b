"""The Python client: reads a workbook, prints its sheets, changes cells and
formats, writes it again.

    python3 examples/client.py IN.xls OUT.xls

The package is found on PYTHONPATH (python/ in the source tree, or where
`make install` put it); the library next to it, through KELDA_LIBRARY, or on the
standard library paths.
"""
import sys

import kelda


def main(source, target):
    ctl = kelda.Dispatch("Kelda.KeldaCtrl.2")
    if not ctl.Read(source):
        sys.exit(f"{source}: the file cannot be read")
    if ctl.CellFormats.Count == 0:
        ctl.InitContent()  # old files may bring no formats
    sheets = ctl.Worksheets
    if sheets.Count == 0:
        sheets.Count = 1
    for sheet in sheets:
        print(f"{sheet.Name}: rows {sheet.UsedFirstRow}-{sheet.UsedLastRow}")

    # A bold blue font, and a cell format with it and a percentage format.
    font = kelda.Dispatch("Kelda.XFont.NEW")
    font.Name, font.Size, font.Style, font.Color = "Arial", 12, 1, 0xFF0000
    fmt = kelda.Dispatch("Kelda.CellFormat.NEW")
    fmt.FontIndex = ctl.XFonts.Add(font)
    fmt.NumberFormatIndex = 10  # built-in "0.00%"
    percent = ctl.CellFormats.Add(fmt)

    sheet = sheets.Item(0)
    row = sheet.UsedLastRow + 2
    for col, (kind, value) in enumerate([(4, ctl.AddSSTString("share")), (3, 0.25)]):
        cell = kelda.Dispatch("Kelda.Cell.NEW")
        cell.Row, cell.Col, cell.Type, cell.Value = row, col, kind, value
        cell.FormatIndex = percent if kind == 3 else 15
        sheet.Cells.Add(cell)
    sheet.CalcDimensions()
    if not ctl.Write(target):
        sys.exit(f"{target}: the file cannot be created")
    print(f"wrote {target}")


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit("usage: client.py IN.xls OUT.xls")
    main(sys.argv[1], sys.argv[2])
