// Reading XML Spreadsheet 2003: our own export reads back to a workbook that exports the same
// text (the showcase and every corpus file, whose comments, hyperlinks, panes, print settings
// and page breaks come back to the model), Excel's own XML files read with the cells,
// comments and hyperlinks of the .xls files they were saved from, and the format's details (index
// gaps, merges, every Data type) and faults read as a user expects.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>

#include "kelda/model/cell_store.h"
#include "kelda/platform/automation/bstr.h"
#include "kelda/xml/spreadsheet_reader.h"
#include "tests/support/paths.h"
#include "tests/xml/sheet_parts.h"
#include "tests/xml/showcase.h"

namespace kelda::test {
namespace {

namespace fs = std::filesystem;

// The export without the tables' expanded counts: cells under a merged range other than its
// first are not part of the format (nor of Excel's own XML), so a sheet whose used range
// ends in such cells exports smaller counts once read back.
std::string withoutExpandedCounts(std::string xml) {
  for (const char* attribute : {" ss:ExpandedColumnCount=\"", " ss:ExpandedRowCount=\""}) {
    for (size_t at = xml.find(attribute); at != std::string::npos; at = xml.find(attribute, at)) {
      const size_t end = xml.find('"', at + std::strlen(attribute));
      xml.erase(at, end + 1 - at);
    }
  }
  return xml;
}

// The export without its formulas (ss:Formula, ss:ArrayRange): the XML reader keeps a
// formula cell's value, not its formula, so the export read back has none.
std::string withoutFormulas(std::string xml) {
  for (const char* attribute : {" ss:Formula=\"", " ss:ArrayRange=\""}) {
    for (size_t at = xml.find(attribute); at != std::string::npos; at = xml.find(attribute, at)) {
      const size_t end = xml.find('"', at + std::strlen(attribute));
      xml.erase(at, end + 1 - at);
    }
  }
  return xml;
}

// The export of a workbook, read back and exported again.
std::string exportedAgain(const std::string& xml, xml::XmlReadResult* result = nullptr) {
  Ref<CKeldaCtrl> back = make<CKeldaCtrl>();
  xml::XmlReadResult r = xml::readXml(xml, back->workbook());
  EXPECT_TRUE(r.read) << r.message;
  if (result) *result = std::move(r);
  return back->writeXml();
}

TEST(XmlRead, ShowcaseExportReadsBackToTheSameExport) {
  machine::ScopedUtcClock clock(fixedTime());
  Ref<CKeldaCtrl> ctl = showcaseWorkbook();
  const std::string first = ctl->writeXml();
  ASSERT_TRUE(xml::looksLikeXmlSpreadsheet(first));
  const std::string second = exportedAgain(first);
  if (second != first) {
    const fs::path dir = scratchDir("xml_read_showcase");
    std::ofstream(dir / "first.xml") << oneTagPerLine(first);
    std::ofstream(dir / "second.xml") << oneTagPerLine(second);
    ADD_FAILURE() << "the export read back exports differently: diff " << (dir / "first.xml") << " "
                  << (dir / "second.xml");
  }
}

TEST(XmlRead, EveryCorpusExportReadsBackToTheSameExport) {
  const auto files = corpusFiles();
  if (files.empty()) GTEST_SKIP() << "no corpus";
  machine::ScopedUtcClock clock(fixedTime());
  size_t compared = 0;
  for (const fs::path& file : files) {
    Ref<CKeldaCtrl> ctl = make<CKeldaCtrl>();
    try {
      if (!ctl->read(file.u16string())) continue;
    } catch (const std::exception&) {
      continue;  // the reader's own tests judge what it refuses
    }
    const std::string first = withoutFormulas(withoutExpandedCounts(ctl->writeXml()));
    Ref<CKeldaCtrl> back = make<CKeldaCtrl>();
    ASSERT_TRUE(xml::readXml(ctl->writeXml(), back->workbook()).read) << file;
    const std::string second = withoutExpandedCounts(back->writeXml());
    // The comments, hyperlinks, panes, print settings and page breaks come back to the model.
    const auto& ours = ctl->workbook().worksheets.elements();
    const auto& read = back->workbook().worksheets.elements();
    ASSERT_EQ(read.size(), ours.size()) << file;
    for (size_t i = 0; i < ours.size(); ++i)
      EXPECT_EQ(sheetParts(*read[i]), sheetParts(*ours[i])) << file << " sheet " << i;
    if (second != first) {
      const fs::path dir = scratchDir("xml_read_" + file.stem().string());
      std::ofstream(dir / "first.xml") << oneTagPerLine(first);
      std::ofstream(dir / "second.xml") << oneTagPerLine(second);
      ADD_FAILURE() << file.filename() << ": the export read back exports differently: diff "
                    << (dir / "first.xml") << " " << (dir / "second.xml");
      continue;
    }
    ++compared;
  }
  EXPECT_GT(compared, 100u);
}

// A cell as text for comparisons: kind and value.
std::string cellText(const StoredCellRef& ref, const CSST& strings) {
  const VARIANT& v = ref.value();
  switch (ref.type()) {
    case xlCellTypeString:
    case xlCellTypeStringFormula:
      return "s:" + toUtf8(strings.Get(v.ulVal));
    case xlCellTypeBoolean:
    case xlCellTypeBooleanFormula:
      return std::string("b:") + (v.bVal ? "1" : "0");
    case xlCellTypeError:
    case xlCellTypeErrorFormula:
      return "e:" + std::to_string(v.bVal);
    case xlCellTypeFloat:
    case xlCellTypeNumberFormula: {
      // Excel's XML keeps 15 significant digits.
      char buf[32];
      std::snprintf(buf, sizeof buf, "n:%.14g", v.dblVal);
      return buf;
    }
    default:
      return "";
  }
}

std::map<std::string, std::string> cellsOf(CKeldaCtrl& ctl) {
  std::map<std::string, std::string> out;
  const CSST& strings = ctl.workbook().worksheets.sharedStrings();
  for (const Ref<CWorksheet>& sheet : ctl.workbook().worksheets.elements()) {
    const std::string name = toUtf8(sheet->Name());
    sheet->cells().store().forEach([&](const StoredCellRef& ref) {
      std::string text = cellText(ref, strings);
      if (text.empty() || text == "s:") return;
      out[name + "!" + std::to_string(ref.place().row) + "," + std::to_string(ref.place().col)] =
          text;
    });
  }
  return out;
}

// Each sheet's comments (author, shown flag and text) and hyperlinks (address and place) by cell,
// beside its cells.
void addNotes(const CKeldaCtrl& ctl, std::map<std::string, std::string>& out) {
  for (const Ref<CWorksheet>& sheet : ctl.workbook().worksheets.elements()) {
    const std::string name = toUtf8(sheet->Name()) + "!";
    auto at = [&](int32_t row, int32_t col) {
      return name + std::to_string(row) + "," + std::to_string(col);
    };
    for (const Ref<CComment>& c : sheet->comments().elements())
      out[at(c->Row(), c->Col()) + " comment"] =
          toUtf8(c->author()) + (c->visible() ? " (shown): " : ": ") + toUtf8(c->Text());
    for (const Ref<CHyperlink>& h : sheet->hyperlinks().elements())
      out[at(h->FirstRow(), h->FirstCol()) + " link"] =
          toUtf8(h->Address()) + "#" + toUtf8(h->SubAddress()) + " " + toUtf8(h->ScreenTip());
  }
}

// Files whose .xls and Excel's XML hold different cells, and why.
const std::map<std::string, std::string> kKnownDifferences = {
    {"poi__44861.xls",
     "Excel recalculated its formulas when it saved the XML: the .xls holds older results"},
    {"poi__BOOK_in_capitals.xls",
     "the .xls names its sheet with 55 characters; Excel's XML cuts the name to 31"},
};

TEST(XmlRead, ExcelsOwnXmlReadsWithTheCellsCommentsAndLinksOfItsXls) {
  const fs::path expected = corpusDir().empty() ? fs::path() : corpusDir() / "expected";
  if (expected.empty() || !fs::is_directory(expected)) GTEST_SKIP() << "no corpus";
  size_t compared = 0;
  for (const auto& entry : fs::directory_iterator(expected)) {
    const fs::path xmlFile = entry.path() / "excel2011" / "workbook.xml2003.xml";
    const fs::path xls = corpusDir() / entry.path().filename();
    if (!fs::exists(xmlFile) || !fs::exists(xls)) continue;
    Ref<CKeldaCtrl> fromXls = make<CKeldaCtrl>();
    try {
      if (!fromXls->read(xls.u16string())) continue;
    } catch (const std::exception&) {
      continue;
    }
    Ref<CKeldaCtrl> fromXml = make<CKeldaCtrl>();
    const xml::XmlReadResult r = xml::readXml(readFile(xmlFile), fromXml->workbook());
    ASSERT_TRUE(r.read) << xmlFile << ": " << r.message;
    auto a = cellsOf(*fromXls), b = cellsOf(*fromXml);
    addNotes(*fromXls, a);
    addNotes(*fromXml, b);
    size_t differences = 0;
    std::string first;
    for (const auto& [place, text] : a) {
      auto it = b.find(place);
      if (it == b.end() || it->second != text) {
        if (!differences++)
          first = place + " " + text + " vs " + (it == b.end() ? "none" : it->second);
      }
    }
    if (kKnownDifferences.count(entry.path().filename().string()))
      EXPECT_GT(differences, 0u) << entry.path().filename() << " now reads alike: update the table";
    else
      EXPECT_EQ(differences, 0u) << entry.path().filename() << ": first " << first;
    ++compared;
  }
  EXPECT_GT(compared, 10u);
}

TEST(XmlRead, IndexGapsMergesAndEveryDataType) {
  const std::string doc = R"(<?xml version="1.0"?>
<Workbook xmlns="urn:schemas-microsoft-com:office:spreadsheet"
 xmlns:ss="urn:schemas-microsoft-com:office:spreadsheet">
 <Styles><Style ss:ID="s62"><NumberFormat ss:Format="Short Date"/></Style></Styles>
 <Worksheet ss:Name="Data">
  <Table>
   <Row><Cell><Data ss:Type="String">a &amp; b</Data></Cell><Cell ss:MergeAcross="1"><Data ss:Type="Number">1.5</Data></Cell><Cell><Data ss:Type="Boolean">1</Data></Cell></Row>
   <Row ss:Index="4" ss:Height="20"><Cell ss:Index="3" ss:StyleID="s62"><Data ss:Type="DateTime">2024-01-01T18:00:00.000</Data></Cell><Cell><Data ss:Type="Error">#DIV/0!</Data></Cell></Row>
   <Row><Cell><ss:Data ss:Type="String" xmlns="http://www.w3.org/TR/REC-html40"><B>bold</B> text</ss:Data></Cell><Cell ss:Formula="=1+1"><Data ss:Type="Number">2</Data></Cell><Cell><Data ss:Type="Number">n/a</Data></Cell></Row>
  </Table>
 </Worksheet>
</Workbook>)";
  Ref<CKeldaCtrl> ctl = make<CKeldaCtrl>();
  const xml::XmlReadResult r = xml::readXml(doc, ctl->workbook());
  ASSERT_TRUE(r.read) << r.message;
  const auto cells = cellsOf(*ctl);
  const std::map<std::string, std::string> expected = {
      {"Data!0,0", "s:a & b"},    {"Data!0,1", "n:1.5"}, {"Data!0,3", "b:1"},
      {"Data!3,2", "n:45292.75"}, {"Data!3,3", "e:7"},   {"Data!4,0", "s:bold text"},
      {"Data!4,1", "n:2"},        {"Data!4,2", "s:n/a"}};
  EXPECT_EQ(cells, expected);
  CWorksheet& sheet = *ctl->workbook().worksheets.at(0);
  ASSERT_EQ(sheet.mergedCells().size(), 1u);
  EXPECT_EQ(sheet.mergedCells().at(0)->LastCol(), 2);
  // Only the row with a height has a row format; the others hold cells.
  ASSERT_EQ(sheet.rowFormats().size(), 1u);
  EXPECT_EQ(sheet.rowFormats().at(0)->Row(), 3);
  EXPECT_EQ(sheet.rowFormats().at(0)->Height(), 20);
  // The date's style names the short-date format.
  sheet.cells().store().forEach([&](const StoredCellRef& ref) {
    if (ref.place().row == 3 && ref.place().col == 2) {
      const CXFormat* f = ctl->workbook().cellFormats.at(size_t(ref.formatIndex()));
      ASSERT_NE(f, nullptr);
      EXPECT_EQ(ctl->workbook().numberFormats.at(size_t(f->NumberFormatIndex())), u"m/d/yyyy");
    }
  });
  bool formulaNoted = false, textNoted = false;
  for (const Diagnostic& d : r.diagnostics.items()) {
    formulaNoted |= d.found.find("formulas") != std::string::npos;
    textNoted |= d.found.find("1 Number or DateTime") != std::string::npos;
  }
  EXPECT_TRUE(formulaNoted);
  EXPECT_TRUE(textNoted);
}

// Excel's texts of number formats read as the formats they stand for: its names, its own codes
// of the built-in formats (at their ids) and any other code as it is; DateTime values give the
// serial of the date they name in the workbook's date system.
TEST(XmlRead, ExcelsFormatTextsAndDates) {
  const struct {
    const char* text;
    int32_t id;            // the format's id, or -1 for one added
    const char16_t* code;  // its code then
  } formats[] = {
      {"Fixed", 2, nullptr},
      {"Percent", 10, nullptr},
      {"Standard", 4, nullptr},
      {"mmm\\-yy", 17, nullptr},
      {"#,##0", 3, nullptr},
      {"@", 49, nullptr},
      {"Short Date", -1, u"m/d/yyyy"},
      {"Medium Date", -1, u"dd-mmm-yy"},
      {"#,##0.00\\ \\\xE2\x82\xAC", -1, u"#,##0.00\\ \\\u20AC"},
  };
  for (const auto& f : formats) {
    SCOPED_TRACE(f.text);
    const std::string doc =
        std::string(R"(<Workbook xmlns="urn:schemas-microsoft-com:office:spreadsheet"
 xmlns:ss="urn:schemas-microsoft-com:office:spreadsheet"><Styles><Style ss:ID="s1"><NumberFormat ss:Format=")") +
        f.text +
        R"("/></Style></Styles><Worksheet ss:Name="S"><Table><Row><Cell ss:StyleID="s1"/></Row></Table></Worksheet></Workbook>)";
    Ref<CKeldaCtrl> ctl = make<CKeldaCtrl>();
    ASSERT_TRUE(xml::readXml(doc, ctl->workbook()).read);
    int32_t id = -2;
    ctl->workbook().worksheets.at(0)->cells().store().forEach([&](const StoredCellRef& ref) {
      id = ctl->workbook().cellFormats.at(size_t(ref.formatIndex()))->NumberFormatIndex();
    });
    if (f.id >= 0) {
      EXPECT_EQ(id, f.id);
    } else {
      EXPECT_GE(id, CNumberFormats::kDefaultCount);
      EXPECT_EQ(ctl->workbook().numberFormats.at(size_t(id)), f.code);
    }
  }
  const struct {
    bool system1904;
    const char* text;
    const char* value;
  } dates[] = {
      {false, "1899-12-31T05:25:33.000", "n:0.22607638888889"},
      {false, "1900-02-28T00:00:00.000", "n:59"},
      {false, "1900-02-29T00:00:00.000", "n:60"},
      {false, "1900-03-01T00:00:00.000", "n:61"},
      {false, "2000-01-01T00:00:00.000", "n:36526"},
      {true, "2000-01-01T00:00:00.000", "n:35064"},
      {true, "1904-01-01T12:00:00.000", "n:0.5"},
  };
  for (const auto& d : dates) {
    SCOPED_TRACE(d.text);
    const std::string doc =
        std::string(R"(<Workbook xmlns="urn:schemas-microsoft-com:office:spreadsheet"
 xmlns:ss="urn:schemas-microsoft-com:office:spreadsheet"><ExcelWorkbook xmlns="urn:schemas-microsoft-com:office:excel">)") +
        (d.system1904 ? "<Date1904/>" : "") +
        R"(</ExcelWorkbook><Worksheet ss:Name="S"><Table><Row><Cell><Data ss:Type="DateTime">)" +
        d.text + "</Data></Cell></Row></Table></Worksheet></Workbook>";
    Ref<CKeldaCtrl> ctl = make<CKeldaCtrl>();
    ASSERT_TRUE(xml::readXml(doc, ctl->workbook()).read);
    EXPECT_EQ(cellsOf(*ctl), (std::map<std::string, std::string>{{"S!0,0", d.value}}));
  }
}

