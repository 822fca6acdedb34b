#pragma once
// A worksheet's print settings: the SETUP record, the four margin records, HEADER
// and FOOTER (three sections each), PRINTHEADERS, PRINTGRIDLINES, HCENTER, VCENTER
// and the fit-to-page bit of WSBOOL. Embedded in the worksheet, whose reference
// count it shares. Plain stored values; the 16-bit fields keep the low 16 bits of
// what is assigned.
#include <cstdint>
#include <string>

#include "kelda/platform/automation/field.h"

namespace kelda {

// The values of XlPaperSize, XlPageOrientation, XlPrintZoom, XlPrintLocation,
// XlPrintErrors and XlPrintOrder this class starts from.
enum : int32_t { xlPaperA4 = 9 };
enum : uint8_t { xlLandscape = 0, xlPortrait = 1 };
enum : uint8_t { xlScale = 0, xlFitToPages = 1 };
enum : uint8_t { xlPrintNoComments = 0, xlPrintInPlace = 1, xlPrintWorksheetEnd = 2 };
enum : uint8_t {
  xlPrintErrorsAsDisplayed = 0,
  xlPrintErrorsNot = 1,
  xlPrintErrorsAsDash = 2,
  xlPrintErrorsAsNA = 3
};
enum : uint8_t { xlDownThenOver = 0, xlOverThenDown = 1 };

// A header's or footer's three sections.
struct HeaderSections {
  std::u16string left, center, right;
};
// Cuts a header or footer text at its first &R, then &C, then &L; what precedes the first
// section code is dropped.
HeaderSections headerSections(std::u16string text);
// "&L" left "&C" centre "&R" right, each section only when it holds text.
std::u16string headerText(const std::u16string& left, const std::u16string& center,
                          const std::u16string& right);

class CPageSetup final : public automation::Object {
 public:
  struct Fields {
    int32_t pageSize = xlPaperA4;  // SETUP paper code, any value
    uint8_t printOrientation = xlPortrait;
    int16_t printResolution = 600;  // dots per inch
    int16_t printVResolution = 600;
    int16_t firstPageNumber = 1;
    int16_t scalingFactor = 100;  // percent, used with xlScale
    int16_t fitToPagesWide = 1;   // used with xlFitToPages
    int16_t fitToPagesTall = 1;
    double leftMargin = 53.85816;  // points: 1.9 cm
    double topMargin = 70.866;     // 2.5 cm
    double rightMargin = 53.85816;
    double bottomMargin = 70.866;
    double headerMargin = 36.85032;  // 1.3 cm
    double footerMargin = 36.85032;
    std::u16string leftHeader, centerHeader, rightHeader;
    std::u16string leftFooter, centerFooter, rightFooter;
    uint8_t printZoom = xlScale;
    uint8_t printComments = xlPrintNoComments;
    uint8_t printErrors = xlPrintErrorsNot;
    uint8_t printOrder = xlDownThenOver;
    int16_t printCopies = 1;
    bool printGridlines = false;
    bool printHeadings = false;
    bool blackAndWhite = false;
    bool draftQuality = false;
    bool centerHorizontally = false;
    bool centerVertically = false;
    bool autoPageNumber = true;  // when false, firstPageNumber applies
    bool printNotes = false;
    // Whether the printer fields (paper, scaling, orientation, resolutions, copies) hold
    // the printer's settings: false for a file whose SETUP says they do not.
    bool printerSettingsValid = true;
  };

 private:
  Fields f_;

 public:
  explicit CPageSetup(automation::Object* owner) : Object(owner) {}

  // ---- automation members ----
  KELDA_FIELD(PageSize, f_.pageSize);
  KELDA_FIELD(PrintOrientation, f_.printOrientation);
  KELDA_FIELD(PrintResolution, f_.printResolution);
  KELDA_FIELD(PrintVResolution, f_.printVResolution);
  KELDA_FIELD(FirstPageNumber, f_.firstPageNumber);
  KELDA_FIELD(ScalingFactor, f_.scalingFactor);
  KELDA_FIELD(FitToPagesWide, f_.fitToPagesWide);
  KELDA_FIELD(FitToPagesTall, f_.fitToPagesTall);
  KELDA_FIELD(LeftMargin, f_.leftMargin);
  KELDA_FIELD(TopMargin, f_.topMargin);
  KELDA_FIELD(RightMargin, f_.rightMargin);
  KELDA_FIELD(BottomMargin, f_.bottomMargin);
  KELDA_FIELD(HeaderMargin, f_.headerMargin);
  KELDA_FIELD(FooterMargin, f_.footerMargin);
  KELDA_FIELD(LeftHeader, f_.leftHeader);
  KELDA_FIELD(CenterHeader, f_.centerHeader);
  KELDA_FIELD(RightHeader, f_.rightHeader);
  KELDA_FIELD(LeftFooter, f_.leftFooter);
  KELDA_FIELD(CenterFooter, f_.centerFooter);
  KELDA_FIELD(RightFooter, f_.rightFooter);
  KELDA_FIELD(PrintZoom, f_.printZoom);
  KELDA_FIELD(PrintComments, f_.printComments);
  KELDA_FIELD(PrintErrors, f_.printErrors);
  KELDA_FIELD(PrintOrder, f_.printOrder);
  KELDA_FIELD(PrintCopies, f_.printCopies);
  KELDA_FIELD(PrintGridlines, f_.printGridlines);
  KELDA_FIELD(PrintHeadings, f_.printHeadings);
  KELDA_FIELD(BlackAndWhite, f_.blackAndWhite);
  KELDA_FIELD(DraftQuality, f_.draftQuality);
  KELDA_FIELD(CenterHorizontally, f_.centerHorizontally);
  KELDA_FIELD(CenterVertically, f_.centerVertically);
  KELDA_FIELD(AutoPageNumber, f_.autoPageNumber);
  KELDA_FIELD(PrintNotes, f_.printNotes);

  // ---- C++ API ----
  Fields& fields() { return f_; }
  const Fields& fields() const { return f_; }

  const automation::DispatchTable& dispatchTable() const override;
};

}  // namespace kelda
