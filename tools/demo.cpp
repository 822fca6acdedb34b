// `kelda demo [DIR]`: builds a showcase workbook through the C++ object model, with
// every feature the model writes, writes DIR/demo.xls and DIR/demo.xml, reads the
// workbook back and prints
// what it holds.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "kelda/control/control.h"
#include "kelda/format/cell_format.h"
#include "kelda/format/font.h"
#include "kelda/platform/automation/bstr.h"
#include "tools/command.h"
#include "tools/demo_pictures.h"
#include "tools/workbook_file.h"
#include "tools/workbook_summary.h"

namespace kelda::tools {
namespace {

namespace fs = std::filesystem;
using automation::Variant;

constexpr OptionSpec kOptions[] = {kHelpOption};

// Line styles and patterns as the cell-format records carry them.
constexpr uint8_t kThin = 1, kMedium = 2, kDouble = 6, kSolid = 1;

struct Demo {
  Ref<CKeldaCtrl> ctl = make<CKeldaCtrl>();
  CXLSReadWrite& book = ctl->workbook();

  int32_t font(const char16_t* name, int32_t size, int32_t style, int32_t rgb) {
    auto f = make<CXFont>();
    f->SetName(name);
    f->SetSize(size);
    f->SetStyle(style);
    f->SetColor(rgb);
    return book.fonts.findOrAppend(*f);
  }

  // A cell format: font, number format, optional fill and borders.
  int32_t format(int32_t fontIndex, const char16_t* numberFormat, int32_t fill = -1,
                 uint8_t border = 0) {
    auto xf = make<CXFormat>();
    xf->SetFontIndex(fontIndex);
    xf->SetNumberFormatIndex(
        numberFormat ? book.numberFormats.Add(Variant::fromString(numberFormat)) : 0);
    if (fill >= 0) {
      xf->interior().SetPattern(kSolid);
      xf->interior().SetColor(fill);
    }
    if (border) {
      for (size_t edge = 0; edge < 4; ++edge) {
        xf->borders().at(edge).SetLineStyle(border);
        xf->borders().at(edge).SetColor(0x404040);
      }
    }
    return book.cellFormats.findOrAppend(*xf);
  }

