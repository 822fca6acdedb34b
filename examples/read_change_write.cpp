// Reads a workbook, changes cells and formats through the C++ API, writes it as BIFF8.
//   read_change_write IN.xls OUT.xls
#include <cstdio>
#include <vector>

#include "kelda/control/control.h"
#include "kelda/format/cell_format.h"
#include "kelda/format/font.h"
#include "kelda/platform/automation/bstr.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: read_change_write IN.xls OUT.xls\n", stderr);
    return 1;
  }
  auto ctl = kelda::make<kelda::CKeldaCtrl>();
  kelda::biff::ReadResult read = ctl->read(kelda::fromUtf8(argv[1]));
  if (!read) {
    std::fprintf(stderr, "%s: %s\n", argv[1], read.message.c_str());
    return 2;
  }
  kelda::CXLSReadWrite& book = ctl->workbook();
  if (book.cellFormats.size() == 0) ctl->InitContent();  // old files may bring none
  if (book.worksheets.size() == 0) book.worksheets.appendNew(u"Sheet1");
  kelda::CWorksheet& sheet = *book.worksheets.at(0);

  // A red bold font and a cell format that uses it with two decimals.
  auto font = kelda::make<kelda::CXFont>();
  font->SetName(u"Arial");
  font->SetSize(10);
  font->SetStyle(kelda::xlFontStyleBold);
  font->SetColor(0x0000FF);  // 0x00BBGGRR: red
  auto format = kelda::make<kelda::CXFormat>();
  format->SetFontIndex(book.fonts.findOrAppend(*font));
  format->SetNumberFormatIndex(2);  // built-in "0.00"
  int32_t red = book.cellFormats.findOrAppend(*format);

  // Every number on the first sheet doubled and shown in red (collected first: the
  // store is not changed while it is walked).
  std::vector<kelda::CellFields> numbers;
  sheet.cells().store().forEach([&](const kelda::StoredCellRef& cell) {
    if (cell.type() == kelda::xlCellTypeFloat) numbers.push_back(cell.fields());
  });
  for (kelda::CellFields& f : numbers) {
    f.value =
        kelda::automation::Variant::fromDouble(kelda::automation::toDouble(f.value.get()) * 2);
    f.formatIndex = red;
    sheet.cells().add(f);  // replaces the cell at its place
  }
  sheet.CalcDimensions();
  // A note in a new cell below the used range.
  kelda::CellFields note;
  note.row = sheet.UsedLastRow() + 2;
  note.type = kelda::xlCellTypeString;
  note.value =
      kelda::automation::Variant::fromInt32(ctl->AddSSTString(u"numbers doubled by Kelda"));
  sheet.cells().add(note);

  if (!ctl->write(kelda::fromUtf8(argv[2]))) {
    std::fprintf(stderr, "%s: the file cannot be created\n", argv[2]);
    return 3;
  }
  std::printf("%zu numbers changed; wrote %s\n", numbers.size(), argv[2]);
  return 0;
}
