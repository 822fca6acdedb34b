// LibreOffice imports our export: its cell values are ours, and its styles carry our
// fonts, fills, borders, number formats and alignment. Skipped without soffice.
#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdlib>
#include <fstream>

#include "tests/support/paths.h"
#include "tests/xml/showcase.h"

namespace kelda::test {
namespace {

namespace fs = std::filesystem;
using automation::Variant;

bool haveSoffice() {
  return fs::exists("/usr/bin/soffice");
}

// Converts the XML Spreadsheet file with LibreOffice's own import filter; returns the
// converted file's text, or empty when the conversion failed.
std::string convert(const fs::path& xml, const std::string& format, const std::string& extension) {
  const fs::path dir = xml.parent_path();
  const fs::path profile = dir / "profile";
  const std::string command =
      "cd '" + dir.string() + "' && HOME='" + dir.string() +
      "' /usr/bin/soffice -env:UserInstallation=file://" + profile.string() +
      " --headless --norestore --infilter='MS Excel 2003 XML' --convert-to '" + format + "'" +
      " --outdir '" + dir.string() + "' '" + xml.string() + "' >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) return {};
  const fs::path out = fs::path(xml).replace_extension(extension);
  return fs::exists(out) ? readFile(out) : std::string();
}

// A sheet of values and formats LibreOffice shows as they are.
Ref<CKeldaCtrl> valuesWorkbook() {
  Ref<CKeldaCtrl> ctl = newWorkbook();
  CXLSReadWrite& book = ctl->workbook();
  Ref<CXFont> arial = make<CXFont>();
  arial->SetName(u"Arial");
  arial->SetSize(14);
  arial->SetColorIndex(12);  // blue
  const int32_t font = book.fonts.append(std::move(arial));
  int32_t s21, s22;
  CXFormat& boxed = addFormat(*ctl, &s21);
  boxed.SetFontIndex(font);
  boxed.SetHorizAlignment(2);                         // centre
  boxed.interior().setFill({1, 64, 13});              // solid yellow
  boxed.borders().at(xlEdgeBottom).setLine({10, 5});  // thick red
  CXFormat& fixed = addFormat(*ctl, &s22);
  fixed.SetNumberFormatIndex(4);  // #,##0.00

  CWorksheet& sheet = ctl->Worksheets()->appendNew(u"Values");
  addRow(sheet, 0, 0, 4);
  putString(*ctl, sheet, 0, 0, u"Name", s21);
  putFloat(sheet, 0, 1, 1.5);
  putCell(sheet, 0, 2, xlCellTypeInteger, Variant::fromInt32(42));
  putCell(sheet, 0, 3, xlCellTypeBoolean, Variant::fromUInt8(1));
  putCell(sheet, 0, 4, xlCellTypeError, Variant::fromUInt8(0x07));
  addRow(sheet, 1, 0, 4);
  putFloat(sheet, 1, 0, 1234.5, s22);
  putFloat(sheet, 1, 1, -0.125);
  putString(*ctl, sheet, 1, 2, u"\u6C49\u5B57 & <b>");
  addRow(sheet, 2, 0, 4);
  addMerge(sheet, 2, 0, 2, 1);
  putString(*ctl, sheet, 2, 0, u"merged");
  putFloat(sheet, 2, 1, 99);  // under the merged range: not exported
  putFloat(sheet, 2, 2, 3);
  return ctl;
}

fs::path exportTo(CKeldaCtrl& ctl, const std::string& name) {
  const fs::path dir = scratchDir(name);
  const fs::path file = dir / "book.xml";
  std::ofstream(file, std::ios::binary) << ctl.writeXml();
  return file;
}

TEST(XmlLibreOffice, ImportsTheCellValues) {
  if (!haveSoffice()) GTEST_SKIP() << "soffice is not installed";
  Ref<CKeldaCtrl> ctl = valuesWorkbook();
  const std::string csv =
      convert(exportTo(*ctl, "xml_lo_values"), "csv:Text - txt - csv (StarCalc):44,34,76", ".csv");
  ASSERT_FALSE(csv.empty()) << "LibreOffice did not convert the export";
  EXPECT_EQ(csv,
            "Name,1.5,42,TRUE,#DIV/0!\n"
            "\"1,234.50\",-0.125,\xE6\xB1\x89\xE5\xAD\x97 & <b>,,\n"
            "merged,,3,,\n");
}

TEST(XmlLibreOffice, ImportsTheStyles) {
  if (!haveSoffice()) GTEST_SKIP() << "soffice is not installed";
  Ref<CKeldaCtrl> ctl = valuesWorkbook();
  const std::string fods = convert(exportTo(*ctl, "xml_lo_styles"), "fods", ".fods");
  ASSERT_FALSE(fods.empty()) << "LibreOffice did not convert the export";
  for (const char* part : {"style:font-name=\"Arial\"", "fo:font-size=\"14pt\"",
                           "fo:color=\"#0000ff\"", "fo:background-color=\"#ffff00\"",
                           "fo:text-align=\"center\"", "number:decimal-places=\"2\"",
                           "number:grouping=\"true\"", "table:number-columns-spanned=\"2\""})
    EXPECT_NE(fods.find(part), std::string::npos) << part;
  // The thick bottom border in red.
  EXPECT_NE(fods.find("fo:border-bottom=\""), std::string::npos);
  EXPECT_NE(fods.find("solid #ff0000\""), std::string::npos);
}

// Both forms of hyperlink as LibreOffice reads them, from a sheet that holds comments (one on
// an empty cell), frozen panes and page setup too, which must not disturb its cells.
// LibreOffice's import of the format (its Orcus filter) takes no comments, panes or page
// setup, not even from Excel's own files: those are proven against Excel's output
// (excel_output_test.cpp) and by our reader.
TEST(XmlLibreOffice, ImportsHyperlinksBesideCommentsPanesAndPageSetup) {
  if (!haveSoffice()) GTEST_SKIP() << "soffice is not installed";
  Ref<CKeldaCtrl> ctl = newWorkbook();
  CWorksheet& sheet = ctl->Worksheets()->appendNew(u"Notes");
  putString(*ctl, sheet, 0, 0, u"site");
  sheet.hyperlinks().append(make<CHyperlink>(
      HyperlinkFields{xlHyperlinkURL, 0, 0, 0, 0, u"http://example.org/page", u"", {}, {}, {}}));
  putString(*ctl, sheet, 1, 0, u"inside");
  sheet.hyperlinks().append(make<CHyperlink>(
      HyperlinkFields{xlHyperlinkWorkbook, 1, 1, 0, 0, u"", u"Notes!C5", {}, {}, {}}));
  putFloat(sheet, 2, 1, 7);
  auto note = make<CComment>(u"seven here", 2, 1);
  note->setAuthor(u"Ann Author");
  sheet.comments().append(std::move(note));
  // A comment on an empty cell.
  sheet.comments().append(make<CComment>(u"on nothing", 4, 3));
  sheet.worksheetWindow().pane().fields() = {xlPaneFrozen, 2, 1, 0, 0, 0, 1, 0};
  sheet.pageSetup().fields().printOrientation = xlLandscape;
  const std::string fods = convert(exportTo(*ctl, "xml_lo_notes"), "fods", ".fods");
  ASSERT_FALSE(fods.empty()) << "LibreOffice did not convert the export";
  for (const char* part :
       {"xlink:href=\"http://example.org/page\" xlink:type=\"simple\">site</text:a>",
        "xlink:href=\"#Notes!C5\" xlink:type=\"simple\">inside</text:a>",
        "office:value-type=\"float\" office:value=\"7\""})
    EXPECT_NE(fods.find(part), std::string::npos) << part;
}

}  // namespace
}  // namespace kelda::test
