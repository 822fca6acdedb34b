/*
 * Checks how points become pixels at 96 dpi and how a face name and a point size become the pixel
 * cell of a character. Names that are not known are measured as SimSun, so several tests compare
 * against SimSun's result instead of literal sizes. Sizes that make no sense must still give a
 * cell of at least one pixel each way.
 */
#include "kelda/platform/machine/text_metrics.h"

#include <gtest/gtest.h>

#include <limits>

#include "kelda/platform/machine/screen.h"

namespace kelda::machine {
namespace {

TEST(Screen, IsNinetySixDpi) {
  EXPECT_EQ(screenDpiY(), 96);
}

TEST(TextMetrics, EmHeightRounding) {
  // The height is points times 96/72, rounded to the nearest pixel: 10 pt is 13.33 and gives 13,
  // 11 pt is 14.67 and gives 15, 1.125 pt is 1.5 and gives 2. The result is held between 1 and
  // 16384, and NaN gives 1 as well.
  const std::pair<double, int> cases[] = {
      {9, 12},
      {10, 13},
      {10.5, 14},
      {11, 15},
      {12, 16},
      {7.5, 10},
      {0.375, 1},
      {1.125, 2},
      {1.0, 1},
      {72, 96},
      {0, 1},
      {-5, 1},
      {std::numeric_limits<double>::quiet_NaN(), 1},
      {1e9, 16384},
  };
  for (auto [points, em] : cases) EXPECT_EQ(pixelEmHeight(points), em) << points;
}

struct MetricsCase {
  std::u16string_view face;
  double points;
  CellSize size;
};

TEST(TextMetrics, FacesAndSizes) {
  // SimSun's cell is as tall as the rounded em, 12 pixels at 9 pt, while Arial's is taller: 10 pt
  // is a 13-pixel em in a 15-pixel cell.
  const MetricsCase cases[] = {
      {u"SimSun", 9, {6, 12}},
      {u"SimSun", 10.5, {7, 14}},
      {u"SimSun", 11, {8, 15}},
      {u"SimSun", 12, {8, 16}},
      {u"宋体", 12, {8, 16}},
      {u"新宋体", 9, {6, 12}},
      {u"黑体", 14, {10, 19}},
      {u"Arial", 8, {6, 12}},
      {u"Arial", 10, {7, 15}},
      {u"Arial", 11, {8, 17}},
      {u"Arial", 12, {9, 17}},
      {u"Arial", 20, {15, 30}},
      {u"Calibri", 10, {7, 15}},
      {u"Calibri", 11, {7, 18}},  // hinted: the outline alone would give 8
      {u"Calibri", 12, {8, 19}},
      {u"Times New Roman", 12, {8, 17}},
      {u"Courier New", 10, {8, 15}},
      {u"Tahoma", 8, {6, 13}},
      {u"Verdana", 10, {8, 16}},
      {u"Segoe UI", 9, {7, 16}},
      {u"Microsoft YaHei", 9, {7, 16}},
      {u"微软雅黑", 9, {7, 16}},
      {u"Cambria", 11, {8, 17}},
      {u"Consolas", 11, {8, 18}},
      // MS Sans Serif has strikes only: 9 pt and 7 pt use the 8 pt strike, 100 pt the 24 pt one.
      {u"MS Sans Serif", 8, {6, 13}},
      {u"MS Sans Serif", 9, {6, 13}},
      {u"MS Sans Serif", 7, {6, 13}},
      {u"MS Sans Serif", 10, {7, 16}},
      {u"MS Sans Serif", 100, {18, 37}},
  };
  for (const MetricsCase& c : cases) {
    CellSize got = characterCellSize(c.face, c.points);
    EXPECT_EQ(got, c.size) << std::string(c.face.begin(), c.face.end()) << " " << c.points << ": "
                           << got.width << "x" << got.height;
    // The width must be the same from both functions, so a change to one has to be made in the
    // other.
    EXPECT_EQ(zeroWidthPixels(c.face, c.points), c.size.width);
  }
}

TEST(TextMetrics, NamesMatchAsciiCaseInsensitivelyAndExactlyOtherwise) {
  EXPECT_EQ(characterCellSize(u"ARIAL", 10), characterCellSize(u"Arial", 10));
  EXPECT_EQ(characterCellSize(u"times new roman", 20), characterCellSize(u"Times New Roman", 20));
  // A trailing space or a different name is another face: it falls back to SimSun.
  EXPECT_EQ(characterCellSize(u"Arial ", 10), characterCellSize(u"SimSun", 10));
}

TEST(TextMetrics, UnknownFacesAreMeasuredAsSimSun) {
  // The empty name counts as unknown too, and the fallback has to hold from 1 pt up to 409 pt.
  for (double points : {1.0, 8.0, 9.0, 11.0, 26.0, 72.0, 409.0})
    for (std::u16string_view face : {u"", u"No Such Face", u"Wingdings 9"})
      EXPECT_EQ(characterCellSize(face, points), characterCellSize(u"SimSun", points)) << points;
}

TEST(TextMetrics, DegenerateSizesStayPositive) {
  for (double points : {0.0, -1.0, std::numeric_limits<double>::infinity(), 1e300}) {
    CellSize s = characterCellSize(u"Calibri", points);
    EXPECT_GE(s.width, 1);
    EXPECT_GE(s.height, 1);
  }
}

}  // namespace
}  // namespace kelda::machine
