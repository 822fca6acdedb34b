// Workbook settings, palette and styles as the export writes them.
#include <gtest/gtest.h>

#include <functional>

#include "kelda/platform/automation/error.h"
#include "tests/support/dispatch.h"
#include "tests/xml/showcase.h"

namespace kelda::test {
namespace {

std::string exportOf(CKeldaCtrl& ctl) {
  machine::ScopedUtcClock clock(fixedTime());
  return oneTagPerLine(ctl.writeXml());
}

size_t countOf(const std::string& text, std::string_view part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

struct Case {
  const char* name;
  std::function<void(CKeldaCtrl&)> change;
  std::vector<std::string> present;  // lines the export holds
  std::vector<std::string> absent;   // texts it does not hold
};

void check(const Case& c) {
  SCOPED_TRACE(c.name);
  Ref<CKeldaCtrl> ctl = newWorkbook();
  c.change(*ctl);
  const std::string xml = "\n" + exportOf(*ctl) + "\n";
  for (const std::string& line : c.present)
    EXPECT_NE(xml.find("\n" + line + "\n"), std::string::npos) << line;
  for (const std::string& text : c.absent) EXPECT_EQ(xml.find(text), std::string::npos) << text;
}

TEST(XmlWorkbook, NewWorkbook) {
  Ref<CKeldaCtrl> ctl = newWorkbook();
  const std::string xml = exportOf(*ctl);
  EXPECT_EQ(
      xml.rfind("<?xml version=\"1.0\"?>\n<?mso-application progid=\"Excel.Sheet\"?>\n<Workbook ",
                0),
      0u);
  EXPECT_EQ(countOf(xml, "<Color>"), 56u);
  EXPECT_NE(xml.find("<Index>0</Index>\n<RGB>#000000</RGB>"), std::string::npos);
  EXPECT_NE(xml.find("<Index>55</Index>"), std::string::npos);
  EXPECT_EQ(xml.find("<Index>56</Index>"), std::string::npos);
  EXPECT_NE(xml.find("<Version>11.5606</Version>\n<MorvVersion>5.1.4.520</MorvVersion>\n</"
                     "DocumentProperties>"),
            std::string::npos);
  EXPECT_NE(
      xml.find(
          "<ExcelWorkbook xmlns=\"urn:schemas-microsoft-com:office:excel\">\n"
          "<WindowHeight>8540</WindowHeight>\n<WindowWidth>11700</WindowWidth>\n"
          "<WindowTopX>0</WindowTopX>\n<WindowTopY>0</WindowTopY>\n<TabRatio>600</TabRatio>\n"
          "<DoNotCalculateBeforeSave/>\n"
          "<ProtectStructure>False</ProtectStructure>\n<ProtectWindows>False</ProtectWindows>\n"
          "</ExcelWorkbook>"),
      std::string::npos);
  EXPECT_EQ(countOf(xml, "<Style "), 1u);
  EXPECT_EQ(xml.find("<Author>"), std::string::npos);
  EXPECT_EQ(xml.find("<Company>"), std::string::npos);
}

TEST(XmlWorkbook, Settings) {
  const Case cases[] = {
      {"active sheet 2",
       [](CKeldaCtrl& c) { c.workbook().window.fields().selectedWorksheet = 2; },
       {"<ActiveSheet>2</ActiveSheet>"},
       {}},
      {"active sheet 0", [](CKeldaCtrl&) {}, {}, {"ActiveSheet"}},
      {"manual calculation",
       [](CKeldaCtrl& c) { c.SetCalculation(0); },
       {"<Calculation>ManualCalculation</Calculation>"},
       {}},
      {"semi-automatic calculation",
       [](CKeldaCtrl& c) { c.SetCalculation(65535); },
       {"<Calculation>SemiAutomaticCalculation</Calculation>"},
       {}},
      {"automatic calculation", [](CKeldaCtrl& c) { c.SetCalculation(1); }, {}, {"Calculation>"}},
      {"calculation without a name",
       [](CKeldaCtrl& c) { c.SetCalculation(7); },
       {},
       {"<Calculation"}},
      {"calculate before save",
       [](CKeldaCtrl& c) { c.SetCalculateBeforeSave(true); },
       {},
       {"DoNotCalculateBeforeSave"}},
      {"max change 0.002",
       [](CKeldaCtrl& c) { c.SetMaxChange(0.002); },
       {"<MaxChange>0.002</MaxChange>"},
       {}},
      {"max change 0.001", [](CKeldaCtrl& c) { c.SetMaxChange(0.001); }, {}, {"MaxChange"}},
      {"max change a third",
       [](CKeldaCtrl& c) { c.SetMaxChange(1.0 / 3); },
       {"<MaxChange>0.3333333333333333</MaxChange>"},
       {}},
      {"max iterations 100", [](CKeldaCtrl& c) { c.SetMaxIterations(100); }, {}, {"MaxIterations"}},
      {"hide all drawings",
       [](CKeldaCtrl& c) { c.SetDisplayDrawingObjects(2); },
       {"<DisplayDrawingObjects>HideAll</DisplayDrawingObjects>"},
       {}},
      {"drawings beyond the table",
       [](CKeldaCtrl& c) { c.SetDisplayDrawingObjects(3); },
       {},
       {"DisplayDrawingObjects"}},
      {"drawings negative",
       [](CKeldaCtrl& c) { c.SetDisplayDrawingObjects(-1); },
       {},
       {"DisplayDrawingObjects"}},
      {"A1 references", [](CKeldaCtrl& c) { c.SetReferenceStyle(1); }, {}, {"RefModeR1C1"}},
      {"window in twips",
       [](CKeldaCtrl& c) {
         c.workbook().window.fields().left = -3;
         c.workbook().window.fields().width = 0x7FFFFFFF;
       },
       {"<WindowWidth>42949672940</WindowWidth>", "<WindowTopX>-60</WindowTopX>"},
       {}},
      {"user name",
       [](CKeldaCtrl& c) { c.SetUserName(u"\u674E\u56DB"); },
       {"<LastAuthor>\xE6\x9D\x8E\xE5\x9B\x9B</LastAuthor>"},
       {}},
      {"changed palette slot",
       [](CKeldaCtrl& c) { c.SetColors(1, 0x563412); },
       {"<Index>1</Index>", "<RGB>#123456</RGB>"},
       {}},
  };
  for (const Case& c : cases) check(c);
}

// A cell format appended at 21 and changed by the case.
Case styleCase(const char* name, std::function<void(CXFormat&)> change,
               std::vector<std::string> present, std::vector<std::string> absent = {}) {
  return {name, [change](CKeldaCtrl& c) { change(addFormat(c)); }, std::move(present),
          std::move(absent)};
}

TEST(XmlWorkbook, Styles) {
  const Case cases[] = {
      styleCase("plain copy of the default format", [](CXFormat&) {}, {"<Style ss:ID=\"s21\"/>"}),
      // An alignment other than the Normal format's (general, bottom) is written whole.
      styleCase("general alignment, top", [](CXFormat& f) { f.SetVertAlignment(0); },
                {"<Alignment ss:Vertical=\"Top\"/>"}, {"ss:Horizontal"}),
      styleCase("general alignment, bottom", [](CXFormat& f) { f.SetVertAlignment(2); },
                {"<Style ss:ID=\"s21\"/>"}, {"ss:Horizontal"}),
      styleCase("wrapped, shrunk, indented",
                [](CXFormat& f) {
                  f.SetHorizAlignment(1);
                  f.SetTextIndent(2);
                  f.SetTextControl(3);
                },
                {"<Alignment ss:Horizontal=\"Left\" ss:Vertical=\"Bottom\" ss:Indent=\"2\" "
                 "ss:ShrinkToFit=\"1\" ss:WrapText=\"1\"/>"}),
      styleCase("rotated up", [](CXFormat& f) { f.SetTextRotationAngle(45); },
                {"<Alignment ss:Vertical=\"Bottom\" ss:Rotate=\"45\"/>"}),
      styleCase("rotated down", [](CXFormat& f) { f.SetTextRotationAngle(180); },
                {"<Alignment ss:Vertical=\"Bottom\" ss:Rotate=\"-90\"/>"}),
      styleCase("stacked", [](CXFormat& f) { f.SetTextRotationAngle(255); },
                {"<Alignment ss:Vertical=\"Bottom\" ss:VerticalText=\"1\"/>"}, {"ss:Rotate"}),
      styleCase("alignments beyond the tables",
                [](CXFormat& f) {
                  f.SetHorizAlignment(8);
                  f.SetVertAlignment(1);
                },
                {"<Alignment ss:Vertical=\"Center\"/>"}, {"ss:Horizontal"}),
      styleCase("vertical beyond the table",
                [](CXFormat& f) {
                  f.SetHorizAlignment(7);
                  f.SetVertAlignment(5);
                },
                {"<Alignment ss:Horizontal=\"Distributed\"/>"}),
      styleCase("thin bottom in slot 0, medium left automatic",
                [](CXFormat& f) {
                  f.borders().at(xlEdgeBottom).setLine({8, 1});
                  f.borders().at(xlEdgeLeft).setLine({64, 2});
                },
                {"<Borders>",
                 "<Border ss:Position=\"Bottom\" ss:LineStyle=\"Continuous\" ss:Weight=\"1\" "
                 "ss:Color=\"#000000\"/>",
                 "<Border ss:Position=\"Left\" ss:LineStyle=\"Continuous\" ss:Weight=\"2\"/>",
                 "</Borders>"}),
      styleCase("line style beyond the table",
                [](CXFormat& f) {
                  f.borders().at(xlEdgeTop).setLine({8, 14});
                },
                {}, {"<Border ss:", "<Borders>"}),
      styleCase("border colour outside the palette",
                [](CXFormat& f) {
                  f.borders().at(xlEdgeTop).setLine({70, 4});
                },
                {"<Border ss:Position=\"Top\" ss:LineStyle=\"Dot\" ss:Weight=\"1\" "
                 "ss:Color=\"#FFFFFF\"/>"}),
      styleCase("solid fill",
                [](CXFormat& f) {
                  f.interior().setFill({1, 12, 10});
                },
                {"<Interior ss:Color=\"#FF0000\" ss:Pattern=\"Solid\"/>"}),
      styleCase("solid automatic fill",
                [](CXFormat& f) {
                  f.interior().setFill({1, 64, 65});
                },
                {"<Interior ss:Color=\"#FFFFFF\" ss:Pattern=\"Solid\"/>"}),
      styleCase(
          "gray 50 fill",
          [](CXFormat& f) {
            f.interior().setFill({2, 10, 12});
          },
          {"<Interior ss:Color=\"#FF0000\" ss:Pattern=\"Gray50\" ss:PatternColor=\"#0000FF\"/>"}),
      styleCase(
          "gray 6.25 automatic fill",
          [](CXFormat& f) {
            f.interior().setFill({18, 64, 65});
          },
          {"<Interior ss:Color=\"#FFFFFF\" ss:Pattern=\"Gray0625\" ss:PatternColor=\"#FFFFFF\"/>"}),
      styleCase("pattern beyond the table",
                [](CXFormat& f) {
                  f.interior().setFill({19, 10, 12});
                },
                {}, {"<Interior ss:"}),
      // Unlocked is written; locked without a hidden formula is the default.
      styleCase("protection 0", [](CXFormat& f) { f.SetCellProtection(0); },
                {"<Protection ss:Protected=\"0\"/>"}, {"x:HideFormula"}),
      styleCase("protection 1", [](CXFormat& f) { f.SetCellProtection(1); }, {},
                {"<Protection x:", "ss:Protected"}),
      styleCase("protection 2", [](CXFormat& f) { f.SetCellProtection(2); },
                {"<Protection x:HideFormula=\"1\" ss:Protected=\"0\"/>"}),
      styleCase("protection 3", [](CXFormat& f) { f.SetCellProtection(3); },
                {"<Protection x:HideFormula=\"1\"/>"}),
      styleCase("protection 4", [](CXFormat& f) { f.SetCellProtection(4); },
                {"<Protection ss:Protected=\"0\"/>"}),
      // Built-in formats as Excel writes them: by name, or in its own code.
      styleCase("number format 10", [](CXFormat& f) { f.SetNumberFormatIndex(10); },
                {"<NumberFormat ss:Format=\"Percent\"/>"}),
      styleCase("number format 14", [](CXFormat& f) { f.SetNumberFormatIndex(14); },
                {"<NumberFormat ss:Format=\"Short Date\"/>"}),
      styleCase("number format 17", [](CXFormat& f) { f.SetNumberFormatIndex(17); },
                {"<NumberFormat ss:Format=\"mmm\\-yy\"/>"}),
      // An id the workbook gave a format of its own writes that code.
      {"number format 14 redefined",
       [](CKeldaCtrl& c) {
         c.workbook().numberFormats.setById(14, u"0.0");
         addFormat(c).SetNumberFormatIndex(14);
       },
       {"<NumberFormat ss:Format=\"0.0\"/>"},
       {"Short Date"}},
      styleCase(
          "font 5 automatic colour", [](CXFormat& f) { f.SetFontIndex(5); },
          {"<Font ss:FontName=\"\xE5\xAE\x8B\xE4\xBD\x93\" x:CharSet=\"134\" ss:Size=\"12\"/>"}),
  };
  for (const Case& c : cases) check(c);
}

// A style's font with every style bit, underline and script Excel writes, and a format code
// of the workbook's own: a code Excel names is written by its name, any other in Excel's
// spelling.
TEST(XmlWorkbook, FontStylesAndFormatCodes) {
  struct FontCase {
    const char* name;
    int32_t style;
    uint8_t underline;
    int32_t script;
    const char* attributes;
  };
  const FontCase cases[] = {
      {"bold", xlFontStyleBold, 0, 0, " ss:Bold=\"1\""},
      {"italic, struck", xlFontStyleItalic | xlFontStyleStrikethrough, 0, 0,
       " ss:Italic=\"1\" ss:StrikeThrough=\"1\""},
      {"single", xlFontStyleUnderline, 1, 0, " ss:Underline=\"Single\""},
      {"double accounting", xlFontStyleUnderline, 0x22, 0, " ss:Underline=\"DoubleAccounting\""},
      {"superscript", 0, 0, 1, " ss:VerticalAlign=\"Superscript\""},
      {"subscript", 0, 0, 2, " ss:VerticalAlign=\"Subscript\""},
  };
  for (const FontCase& c : cases) {
    SCOPED_TRACE(c.name);
    Ref<CKeldaCtrl> ctl = newWorkbook();
    Ref<CXFont> font = make<CXFont>();
    font->SetName(u"Arial");
    font->SetSize(10);
    font->SetCharSet(0);
    font->SetStyle(c.style);
    font->SetUnderline(c.underline);
    font->SetSubSuperScript(c.script);
    const int32_t index = ctl->workbook().fonts.append(std::move(font));
    addFormat(*ctl).SetFontIndex(index);
    EXPECT_NE(exportOf(*ctl).find(std::string("<Font ss:FontName=\"Arial\" x:CharSet=\"0\" "
                                              "ss:Size=\"10\"") +
                                  c.attributes + "/>"),
              std::string::npos);
  }
  const std::pair<std::u16string_view, std::string_view> codes[] = {
      {u"#,##0.00", "Standard"},
      {u"0.00%", "Percent"},
      {u"m/d/yyyy", "Short Date"},
      {u"0.000", "0.000"},
      // Excel's spelling: literal characters escaped, quoted text, brackets, fills, paddings and
      // escapes kept; a spelled code stays as it is.
      {u"d\\-mmm\\-yyyy", "d\\-mmm\\-yyyy"},
      {u"d-mmm-yyyy", "d\\-mmm\\-yyyy"},
      {u"mmmm d, yyyy", "mmmm\\ d\\,\\ yyyy"},
      {u"#,##0.00 \u20AC;-#,##0.00 \u20AC",
       "#,##0.00\\ \\\xE2\x82\xAC;\\-#,##0.00\\ \\\xE2\x82\xAC"},
      {u"hh\":\"mm AM/PM", "hh&quot;:&quot;mm\\ AM/PM"},
      {u"[$-409]h:mm:ss AM/PM;@", "[$-409]h:mm:ss\\ AM/PM;@"},
      {u"_(* #,##0_);_(* (#,##0);_(* \"-\"_);_(@_)",
       "_(* #,##0_);_(* \\(#,##0\\);_(* &quot;-&quot;_);_(@_)"},
      {u"0.00E+00;[Red]-0.00E-00", "0.00E+00;[Red]\\-0.00E-00"},
      {u"!(0.0!) K", "\\(0.0\\)\\ \\K"},
      {u"# ?\?/16", "#\\ ?\?/16"},  // (the escaped ? keeps "??/" from reading as a trigraph)
      {u"General;-General", "General;\\-General"},
  };
  for (auto [code, text] : codes) {
    Ref<CKeldaCtrl> ctl = newWorkbook();
    const int32_t id = ctl->workbook().numberFormats.append(std::u16string(code));
    addFormat(*ctl).SetNumberFormatIndex(id);
    EXPECT_NE(exportOf(*ctl).find("<NumberFormat ss:Format=\"" + std::string(text) + "\"/>"),
              std::string::npos)
        << text;
  }
}

TEST(XmlWorkbook, FontSizeInSinglePrecision) {
  Ref<CKeldaCtrl> ctl = newWorkbook();
  CXFont& font = *ctl->workbook().fonts.at(6);
  font.SetSize2(43);  // 10.75 points
  font.SetColorIndex(63);
  addFormat(*ctl).SetFontIndex(6);
  ctl->workbook().fonts.at(0)->SetSize2(1);  // 0.25
  const std::string xml = exportOf(*ctl);
  EXPECT_NE(xml.find("ss:Size=\"0.25\"/>"), std::string::npos);
  EXPECT_NE(xml.find("ss:Size=\"10.75\" ss:Color=\"#333333\"/>"), std::string::npos);
}

TEST(XmlWorkbook, FormatsNamingWhatIsNotThereExportWithoutThatElement) {
  const std::function<void(CXFormat&)> faults[] = {
      [](CXFormat& f) { f.SetFontIndex(7); },
      [](CXFormat& f) { f.SetFontIndex(-1); },
      [](CXFormat& f) { f.SetNumberFormatIndex(176); },
      [](CXFormat& f) { f.SetNumberFormatIndex(-5); },
  };
  for (size_t i = 0; i < std::size(faults); ++i) {
    SCOPED_TRACE(i);
    Ref<CKeldaCtrl> ctl = newWorkbook();
    faults[i](addFormat(*ctl));
    Call call = invoke(ctl.get(), u"WriteXML");
    ASSERT_EQ(call.hr, S_OK);
    const std::u16string xml = call.asString();
    size_t style = xml.find(u"<Style ss:ID=\"s21\"");
    ASSERT_NE(style, std::u16string::npos);
    std::u16string body = xml.substr(style, xml.find(u"</Style>", style) - style);
    EXPECT_EQ(body.find(i < 2 ? u"<Font" : u"<NumberFormat"), std::u16string::npos);
  }
}

TEST(XmlWorkbook, FormatsBelow21AreNotCheckedOrExported) {
  Ref<CKeldaCtrl> ctl = newWorkbook();
  ctl->workbook().cellFormats.at(20)->SetFontIndex(99);
  EXPECT_EQ(countOf(exportOf(*ctl), "<Style "), 1u);
}

TEST(XmlWorkbook, EmptyFontTableUsesTheDefaultFont) {
  Ref<CKeldaCtrl> ctl = make<CKeldaCtrl>();  // no InitContent: no fonts, no formats
  const std::string xml = exportOf(*ctl);
  EXPECT_NE(
      xml.find("<Font ss:FontName=\"\xE5\xAE\x8B\xE4\xBD\x93\" x:CharSet=\"1\" ss:Size=\"12\"/>"),
      std::string::npos);
}

}  // namespace
}  // namespace kelda::test
