#pragma once
// A worksheet's window settings (the WINDOW2 record and the fShowAutoBreaks bit of
// WSBOOL) with its embedded pane. Embedded in the worksheet, whose reference count
// it shares. Plain stored values.
#include <cstdint>
#include <string>

#include "kelda/layout/pane.h"
#include "kelda/platform/automation/dispatch_table.h"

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

  explicit CWorksheetWindow(automation::Object* owner) : Object(owner), pane_(owner) {}

  // ---- automation members ----
  bool DisplayFormulas() const { return f_.displayFormulas; }
  void SetDisplayFormulas(bool value) { f_.displayFormulas = value; }
  bool DisplayGridlines() const { return f_.displayGridlines; }
  void SetDisplayGridlines(bool value) { f_.displayGridlines = value; }
  bool DisplayHeadings() const { return f_.displayHeadings; }
  void SetDisplayHeadings(bool value) { f_.displayHeadings = value; }
  bool DisplayAutoPageBreak() const { return f_.displayAutoPageBreak; }
  void SetDisplayAutoPageBreak(bool value) { f_.displayAutoPageBreak = value; }
  bool DisplayZeros() const { return f_.displayZeros; }
  void SetDisplayZeros(bool value) { f_.displayZeros = value; }
  bool UseAutomaticGridlineColor() const { return f_.useAutomaticGridlineColor; }
  void SetUseAutomaticGridlineColor(bool value) { f_.useAutomaticGridlineColor = value; }
  bool DisplayOutline() const { return f_.displayOutline; }
  void SetDisplayOutline(bool value) { f_.displayOutline = value; }
  uint8_t View() const { return f_.view; }
  void SetView(uint8_t value) { f_.view = value; }
  int32_t ScrollRow() const { return f_.scrollRow; }
  void SetScrollRow(int32_t value) { f_.scrollRow = value; }
  int32_t ScrollColumn() const { return f_.scrollColumn; }
  void SetScrollColumn(int32_t value) { f_.scrollColumn = value; }
  int32_t GridlineColorIndex() const { return f_.gridlineColorIndex; }
  void SetGridlineColorIndex(int32_t value) { f_.gridlineColorIndex = value; }
  // The colour of GridlineColorIndex in the process palette; silver (0xC0C0C0) for
  // an index the palette does not hold, the automatic default included.
  int32_t GridlineColor() const;
  // The palette index of a colour, without adding it to the palette: a colour the
  // palette does not hold gives index 8.
  void SetGridlineColor(int32_t rgb);
  // The zooms are 16-bit fields: a put keeps the low 16 bits.
  int32_t NormalViewZoom() const { return f_.normalViewZoom; }
  void SetNormalViewZoom(int32_t value) { f_.normalViewZoom = int16_t(value); }
  int32_t PageBreakPreviewZoom() const { return f_.pageBreakPreviewZoom; }
  void SetPageBreakPreviewZoom(int32_t value) { f_.pageBreakPreviewZoom = int16_t(value); }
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

 private:
  CPane2 pane_;
  Fields f_;
};

}  // namespace kelda
