#pragma once
// The text XML Spreadsheet uses for the model's enumerated values, by value. A value
// beyond a table has no text: lookup() gives an empty view and the caller writes
// nothing for it.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kelda::xml {

// XlHorizAlignment 0-7.
inline constexpr std::array<std::string_view, 8> kHorizontalAlignments = {
    "General",    "Left", "Center", "Right", "Fill", "Justify", "CenterAcrossSelection",
    "Distributed"};

// XlVertAlignment 0-4.
inline constexpr std::array<std::string_view, 5> kVerticalAlignments = {"Top", "Center", "Bottom",
                                                                        "Justify", "Distributed"};

// XlLineStyle 0-13: the border's line style and its weight ("" for none or hair).
inline constexpr std::array<std::string_view, 14> kLineStyles = {
    "",           "Continuous", "Continuous", "Dash",        "Dot",
    "Continuous", "Double",     "Continuous", "Dash",        "DashDot",
    "DashDot",    "DashDotDot", "DashDotDot", "SlantDashDot"};
inline constexpr std::array<std::string_view, 14> kLineWeights = {"", "1", "2", "1", "1", "3", "3",
                                                                  "", "2", "1", "2", "1", "2", "2"};

// XlPattern 0-18.
inline constexpr std::array<std::string_view, 19> kPatterns = {"",
                                                               "Solid",
                                                               "Gray50",
                                                               "Gray75",
                                                               "Gray25",
                                                               "HorzStripe",
                                                               "VertStripe",
                                                               "ReverseDiagStripe",
                                                               "DiagStripe",
                                                               "DiagCross",
                                                               "ThickDiagCross",
                                                               "ThinHorzStripe",
                                                               "ThinVertStripe",
                                                               "ThinReverseDiagStripe",
                                                               "ThinDiagStripe",
                                                               "ThinHorzCross",
                                                               "ThinDiagCross",
                                                               "Gray125",
                                                               "Gray0625"};

// XlDisplayDrawingObjects 0-2.
inline constexpr std::array<std::string_view, 3> kDrawingObjects = {"DisplayShapes", "PlaceHolders",
                                                                    "HideAll"};

// The FONT record's underline codes and their names.
struct Underline {
  uint8_t code;
  std::string_view name;
};
inline constexpr Underline kUnderlines[] = {
    {1, "Single"}, {2, "Double"}, {0x21, "SingleAccounting"}, {0x22, "DoubleAccounting"}};
constexpr std::string_view underlineName(uint8_t code) {
  for (const Underline& u : kUnderlines)
    if (u.code == code) return u.name;
  return {};
}

// The entry at a value, or empty for a value outside the table.
template <size_t N>
constexpr std::string_view lookup(const std::array<std::string_view, N>& table, int64_t value) {
  return value >= 0 && value < int64_t(N) ? table[size_t(value)] : std::string_view();
}

}  // namespace kelda::xml
