#pragma once
// A worksheet's window settings (the WINDOW2 record and the fShowAutoBreaks bit of
// WSBOOL) with its embedded pane. Embedded in the worksheet, whose reference count
// it shares. Plain stored values.
#include <cstdint>
#include <string>

#include "kelda/layout/pane.h"
#include "kelda/platform/automation/field.h"

namespace kelda {

// XlWindowView.
enum : uint8_t { xlNormalView = 0, xlPageBreakPreview = 1 };

class CWorksheetWindow final : public automation::Object {
 public:
  struct Fields {
    bool displayFormulas = false;
    bool displayGridlines = true;
    bool displayHeadings = true;
    bool displayAutoPageBreak = false;  // WSBOOL fShowAutoBreaks
    bool displayZeros = true;
    bool useAutomaticGridlineColor = true;
    bool displayOutline = true;
    uint8_t view = xlNormalView;
    int32_t scrollRow = 0;  // zero-based top row and left column
    int32_t scrollColumn = 0;
    int32_t gridlineColorIndex = 64;    // palette index; 64 is the automatic foreground
    int16_t normalViewZoom = 100;       // percent
    int16_t pageBreakPreviewZoom = 60;  // percent
  };

 private:
  CPane2 pane_;
  Fields f_;

 public:
  explicit CWorksheetWindow(automation::Object* owner) : Object(owner), pane_(owner) {}

  // ---- automation members ----
  KELDA_FIELD(DisplayFormulas, f_.displayFormulas);
  KELDA_FIELD(DisplayGridlines, f_.displayGridlines);
  KELDA_FIELD(DisplayHeadings, f_.displayHeadings);
  KELDA_FIELD(DisplayAutoPageBreak, f_.displayAutoPageBreak);
  KELDA_FIELD(DisplayZeros, f_.displayZeros);
  KELDA_FIELD(UseAutomaticGridlineColor, f_.useAutomaticGridlineColor);
  KELDA_FIELD(DisplayOutline, f_.displayOutline);
  KELDA_FIELD(View, f_.view);
  KELDA_FIELD(ScrollRow, f_.scrollRow);
  KELDA_FIELD(ScrollColumn, f_.scrollColumn);
  KELDA_FIELD(GridlineColorIndex, f_.gridlineColorIndex);
  // The colour of GridlineColorIndex in the process palette; silver (0xC0C0C0) for
  // an index the palette does not hold, the automatic default included.
  int32_t GridlineColor() const;
  // The palette index of a colour, without adding it to the palette: a colour the
  // palette does not hold gives index 8.
  void SetGridlineColor(int32_t rgb);
  // The zooms are 16-bit fields: a put keeps the low 16 bits.
  KELDA_FIELD(NormalViewZoom, f_.normalViewZoom);
  KELDA_FIELD(PageBreakPreviewZoom, f_.pageBreakPreviewZoom);
  CPane2* Pane() { return &pane_; }
  // Answered by name as on the worksheet, doing nothing here.
  int32_t SetSheetProtect(bool, const std::u16string&) { return 0; }
  int32_t AddImage(const std::u16string&, int32_t, int32_t, int32_t, int32_t) { return 0; }

  // ---- C++ API ----
  Fields& fields() { return f_; }
  const Fields& fields() const { return f_; }
  CPane2& pane() { return pane_; }
  const CPane2& pane() const { return pane_; }
  // Takes over the settings and the pane of another window.
  void assign(const CWorksheetWindow& other) {
    f_ = other.f_;
    pane_.fields() = other.pane_.fields();
  }

  const automation::DispatchTable& dispatchTable() const override;
};

}  // namespace kelda
