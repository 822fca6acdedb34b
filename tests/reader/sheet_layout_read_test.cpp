// The window, pane, outline, sheet-option and page-setup records of a sheet, in
// the layouts of every BIFF version.
#include <gtest/gtest.h>

#include <cstdio>

#include "kelda/format/palette.h"
#include "kelda/layout/page_break.h"
#include "tests/reader/sheet_fixture.h"

namespace kelda::test {
namespace {

// ---- workbook window ----

TEST(WindowRecords, Window1PlacesTheWorkbookWindow) {
  // The stream has globals and no sheet, so only the book may be queried here, not sheet().
  RecordBuilder b;
  b.bof8(0x0005);
  // left -30 twips, top 410, width 11700, height 8540; hidden, iconic, tabs only
  b.begin(0x003D)
      .i16(-30)
      .i16(410)
      .i16(11700)
      .i16(8540)
      .u16(0x0023)
      .u16(2)
      .u16(0)
      .u16(1)
      .i16(750)
      .end();
  b.eof();
  SheetRead r(b);
  const CWorkbookWindow::Fields& w = r.book().window.fields();
  // Twips become points: -30 / 20 = -1.5 gives -1, and 410 / 20 = 20.5 gives 20.
  EXPECT_EQ(w.left, -1);  // the fraction is dropped toward zero
  EXPECT_EQ(w.top, 20);
  EXPECT_EQ(w.width, 585);
  EXPECT_EQ(w.height, 427);
  EXPECT_FALSE(w.visible);
  EXPECT_EQ(w.windowState, xlMinimized);
  EXPECT_FALSE(w.displayHorizontalScrollBar);
  EXPECT_FALSE(w.displayVerticalScrollBar);
  EXPECT_TRUE(w.displayWorkbookTabs);
  EXPECT_EQ(w.selectedWorksheet, 2);
  EXPECT_EQ(w.tabRatio, 0.75);
}

TEST(WindowRecords, Window1StateAndTheFieldsOlderFilesLack) {
  // 0x0038 sets both scroll bars and the tabs, and 0x003A adds the iconic bit; without that bit
  // the window counts as maximized. All three records carry 3 as the selected sheet, which the
  // BIFF4 read must ignore. The record sits inside the sheet here and still reaches the workbook's
  // window.
  struct Case {
    const char* what;
    int version;
    uint16_t flags;
    uint8_t state;
    int32_t selected;
  } cases[] = {
      {"BIFF8, iconic clear", 6, 0x0038, xlMaximized, 3},
      {"BIFF5, iconic set", 4, 0x003A, xlMinimized, 3},
      {"BIFF4 has no selected sheet", 3, 0x0038, xlMaximized, 0},
  };
  for (const auto& c : cases) {
    RecordBuilder b = sheetStream(c.version);
    b.begin(0x003D).zeros(8).u16(c.flags).u16(3).zeros(4).u16(1).i16(600).end().eof();
    SheetRead r(b);
    const CWorkbookWindow::Fields& w = r.book().window.fields();
    EXPECT_EQ(w.windowState, c.state) << c.what;
    EXPECT_EQ(w.selectedWorksheet, c.selected) << c.what;
    EXPECT_TRUE(w.displayHorizontalScrollBar && w.displayVerticalScrollBar && w.displayWorkbookTabs)
        << c.what;
  }
}

// ---- sheet window and pane ----

TEST(WindowRecords, Window2OfBiff8) {
  RecordBuilder b = sheetStream(6);
  // formulas, headings, zeros, outline, page break preview; gridlines and automatic colour off
  b.begin(0x023E).u16(0x0895).u16(12).u16(3).u16(17).u16(0).u16(55).u16(130).zeros(4).end().eof();
  SheetRead r(b);
  const CWorksheetWindow::Fields& w = r.sheet().worksheetWindow().fields();
  EXPECT_TRUE(w.displayFormulas);
  EXPECT_FALSE(w.displayGridlines);
  EXPECT_TRUE(w.displayHeadings);
  EXPECT_TRUE(w.displayZeros);
  EXPECT_FALSE(w.useAutomaticGridlineColor);
  EXPECT_TRUE(w.displayOutline);
  EXPECT_EQ(w.view, xlPageBreakPreview);
  EXPECT_EQ(w.scrollRow, 12);
  EXPECT_EQ(w.scrollColumn, 3);
  EXPECT_EQ(w.gridlineColorIndex, 17);
  EXPECT_EQ(w.pageBreakPreviewZoom, 55);
  EXPECT_EQ(w.normalViewZoom, 130);
  EXPECT_EQ(r.sheet().worksheetWindow().pane().fields().type, xlPaneNone);
}

TEST(WindowRecords, Window2OfAChartSheetKeepsTheZooms) {
  RecordBuilder b = sheetStream(6);
  // The data ends before the two zoom fields, so they must keep their defaults of 100 and 60.
  b.begin(0x023E).u16(0x0000).u16(0).u16(0).u16(64).u16(0).end().eof();  // 10 bytes
  SheetRead r(b);
  const CWorksheetWindow::Fields& w = r.sheet().worksheetWindow().fields();
  EXPECT_FALSE(w.displayHeadings);
  EXPECT_EQ(w.normalViewZoom, 100);
  EXPECT_EQ(w.pageBreakPreviewZoom, 60);
}

TEST(WindowRecords, Window2OfOlderFilesCarriesAnRgbGridlineColour) {
  // RGB colours are turned into palette indexes, so the palette is reset first; 10 and 11 below
  // hold for the default colours.
  CPalette::process().loadDefaults();
  {
    RecordBuilder b = sheetStream(4);  // BIFF5: the colour as R, G, B, 0
    // The frozen bit 0x0008 alone makes the pane frozen, with no PANE record in the stream.
    b.begin(0x023E).u16(0x0008).u16(4).u16(2).bytes({0xFF, 0x00, 0x00, 0x00}).end().eof();
    SheetRead r(b);
    const CWorksheetWindow& w = r.sheet().worksheetWindow();
    EXPECT_EQ(w.fields().gridlineColorIndex, 10);  // red in the default palette
    EXPECT_EQ(w.fields().scrollRow, 4);
    EXPECT_EQ(w.fields().scrollColumn, 2);
    EXPECT_EQ(w.pane().fields().type, xlPaneFrozen);
    EXPECT_FALSE(w.fields().displayGridlines);
  }
  {
    RecordBuilder b = sheetStream(1);  // BIFF2: one byte per flag, then the colour at 10
    // The five flag bytes are formulas, gridlines, headings, frozen and zeros. The row follows at
    // 5, the column at 7 and the automatic colour flag at 9.
    b.begin(0x003E)
        .u8(0)
        .u8(1)
        .u8(0)
        .u8(1)
        .u8(0)
        .u16(7)
        .u16(5)
        .u8(0)
        .bytes({0x00, 0xFF, 0x00, 0x00})
        .end();
    b.eof();
    SheetRead r(b);
    const CWorksheetWindow& w = r.sheet().worksheetWindow();
    EXPECT_TRUE(w.fields().displayGridlines);
    EXPECT_FALSE(w.fields().displayHeadings);
    EXPECT_FALSE(w.fields().displayZeros);
    EXPECT_FALSE(w.fields().useAutomaticGridlineColor);
    EXPECT_EQ(w.fields().scrollRow, 7);
    EXPECT_EQ(w.fields().scrollColumn, 5);
    EXPECT_EQ(w.fields().gridlineColorIndex, 11);  // green
    EXPECT_EQ(w.pane().fields().type, xlPaneFrozen);
  }
}

TEST(WindowRecords, PaneIsFrozenOrSplitByTheWindowBeforeIt) {
  struct Case {
    const char* what;
    uint16_t window2Flags;
    uint16_t x, y;
    // Frozen, x = 1 and y = 2 are counts: one column and two rows. Split, they are twips: 2400 /
    // 20 = 120 and 1210 / 20 = 60.5, cut to 60.
    CPane2::Fields expected;
  } cases[] = {
      {"frozen", 0x0008, 1, 2, {xlPaneFrozen, 3, 2, 1, 0, 0, 9, 8}},
      {"split", 0x0000, 2400, 1210, {xlPaneSplit, 3, 0, 0, 60, 120, 9, 8}},
  };
  for (const auto& c : cases) {
    RecordBuilder b = sheetStream(6);
    // WINDOW2 has to come before PANE, because its frozen bit decides how x and y are read.
    b.begin(0x023E).u16(c.window2Flags).zeros(16).end();
    b.begin(0x0041).u16(c.x).u16(c.y).u16(9).u16(8).u16(3).end().eof();
    SheetRead r(b);
    const CPane2::Fields& p = r.sheet().worksheetWindow().pane().fields();
    EXPECT_EQ(p.type, c.expected.type) << c.what;
    EXPECT_EQ(p.frozenRows, c.expected.frozenRows) << c.what;
    EXPECT_EQ(p.frozenColumns, c.expected.frozenColumns) << c.what;
    EXPECT_EQ(p.splitHorizontalY, c.expected.splitHorizontalY) << c.what;
    EXPECT_EQ(p.splitVerticalX, c.expected.splitVerticalX) << c.what;
    EXPECT_EQ(p.scrollRow, 9) << c.what;
    EXPECT_EQ(p.scrollColumn, 8) << c.what;
    EXPECT_EQ(p.activePaneID, 3) << c.what;
  }
}

TEST(WindowRecords, AClearFrozenFlagLeavesAFrozenPane) {
  RecordBuilder b = sheetStream(6);
  b.begin(0x023E).u16(0x0008).zeros(16).end();
  b.begin(0x0041).u16(1).u16(4).zeros(6).end();
  // The clear bit must not undo the frozen state set by the first WINDOW2. The PANE after it is
  // therefore still read as counts, two columns and five rows, and replaces the earlier one and
  // four.
  b.begin(0x023E).u16(0x0000).zeros(16).end();  // a custom view's window
  b.begin(0x0041).u16(2).u16(5).zeros(6).end();
  b.eof();
  SheetRead r(b);
  const CPane2::Fields& p = r.sheet().worksheetWindow().pane().fields();
  EXPECT_EQ(p.type, xlPaneFrozen);
  EXPECT_EQ(p.frozenRows, 5);
  EXPECT_EQ(p.frozenColumns, 2);
}

// ---- outline and sheet options ----

TEST(SheetOptions, GutsAndWsBool) {
  RecordBuilder b = sheetStream(6);
  b.begin(0x0080).u16(29).u16(41).u16(3).u16(2).end();
  // 0x0001 shows automatic page breaks, 0x0020 is automatic styles, 0x0080 puts summary columns on
  // the right, 0x0100 is fit to pages and 0x4000 is TransitionExpEval. 0x0040 is left clear, which
  // puts summary rows above. The one record thus changes the outline, the window, the page setup
  // and the sheet.
  b.begin(0x0081).u16(0x0000 | 0x0001 | 0x0020 | 0x0080 | 0x0100 | 0x0200 | 0x4000).end().eof();
  SheetRead r(b);
  const COutlineSettings::Fields& o = r.sheet().outlineSettings().fields();
  EXPECT_EQ(o.rowOutlinesWidth, 29);
  EXPECT_EQ(o.columnOutlinesHeight, 41);
  EXPECT_EQ(o.visibleRowLevels, 3);
  EXPECT_EQ(o.visibleColumnLevels, 2);
  EXPECT_TRUE(o.automaticStyles);
  EXPECT_EQ(o.summaryRow, xlOutlineAbove);
  EXPECT_EQ(o.summaryColumn, xlOutlineRight);
  EXPECT_TRUE(r.sheet().worksheetWindow().fields().displayAutoPageBreak);
  EXPECT_EQ(r.sheet().pageSetup().fields().printZoom, xlFitToPages);
  EXPECT_TRUE(r.sheet().TransitionExpEval());
  EXPECT_FALSE(r.sheet().TransitionFormEntry());
  EXPECT_TRUE(r.book().saveLinkValues);  // bit 9 is the link option only in BIFF3 and BIFF4
}

TEST(SheetOptions, WsBoolOfBiff3AndBiff4HoldsTheLinkOption) {
  for (int version : {2, 3}) {
    RecordBuilder b = sheetStream(version);
    // The link bit is inverted: 0x0200 set means that link values are not saved. 0x8000 is
    // TransitionFormEntry.
    b.begin(0x0081).u16(0x0200 | 0x8000).end().eof();
    SheetRead r(b);
    EXPECT_FALSE(r.book().saveLinkValues) << version;
    EXPECT_TRUE(r.sheet().TransitionFormEntry()) << version;
  }
}

// ---- page setup ----

TEST(PageSetupRecords, MarginsCentringAndPrintOptions) {
  RecordBuilder b = sheetStream(6);
  // Margins are stored in inches and kept in points, 72 to the inch: 1.25 * 72 = 90. A margin of 0
  // is a real value and is not replaced by a default.
  b.begin(0x0026).f64(0.5).end().begin(0x0027).f64(1.25).end();
  b.begin(0x0028).f64(2).end().begin(0x0029).f64(0).end();
  b.begin(0x0083).u16(1).end().begin(0x0084).u16(2).end();  // only 1 is true
  b.begin(0x002A).u16(1).end().begin(0x002B).u16(1).end().eof();
  SheetRead r(b);
  const CPageSetup::Fields& p = r.sheet().pageSetup().fields();
  EXPECT_EQ(p.leftMargin, 36);
  EXPECT_EQ(p.rightMargin, 90);
  EXPECT_EQ(p.topMargin, 144);
  EXPECT_EQ(p.bottomMargin, 0);
  EXPECT_TRUE(p.centerHorizontally);
  EXPECT_FALSE(p.centerVertically);
  EXPECT_TRUE(p.printHeadings);
  EXPECT_TRUE(p.printGridlines);
}

// SETUP: paper 5, scale 85, first page 3, fit 2 x 4, then the flags, resolutions
// 300 x 150, header and footer margins and copies 2.
RecordBuilder setup(int version, uint16_t flags) {
  RecordBuilder b = sheetStream(version);
  b.begin(0x00A1).u16(5).u16(85).u16(3).u16(2).u16(4).u16(flags);
  // Up to BIFF4 the record ends with the flags, after six 16-bit fields or 12 bytes; the later
  // layout adds 22 more.
  if (version > 3) b.u16(300).u16(150).f64(0.25).f64(0.75).u16(2);
  b.end().eof();
  return b;
}

TEST(PageSetupRecords, SetupOfBiff8) {
  // 0x0001 is over then down, 0x0008 black and white, 0x0010 draft and 0x0020 notes. 0x0002 is
  // clear, so the page is landscape. 0x0080 makes the first page number count, which turns
  // autoPageNumber off. 0x0200 moves comments to the end, and bits 10 and 11 hold the error
  // option, here 3 for NA.
  SheetRead r(setup(6, 0x0001 | 0x0008 | 0x0010 | 0x0020 | 0x0080 | 0x0200 | 0x0C00));
  const CPageSetup::Fields& p = r.sheet().pageSetup().fields();
  EXPECT_EQ(p.pageSize, 5);
  EXPECT_EQ(p.scalingFactor, 85);
  EXPECT_EQ(p.printOrientation, xlLandscape);
  EXPECT_EQ(p.printResolution, 300);
  EXPECT_EQ(p.printVResolution, 150);
  EXPECT_EQ(p.printCopies, 2);
  EXPECT_EQ(p.firstPageNumber, 3);
  EXPECT_EQ(p.fitToPagesWide, 2);
  EXPECT_EQ(p.fitToPagesTall, 4);
  EXPECT_EQ(p.printOrder, xlOverThenDown);
  EXPECT_TRUE(p.blackAndWhite);
  EXPECT_TRUE(p.draftQuality);
  EXPECT_TRUE(p.printNotes);
  EXPECT_FALSE(p.autoPageNumber);
  EXPECT_EQ(p.headerMargin, 18);
  EXPECT_EQ(p.footerMargin, 54);
  EXPECT_EQ(p.printComments, xlPrintWorksheetEnd);
  EXPECT_EQ(p.printErrors, xlPrintErrorsAsNA);
}

TEST(PageSetupRecords, SetupWithoutPrinterSettingsAndInOlderLayouts) {
  const CPageSetup::Fields defaults;
  {
    // 0x0004 says that paper, scale, orientation and copies hold no valid values, so these keep
    // their defaults. Page order and the fit counts do not depend on it and are still taken.
    SheetRead r(setup(6, 0x0004 | 0x0001));  // no printer settings
    const CPageSetup::Fields& p = r.sheet().pageSetup().fields();
    EXPECT_EQ(p.pageSize, defaults.pageSize);
    EXPECT_EQ(p.scalingFactor, defaults.scalingFactor);
    EXPECT_EQ(p.printOrientation, defaults.printOrientation);
    EXPECT_EQ(p.printCopies, defaults.printCopies);
    EXPECT_EQ(p.printOrder, xlOverThenDown);
    EXPECT_EQ(p.fitToPagesTall, 4);
    EXPECT_EQ(p.printComments, xlPrintInPlace);
    EXPECT_EQ(p.printErrors, xlPrintErrorsAsDisplayed);
  }
  {
    // 0x0200 is set on purpose: in BIFF5 it must not change printComments.
    SheetRead r(setup(4, 0x0002 | 0x0200));  // BIFF5: no comment or error options
    const CPageSetup::Fields& p = r.sheet().pageSetup().fields();
    EXPECT_EQ(p.printOrientation, xlPortrait);
    EXPECT_EQ(p.printCopies, 2);
    EXPECT_EQ(p.headerMargin, 18);
    EXPECT_EQ(p.printComments, defaults.printComments);
    EXPECT_EQ(p.printErrors, defaults.printErrors);
  }
  {
    // The notes and first page bits are set but have no meaning in BIFF4, so notes stay off and
    // page numbers automatic. The fields past the 12 bytes keep their defaults.
    SheetRead r(setup(3, 0x0020 | 0x0080));  // BIFF4: the 12-byte record
    const CPageSetup::Fields& p = r.sheet().pageSetup().fields();
    EXPECT_EQ(p.pageSize, 5);
    EXPECT_EQ(p.fitToPagesWide, 2);
    EXPECT_EQ(p.printResolution, defaults.printResolution);
    EXPECT_EQ(p.printCopies, defaults.printCopies);
    EXPECT_EQ(p.headerMargin, defaults.headerMargin);
    EXPECT_FALSE(p.printNotes);
    EXPECT_TRUE(p.autoPageNumber);
  }
}

TEST(PageSetupRecords, HeaderAndFooterSections) {
  // Text before the first section code is lost. Codes count only in the order L, C, R, so an &L
  // after &C is ordinary text, and so is the second &R in "&R&RR". Other codes such as &P stay in
  // their section unchanged.
  struct Case {
    std::u16string text;
    std::u16string left, center, right;
  } cases[] = {
      {u"&LPage &P&Rof &N", u"Page &P", u"", u"of &N"},
      {u"no section code", u"", u"", u""},
      {u"lost&CMiddle&LLeft", u"", u"Middle&LLeft", u""},
      {u"&L&\"Arial,Bold\"A&CB&RC", u"&\"Arial,Bold\"A", u"B", u"C"},
      {u"&R&RR", u"", u"", u"&RR"},
      {u"", u"", u"", u""},
  };
  for (const auto& c : cases) {
    RecordBuilder b = sheetStream(6);
    // Header and footer carry the same text in the string builder's two forms, and both must split
    // alike.
    b.begin(0x0014).string16(c.text).end();
    b.begin(0x0015).string16(c.text, true).end().eof();
    SheetRead r(b);
    const CPageSetup::Fields& p = r.sheet().pageSetup().fields();
    EXPECT_EQ(p.leftHeader, c.left);
    EXPECT_EQ(p.centerHeader, c.center);
    EXPECT_EQ(p.rightHeader, c.right);
    EXPECT_EQ(p.leftFooter, c.left);
    EXPECT_EQ(p.centerFooter, c.center);
    EXPECT_EQ(p.rightFooter, c.right);
  }
}

TEST(PageSetupRecords, HeaderOfOlderFilesAndTheEmptyRecord) {
  RecordBuilder b = sheetStream(4);
  b.begin(0x0014).u8(11).bytes("&CMid&RPage").end();
  b.begin(0x0015).u8(6).bytes("&LFoot").end();
  // The second footer record has no data at all, not even a length byte, and must replace "Foot"
  // with nothing.
  b.record(0x0015, {}).eof();  // a footer without data clears it
  SheetRead r(b);
  const CPageSetup::Fields& p = r.sheet().pageSetup().fields();
  EXPECT_EQ(p.centerHeader, u"Mid");
  EXPECT_EQ(p.rightHeader, u"Page");
  EXPECT_EQ(p.leftFooter, u"");
}

TEST(PageSetupRecords, PageBreaksOfBiff8) {
  RecordBuilder b = sheetStream(6);
  // Each break is a row, then its first and last column. Columns keep their low byte, so 0x0112
  // becomes 0x12.
  b.begin(0x001B).u16(2).u16(10).u16(0).u16(0x0112).u16(40).u16(3).u16(7).end();
  // Here the position is a column, cut from 0x0105 to 5, while the row limits such as 500 keep all
  // 16 bits.
  b.begin(0x001A).u16(3).u16(0x0105).u16(1).u16(500).u16(6).u16(0).u16(65535).end().eof();  // holds
                                                                                            // two
  SheetRead r(b);
  const CHPageBreaks& h = r.sheet().hPageBreaks();
  ASSERT_EQ(h.size(), 2u);
  // The extra parentheses keep the commas inside the braces from splitting the macro's arguments.
  EXPECT_EQ(h.at(0)->fields(), (CHPageBreak::Fields{10, u"", 0, 0x12}));
  EXPECT_EQ(h.at(1)->fields(), (CHPageBreak::Fields{40, u"", 3, 7}));
  const CVPageBreaks& v = r.sheet().vPageBreaks();
  ASSERT_EQ(v.size(), 2u);
  EXPECT_EQ(v.at(0)->fields(), (CVPageBreak::Fields{5, u"", 1, 500}));
  EXPECT_EQ(v.at(1)->fields(), (CVPageBreak::Fields{6, u"", 0, 65535}));
}

TEST(PageSetupRecords, PageBreaksOfOlderFilesSpanTheSheet) {
  RecordBuilder b = sheetStream(4);
  b.begin(0x001B).u16(300);
  // Older breaks are bare positions without limits, so the limits are filled in as the full sheet.
  // The last row is 299 * 2 + 1 = 599, which also shows that rows are not cut to a byte as columns
  // are.
  for (uint16_t i = 0; i < 300; ++i) b.u16(uint16_t(i * 2 + 1));
  b.end();
  b.begin(0x001A).u16(1).u16(0x0109).end().eof();
  SheetRead r(b);
  const CHPageBreaks& h = r.sheet().hPageBreaks();
  ASSERT_EQ(h.size(), 300u);
  EXPECT_EQ(h.at(299)->fields(), (CHPageBreak::Fields{599, u"", 0, 255}));
  ASSERT_EQ(r.sheet().vPageBreaks().size(), 1u);
  EXPECT_EQ(r.sheet().vPageBreaks().at(0)->fields(), (CVPageBreak::Fields{9, u"", 0, 65535}));
}

TEST(SheetOptions, SheetRecordsOutsideASheetEndTheRead) {
  // These records need a current sheet. Placed right behind the 20-byte globals BOF, they must
  // raise an error that names their number and offset.
  for (uint16_t number : {0x023E, 0x0041, 0x0081, 0x00A1, 0x0014, 0x001B, 0x01B8, 0x001C, 0x005D}) {
    RecordBuilder b;
    b.bof8(0x0005).begin(number).zeros(40).end().eof();
    const std::string message = readError(b);
    char expected[40];
    std::snprintf(expected, sizeof expected, "record 0x%04X at offset 20", number);
    // readError gives an empty string when nothing is thrown, so a record that is silently
    // accepted fails here as well.
    EXPECT_NE(message.find(expected), std::string::npos) << std::hex << number << ": " << message;
  }
}

}  // namespace
}  // namespace kelda::test
