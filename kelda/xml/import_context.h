#pragma once
// What the parts of the XML Spreadsheet reader share: the workbook being filled, the styles
// met so far by their ids, and the diagnostics.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "kelda/platform/diagnostics.h"
#include "kelda/xml/xml_input.h"

namespace kelda {
class CXLSReadWrite;
class CWorksheet;
}  // namespace kelda

namespace kelda::xml {

inline constexpr std::string_view kSpreadsheetNs = "urn:schemas-microsoft-com:office:spreadsheet";
inline constexpr std::string_view kOfficeNs = "urn:schemas-microsoft-com:office:office";
inline constexpr std::string_view kExcelNs = "urn:schemas-microsoft-com:office:excel";

struct ImportContext {
  XmlInput& in;
  CXLSReadWrite& book;
  Diagnostics& diagnostics;
  // The cell format of each style id; "Default" is the default cell format.
  std::unordered_map<std::string, int32_t> styles;
  // Elements passed over, by name, said once each at the end.
  std::unordered_map<std::string, size_t> skipped;

  std::optional<std::string> ss(std::string_view local) const {
    return in.attribute(kSpreadsheetNs, local);
  }
  std::optional<std::string> x(std::string_view local) const {
    return in.attribute(kExcelNs, local);
  }
  void skip(std::string_view element) { ++skipped[std::string(element)]; }
  // A cell format by style id; the default cell format for an id no style defined.
  int32_t formatOf(const std::optional<std::string>& styleId);
};

// "Styles": each Style becomes a cell format (its font and number format found or added).
void importStyles(ImportContext& ctx);
// A Worksheet's Table: its columns, rows and cells (with their comments and hyperlinks).
void importTable(ImportContext& ctx, CWorksheet& sheet);
// A new sheet's print settings: the format's defaults.
void startPageSetup(CWorksheet& sheet);
// PageSetup and Print of the worksheet options, and the worksheet's PageBreaks.
void importPageSetup(ImportContext& ctx, CWorksheet& sheet);
void importPrint(ImportContext& ctx, CWorksheet& sheet);
void importPageBreaks(ImportContext& ctx, CWorksheet& sheet);

// 0x00BBGGRR of "#RRGGBB"; nullopt for any other text.
std::optional<int32_t> rgbOf(const std::optional<std::string>& text);

// Number parsing without the locale: nullopt for text that is not wholly a number.
std::optional<double> numberOf(std::string_view text);
std::optional<int64_t> integerOf(std::string_view text);

}  // namespace kelda::xml
