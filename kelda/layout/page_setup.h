#pragma once
// A worksheet's print settings: the SETUP record, the four margin records, HEADER
// and FOOTER (three sections each), PRINTHEADERS, PRINTGRIDLINES, HCENTER, VCENTER
// and the fit-to-page bit of WSBOOL. Embedded in the worksheet, whose reference
// count it shares. Plain stored values; the 16-bit fields keep the low 16 bits of
// what is assigned.
#include <cstdint>
#include <string>

#include "kelda/platform/automation/dispatch_table.h"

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
  };

  explicit CPageSetup(automation::Object* owner) : Object(owner) {}

  // ---- automation members ----
  int32_t PageSize() const { return f_.pageSize; }
  void SetPageSize(int32_t v) { f_.pageSize = v; }
  uint8_t PrintOrientation() const { return f_.printOrientation; }
  void SetPrintOrientation(uint8_t v) { f_.printOrientation = v; }
  int32_t PrintResolution() const { return f_.printResolution; }
  void SetPrintResolution(int32_t v) { f_.printResolution = int16_t(v); }
  int32_t PrintVResolution() const { return f_.printVResolution; }
  void SetPrintVResolution(int32_t v) { f_.printVResolution = int16_t(v); }
  int32_t FirstPageNumber() const { return f_.firstPageNumber; }
  void SetFirstPageNumber(int32_t v) { f_.firstPageNumber = int16_t(v); }
  int32_t ScalingFactor() const { return f_.scalingFactor; }
  void SetScalingFactor(int32_t v) { f_.scalingFactor = int16_t(v); }
  int32_t FitToPagesWide() const { return f_.fitToPagesWide; }
  void SetFitToPagesWide(int32_t v) { f_.fitToPagesWide = int16_t(v); }
  int32_t FitToPagesTall() const { return f_.fitToPagesTall; }
  void SetFitToPagesTall(int32_t v) { f_.fitToPagesTall = int16_t(v); }
  double LeftMargin() const { return f_.leftMargin; }
  void SetLeftMargin(double v) { f_.leftMargin = v; }
  double TopMargin() const { return f_.topMargin; }
  void SetTopMargin(double v) { f_.topMargin = v; }
  double RightMargin() const { return f_.rightMargin; }
  void SetRightMargin(double v) { f_.rightMargin = v; }
  double BottomMargin() const { return f_.bottomMargin; }
  void SetBottomMargin(double v) { f_.bottomMargin = v; }
  double HeaderMargin() const { return f_.headerMargin; }
  void SetHeaderMargin(double v) { f_.headerMargin = v; }
  double FooterMargin() const { return f_.footerMargin; }
  void SetFooterMargin(double v) { f_.footerMargin = v; }
  std::u16string LeftHeader() const { return f_.leftHeader; }
  void SetLeftHeader(const std::u16string& v) { f_.leftHeader = v; }
  std::u16string CenterHeader() const { return f_.centerHeader; }
  void SetCenterHeader(const std::u16string& v) { f_.centerHeader = v; }
  std::u16string RightHeader() const { return f_.rightHeader; }
  void SetRightHeader(const std::u16string& v) { f_.rightHeader = v; }
  std::u16string LeftFooter() const { return f_.leftFooter; }
  void SetLeftFooter(const std::u16string& v) { f_.leftFooter = v; }
  std::u16string CenterFooter() const { return f_.centerFooter; }
  void SetCenterFooter(const std::u16string& v) { f_.centerFooter = v; }
  std::u16string RightFooter() const { return f_.rightFooter; }
  void SetRightFooter(const std::u16string& v) { f_.rightFooter = v; }
  uint8_t PrintZoom() const { return f_.printZoom; }
  void SetPrintZoom(uint8_t v) { f_.printZoom = v; }
  uint8_t PrintComments() const { return f_.printComments; }
  void SetPrintComments(uint8_t v) { f_.printComments = v; }
  uint8_t PrintErrors() const { return f_.printErrors; }
  void SetPrintErrors(uint8_t v) { f_.printErrors = v; }
  uint8_t PrintOrder() const { return f_.printOrder; }
  void SetPrintOrder(uint8_t v) { f_.printOrder = v; }
  int32_t PrintCopies() const { return f_.printCopies; }
  void SetPrintCopies(int32_t v) { f_.printCopies = int16_t(v); }
  bool PrintGridlines() const { return f_.printGridlines; }
  void SetPrintGridlines(bool v) { f_.printGridlines = v; }
  bool PrintHeadings() const { return f_.printHeadings; }
  void SetPrintHeadings(bool v) { f_.printHeadings = v; }
  bool BlackAndWhite() const { return f_.blackAndWhite; }
  void SetBlackAndWhite(bool v) { f_.blackAndWhite = v; }
  bool DraftQuality() const { return f_.draftQuality; }
  void SetDraftQuality(bool v) { f_.draftQuality = v; }
  bool CenterHorizontally() const { return f_.centerHorizontally; }
  void SetCenterHorizontally(bool v) { f_.centerHorizontally = v; }
  bool CenterVertically() const { return f_.centerVertically; }
  void SetCenterVertically(bool v) { f_.centerVertically = v; }
  bool AutoPageNumber() const { return f_.autoPageNumber; }
  void SetAutoPageNumber(bool v) { f_.autoPageNumber = v; }
  bool PrintNotes() const { return f_.printNotes; }
  void SetPrintNotes(bool v) { f_.printNotes = v; }

  // ---- C++ API ----
  Fields& fields() { return f_; }
  const Fields& fields() const { return f_; }

  const automation::DispatchTable& dispatchTable() const override;

 private:
  Fields f_;
};

}  // namespace kelda
