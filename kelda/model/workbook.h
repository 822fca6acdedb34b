#pragma once
// The workbook: its settings and its top-level tables (worksheets, fonts, number formats,
// styles, cell formats, the workbook window). The reader fills it, the writer and the XML
// export read it, and a control owns one for its whole life. Not an automation object
// itself; its tables are embedded and share the owner's reference count.
#include <cstdint>
#include <string>

#include "kelda/format/cell_formats.h"
#include "kelda/format/fonts.h"
#include "kelda/format/number_formats.h"
#include "kelda/format/styles.h"
#include "kelda/layout/workbook_window.h"
#include "kelda/model/formula_links.h"
#include "kelda/model/names.h"
#include "kelda/model/unkept_features.h"
#include "kelda/model/worksheets.h"

namespace kelda {

class CXLSReadWrite {
 public:
  // owner: the automation object whose reference count the tables share.
  explicit CXLSReadWrite(automation::Object* owner);
  CXLSReadWrite(const CXLSReadWrite&) = delete;
  CXLSReadWrite& operator=(const CXLSReadWrite&) = delete;

  // Empties the workbook: settings to their defaults, then the worksheets with the
  // shared string table, and the formatting tables. The workbook window and the
  // palette are not changed.
  void ResetContent();
  // Appends the default fonts, styles and cell formats of a new workbook, resets the
  // number formats to their defaults and reloads the process palette's defaults.
  // Nothing is emptied first.
  void InitContent();

  // Settings (plain stored values; only the reader and writer interpret them).
  std::u16string fileName;
  int32_t fileFormat = 0;  // XlExcelVersion
  std::u16string userName;
  bool readOnlyRecommended = false;
  bool dateSystem1904 = false;
  bool saveLinkValues = true;
  bool precisionAsDisplayed = false;
  bool acceptLabelsInFormulas = false;
  int32_t displayDrawingObjects = 0;  // XlDisplayDrawingObjects
  int32_t calculation = 1;            // XlCalculation
  bool calculateBeforeSave = false;
  bool iteration = false;
  int32_t maxIterations = 100;
  double maxChange = 0.001;
  int32_t referenceStyle = 1;  // XlReferenceStyle

  CWorkbookWindow window;  // not changed by ResetContent
  CWorksheets worksheets;
  CXFonts fonts;
  CNumberFormats numberFormats;
  CStyles styles;
  CXFormats cellFormats;
  CNames names;               // defined names, in file order
  FormulaLinks formulaLinks;  // what formulas refer to beyond their sheet
  UnkeptFeatures unkept;      // what the file read held that the model does not keep

 private:
  void resetSettings();
};

}  // namespace kelda
