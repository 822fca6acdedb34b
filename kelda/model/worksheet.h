#pragma once
// One sheet ("Kelda.Worksheet"): its name and sheet settings, its cells and (made
// when first changed, see LazyPart) its layout and annotation objects. At once an automation object
// and the stored element of the worksheet collection.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kelda/drawing/comments.h"
#include "kelda/drawing/hyperlinks.h"
#include "kelda/drawing/picture.h"
#include "kelda/layout/column_formats.h"
#include "kelda/layout/merged_cells.h"
#include "kelda/layout/outline_settings.h"
#include "kelda/layout/page_breaks.h"
#include "kelda/layout/page_setup.h"
#include "kelda/layout/row_formats.h"
#include "kelda/layout/worksheet_window.h"
#include "kelda/model/cells.h"
#include "kelda/model/lazy_part.h"
#include "kelda/platform/automation/field.h"
#include "kelda/platform/automation/object_safety.h"

namespace kelda {

class CWorksheets;
class CXLSReadWrite;

// The 16-bit verifier of a sheet protection password (the XOR method of the file
// format): each unit's low byte, or its high byte when the low one is 0, folded
// from the last to the first with the length; 0 for an empty password.
uint16_t sheetPasswordVerifier(std::u16string_view password);

// Worksheet.Visible, with Excel's values: a hidden sheet can be shown from the sheet
// tabs' menu, a very hidden one only by a program.
enum : int32_t { xlSheetVisible = -1, xlSheetHidden = 0, xlSheetVeryHidden = 2 };

class CWorksheet final : public automation::SafeObject {
 private:
  friend class CWorksheets;
  void attach(CWorksheets* collection, CXLSReadWrite* workbook) {
    collection_ = collection;
    workbook_ = workbook;
  }

  CWorksheets* collection_ = nullptr;
  CXLSReadWrite* workbook_ = nullptr;
  std::vector<Picture> pictures_;
  uint16_t usedFirstRow_ = 0;
  uint16_t usedLastRow_ = 0;
  uint16_t usedFirstCol_ = 0;
  uint16_t usedLastCol_ = 0;
  bool protected_ = false;
  uint8_t visibility_ = 0;
  uint16_t passwordVerifier_ = 0;
  LazyPart<CComments> comments_;
  LazyPart<CHyperlinks> hyperlinks_;
  LazyPart<COutlineSettings> outlineSettings_;
  LazyPart<CHPageBreaks> hPageBreaks_;
  LazyPart<CVPageBreaks> vPageBreaks_;
  LazyPart<CPageSetup> pageSetup_;
  LazyPart<CColumnFormats> columnFormats_;
  LazyPart<CRowFormats> rowFormats_;
  LazyPart<CWorksheetWindow> worksheetWindow_;
  LazyPart<CMergedCells> mergedCells_;
  CCells cells_{this};
  std::u16string name_;
  bool transitionExpEval_ = false;
  bool transitionFormEntry_ = false;
  int32_t standardColWidth_ = 8;
  double standardRowHeight_ = 14.25;
  int32_t zoom_ = 100;

 public:
  CWorksheet();
  ~CWorksheet() override;

  // ---- automation members ----
  KELDA_FIELD(Name, name_);
  KELDA_FIELD(TransitionExpEval, transitionExpEval_);
  KELDA_FIELD(TransitionFormEntry, transitionFormEntry_);
  KELDA_FIELD(StandardColWidth, standardColWidth_);
  KELDA_FIELD(StandardRowHeight, standardRowHeight_);
  KELDA_FIELD(Zoom, zoom_);
  // The visibility below in Excel's values (a state of 3, which no writer sets, shows as
  // visible).
  int32_t Visible() const;
  // xlSheetVisible, xlSheetHidden or xlSheetVeryHidden; E_INVALIDARG for any other value.
  void SetVisible(int32_t value);
  // The cells from the first to the last row and column holding cells, in one call, as
  // Excel's UsedRange.Value gives them: a 2-D array (rows, columns; lower bounds 1) of each
  // place's value, VT_EMPTY where there is no cell or a blank one: numbers as VT_R8 (VT_DATE
  // in a date or time format), texts as strings (not shared-string indexes), booleans as
  // VT_BOOL, errors as VT_ERROR with Excel's CVErr codes (0x800A07FA for #N/A); the value
  // itself for one cell; VT_EMPTY for a sheet without cells. A sparse sheet whose rectangle has
  // many more places than cells (over 2^20 places and 16 per cell) is refused with E_OUTOFMEMORY:
  // RangeValues takes a part of it.
  automation::Variant Values() const;
  // The same for rows firstRow..lastRow and columns firstCol..lastCol (zero-based, as
  // Cells.Item), always as a 2-D array; E_INVALIDARG for bounds outside the sheet or
  // reversed.
  automation::Variant RangeValues(int32_t firstRow, int32_t firstCol, int32_t lastRow,
                                  int32_t lastCol) const;
  int32_t UsedFirstRow() const { return usedFirstRow_; }
  int32_t UsedFirstCol() const { return usedFirstCol_; }
  int32_t UsedLastRow() const { return usedLastRow_; }
  int32_t UsedLastCol() const { return usedLastCol_; }
  CComments* Comments() { return &comments(); }
  CHyperlinks* Hyperlinks() { return &hyperlinks(); }
  COutlineSettings* OutlineSettings() { return &outlineSettings(); }
  CHPageBreaks* HPageBreaks() { return &hPageBreaks(); }
  CVPageBreaks* VPageBreaks() { return &vPageBreaks(); }
  CPageSetup* PageSetup() { return &pageSetup(); }
  CColumnFormats* ColumnFormats() { return &columnFormats(); }
  CRowFormats* RowFormats() { return &rowFormats(); }
  CWorksheetWindow* WorksheetWindow() { return &worksheetWindow(); }
  CMergedCells* MergedCells() { return &mergedCells(); }
  CCells* Cells() { return &cells_; }

