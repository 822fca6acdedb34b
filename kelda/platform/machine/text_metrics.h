#pragma once
// The size of the character cell of "0" in a named font on the screen (96 DPI), from a
// built-in table instead of a font engine, so that results are the same on every machine.
//
// Rule, with every rounding step:
// 1. Em height in pixels: points × 96 ÷ 72, rounded to the nearest integer, halves away
//    from zero. A size under half a pixel (zero, negative, NaN) is measured at 1 px; one
//    above 16384 px at 16384 px.
// 2. Scalable faces carry the advance width of "0", the ascent and the descent in design
//    units per em (as in the fonts' horizontal metrics and Windows ascent/descent).
//    Width = em × advance ÷ unitsPerEm rounded to nearest, halves up, at least 1 px,
//    unless the face lists a hinted width for that em height (Calibri at 15 px, i.e.
//    11 pt, draws its digits 7 px wide, not the 7.6 px of the outline).
//    Height = em × ascent ÷ unitsPerEm and em × descent ÷ unitsPerEm, each rounded to
//    nearest (halves up), added.
// 3. Bitmap faces (MS Sans Serif) come in fixed strikes: the strike with the largest em
//    height not above the requested one is used (the smallest strike when all are larger),
//    with its own width and height.
// 4. Face names match ASCII-case-insensitively and otherwise exactly; Chinese names are
//    aliases of their faces (宋体 = SimSun, 微软雅黑 = Microsoft YaHei, ...). A face not in
//    the table is measured as SimSun: the face a Simplified Chinese system substitutes for
//    an unknown name, and this control's default font.
//
// Examples: Arial 10 pt: 7 × 15; Calibri 11 pt: 7 × 18; SimSun 9 pt: 6 × 12;
// SimSun 11 pt: 8 × 15; Courier New 10 pt: 8 × 15.
#include <string_view>

namespace kelda::machine {

struct CellSize {
  int width = 0;
  int height = 0;
  bool operator==(const CellSize&) const = default;
};

// Step 1 above: the em height in pixels of a font of this point size on the screen.
int pixelEmHeight(double points);

// Width and height in pixels of "0" in the face at the point size.
CellSize characterCellSize(std::u16string_view faceName, double points);

// The pixel width of "0".
inline int zeroWidthPixels(std::u16string_view faceName, double points) {
  return characterCellSize(faceName, points).width;
}

}  // namespace kelda::machine
