#pragma once
// The comments and hyperlinks of a worksheet by cell, in the order the export walks its
// cells: each becomes part of its cell's Cell element (a Comment, an ss:HRef), and a place
// without a cell still gets a Cell for them. A hyperlink belongs to the first cell of its
// range. Of several comments or hyperlinks at one cell the first is written (the format
// holds one of each); places outside the 65,536 x 256 grid have none.
#include <cstdint>
#include <string>
#include <vector>

namespace kelda {
class CComment;
class CWorksheet;
struct HyperlinkFields;
}  // namespace kelda

namespace kelda::xml {

struct CellNote {
  uint32_t key = 0;  // row << 8 | column, as the cell store orders its cells
  const CComment* comment = nullptr;
  const HyperlinkFields* link = nullptr;
};

// Ascending by key, one entry per cell.
std::vector<CellNote> cellNotes(const CWorksheet& sheet);

// The last row and the last column holding a comment or hyperlink (-1 for none), which the
// table's expanded counts take in.
struct NotesExtent {
  int64_t lastRow = -1;
  int64_t lastCol = -1;
};
NotesExtent notesExtent(const CWorksheet& sheet);

// The comments and hyperlinks the export cannot write: a second one at a cell, one outside
// the grid, one under a merged range other than at its first cell (which has no Cell); and
// of the hyperlinks written, those whose range holds more than their first cell, those with
// a display text other than their cell's text (the format shows the cell), and those with a
// target frame, which the format's link on one cell cannot say.
struct NotesLeftOut {
  size_t comments = 0;
  size_t links = 0;
  size_t linkRanges = 0;
  size_t linkTexts = 0;
  size_t linkFrames = 0;
};
NotesLeftOut notesLeftOut(const CWorksheet& sheet);

// The ss:HRef of a hyperlink: the address, "#" and the place inside the target when there is
// one; "#" and the place alone for a link inside the workbook.
std::u16string hrefOf(const HyperlinkFields& link);

}  // namespace kelda::xml
