#include "tests/writer/showcase.h"

#include "kelda/format/cell_format.h"
#include "kelda/format/font.h"

namespace kelda::test {

using automation::Variant;

Showcase makeShowcase() {
  Showcase s;
  s.ctl = make<CKeldaCtrl>();
  CKeldaCtrl& ctl = *s.ctl;
  ctl.InitContent();
  CXLSReadWrite& book = ctl.workbook();
  book.userName = u"Kelda tests";

  // A bold font and a cell format with it and a custom number format.
  auto bold = make<CXFont>();
  bold->SetName(u"Arial");
  bold->SetSize(11);
  bold->SetStyle(xlFontStyleBold);
  int32_t boldFont = book.fonts.append(bold);
  int32_t threeDecimals = book.numberFormats.append(u"0.000");
  auto xf = make<CXFormat>();
  xf->SetFontIndex(boldFont);
  xf->SetNumberFormatIndex(threeDecimals);
  int32_t boldFormat = book.cellFormats.append(xf);

  s.sheetNames = {"Numbers", "文字 text", "Empty"};
  for (const char16_t* name : {u"Numbers", u"文字 text", u"Empty"}) book.worksheets.appendNew(name);

  auto put = [&](int sheet, int row, int col, uint8_t type, Variant value, int32_t format,
                 std::string expected, std::string formatText, bool isBold) {
    CellFields f;
    f.row = row;
    f.col = col;
    f.type = type;
    f.value = std::move(value);
    f.formatIndex = format;
    book.worksheets.at(size_t(sheet))->cells().add(f);
    s.cells.push_back({sheet, row, col, std::move(expected), std::move(formatText), isBold});
  };
  put(0, 0, 0, xlCellTypeFloat, Variant::fromDouble(1.5), 15, "n:1.5", "General", false);
  put(0, 0, 1, xlCellTypeFloat, Variant::fromDouble(1.23), 15, "n:1.23", "General", false);
  put(0, 0, 2, xlCellTypeFloat, Variant::fromDouble(1.0 / 3), boldFormat, "n:0.3333333333333333",
      "0.000", true);
  put(0, 1, 0, xlCellTypeFloat, Variant::fromDouble(12345678.0), 15, "n:1.2345678E7", "General", false);
  put(0, 1, 1, xlCellTypeFloat, Variant::fromDouble(-1e20), 15, "n:-1.0E20", "General", false);
  put(0, 1, 2, xlCellTypeInteger, Variant::fromInt32(65535), 15, "n:65535.0", "General", false);
  put(0, 2, 0, xlCellTypeBoolean, Variant::fromInt32(1), 15, "b:true", "General", false);
  put(0, 2, 1, xlCellTypeError, Variant::fromInt32(7), 15, "e:7", "General", false);
  put(0, 2, 2, xlCellTypeBlank, Variant(), boldFormat, "blank", "0.000", true);
  put(0, 300, 200, xlCellTypeFloat, Variant::fromDouble(7), 15, "n:7.0", "General", false);
  // Enough text to carry the shared string table over a CONTINUE record.
  for (int i = 0; i < 600; ++i) {
    std::u16string text = u"第" + std::u16string(size_t(i % 7 + 1), u'行') + u" row ";
    for (char c : std::to_string(i)) text += char16_t(c);
    std::string utf8 = "s:" + toUtf8(text);
    put(1, i, 0, xlCellTypeString, Variant::fromInt32(ctl.AddSSTString(text)), 15, utf8, "General",
        false);
  }
  book.worksheets.at(1)->SetSheetProtect(true, u"abc");
  return s;
}

}  // namespace kelda::test