TEST(XmlRead, DocumentsThatAreNotWorkbooksSaySo) {
  struct Case {
    const char* doc;
    const char* says;
  } cases[] = {
      {"<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\"><Worksheet>",
       "not well formed"},
      {"<html><body><table></table></body></html>", "not an XML Spreadsheet 2003 workbook"},
      {"", "not well formed"},
      {"<!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><Workbook "
       "xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\"><Worksheet ss:Name=\"&e;\" "
       "xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\"/></Workbook>",
       ""},
  };
  for (const Case& c : cases) {
    Ref<CKeldaCtrl> ctl = make<CKeldaCtrl>();
    const xml::XmlReadResult r = xml::readXml(c.doc, ctl->workbook());
    if (*c.says) {
      EXPECT_FALSE(r.read) << c.doc;
      EXPECT_NE(r.message.find(c.says), std::string::npos) << c.doc << ": " << r.message;
    } else {
      // An external entity is never loaded: the name holds no file's text.
      for (const Ref<CWorksheet>& s : ctl->workbook().worksheets.elements())
        EXPECT_EQ(toUtf8(s->Name()).find("root:"), std::string::npos);
    }
  }
  EXPECT_FALSE(xml::looksLikeXmlSpreadsheet("<html><table>"));
  EXPECT_TRUE(xml::looksLikeXmlSpreadsheet(
      "\xEF\xBB\xBF <?xml version=\"1.0\"?><?mso-application progid=\"Excel.Sheet\"?>"));
}

TEST(XmlRead, TheControlReadsAnXmlSpreadsheetFile) {
  machine::ScopedUtcClock clock(fixedTime());
  Ref<CKeldaCtrl> ctl = showcaseWorkbook();
  const fs::path file = scratchDir("xml_read_control") / "showcase.xml";
  std::ofstream(file, std::ios::binary) << ctl->writeXml();
  Ref<CKeldaCtrl> back = make<CKeldaCtrl>();
  const biff::ReadResult r = back->read(file.u16string());
  ASSERT_TRUE(r) << r.message;
  EXPECT_EQ(back->workbook().fileName, file.u16string());
  Ref<CKeldaCtrl> direct = make<CKeldaCtrl>();
  ASSERT_TRUE(xml::readXml(ctl->writeXml(), direct->workbook()).read);
  EXPECT_EQ(cellsOf(*back), cellsOf(*direct));
  EXPECT_EQ(cellsOf(*back).count("Data & more!9,0"), 1u);
  EXPECT_TRUE(back->Read(automation::Variant::fromString(file.u16string())));
}

}  // namespace
}  // namespace kelda::test
