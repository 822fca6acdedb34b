#pragma once
// The record handlers, one function per record kind, grouped by family in the
// files named below. Each reads the record it is given (and, where a record owns
// its followers, those records from the reader) into the workbook.
#include <cstdint>

#include "kelda/biff/record.h"
#include "kelda/biff/record_reader.h"

namespace kelda::biff {

class CXLSRead;

// substreams.cpp: BOF, EOF, BOUNDSHEET, SST.
void onBof(CXLSRead&, const Record&);
void onEof(CXLSRead&, const Record&);
void onBoundSheet(CXLSRead&, const Record&);
void onSst(CXLSRead&, const Record&);

// globals_records.cpp: workbook settings.
void onCalcCount(CXLSRead&, const Record&);
void onCalcMode(CXLSRead&, const Record&);
void onPrecision(CXLSRead&, const Record&);
void onRefMode(CXLSRead&, const Record&);
void onDelta(CXLSRead&, const Record&);
void onIteration(CXLSRead&, const Record&);
void onDateMode(CXLSRead&, const Record&);
void onFileSharing(CXLSRead&, const Record&);
void onWriteAccess(CXLSRead&, const Record&);
void onSaveRecalc(CXLSRead&, const Record&);
void onHideObj(CXLSRead&, const Record&);
void onBookBool(CXLSRead&, const Record&);
void onUsesElfs(CXLSRead&, const Record&);
void onCodePage(CXLSRead&, const Record&);

// window_records.cpp: the workbook window, sheet windows and panes.
void onWindow1(CXLSRead&, const Record&);
void onWindow2(CXLSRead&, const Record&);
void onPane(CXLSRead&, const Record&);

// page_setup_records.cpp: print settings, header and footer, page breaks.
void onLeftMargin(CXLSRead&, const Record&);
void onRightMargin(CXLSRead&, const Record&);
void onTopMargin(CXLSRead&, const Record&);
void onBottomMargin(CXLSRead&, const Record&);
void onHCenter(CXLSRead&, const Record&);
void onVCenter(CXLSRead&, const Record&);
void onPrintHeaders(CXLSRead&, const Record&);
void onPrintGridlines(CXLSRead&, const Record&);
void onSetup(CXLSRead&, const Record&);
void onHeader(CXLSRead&, const Record&);
void onFooter(CXLSRead&, const Record&);
void onHorizontalPageBreaks(CXLSRead&, const Record&);
void onVerticalPageBreaks(CXLSRead&, const Record&);

// hyperlink_records.cpp: HLINK and the tool tip after it.
void onHlink(CXLSRead&, const Record&);

// protection_records.cpp: a sheet's protection (kept) and the workbook's (counted).
void onProtect(CXLSRead&, const Record&);
void onPassword(CXLSRead&, const Record&);

// unkept_records.cpp: features the model does not keep, counted in the workbook.
// Records that each add one of their kind (data validation, conditional formats, pivot
// tables ...).
void onUnkept(CXLSRead&, const Record&);
void onObProj(CXLSRead&, const Record&);
void onFeat(CXLSRead&, const Record&);
// An OBJ of `type` with `flags`: a form control or shape is counted, and a picture of a
// BIFF5-BIFF7 file; BIFF8 pictures, comments and charts (counted by their substream) are
// not.
void countObject(CXLSRead&, uint16_t type, uint16_t flags);

// comment_records.cpp: notes and their text boxes.
void onObj(CXLSRead&, const Record&);
void onNote(CXLSRead&, const Record&);

// drawing_records.cpp: the drawing group's pictures and the sheets' picture shapes.
void onMsoDrawingGroup(CXLSRead&, const Record&);
void onMsoDrawing(CXLSRead&, const Record&);
// A text box's TXO, its text and formatting runs passed over.
void onTxo(CXLSRead&, const Record&);
// After an OBJ or a TXO: the CONTINUE records that follow carry the sheet's drawing on.
void takeDrawingContinues(CXLSRead&);
// At the end of a sheet: its drawing's pictures join the sheet.
void finishSheetDrawing(CXLSRead&, const Record& eof);

// format_records.cpp: fonts, palette, number formats, cell formats, styles.
void onFont(CXLSRead&, const Record&);
void onPalette(CXLSRead&, const Record&);
void onFormat(CXLSRead&, const Record&);
void onXf(CXLSRead&, const Record&);
void onStyle(CXLSRead&, const Record&);
// The cell format of a BIFF2 cell in a file without XF records, made from the
// cell's attribute bytes (found again for the same bytes).
uint16_t formatOfAttributes(CXLSRead&, const Record& cell);

// cell_records.cpp: cell values.
void onBlank(CXLSRead&, const Record&);
void onInteger(CXLSRead&, const Record&);
void onNumber(CXLSRead&, const Record&);
void onRk(CXLSRead&, const Record&);
void onMulRk(CXLSRead&, const Record&);
void onMulBlank(CXLSRead&, const Record&);
void onLabel(CXLSRead&, const Record&);
void onLabelSst(CXLSRead&, const Record&);
void onBoolErr(CXLSRead&, const Record&);
void onFormula(CXLSRead&, const Record&);

// formula_records.cpp: the tokens of formulas.
// Reads the SHRFMLA, ARRAY or TABLE record that follows a FORMULA, if one does.
void readFormulaGroup(CXLSRead&, const Record& formula);
// Keeps the tokens of a FORMULA record beside the cell its cached result went to.
void keepFormula(CXLSRead&, const Record& formula, uint16_t row, uint16_t col);

// link_records.cpp: what 3-D references and external names refer to.
void onExternSheet(CXLSRead&, const Record&);
void onSupBook(CXLSRead&, const Record&);
void onExternName(CXLSRead&, const Record&);

// name_records.cpp: defined names.
void onName(CXLSRead&, const Record&);
// After the read: the sheet names and code page formulas need, and the text of each
// defined name's formula.
void finishFormulas(CXLSRead&);
// formula_check.cpp: a warning for each formula cell and name whose formula cannot be read.
void reportUnreadableFormulas(CXLSRead&, const std::string& stream);

// sheet_records.cpp: sheet settings and layout.
void onDimensions(CXLSRead&, const Record&);
void onDefaultRowHeight(CXLSRead&, const Record&);
void onDefColWidth(CXLSRead&, const Record&);
void onStandardWidth(CXLSRead&, const Record&);
void onScl(CXLSRead&, const Record&);
void onRow(CXLSRead&, const Record&);
void onColInfo(CXLSRead&, const Record&);
void onGuts(CXLSRead&, const Record&);
void onWsBool(CXLSRead&, const Record&);
void onMergedCells(CXLSRead&, const Record&);

}  // namespace kelda::biff
