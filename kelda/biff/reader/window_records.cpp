// Windows: the workbook window (WINDOW1), a sheet's window (WINDOW2) and its pane
// (PANE).
#include "kelda/biff/reader/handlers.h"
#include "kelda/biff/reader/xls_read.h"
#include "kelda/model/workbook.h"
#include "kelda/model/worksheet.h"

namespace kelda::biff {

void onWindow1(CXLSRead& rd, const Record& r) {
  CWorkbookWindow::Fields& w = rd.book().window.fields();
  // Positions are twips; points drop the fraction toward zero.
  w.left = r.i16(0) / 20;
  w.top = r.i16(2) / 20;
  w.width = r.i16(4) / 20;
  w.height = r.i16(6) / 20;
  const uint16_t flags = r.u16(8);
  w.visible = !(flags & 0x0001);
  w.windowState = flags & 0x0002 ? xlMinimized : xlMaximized;
  w.displayHorizontalScrollBar = flags & 0x0008;
  w.displayVerticalScrollBar = flags & 0x0010;
  w.displayWorkbookTabs = flags & 0x0020;
  if (rd.version() >= 4) {
    w.selectedWorksheet = r.u16(10);
    w.tabRatio = r.i16(16) / 1000.0;
  } else {
    w.selectedWorksheet = 0;
  }
}

namespace {

// The globals of a BIFF4 workbook hold a window and pane for each sheet as the workspace
// showed it; each sheet's substream holds its own, which are the ones read.
bool workspaceWindow(CXLSRead& rd) {
  return rd.bundled() && !rd.insideSheet();
}

}  // namespace

void onWindow2(CXLSRead& rd, const Record& r) {
  if (workspaceWindow(rd)) return;
  CWorksheetWindow& window = rd.sheet(r).worksheetWindow();
  CWorksheetWindow::Fields& w = window.fields();
  bool frozen;
  if (rd.version() == 1) {  // BIFF2: one byte per flag
    w.displayFormulas = r.u8(0) == 1;
    w.displayGridlines = r.u8(1) == 1;
    w.displayHeadings = r.u8(2) == 1;
    frozen = r.u8(3) == 1;
    w.displayZeros = r.u8(4) == 1;
    w.scrollRow = r.u16(5);
    w.scrollColumn = r.u16(7);
    w.useAutomaticGridlineColor = r.u8(9) == 1;
    window.SetGridlineColor(int32_t(r.u32(10)));
  } else {
    const uint16_t flags = r.u16(0);
    w.displayFormulas = flags & 0x0001;
    w.displayGridlines = flags & 0x0002;
    w.displayHeadings = flags & 0x0004;
    frozen = flags & 0x0008;
    w.displayZeros = flags & 0x0010;
    w.useAutomaticGridlineColor = flags & 0x0020;
    w.displayOutline = flags & 0x0080;
    w.view = flags & 0x0800 ? xlPageBreakPreview : xlNormalView;
    w.scrollRow = r.u16(2);
    w.scrollColumn = r.u16(4);
    if (rd.version() >= 6) {
      w.gridlineColorIndex = r.u16(6);
      // A chart sheet's window ends after the colour: it has no zooms.
      if (r.size() >= 14) {
        w.pageBreakPreviewZoom = int16_t(r.u16(10));
        w.normalViewZoom = int16_t(r.u16(12));
      }
    } else {
      window.SetGridlineColor(int32_t(r.u32(6)));
    }
  }
  if (frozen) window.pane().fields().type = xlPaneFrozen;
}

void onPane(CXLSRead& rd, const Record& r) {
  if (workspaceWindow(rd)) return;
  CPane2::Fields& p = rd.sheet(r).worksheetWindow().pane().fields();
  const uint16_t x = r.u16(0), y = r.u16(2);
  if (p.type == xlPaneNone) {  // no frozen flag before it: a split, in twips
    p.type = xlPaneSplit;
    p.splitVerticalX = x / 20;
    p.splitHorizontalY = y / 20;
  } else if (p.type == xlPaneFrozen) {
    p.frozenColumns = x;
    p.frozenRows = y;
  }
  p.scrollRow = r.u16(4);
  p.scrollColumn = r.u16(6);
  p.activePaneID = r.u16(8);
}

}  // namespace kelda::biff
