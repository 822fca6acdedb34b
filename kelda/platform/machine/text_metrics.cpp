/*
 * Computes the pixel cell of "0" from a constant table of faces. The face is looked up by name and
 * the point size becomes an em height in pixels; then either a bitmap strike is picked or the
 * design units are scaled, a hinted width replacing the scaled one. Nothing is cached or changed,
 * so a result depends on the arguments alone.
 */
#include "kelda/platform/machine/text_metrics.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <span>

#include "kelda/platform/machine/screen.h"

namespace kelda::machine {
namespace {

constexpr int kMaxEm = 16384;

struct HintedWidth {
  uint16_t em;
  uint16_t width;
};

struct Strike {
  uint16_t em;
  uint16_t width;
  uint16_t height;
};

// A face is either scalable, with unitsPerEm above zero, or a bitmap face with strikes and zero
// metrics. The strikes must be tested first, since scale() would divide by zero for a bitmap face.
struct Face {
  std::array<std::u16string_view, 3> names;  // the first is the English name
  uint16_t unitsPerEm;
  uint16_t zeroAdvance;
  uint16_t ascent;
  uint16_t descent;
  std::span<const HintedWidth> hinted;
  std::span<const Strike> strikes;  // non-empty for a bitmap face
};

// The outline would give 15 × 1038 ÷ 2048 = 7.6, which rounds to 8.
constexpr HintedWidth kCalibriHinted[] = {{15, 7}};

// MS Sans Serif at 96 DPI: the 8, 10, 12, 14, 18 and 24 pt strikes.
constexpr Strike kMsSansSerifStrikes[] = {{11, 6, 13},  {13, 7, 16},  {16, 9, 20},
                                          {19, 11, 24}, {24, 13, 29}, {32, 18, 37}};

// The Chinese faces draw digits half an em wide in a one-em cell.
constexpr Face chineseFace(std::array<std::u16string_view, 3> names) {
  return Face{names, 256, 128, 220, 36, {}, {}};
}

constexpr Face kFaces[] = {
    chineseFace({u"SimSun", u"宋体"}),
    chineseFace({u"NSimSun", u"新宋体"}),
    chineseFace({u"SimHei", u"黑体"}),
    chineseFace({u"KaiTi", u"楷体", u"楷体_GB2312"}),
    chineseFace({u"FangSong", u"仿宋", u"仿宋_GB2312"}),
    {{u"Microsoft YaHei", u"微软雅黑"}, 2048, 1178, 2167, 536, {}, {}},
    {{u"Arial"}, 2048, 1139, 1854, 434, {}, {}},
    {{u"Times New Roman"}, 2048, 1024, 1825, 443, {}, {}},
    {{u"Courier New"}, 2048, 1229, 1705, 615, {}, {}},
    {{u"Calibri"}, 2048, 1038, 1950, 550, kCalibriHinted, {}},
    {{u"Cambria"}, 2048, 1130, 1946, 455, {}, {}},
    {{u"Tahoma"}, 2048, 1114, 2049, 423, {}, {}},
    {{u"Verdana"}, 2048, 1302, 2059, 430, {}, {}},
    {{u"Segoe UI"}, 2048, 1159, 2210, 514, {}, {}},
    {{u"Georgia"}, 2048, 1250, 1878, 449, {}, {}},
    {{u"Trebuchet MS"}, 2048, 1186, 1923, 455, {}, {}},
    {{u"Consolas"}, 2048, 1126, 1884, 514, {}, {}},
    {{u"Lucida Console"}, 2048, 1234, 1616, 432, {}, {}},
    {{u"Microsoft Sans Serif"}, 2048, 1139, 1888, 430, {}, {}},
    {{u"MS Sans Serif"}, 0, 0, 0, 0, {}, kMsSansSerifStrikes},
};

// Ties the fallback to the table's order: whichever face stands first measures the unknown names.
constexpr const Face& kFallback = kFaces[0];  // SimSun

char16_t lowerAscii(char16_t c) {
  return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c;
}

bool sameName(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
  return true;
}

// Unused name slots are empty views and are passed over, so an empty name ends at the fallback.
const Face& findFace(std::u16string_view name) {
  for (const Face& face : kFaces)
    for (std::u16string_view alias : face.names)
      if (!alias.empty() && sameName(alias, name)) return face;
  return kFallback;
}

// em × units ÷ unitsPerEm, rounded to nearest with halves up.
int scale(int em, int units, int unitsPerEm) {
  // Doubling both sides keeps the half in whole numbers: 13 px × 1139 ÷ 2048 becomes 31662 ÷ 4096,
  // cut to 7.
  return int((int64_t(em) * units * 2 + unitsPerEm) / (int64_t(unitsPerEm) * 2));
}

}  // namespace

int pixelEmHeight(double points) {
  double pixels = points * screenDpiY() / 72.0;
  if (!(pixels >= 0.5)) return 1;  // also NaN
  // Capped before the cast, because converting a double beyond int's range is undefined; infinity
  // stops here too.
  if (pixels >= kMaxEm) return kMaxEm;
  return int(std::round(pixels));
}

CellSize characterCellSize(std::u16string_view faceName, double points) {
  const Face& face = findFace(faceName);
  int em = pixelEmHeight(points);
  if (!face.strikes.empty()) {
    // The last strike that fits wins, which is the largest only while the strikes stay in
    // ascending em order. An em of 15 px takes the 13 px strike, 7 × 16; one under 11 px keeps the
    // first.
    const Strike* chosen = &face.strikes.front();
    for (const Strike& s : face.strikes)
      if (s.em <= em) chosen = &s;
    return CellSize{chosen->width, chosen->height};
  }
  int width = scale(em, face.zeroAdvance, face.unitsPerEm);
  for (const HintedWidth& h : face.hinted)
    if (h.em == em) width = h.width;
  // Rounding the two parts separately matters: Times New Roman at 13 px gives 12 + 3 = 15, where
  // their sum rounded once would give 14.
  int height = scale(em, face.ascent, face.unitsPerEm) + scale(em, face.descent, face.unitsPerEm);
  return CellSize{width < 1 ? 1 : width, height < 1 ? 1 : height};
}

}  // namespace kelda::machine