  void put(CWorksheet& sheet, int row, int col, uint8_t type, Variant value, int32_t formatIndex) {
    CellFields f;
    f.row = row;
    f.col = col;
    f.type = type;
    f.value = std::move(value);
    f.formatIndex = formatIndex;
    sheet.cells().add(f);
  }
  void text(CWorksheet& sheet, int row, int col, const char16_t* s,
            int32_t formatIndex = kDefaultCellFormat) {
    put(sheet, row, col, xlCellTypeString, Variant::fromInt32(ctl->AddSSTString(s)), formatIndex);
  }
  void number(CWorksheet& sheet, int row, int col, double v,
              int32_t formatIndex = kDefaultCellFormat) {
    put(sheet, row, col, xlCellTypeFloat, Variant::fromDouble(v), formatIndex);
  }
};

void buildSales(Demo& d, CWorksheet& sheet) {
  int32_t title = d.format(d.font(u"Arial", 16, xlFontStyleBold, 0x7F3F00), nullptr);
  int32_t head =
      d.format(d.font(u"Arial", 10, xlFontStyleBold, 0xFFFFFF), nullptr, 0x7F3F00, kMedium);
  int32_t money = d.format(0, u"#,##0.00 \"EUR\"", -1, kThin);
  int32_t date = d.format(0, u"yyyy-mm-dd", -1, kThin);
  int32_t percent =
      d.format(d.font(u"Arial", 10, xlFontStyleItalic, 0x008000), u"0.0%", 0xCCFFCC, kThin);
  int32_t total = d.format(d.font(u"Arial", 10, xlFontStyleBold | xlFontStyleUnderline, 0),
                           u"#,##0.00", 0xFFFF99, kDouble);

  d.text(sheet, 0, 0, u"Quarterly sales — Kelda demo", title);
  auto merged = make<CMergedCell>();
  merged->SetFirstRow(0);
  merged->SetLastRow(0);
  merged->SetFirstCol(0);
  merged->SetLastCol(3);
  sheet.mergedCells().findOrAppend(*merged);

  const char16_t* heads[] = {u"Region", u"Date", u"Amount", u"Share"};
  for (int c = 0; c < 4; ++c) d.text(sheet, 2, c, heads[c], head);
  const char16_t* regions[] = {u"North", u"South", u"East", u"West", u"Zürich", u"東京"};
  double amounts[] = {1250.5, 980.25, 1420, 760.75, 1105.1, 2030.4};
  double sum = 0;
  for (double a : amounts) sum += a;
  for (int i = 0; i < 6; ++i) {
    int row = 3 + i;
    d.text(sheet, row, 0, regions[i]);
    d.number(sheet, row, 1, 45292 + i * 30, date);  // 2024-01-01 onwards
    d.number(sheet, row, 2, amounts[i], money);
    d.number(sheet, row, 3, amounts[i] / sum, percent);
  }
  d.text(sheet, 9, 0, u"Total", total);
  d.number(sheet, 9, 2, sum, total);
  d.put(sheet, 10, 0, xlCellTypeBoolean, Variant::fromInt32(1), kDefaultCellFormat);
  d.put(sheet, 10, 1, xlCellTypeError, Variant::fromInt32(0x2A), kDefaultCellFormat);

  // Column widths and a row height; the detail rows form an outline group.
  double widths[] = {18, 12, 16, 10};
  for (int c = 0; c < 4; ++c) {
    auto column = make<CColumnFormat>();
    column->SetFirstCol(c);
    column->SetLastCol(c);
    column->SetWidth(widths[c]);
    sheet.columnFormats().findOrAppend(*column);
  }
  auto titleRow = make<CRowFormat>();
  titleRow->SetRow(0);
  titleRow->SetHeight(24);
  sheet.rowFormats().findOrAppend(*titleRow);
  for (int row = 3; row <= 8; ++row) {
    auto detail = make<CRowFormat>();
    detail->SetRow(row);
    detail->SetOutlineLevels(1);
    sheet.rowFormats().findOrAppend(*detail);
  }
  sheet.outlineSettings().SetSummaryRow(1);  // below the detail

  // Printing: landscape, margins, header and footer, a page break after the totals.
  CPageSetup& page = sheet.pageSetup();
  page.SetPrintOrientation(2);
  page.SetLeftMargin(0.5);
  page.SetRightMargin(0.5);
  page.SetCenterHeader(u"&BKelda demo&B");
  page.SetRightFooter(u"Page &P of &N");
  page.SetPrintGridlines(true);
  auto rowBreak = make<CHPageBreak>();
  rowBreak->SetRow(11);
  sheet.hPageBreaks().findOrAppend(*rowBreak);
  auto columnBreak = make<CVPageBreak>();
  columnBreak->SetCol(4);
  sheet.vPageBreaks().findOrAppend(*columnBreak);

  // The heading rows stay in view; a little zoom.
  sheet.worksheetWindow().pane().SetType(xlPaneFrozen);
  sheet.worksheetWindow().pane().SetFrozenRows(3);
  sheet.worksheetWindow().pane().SetFrozenColumns(1);
  sheet.SetZoom(120);
}

void buildLinks(Demo& d, CWorksheet& sheet) {
  struct Link {
    uint8_t type;
    const char16_t* address;
    const char16_t* subAddress;
    const char16_t* shown;
    const char16_t* tip;
  };
  const Link links[] = {
      {xlHyperlinkURL, u"https://example.org/kelda", u"", u"A web page", u"Opens a browser"},
      {xlHyperlinkFile, u"report.xls", u"", u"A file beside this one", u"A relative path"},
      {xlHyperlinkUNC, u"\\\\server\\share\\data.xls", u"", u"A network share", u"A UNC path"},
      {xlHyperlinkWorkbook, u"", u"Sales!A1", u"Back to the sales", u"A place in this workbook"},
  };
  d.text(sheet, 0, 0, u"Hyperlinks of every kind",
         d.format(d.font(u"Arial", 12, xlFontStyleBold, 0), nullptr));
  for (int i = 0; i < 4; ++i) {
    d.text(sheet, 1 + i, 0, links[i].shown);
    auto link = make<CHyperlink>();
    link->SetType(links[i].type);
    link->SetFirstRow(1 + i);
    link->SetLastRow(1 + i);
    link->SetAddress(links[i].address);
    link->SetSubAddress(links[i].subAddress);
    link->SetTextToDisplay(links[i].shown);
    link->SetScreenTip(links[i].tip);
    sheet.hyperlinks().findOrAppend(*link);
  }
  // A split window with hidden gridlines.
  sheet.worksheetWindow().SetDisplayGridlines(false);
  sheet.worksheetWindow().pane().SetType(xlPaneSplit);
  sheet.worksheetWindow().pane().SetSplitHorizontalY(600);
  sheet.worksheetWindow().pane().SetSplitVerticalX(2000);
}

void buildPictures(Demo& d, CWorksheet& sheet, const fs::path& dir) {
  d.text(sheet, 0, 0, u"Two pictures, made by the demo; this sheet is protected (password kelda)");
  const std::pair<const char*, std::string> files[] = {{"gradient.png", gradientPng()},
                                                       {"grey.jpg", greyJpeg()}};
  int col = 1;
  for (const auto& [name, bytes] : files) {
    fs::path path = dir / name;
    std::ofstream(path, std::ios::binary) << bytes;
    if (sheet.AddImage(fromUtf8(path.string()), col, 2, col + 2, 8, 0, 0, 0, 0) < 0)
      fail(kUnwritable, "demo: " + path.string() + ": the picture cannot be added");
    col += 3;
  }
  sheet.SetSheetProtect(true, u"kelda");
}

int runDemo(const Arguments& args) {
  if (args.operands().size() > 1) fail(kUsage, "demo: give at most one folder");
  fs::path dir = args.operands().empty() ? fs::path("out/demo") : fs::path(args.operands()[0]);
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (!fs::is_directory(dir, ec)) fail(kUnwritable, dir.string() + ": cannot create the folder");

  Demo d;
  d.ctl->InitContent();
  d.book.userName = u"Kelda demo";
  buildSales(d, d.book.worksheets.appendNew(u"Sales"));
  buildLinks(d, d.book.worksheets.appendNew(u"Links"));
  buildPictures(d, d.book.worksheets.appendNew(u"Pictures"), dir);
  for (size_t i = 0; i < d.book.worksheets.size(); ++i) d.book.worksheets.at(i)->CalcDimensions();

  std::string xls = (dir / "demo.xls").string();
  if (!d.ctl->write(fromUtf8(xls))) fail(kUnwritable, xls + ": the file cannot be created");
  std::string xml = (dir / "demo.xml").string();
  std::ofstream(xml, std::ios::binary) << d.ctl->writeXml();
  if (!fs::exists(xml)) fail(kUnwritable, xml + ": the file cannot be written");
  std::printf("wrote %s and %s\n\n", xls.c_str(), xml.c_str());

  biff::ReadResult result;
  auto back = openWorkbook(xls, &result);
  std::fputs(summaryText(summarize(xls, *back, result)).c_str(), stdout);
  return kSuccess;
}

}  // namespace

const Command kDemoCommand{
    "demo",
    "build a showcase workbook, write it and show what was written",
    "kelda demo [DIR]",
    "Builds a workbook through the object model with fonts, borders, fills, number\n"
    "formats, merged ranges, row and column formats, an outline, page setup with\n"
    "header and footer, page breaks, frozen and split panes, zoom, hyperlinks of all\n"
    "four kinds with tips, pictures and a protected sheet. Writes DIR/demo.xls and\n"
    "its XML Spreadsheet 2003 export DIR/demo.xml (DIR is out/demo by default), reads\n"
    "the workbook back and prints what it holds.\n",
    kOptions,
    runDemo};

}  // namespace kelda::tools
