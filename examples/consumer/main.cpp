// Builds a one-sheet workbook, writes it, reads it back and prints the cell.
//   consumer OUT.xls
#include <cstdio>

#include "kelda/control/control.h"
#include "kelda/platform/automation/bstr.h"

int main(int argc, char** argv) {
  if (argc != 2) return 1;
  auto ctl = kelda::make<kelda::CKeldaCtrl>();
  ctl->InitContent();
  // Row and column keep their defaults; the get(0, 0) below expects the cell at A1.
  kelda::CellFields cell;
  cell.type = kelda::xlCellTypeFloat;
  cell.value = kelda::automation::Variant::fromDouble(42.5);
  ctl->workbook().worksheets.appendNew(u"Data").cells().add(cell);
  if (!ctl->write(kelda::fromUtf8(argv[1]))) return 3;

  // A second control does the reading, so the printed value comes from the file and not from what
  // the first one still holds.
  auto back = kelda::make<kelda::CKeldaCtrl>();
  if (!back->read(kelda::fromUtf8(argv[1]))) return 2;
  kelda::CellFields read;
  if (!back->workbook().worksheets.at(0)->cells().store().get(0, 0, read)) return 2;
  std::printf("A1 = %g\n", kelda::automation::toDouble(read.value.get()));
  return 0;
}
