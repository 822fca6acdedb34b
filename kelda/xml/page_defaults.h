#pragma once
// What an XML Spreadsheet worksheet's print settings are when its options leave them out:
// the export writes only what differs from these, and the reader starts each sheet from them.
#include "kelda/layout/page_setup.h"

namespace kelda::xml {

// Margins in inches, as the format writes them.
inline constexpr double kDefaultTopMargin = 1, kDefaultBottomMargin = 1;
inline constexpr double kDefaultLeftMargin = 0.75, kDefaultRightMargin = 0.75;
inline constexpr double kDefaultHeaderMargin = 0.5, kDefaultFooterMargin = 0.5;
inline constexpr double kPointsPerInch = 72;
// Letter paper.
inline constexpr int32_t kDefaultPaperSize = 1;

// A page setup's fields as a sheet whose options hold no print settings has them.
inline CPageSetup::Fields xmlPageDefaults() {
  CPageSetup::Fields p;
  p.topMargin = kDefaultTopMargin * kPointsPerInch;
  p.bottomMargin = kDefaultBottomMargin * kPointsPerInch;
  p.leftMargin = kDefaultLeftMargin * kPointsPerInch;
  p.rightMargin = kDefaultRightMargin * kPointsPerInch;
  p.headerMargin = kDefaultHeaderMargin * kPointsPerInch;
  p.footerMargin = kDefaultFooterMargin * kPointsPerInch;
  p.pageSize = kDefaultPaperSize;
  p.printErrors = xlPrintErrorsAsDisplayed;
  return p;
}

}  // namespace kelda::xml
