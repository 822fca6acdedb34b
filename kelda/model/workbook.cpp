/*
 * Builds a workbook around one owner and brings it to a known state: the constructor ends by
 * emptying it, and the defaults of a new workbook are loaded by a separate call.
 */
#include "kelda/model/workbook.h"

#include "kelda/format/palette.h"

namespace kelda {

CXLSReadWrite::CXLSReadWrite(automation::Object* owner)
    : window(owner),
      worksheets(owner, this),
      fonts(owner),
      numberFormats(owner),
      styles(owner),
      cellFormats(owner),
      names(owner, this) {
  ResetContent();
}

void CXLSReadWrite::resetSettings() {
  fileName.clear();
  fileFormat = 0;
  userName.clear();
  readOnlyRecommended = false;
  dateSystem1904 = false;
  saveLinkValues = true;
  precisionAsDisplayed = false;
  acceptLabelsInFormulas = false;
  displayDrawingObjects = 0;
  calculation = 1;
  calculateBeforeSave = false;
  iteration = false;
  maxIterations = 100;
  maxChange = 0.001;
  referenceStyle = 1;
}

void CXLSReadWrite::ResetContent() {
  resetSettings();
  worksheets.Clear();
  cellFormats.Clear();
  fonts.Clear();
  numberFormats.Clear();
  styles.Clear();
  names.Clear();
  formulaLinks.clear();
  unkept.clear();
  worksheets.setWorkbook(this);
}

void CXLSReadWrite::InitContent() {
  // A second call without ResetContent between would append the default fonts, styles and cell
  // formats again.
  fonts.appendDefaults();
  numberFormats.loadDefaults();
  styles.appendDefaults();
  cellFormats.appendDefaults();
  // The palette belongs to the process, so this changes it for other open workbooks too.
  CPalette::process().loadDefaults();
}

}  // namespace kelda