  // Recomputes the used range from the cells.
  void CalcDimensions();
  // Sets the protected flag and keeps the password's 16-bit verifier (0 for an empty
  // password); the text itself is not kept. Always 0.
  int32_t SetSheetProtect(bool protect, const std::u16string& password);
  // Registers the file in the workbook's image store and places a picture anchored
  // to cells (each value kept as its low 16 bits); returns the picture's position
  // in the sheet's picture list, or -1 when the file cannot be opened as a regular
  // file or the sheet is in no worksheet collection (a sheet the host made).
  int32_t AddImage(const std::u16string& fileName, int32_t xPos, int32_t yPos, int32_t width,
                   int32_t height, int32_t xPosOffset, int32_t yPosOffset, int32_t widthOffset,
                   int32_t heightOffset);

  // ---- C++ API ----
  CCells& cells() { return cells_; }
  const CCells& cells() const { return cells_; }
  CComments& comments() { return comments_.get(this); }
  const CComments& comments() const { return comments_.get(); }
  CHyperlinks& hyperlinks() { return hyperlinks_.get(this); }
  const CHyperlinks& hyperlinks() const { return hyperlinks_.get(); }
  // The sheet's pictures in the order they were placed.
  const std::vector<Picture>& pictures() const { return pictures_; }
  // Places a picture of the workbook's image store (a read workbook's): false, and
  // nothing placed, when its store index names no entry or the sheet is in no
  // worksheet collection.
  bool addPicture(Picture picture);
  COutlineSettings& outlineSettings() { return outlineSettings_.get(this); }
  const COutlineSettings& outlineSettings() const { return outlineSettings_.get(); }
  CHPageBreaks& hPageBreaks() { return hPageBreaks_.get(this); }
  const CHPageBreaks& hPageBreaks() const { return hPageBreaks_.get(); }
  CVPageBreaks& vPageBreaks() { return vPageBreaks_.get(this); }
  const CVPageBreaks& vPageBreaks() const { return vPageBreaks_.get(); }
  CPageSetup& pageSetup() { return pageSetup_.get(this); }
  const CPageSetup& pageSetup() const { return pageSetup_.get(); }
  CColumnFormats& columnFormats() { return columnFormats_.get(this); }
  const CColumnFormats& columnFormats() const { return columnFormats_.get(); }
  CRowFormats& rowFormats() { return rowFormats_.get(this); }
  const CRowFormats& rowFormats() const { return rowFormats_.get(); }
  CWorksheetWindow& worksheetWindow() { return worksheetWindow_.get(this); }
  const CWorksheetWindow& worksheetWindow() const { return worksheetWindow_.get(); }
  CMergedCells& mergedCells() { return mergedCells_.get(this); }
  const CMergedCells& mergedCells() const { return mergedCells_.get(); }
  // Whether the sheet's tab is shown: 0 visible, 1 hidden, 2 hidden so that only a
  // program can show it again (a BOUNDSHEET's state).
  uint8_t visibility() const { return visibility_; }
  void setVisibility(uint8_t value) { visibility_ = value; }
  bool isProtected() const { return protected_; }
  // Protection as a file holds it: the flag and the password's verifier (a file may give
  // the verifier before the flag).
  void setProtection(bool protect, uint16_t verifier) {
    protected_ = protect;
    passwordVerifier_ = verifier;
  }
  // The verifier of the protection password; 0 when there is none.
  uint16_t passwordVerifier() const { return passwordVerifier_; }
  void setUsedRange(uint16_t firstRow, uint16_t lastRow, uint16_t firstCol, uint16_t lastCol);
  // The collection and workbook this sheet belongs to (null when detached).
  CWorksheets* collection() const { return collection_; }
  CXLSReadWrite* workbook() const { return workbook_; }

  // A copy as Worksheets.Add stores it: the settings and sub-objects, without the
  // cells, the protected flag, the picture placements and the references.
  Ref<CWorksheet> clone() const;

  const automation::DispatchTable& dispatchTable() const override;
};

}  // namespace kelda
