/*
 * Turns what a worksheet holds outside its cells into plain text, so that two sheets can be
 * compared as strings. sheetParts gathers comments and hyperlinks with their places, sorts them by
 * row and column, drops repeats and those that underMerge finds covered, then adds the pane, the
 * page setup and the page breaks. It only reads the sheet and keeps nothing between calls.
 */
#include "tests/xml/sheet_parts.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <utility>
#include <vector>

#include "kelda/platform/automation/bstr.h"

namespace kelda::test {

namespace {

// Twelve significant digits hide the rounding that a unit conversion leaves: 0.1 + 0.2 comes out
// as 0.3. Sign, point and exponent included, the text stays well within the 32 characters.
std::string number(double v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.12g", v);
  return buffer;
}

// Whether a place lies under a merged range without being its first cell.
bool underMerge(const CWorksheet& sheet, int32_t row, int32_t col) {
  // Both ends of a range count as inside. With rows 2 to 3 and columns 1 to 2 merged, place (2, 2)
  // gives true, while (2, 1), the first cell, gives false.
  for (const Ref<CMergedCell>& m : sheet.mergedCells().elements()) {
    const CMergedCell::Fields& f = m->fields();
    if (row >= f.firstRow && row <= f.lastRow && col >= f.firstCol && col <= f.lastCol &&
        (row != f.firstRow || col != f.firstCol))
      return true;
  }
  return false;
}

}  // namespace

std::string sheetParts(const CWorksheet& sheet) {
  std::vector<std::pair<std::pair<int32_t, int32_t>, std::string>> notes;
  for (const Ref<CComment>& c : sheet.comments().elements())
    notes.push_back({{c->Row(), c->Col()},
                     std::string(c->visible() ? "shown " : "") + "comment " + toUtf8(c->author()) +
                         ": " + toUtf8(c->Text())});
  for (const Ref<CHyperlink>& h : sheet.hyperlinks().elements()) {
    const HyperlinkFields& f = h->fields();
    notes.push_back({{f.firstRow, f.firstCol},
                     "link type " + std::to_string(f.type) + " " + toUtf8(f.address) + " # " +
                         toUtf8(f.subAddress) + " tip " + toUtf8(f.screenTip)});
  }
  // Only the places are compared. Comments were collected first, so the stable sort keeps a
  // comment ahead of a link at the same cell.
  std::stable_sort(notes.begin(), notes.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::string out;
  std::set<std::string> seen;
  for (const auto& [place, text] : notes) {
    const std::string at = std::to_string(place.first) + "," + std::to_string(place.second);
    // The key is the place and the first four characters of the text, such as "0,1link". A comment
    // and a link at one cell therefore both stay, while a second link there is dropped in favour
    // of the first in the collection.
    if (!seen.insert(at + text.substr(0, 4)).second || underMerge(sheet, place.first, place.second))
      continue;
    out += at + " " + text + "\n";
  }
  const CPane2::Fields& p = sheet.worksheetWindow().pane().fields();
  const bool frozen = p.type == xlPaneFrozen;
  // A frozen pane is measured in rows and columns, a split one in distances. Both go through the
  // same two variables, and the word "frozen" or "split" in the output tells which is meant.
  const int32_t across = frozen ? p.frozenRows : p.splitHorizontalY;
  const int32_t down = frozen ? p.frozenColumns : p.splitVerticalX;
  if ((frozen || p.type == xlPaneSplit) && (across > 0 || down > 0)) {
    out += (frozen ? "frozen " : "split ") + std::to_string(across) + "x" + std::to_string(down);
    if (across > 0) out += " top row " + std::to_string(p.scrollRow);
    if (down > 0) out += " left column " + std::to_string(p.scrollColumn);
    out += " active " + std::to_string(p.activePaneID) + "\n";
  }
  const CPageSetup::Fields& s = sheet.pageSetup().fields();
  out += "margins " + number(s.leftMargin) + " " + number(s.topMargin) + " " +
         number(s.rightMargin) + " " + number(s.bottomMargin) + " " + number(s.headerMargin) + " " +
         number(s.footerMargin) + "\n";
  out += "header " + toUtf8(s.leftHeader) + "|" + toUtf8(s.centerHeader) + "|" +
         toUtf8(s.rightHeader) + " footer " + toUtf8(s.leftFooter) + "|" + toUtf8(s.centerFooter) +
         "|" + toUtf8(s.rightFooter) + "\n";
  // The on/off settings print as adjoining digits: centred horizontally but not vertically reads
  // "layout 10". A stored first page number is ignored while numbering is automatic, so it cannot
  // make two sheets differ.
  out += "layout " + std::to_string(s.centerHorizontally) + std::to_string(s.centerVertically) +
         " first page " + (s.autoPageNumber ? "auto" : std::to_string(s.firstPageNumber)) +
         " zoom " + std::to_string(s.printZoom) + " fit " + std::to_string(s.fitToPagesWide) + "x" +
         std::to_string(s.fitToPagesTall) + " order " + std::to_string(s.printOrder) + " errors " +
         std::to_string(s.printErrors) + " flags " + std::to_string(s.printGridlines) +
         std::to_string(s.printHeadings) + std::to_string(s.blackAndWhite) +
         std::to_string(s.draftQuality) + " notes " +
         (!s.printNotes                            ? "none"
          : s.printComments == xlPrintWorksheetEnd ? "at the end"
                                                   : "in place") +
         "\n";
  // Without valid printer settings the whole line is left out, whatever values these fields still
  // hold.
  if (s.printerSettingsValid)
    out += "printer " + std::to_string(s.pageSize) + " " + std::to_string(s.printOrientation) +
           " scale " + std::to_string(s.scalingFactor) + " dpi " +
           std::to_string(s.printResolution) + "x" + std::to_string(s.printVResolution) +
           " copies " + std::to_string(s.printCopies) + "\n";
  // Page breaks are listed in the order of their collections, not sorted, so the same breaks
  // stored in another order give a different text.
  for (const Ref<CHPageBreak>& b : sheet.hPageBreaks().elements())
    out += "row break " + std::to_string(b->Row()) + " " + std::to_string(b->FirstCol()) + "-" +
           std::to_string(b->LastCol()) + "\n";
  for (const Ref<CVPageBreak>& b : sheet.vPageBreaks().elements())
    out += "column break " + std::to_string(b->Col()) + " " + std::to_string(b->FirstRow()) + "-" +
           std::to_string(b->LastRow()) + "\n";
  return out;
}

}  // namespace kelda::test
