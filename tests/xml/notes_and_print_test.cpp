// Comments, hyperlinks, panes, print settings and page breaks in the XML export, in the forms
// Excel writes them, and read back to the same model (tests/xml/sheet_parts.h): a table of
// built sheets. Every corpus workbook's are read back in xml_read_test.cpp.
#include <gtest/gtest.h>

#include <functional>

#include "kelda/platform/automation/bstr.h"
#include "kelda/xml/page_defaults.h"
#include "kelda/xml/spreadsheet_reader.h"
#include "tests/support/paths.h"
#include "tests/xml/sheet_parts.h"
#include "tests/xml/showcase.h"

namespace kelda::test {
namespace {

// Each sheet's description after the export is read back, against the original's.
void expectReadsBack(CKeldaCtrl& ctl, const std::string& what) {
  // The ASSERTs leave this helper only, not the calling test, so a form that cannot be read back
  // does not stop the forms after it. The size check must stay an ASSERT, because the loop indexes
  // both collections by the count of the original.
  const std::string xml = ctl.writeXml();
  Ref<CKeldaCtrl> back = make<CKeldaCtrl>();
  const xml::XmlReadResult r = xml::readXml(xml, back->workbook());
  ASSERT_TRUE(r.read) << what << ": " << r.message;
  const auto& ours = ctl.workbook().worksheets;
  const auto& read = back->workbook().worksheets;
  ASSERT_EQ(read.size(), ours.size()) << what;
  for (size_t i = 0; i < ours.size(); ++i)
    EXPECT_EQ(sheetParts(*read.elements()[i]), sheetParts(*ours.elements()[i]))
        << what << " sheet " << i;
}

// Puts a link on a single cell: row and col are each passed twice, as first and last. The target
// frame and the display text stay empty, so a link made here does not raise those two diagnostics;
// a test that needs them, or a range, builds HyperlinkFields itself.
void link(CWorksheet& s, uint8_t type, int32_t row, int32_t col, std::u16string address,
          std::u16string sub, std::u16string tip = {}) {
  s.hyperlinks().append(make<CHyperlink>(HyperlinkFields{
      type, row, row, col, col, std::move(address), std::move(sub), {}, {}, std::move(tip)}));
}

// An empty author leaves ss:Author out of the export, and shown decides whether ss:ShowAlways is
// written.
void comment(CWorksheet& s, int32_t row, int32_t col, std::u16string text, std::u16string author,
             bool shown = false) {
  auto c = make<CComment>(std::move(text), row, col);
  c->setAuthor(std::move(author));
  c->setVisible(shown);
  s.comments().append(std::move(c));
}

// One row of the table: build fills a fresh sheet named S. Each string in written must occur
// unbroken somewhere in the split export, but the strings are searched for separately, so their
// order is not checked. Strings in absent are searched for in the whole export, not just near the
// written parts.
struct Form {
  const char* name;
  std::function<void(CKeldaCtrl&, CWorksheet&)> build;
  // Parts of the export, one markup item per line.
  std::vector<std::string> written;
  // What must not be written.
  std::vector<std::string> absent = {};
};

// Must stay above kForms: both are built at start-up in the order they are defined, and kForms
// joins this string into its expected parts.
const std::string kHtml = "<ss:Data xmlns=\"http://www.w3.org/TR/REC-html40\">";

// Positions given to the builders count from 0, while ss:Index counts from 1, so row 5, column 1
// is expected as Row 6, Cell 2.
const Form kForms[] = {
    {"a link out with a place inside it and a tip, on a cell with a value",
     [](CKeldaCtrl& ctl, CWorksheet& s) {
       putString(ctl, s, 1, 1, u"site");
       link(s, xlHyperlinkURL, 1, 1, u"http://example.org/page", u"top", u"Go there");
     },
     {"<Cell ss:Index=\"2\" ss:HRef=\"http://example.org/page#top\" ss:HRefScreenTip=\"Go "
      "there\">\n<Data ss:Type=\"String\">site</Data>\n</Cell>"}},
    {"a link inside the workbook on an empty cell",
     [](CKeldaCtrl&, CWorksheet& s) { link(s, xlHyperlinkWorkbook, 0, 0, u"", u"Other!B3"); },
     {"<Row ss:Index=\"1\">\n<Cell ss:Index=\"1\" ss:HRef=\"#Other!B3\"/>\n</Row>"}},
    {"a link to a file and a mail address",
     [](CKeldaCtrl&, CWorksheet& s) {
       // The three link types all come out as a plain HRef, with backslashes kept as they are. An
       // empty place adds no '#', as the mail address and the UNC path show.
       link(s, xlHyperlinkFile, 0, 2, u"..\\book.xls", u"Data!A1");
       link(s, xlHyperlinkURL, 0, 3, u"mailto:a@example.org", u"");
       link(s, xlHyperlinkUNC, 0, 4, u"\\\\server\\share\\f.xls", u"");
     },
     {"<Cell ss:Index=\"3\" ss:HRef=\"..\\book.xls#Data!A1\"/>\n"
      "<Cell ss:Index=\"4\" ss:HRef=\"mailto:a@example.org\"/>\n"
      "<Cell ss:Index=\"5\" ss:HRef=\"\\\\server\\share\\f.xls\"/>"}},
    {"a comment on an empty cell between cells with values",
     [](CKeldaCtrl&, CWorksheet& s) {
       // The comment's cell has no value, so it has to be slotted in by column between the two
       // that do: columns 0, 2 and 4 give the indexes 1, 3 and 5. The line break in the text is
       // kept as it is.
       putFloat(s, 2, 0, 1);
       putFloat(s, 2, 4, 2);
       comment(s, 2, 2, u"look\nhere", u"Ann");
     },
     {"<Cell ss:Index=\"1\">\n<Data ss:Type=\"Number\">1</Data>\n</Cell>\n<Cell ss:Index=\"3\">\n"
      "<Comment ss:Author=\"Ann\">\n" +
      kHtml +
      "look\nhere</ss:Data>\n</Comment>\n</Cell>\n<Cell ss:Index=\"5\">\n"
      "<Data ss:Type=\"Number\">2</Data>\n</Cell>"},
     {"ShowAlways"}},
    {"a comment shown at all times, with and without an author",
     [](CKeldaCtrl&, CWorksheet& s) {
       comment(s, 0, 0, u"always", u"Ann", true);
       comment(s, 0, 1, u"also", u"", true);
     },
     {"<Cell ss:Index=\"1\">\n<Comment ss:Author=\"Ann\" ss:ShowAlways=\"1\">\n" + kHtml +
          "always</ss:Data>",
      "<Cell ss:Index=\"2\">\n<Comment ss:ShowAlways=\"1\">\n" + kHtml + "also</ss:Data>"}},
    {"a comment and a link beyond the cells: the table's counts take them in",
     [](CKeldaCtrl&, CWorksheet& s) {
       // The value alone would make a table of 1 by 1. The comment in row 9 raises the row count
       // to 10, and the link in column 6 raises the column count to 7.
       putFloat(s, 0, 0, 1);
       comment(s, 9, 2, u"far down", u"");
       link(s, xlHyperlinkURL, 3, 6, u"http://example.org/", u"");
     },
     {"<Table ss:ExpandedColumnCount=\"7\" ss:ExpandedRowCount=\"10\""}},
    {"a comment and a link on one cell with a value, in a row of their own",
     [](CKeldaCtrl&, CWorksheet& s) {
       // Row 3 holds nothing but a comment and still gets a Row of its own. In the shared cell of
       // row 5 the link is an attribute, and the value comes before the comment, whatever order
       // they were added in.
       putFloat(s, 0, 0, 1);
       putFloat(s, 5, 1, 7);
       comment(s, 5, 1, u"seven", u"");
       link(s, xlHyperlinkWorkbook, 5, 1, u"", u"A1");
       comment(s, 3, 0, u"alone", u"Bo");
     },
     {"<Row ss:Index=\"4\">\n<Cell ss:Index=\"1\">\n<Comment ss:Author=\"Bo\">",
      "<Row ss:Index=\"6\">\n<Cell ss:Index=\"2\" ss:HRef=\"#A1\">\n<Data "
      "ss:Type=\"Number\">7</Data>\n<Comment>\n" +
          kHtml + "seven</ss:Data>\n</Comment>\n</Cell>\n</Row>"}},
    {"frozen rows",
     [](CKeldaCtrl&, CWorksheet& s) {
       // Here the split is a count of rows, written without conversion. Nothing is split across
       // the columns, so SplitVertical must be missing rather than 0.
       s.worksheetWindow().pane().fields() = {xlPaneFrozen, 2, 2, 0, 0, 0, 2, 0};
     },
     {"<FreezePanes/>\n<FrozenNoSplit/>\n<SplitHorizontal>2</SplitHorizontal>\n"
      "<TopRowBottomPane>2</TopRowBottomPane>\n<ActivePane>2</ActivePane>\n<ProtectObjects>"},
     {"<SplitVertical>"}},
    {"a split across the columns, in twips",
     [](CKeldaCtrl&, CWorksheet& s) {
       // The split is held in points and written in twips, 20 to the point: 50 becomes 1000. A
       // split that is not frozen writes no FreezePanes.
       s.worksheetWindow().pane().fields() = {xlPaneSplit, 1, 0, 0, 0, 50, 0, 3};
     },
     {"<SplitVertical>1000</SplitVertical>\n<LeftColumnRightPane>3</LeftColumnRightPane>\n"
      "<ActivePane>1</ActivePane>"},
     {"<FreezePanes/>", "<SplitHorizontal>"}},
    {"landscape, fit to one page wide and any number tall",
     [](CKeldaCtrl&, CWorksheet& s) {
       // A height of 0 stands for any number of pages and is written out, while the width of one
       // page and paper size 1 are left out.
       CPageSetup::Fields& p = s.pageSetup().fields();
       p.printOrientation = xlLandscape;
       p.printZoom = xlFitToPages;
       p.fitToPagesTall = 0;
       p.pageSize = 1;
       p.printErrors = xlPrintErrorsAsNA;
     },
     {"<PageSetup>\n<Layout x:Orientation=\"Landscape\"/>",
      "</PageSetup>\n<FitToPage/>\n<Print>\n"
      "<FitHeight>0</FitHeight>\n<PrintErrors>NA</PrintErrors>\n<ValidPrinterInfo/>\n"
      "<HorizontalResolution>600</HorizontalResolution>"},
     {"<FitWidth>", "<PaperSizeIndex>"}},
    {"the format's default margins and a printer whose settings are not kept write no page "
     "setup or print settings",
     [](CKeldaCtrl&, CWorksheet& s) {
       // Clearing printerSettingsValid is what removes the Print block: the next form starts from
       // the same defaults without clearing it and does get ValidPrinterInfo.
       s.pageSetup().fields() = xml::xmlPageDefaults();
       s.pageSetup().fields().printerSettingsValid = false;
     },
     {"<WorksheetOptions xmlns=\"urn:schemas-microsoft-com:office:excel\">\n<Selected/>"},
     {"<PageSetup>", "<Print>"}},
    {"headers, footers and their margins, centred, from page 4, in black and white",
     [](CKeldaCtrl&, CWorksheet& s) {
       // Starting from the format's defaults means only what is changed below shows up. Margins go
       // from points to inches, so 18 / 72 gives 0.25 and 36 / 72 gives 0.5. Each header or footer
       // section gets its &L, &C or &R prefix, and every ampersand is then escaped for XML.
       CPageSetup::Fields& p = s.pageSetup().fields() = xml::xmlPageDefaults();
       p.centerHeader = u"&A";
       p.leftFooter = u"left";
       p.rightFooter = u"&P/&N";
       p.footerMargin = 18;
       p.centerVertically = true;
       p.autoPageNumber = false;
       p.firstPageNumber = 4;
       p.blackAndWhite = true;
       p.draftQuality = true;
       p.leftMargin = 36;
     },
     {"<Layout x:CenterVertical=\"1\" x:StartPageNumber=\"4\"/>\n<Header "
      "x:Data=\"&amp;C&amp;A\"/>\n"
      "<Footer x:Margin=\"0.25\" x:Data=\"&amp;Lleft&amp;R&amp;P/&amp;N\"/>\n"
      "<PageMargins x:Left=\"0.5\"/>\n</PageSetup>",
      "<Print>\n<BlackAndWhite/>\n<DraftQuality/>\n<ValidPrinterInfo/>"}},
    {"page breaks across part of the sheet",
     [](CKeldaCtrl&, CWorksheet& s) {
       // Break positions are written as held, with no 1 added. The column break starts at row 0,
       // so only its RowEnd appears, and ColBreaks precede RowBreaks although the row break is
       // added first.
       auto row = make<CHPageBreak>();
       row->fields() = {20, {}, 2, 9};
       s.hPageBreaks().append(std::move(row));
       auto col = make<CVPageBreak>();
       col->fields() = {4, {}, 0, 65535};
       s.vPageBreaks().append(std::move(col));
     },
     {"</WorksheetOptions>\n<PageBreaks xmlns=\"urn:schemas-microsoft-com:office:excel\">\n"
      "<ColBreaks>\n<ColBreak>\n<Column>4</Column>\n<RowEnd>65535</RowEnd>\n</ColBreak>\n"
      "</ColBreaks>\n<RowBreaks>\n<RowBreak>\n<Row>20</Row>\n<ColStart>2</ColStart>\n"
      "<ColEnd>9</ColEnd>\n</RowBreak>\n</RowBreaks>\n</PageBreaks>\n</Worksheet>"}},
};

TEST(XmlNotesAndPrint, EachFormIsWrittenAsExcelWritesItAndReadsBack) {
  machine::ScopedUtcClock clock(fixedTime());
  for (const Form& form : kForms) {
    Ref<CKeldaCtrl> ctl = newWorkbook();
    CWorksheet& sheet = ctl->Worksheets()->appendNew(u"S");
    form.build(*ctl, sheet);
    // The split text serves only the searches, since the expected parts put one markup item on a
    // line. expectReadsBack makes its own export and reads that unsplit.
    const std::string xml = oneTagPerLine(ctl->writeXml());
    for (const std::string& part : form.written)
      EXPECT_NE(xml.find(part), std::string::npos) << form.name << ": no\n"
                                                   << part << "\nin\n"
                                                   << xml;
    for (const std::string& part : form.absent)
      EXPECT_EQ(xml.find(part), std::string::npos) << form.name << ": " << part;
    expectReadsBack(*ctl, form.name);
  }
}

// A second comment at a cell and a hyperlink under a merged range have no Cell to go on, and a
// link on a cell cannot cover a range: the export says so in its diagnostics, and writes the
// rest.
TEST(XmlNotesAndPrint, NotesWithoutACellOfTheirOwnAreSaid) {
  Ref<CKeldaCtrl> ctl = newWorkbook();
  CWorksheet& sheet = ctl->Worksheets()->appendNew(u"S");
  // The merge covers A1:B1. The link on A1 goes on the merged cell itself, but the one on B1 has
  // no Cell and is reported.
  addMerge(sheet, 0, 0, 0, 1);
  link(sheet, xlHyperlinkURL, 0, 0, u"http://example.org/", u"");
  link(sheet, xlHyperlinkURL, 0, 1, u"http://example.org/b", u"");
  comment(sheet, 2, 2, u"one", u"");
  // The comment added first keeps the cell, so "one" is written and "two" is reported.
  comment(sheet, 2, 2, u"two", u"");
  // A link over C4:D5 goes on C4 alone; the cell shows a link's text, in the frame the
  // reader's program picks.
  sheet.hyperlinks().append(make<CHyperlink>(
      HyperlinkFields{xlHyperlinkURL, 3, 4, 2, 3, u"http://example.org/c", u"", {}, {}, {}}));
  // The cell's text differs from the link's display text "other", and the link names a frame, so
  // this one link accounts for the last two parts of the message.
  putString(*ctl, sheet, 0, 6, u"shown");
  sheet.hyperlinks().append(make<CHyperlink>(HyperlinkFields{
      xlHyperlinkURL, 0, 0, 6, 6, u"http://example.org/g", u"", u"_blank", u"other", {}}));
  const std::string xml = ctl->writeXml();
  EXPECT_NE(xml.find("ss:MergeAcross=\"1\" ss:HRef=\"http://example.org/\"/>"), std::string::npos)
      << xml;
  EXPECT_NE(xml.find(">one<"), std::string::npos);
  EXPECT_EQ(xml.find(">two<"), std::string::npos);
  // All five kinds of loss are gathered into one entry, so its text depends on the order in which
  // they are listed.
  ASSERT_EQ(ctl->Diagnostics()->Count(), 1);
  EXPECT_EQ(
      ctl->Diagnostics()->Item(0),
      u"not written: a comment that shares a cell or lies under a merged range, a hyperlink "
      u"that shares a cell or lies under a merged range, a hyperlink over a range (written on "
      u"its first cell), a hyperlink's display text other than its cell's, a hyperlink's "
      u"target frame");
  EXPECT_NE(xml.find("<Cell ss:Index=\"3\" ss:HRef=\"http://example.org/c\"/>"), std::string::npos);
}

// A link read back shows its cell's text: its display text is the cell's.
TEST(XmlNotesAndPrint, ALinkReadBackShowsItsCellsText) {
  Ref<CKeldaCtrl> ctl = newWorkbook();
  CWorksheet& sheet = ctl->Worksheets()->appendNew(u"S");
  putString(*ctl, sheet, 0, 0, u"go\nthere");
  link(sheet, xlHyperlinkURL, 0, 0, u"http://example.org/", u"");
  // A number in the cell gives the link no display text, unlike the string above, whose line break
  // must also survive the round trip.
  putFloat(sheet, 1, 0, 5);
  link(sheet, xlHyperlinkURL, 1, 0, u"http://example.org/5", u"");
  Ref<CKeldaCtrl> back = make<CKeldaCtrl>();
  ASSERT_TRUE(xml::readXml(ctl->writeXml(), back->workbook()).read);
  const CHyperlinks& links = back->workbook().worksheets.elements()[0]->hyperlinks();
  // An ASSERT, because the two lines below index the links without a check of their own.
  ASSERT_EQ(links.size(), 2u);
  EXPECT_EQ(links.elements()[0]->fields().textToDisplay, u"go\nthere");
  EXPECT_EQ(links.elements()[1]->fields().textToDisplay, u"");
}

}  // namespace
}  // namespace kelda::test
