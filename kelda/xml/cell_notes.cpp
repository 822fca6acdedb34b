/*
 * Gathers a worksheet's comments and hyperlinks into one list sorted by cell, and counts from it
 * what the export leaves out. cellNotes() builds the list, notesLeftOut() subtracts what it finds
 * written from the collection sizes, and notesExtent() scans the collections directly. The notes
 * point at the sheet's own objects, so they must not outlive them.
 */
#include "kelda/xml/cell_notes.h"

#include <algorithm>

#include "kelda/model/workbook.h"
#include "kelda/model/worksheet.h"
#include "kelda/xml/merge_map.h"

namespace kelda::xml {

namespace {

bool onGrid(int32_t row, int32_t col) {
  return row >= 0 && row <= 65535 && col >= 0 && col <= 255;
}

}  // namespace

std::vector<CellNote> cellNotes(const CWorksheet& sheet) {
  std::vector<CellNote> all;
  all.reserve(sheet.comments().size() + sheet.hyperlinks().size());
  // A column of at most 255 fits the key's low byte: row 2, column 3 gives 2 * 256 + 3 = 515.
  for (const Ref<CComment>& c : sheet.comments().elements())
    if (onGrid(c->Row(), c->Col()))
      all.push_back({uint32_t(c->Row()) << 8 | uint32_t(c->Col()), c.get(), nullptr});
  for (const Ref<CHyperlink>& h : sheet.hyperlinks().elements()) {
    const HyperlinkFields& f = h->fields();
    if (onGrid(f.firstRow, f.firstCol))
      all.push_back({uint32_t(f.firstRow) << 8 | uint32_t(f.firstCol), nullptr, &f});
  }
  // Stable: of equal places the first in collection order stays.
  std::stable_sort(all.begin(), all.end(),
                   [](const CellNote& a, const CellNote& b) { return a.key < b.key; });
  std::vector<CellNote> notes;
  for (const CellNote& n : all) {
    // Sorting has put equal keys side by side, so comparing with the last entry is enough to merge
    // them.
    if (notes.empty() || notes.back().key != n.key) notes.push_back({n.key, nullptr, nullptr});
    CellNote& at = notes.back();
    if (!at.comment) at.comment = n.comment;
    if (!at.link) at.link = n.link;
  }
  return notes;
}

NotesExtent notesExtent(const CWorksheet& sheet) {
  NotesExtent e;
  auto take = [&e](int32_t row, int32_t col) {
    if (!onGrid(row, col)) return;
    e.lastRow = std::max<int64_t>(e.lastRow, row);
    e.lastCol = std::max<int64_t>(e.lastCol, col);
  };
  for (const Ref<CComment>& c : sheet.comments().elements()) take(c->Row(), c->Col());
  for (const Ref<CHyperlink>& h : sheet.hyperlinks().elements())
    take(h->fields().firstRow, h->fields().firstCol);
  return e;
}

NotesLeftOut notesLeftOut(const CWorksheet& sheet) {
  const std::vector<CellNote> notes = cellNotes(sheet);
  size_t comments = 0, links = 0, ranges = 0, texts = 0, frames = 0;
  const CSST* strings = sheet.workbook() ? &sheet.workbook()->worksheets.sharedStrings() : nullptr;
  // Whether a link's display text is the text of its cell.
  auto cellShows = [&](const HyperlinkFields& f) {
    // No display text counts as a match; otherwise a missing cell, or one that holds no string,
    // counts as a difference.
    if (f.textToDisplay.empty()) return true;
    const std::optional<StoredCellRef> cell = sheet.cells().store().find(f.firstRow, f.firstCol);
    return strings && cell && cell->type() == xlCellTypeString &&
           strings->Get(cell->value().ulVal) == f.textToDisplay;
  };
  MergeMap merges(sheet.mergedCells());
  for (const CellNote& n : notes) {
    if (!merges.empty()) {
      // The row must be set before covered() is asked about the column in the key's low byte.
      merges.seek(uint16_t(n.key >> 8));
      if (merges.covered(uint8_t(n.key))) continue;
    }
    comments += n.comment != nullptr;
    links += n.link != nullptr;
    if (!n.link) continue;
    ranges += n.link->lastRow > n.link->firstRow || n.link->lastCol > n.link->firstCol;
    texts += !cellShows(*n.link);
    frames += !n.link->targetFrame.empty();
  }
  // With 5 comments in the collection and 3 counted above, 2 are left out, whatever the reason.
  return {sheet.comments().size() - comments, sheet.hyperlinks().size() - links, ranges, texts,
          frames};
}

std::u16string hrefOf(const HyperlinkFields& link) {
  // A workbook link ignores its address; with no place either, the result is "#" alone.
  if (link.type == xlHyperlinkWorkbook || link.address.empty()) return u"#" + link.subAddress;
  return link.subAddress.empty() ? link.address : link.address + u"#" + link.subAddress;
}

}  // namespace kelda::xml
