// Sheet layout records: print settings, outline, page breaks, header and footer,
// margins, page setup, column and row formats, the sheet window, pane and merges.
#include "kelda/biff/writer/emit.h"
#include "kelda/model/workbook.h"
#include "kelda/model/worksheet.h"

namespace kelda::biff {

namespace {

using namespace rec;

// The sections joined (headerText); no data bytes but a zero length when all are empty.
void writeHeaderFooter(RecordStream& out, uint16_t type, const std::u16string& left,
                       const std::u16string& center, const std::u16string& right,
                       const char* what) {
  const std::u16string text = headerText(left, center, right);
  if (text.empty()) {
    out.u16Record(type, 0);
    return;
  }
  // The text shares one record with a two-byte count and an option byte, and each UTF-16 unit
  // takes two bytes, hence the limit of (kMaxRecordData - 3) / 2 units. It is checked before the
  // record is opened, since a header or footer is not continued in a second record here.
  requireFits(text.size(), (kMaxRecordData - 3) / 2, what, text);
  out.record(type, 3 + 2 * text.size(),
             [&](RecordWriter& r) { r.u16(uint16_t(text.size())).u8(1).utf16(text); });
}

// Both kinds of break share one layout; `fields` turns a break into (place, first, last), where
// place is the row or column of the break and the other two are the span it covers across it. An
// empty collection writes no record at all.
template <class Breaks, class Fields>
void writeBreaks(RecordStream& out, uint16_t type, const Breaks& breaks, Fields fields) {
  if (breaks.empty()) return;
  // All breaks must go in one record: a two-byte count and six bytes each, so 100 breaks take 602
  // bytes.
  requireRecordFits(2 + 6 * breaks.size(), std::to_string(breaks.size()) + " page breaks");
  out.record(type, 2 + 6 * breaks.size(), [&](RecordWriter& r) {
    r.u16(uint16_t(breaks.size()));
    for (const auto& b : breaks.elements()) {
      auto [place, first, last] = fields(b->fields());
      r.u16(place).u16(first).u16(last);
    }
  });
}

void writeSetup(RecordStream& out, const CPageSetup::Fields& p) {
  // Bits 2 and 7 are stored inverted: bit 2 is set when the printer settings are not valid, and
  // bit 7 when the page number is not automatic, so that firstPageNumber counts.
  uint16_t flags = uint16_t((p.printOrder & 1) | (p.printOrientation & 1) << 1 |
                            (p.printerSettingsValid ? 0 : 1) << 2 | (p.blackAndWhite ? 1 : 0) << 3 |
                            (p.draftQuality ? 1 : 0) << 4 | (p.printNotes ? 1 : 0) << 5 |
                            (p.autoPageNumber ? 0 : 1) << 7 | ((p.printComments - 1) & 1) << 9 |
                            (p.printErrors & 3) << 10);
  // The 34 bytes are eight 16-bit fields, two doubles and the 16-bit copy count; a field added or
  // dropped here must change the length too.
  out.record(kSetup, 34, [&](RecordWriter& r) {
    r.u16(uint16_t(p.pageSize)).u16(uint16_t(p.scalingFactor)).u16(uint16_t(p.firstPageNumber));
    r.u16(uint16_t(p.fitToPagesWide)).u16(uint16_t(p.fitToPagesTall)).u16(flags);
    r.u16(uint16_t(p.printResolution)).u16(uint16_t(p.printVResolution));
    // The model keeps margins in points and the record holds inches: 36 points become 0.5.
    r.f64(p.headerMargin / 72).f64(p.footerMargin / 72).u16(uint16_t(p.printCopies));
  });
}

}  // namespace

void writePageLayout(RecordStream& out, const CWorksheet& sheet) {
  const auto& page = sheet.pageSetup().fields();
  const auto& outline = sheet.outlineSettings().fields();
  const auto& window = sheet.worksheetWindow().fields();
  out.flagRecord(kPrintHeaders, page.printHeadings);
  out.flagRecord(kPrintGridlines, page.printGridlines);
  out.u16Record(kGridSet, 1);
  out.record(kGuts, 8, [&](RecordWriter& r) {
    r.u16(uint16_t(outline.rowOutlinesWidth)).u16(uint16_t(outline.columnOutlinesHeight));
    r.u16(uint16_t(outline.visibleRowLevels)).u16(uint16_t(outline.visibleColumnLevels));
  });
  writeDefaultRowHeight(out, sheet.StandardRowHeight());
  // displayOutline sets two bits at once (0x0C00). With automatic page breaks, both summary flags
  // and the outline shown, and the rest off, the value is 0x0001 + 0x0040 + 0x0080 + 0x0C00 =
  // 0x0CC1.
  uint16_t wsbool = uint16_t(
      (window.displayAutoPageBreak ? 1 : 0) | (outline.automaticStyles ? 1 : 0) << 5 |
      (outline.summaryRow ? 1 : 0) << 6 | (outline.summaryColumn ? 1 : 0) << 7 |
      (page.printZoom ? 1 : 0) << 8 | (window.displayOutline ? 0x0C00 : 0) |
      (sheet.TransitionExpEval() ? 1 : 0) << 14 | (sheet.TransitionFormEntry() ? 1 : 0) << 15);
  out.u16Record(kWsBool, wsbool);
  // A horizontal break is placed by its row and spans columns; columns are cut to their low byte,
  // so they must lie in 0 to 255.
  writeBreaks(out, kHorizontalPageBreaks, sheet.hPageBreaks(), [](const auto& b) {
    return std::tuple{uint16_t(b.row), uint16_t(uint8_t(b.firstCol)), uint16_t(uint8_t(b.lastCol))};
  });
  // Here the roles swap: the column is the place and the rows are the span.
  writeBreaks(out, kVerticalPageBreaks, sheet.vPageBreaks(), [](const auto& b) {
    return std::tuple{uint16_t(uint8_t(b.col)), uint16_t(b.firstRow), uint16_t(b.lastRow)};
  });
  writeHeaderFooter(out, kHeader, page.leftHeader, page.centerHeader, page.rightHeader,
                    "page header");
  writeHeaderFooter(out, kFooter, page.leftFooter, page.centerFooter, page.rightFooter,
                    "page footer");
  out.flagRecord(kHCenter, page.centerHorizontally);
  out.flagRecord(kVCenter, page.centerVertically);
  // One record per margin, each a single double in inches (54 points give 0.75). The first element
  // spells out std::pair so that the list's type can be deduced; the others are converted to it.
  for (auto [type, points] : {std::pair{kLeftMargin, page.leftMargin},
                              {kRightMargin, page.rightMargin},
                              {kTopMargin, page.topMargin},
                              {kBottomMargin, page.bottomMargin}})
    out.record(type, 8, [&, inches = points / 72](RecordWriter& r) { r.f64(inches); });
  writeSetup(out, page);
}

void writeColumnFormats(RecordStream& out, const CWorksheet& sheet) {
  for (const auto& column : sheet.columnFormats().elements()) {
    const auto& c = column->fields();
    // The outline level takes bits 8 to 10, so it ranges from 0 to 7. A hidden, collapsed column
    // at level 2 gives 0x0001 + 0x0200 + 0x1000 = 0x1201.
    uint16_t flags = uint16_t((c.hidden ? 1 : 0) | (c.outlineLevels & 7) << 8 |
                              (c.collapsedOutline ? 1 : 0) << 12);
    out.record(kColInfo, 12, [&](RecordWriter& r) {
      // Widths are stored in 1/256 of a character, fractions cut off: 10.5 becomes 2688. Only
      // widths below 256 fit the 16-bit field.
      r.u16(uint16_t(c.firstCol)).u16(uint16_t(c.lastCol)).u16(uint16_t(int32_t(c.width * 256)));
      r.u16(uint16_t(c.cellFormatIndex)).u16(flags).u16(4);
    });
  }
}

void writeRowFormats(RecordStream& out, const CWorksheet& sheet) {
  // Heights are compared in whole twips (1/20 point), not as floating point, so a row that differs
  // from the standard by a rounding error still counts as default. Both sides must be converted
  // the same way: 12.75 points give 255.
  uint16_t standard = uint16_t(int32_t(sheet.StandardRowHeight() * 20));
  for (const auto& row : sheet.rowFormats().elements()) {
    const auto& f = row->fields();
    uint16_t twips = uint16_t(int32_t(f.height * 20));
    bool atDefault = twips == standard;
    // The low half holds the row's options and the high half its 12-bit cell format index. Level
    // 1, a height of its own and format 15 give 0x000F0141.
    uint32_t flags = uint32_t((f.outlineLevels & 7) | (f.collapsedOutline ? 1 : 0) << 4 |
                              (f.hidden ? 1 : 0) << 5 | (atDefault ? 0 : 1) << 6 | 0x0100) |
                     uint32_t(f.cellFormatIndex & 0xFFF) << 16;
    out.record(kRow, 16, [&](RecordWriter& r) {
      // The record wants the column after the last one: a row ending at column 4 stores 5.
      r.u16(f.row).u16(f.firstCol).u16(uint16_t(f.lastCol + 1));
      // Bit 15 of the height says that it is the default, the opposite of bit 6 in the flags; both
      // come from atDefault so that they cannot disagree.
      r.u16(uint16_t((twips & 0x7FFF) | (atDefault ? 0x8000 : 0))).u16(0).u16(0).u32(flags);
    });
  }
}

void writeSheetWindow(RecordStream& out, const CWorksheet& sheet, size_t position, size_t active) {
  const auto& w = sheet.worksheetWindow().fields();
  const auto& pane = sheet.worksheetWindow().pane().fields();
  // Bit 3 must agree with the pane record below, since it tells a reader whether the pane's x and
  // y count columns and rows or measure twips. Bit 9 marks the sheet whose position is the active
  // one.
  uint16_t flags =
      uint16_t((w.displayFormulas ? 1 : 0) | (w.displayGridlines ? 1 : 0) << 1 |
               (w.displayHeadings ? 1 : 0) << 2 | (pane.type == xlPaneFrozen ? 1 : 0) << 3 |
               (w.displayZeros ? 1 : 0) << 4 | (w.useAutomaticGridlineColor ? 1 : 0) << 5 |
               (w.displayOutline ? 1 : 0) << 7 | (active == position ? 1 : 0) << 9 | 1 << 10 |
               (w.view == xlPageBreakPreview ? 1 : 0) << 11);
  out.record(kWindow2, 18, [&](RecordWriter& r) {
    r.u16(flags).u16(uint16_t(w.scrollRow)).u16(uint16_t(w.scrollColumn));
    r.u16(uint16_t(w.gridlineColorIndex)).u16(0).u16(uint16_t(w.pageBreakPreviewZoom));
    r.u16(uint16_t(w.normalViewZoom)).u32(0);
  });
  // The zoom is a fraction over 100, so 75 is written as 75/100. Zero and 100 need no record,
  // because a sheet without one is shown at 100%.
  if (sheet.Zoom() != 0 && sheet.Zoom() != 100)
    out.record(kScl, 4, [&](RecordWriter& r) { r.u16(uint16_t(sheet.Zoom())).u16(100); });
  if (pane.type == xlPaneNone) return;
  uint16_t x = 0, y = 0;
  // A split pane is measured in twips, 60 points giving 1200, while a frozen one counts whole
  // columns and rows, 2 columns giving 2.
  if (pane.type == xlPaneSplit) {
    x = uint16_t(pane.splitVerticalX * 20);
    y = uint16_t(pane.splitHorizontalY * 20);
  } else if (pane.type == xlPaneFrozen) {
    x = uint16_t(pane.frozenColumns);
    y = uint16_t(pane.frozenRows);
  }
  // Mind the order: x (across) comes before y (down), but the scroll row comes before the scroll
  // column.
  out.record(kPane, 10, [&](RecordWriter& r) {
    r.u16(x)
        .u16(y)
        .u16(uint16_t(pane.scrollRow))
        .u16(uint16_t(pane.scrollColumn))
        .u16(uint16_t(pane.activePaneID));
  });
}

void writeMergedCells(RecordStream& out, const CWorksheet& sheet) {
  const auto& merged = sheet.mergedCells().elements();
  if (merged.empty()) return;
  // A full record takes 2 + 8 * 1023 = 8186 bytes, within the 8224 data bytes a BIFF8 record can
  // hold.
  constexpr size_t kPerRecord = 1023;
  const size_t n = merged.size();  // all of them: the count of each record is its own
  // The loop ends after the first record that is not full: 2500 merges go out as 1023, 1023 and
  // 454. A further pass follows only a full record, so `first` never passes `n` and the
  // subtraction cannot wrap.
  for (size_t first = 0;; first += kPerRecord) {
    size_t count = std::min(kPerRecord, n - first);
    out.record(kMergedCells, 2 + 8 * count, [&](RecordWriter& r) {
      r.u16(uint16_t(count));
      for (size_t i = first; i < first + count; ++i) {
        const auto& m = merged[i]->fields();
        r.u16(uint16_t(m.firstRow))
            .u16(uint16_t(m.lastRow))
            .u16(uint8_t(m.firstCol))
            .u16(uint8_t(m.lastCol));
      }
    });
    if (count < kPerRecord) break;
  }
}

}  // namespace kelda::biff
