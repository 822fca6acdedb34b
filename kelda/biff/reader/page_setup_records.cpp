// Page setup: margins, centring, print options, the SETUP record, header and
// footer texts, and the manual page breaks.
#include <algorithm>
#include <string>

#include "kelda/biff/reader/handlers.h"
#include "kelda/biff/reader/text.h"
#include "kelda/biff/reader/xls_read.h"
#include "kelda/layout/page_break.h"
#include "kelda/model/worksheet.h"

namespace kelda::biff {

namespace {

constexpr double kPointsPerInch = 72;

CPageSetup::Fields& pageOf(CXLSRead& rd, const Record& r) {
  return rd.sheet(r).pageSetup().fields();
}

// The text of a HEADER or FOOTER record; no data means an empty text.
std::u16string headerText(CXLSRead& rd, const Record& r) {
  if (r.size() == 0) return {};
  if (rd.version() >= 6) return decodeUnicode(r, 2, r.u16(0));
  return rd.text8(r.bytes(1, r.u8(0)));
}

}  // namespace

void onLeftMargin(CXLSRead& rd, const Record& r) {
  pageOf(rd, r).leftMargin = r.f64(0) * kPointsPerInch;
}
void onRightMargin(CXLSRead& rd, const Record& r) {
  pageOf(rd, r).rightMargin = r.f64(0) * kPointsPerInch;
}
void onTopMargin(CXLSRead& rd, const Record& r) {
  pageOf(rd, r).topMargin = r.f64(0) * kPointsPerInch;
}
void onBottomMargin(CXLSRead& rd, const Record& r) {
  pageOf(rd, r).bottomMargin = r.f64(0) * kPointsPerInch;
}
void onHCenter(CXLSRead& rd, const Record& r) {
  pageOf(rd, r).centerHorizontally = r.u16(0) == 1;
}
void onVCenter(CXLSRead& rd, const Record& r) {
  pageOf(rd, r).centerVertically = r.u16(0) == 1;
}
void onPrintHeaders(CXLSRead& rd, const Record& r) {
  pageOf(rd, r).printHeadings = r.u16(0) == 1;
}
void onPrintGridlines(CXLSRead& rd, const Record& r) {
  pageOf(rd, r).printGridlines = r.u16(0) == 1;
}

void onSetup(CXLSRead& rd, const Record& r) {
  CPageSetup::Fields& p = pageOf(rd, r);
  const uint16_t flags = r.u16(10);
  // The 12-byte record of BIFF4 (and older) ends after the option flags.
  const bool shortLayout = rd.version() <= 3;
  p.printerSettingsValid = !(flags & 0x0004);
  if (!(flags & 0x0004)) {  // the printer fields are valid
    p.pageSize = r.u16(0);
    p.scalingFactor = int16_t(r.u16(2));
    p.printOrientation = flags & 0x0002 ? xlPortrait : xlLandscape;
    if (!shortLayout) {
      p.printCopies = int16_t(r.u16(32));
      p.printResolution = int16_t(r.u16(12));
      p.printVResolution = int16_t(r.u16(14));
    }
  }
  p.firstPageNumber = int16_t(r.u16(4));
  p.fitToPagesWide = int16_t(r.u16(6));
  p.fitToPagesTall = int16_t(r.u16(8));
  p.printOrder = flags & 0x0001 ? xlOverThenDown : xlDownThenOver;
  p.blackAndWhite = flags & 0x0008;
  if (shortLayout) return;
  p.draftQuality = flags & 0x0010;
  p.printNotes = flags & 0x0020;
  p.autoPageNumber = !(flags & 0x0080);
  p.headerMargin = r.f64(16) * kPointsPerInch;
  p.footerMargin = r.f64(24) * kPointsPerInch;
  if (rd.version() >= 6) {
    p.printComments = flags & 0x0200 ? xlPrintWorksheetEnd : xlPrintInPlace;
    p.printErrors = uint8_t(flags >> 10 & 0x03);
  }
}

void onHeader(CXLSRead& rd, const Record& r) {
  CPageSetup::Fields& p = pageOf(rd, r);
  HeaderSections s = headerSections(headerText(rd, r));
  p.leftHeader = std::move(s.left);
  p.centerHeader = std::move(s.center);
  p.rightHeader = std::move(s.right);
}

void onFooter(CXLSRead& rd, const Record& r) {
  CPageSetup::Fields& p = pageOf(rd, r);
  HeaderSections s = headerSections(headerText(rd, r));
  p.leftFooter = std::move(s.left);
  p.centerFooter = std::move(s.center);
  p.rightFooter = std::move(s.right);
}

// BIFF8 breaks are 6-byte entries with their extent; older ones are bare 16-bit
// positions that span the whole sheet, as a new break does. The count cannot claim
// more entries than the record holds.
void onHorizontalPageBreaks(CXLSRead& rd, const Record& r) {
  CHPageBreaks& breaks = rd.sheet(r).hPageBreaks();
  const size_t entry = rd.version() >= 6 ? 6 : 2;
  const size_t n = std::min<size_t>(r.u16(0), (r.size() - 2) / entry);
  for (size_t i = 0; i < n; ++i) {
    const size_t at = 2 + entry * i;
    auto b = make<CHPageBreak>();
    b->SetRow(r.u16(at));
    if (entry == 6) {
      b->SetFirstCol(r.u16(at + 2) & 0xFF);
      b->SetLastCol(r.u16(at + 4) & 0xFF);
    }
    breaks.append(std::move(b));
  }
}

void onVerticalPageBreaks(CXLSRead& rd, const Record& r) {
  CVPageBreaks& breaks = rd.sheet(r).vPageBreaks();
  const size_t entry = rd.version() >= 6 ? 6 : 2;
  const size_t n = std::min<size_t>(r.u16(0), (r.size() - 2) / entry);
  for (size_t i = 0; i < n; ++i) {
    const size_t at = 2 + entry * i;
    auto b = make<CVPageBreak>();
    b->SetCol(r.u16(at) & 0xFF);
    if (entry == 6) {
      b->SetFirstRow(r.u16(at + 2));
      b->SetLastRow(r.u16(at + 4));
    }
    breaks.append(std::move(b));
  }
}

}  // namespace kelda::biff
