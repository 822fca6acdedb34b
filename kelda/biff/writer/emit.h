#pragma once
// The record emitters of the writer, one family per source file, all writing into
// the one RecordStream of a write. CXLSWrite calls them in file order.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kelda/biff/writer/formulas_as_values.h"
#include "kelda/biff/writer/office_art.h"
#include "kelda/biff/writer/record_stream.h"

namespace kelda {
class CSST;
class CXLSReadWrite;
class CWorksheet;
class CWorksheets;
}  // namespace kelda

namespace kelda::biff {

class LinkTable;

// What every emitter sees: the stream and the workbook being written, and what the write
// itself keeps while it goes on.
struct WriteContext {
  RecordStream& out;
  CXLSReadWrite& book;
  // Entries of the cell-format table: blank and text cells must refer to one of them.
  size_t cellFormats;
  // The longest SST or CONTINUE record the shared strings are written in.
  size_t sstRecordLength = kMaxRecordData;
  // Where each worksheet's BOUNDSHEET holds the offset of its BOF, by sheet position: the
  // offset is patched in when the sheet's substream starts.
  std::vector<uint32_t> boundSheetPositions;
  // The SUPBOOK, EXTERNSHEET and NAME records the formulas refer to.
  LinkTable* links = nullptr;
  // What of the formulas is written as values, and why.
  FormulasAsValues* lost = nullptr;
  // By sheet position: the sheet has a formula a host set, never calculated; the file is
  // then marked for recalculation (RECALCID with no engine, UNCALCED in the sheet).
  std::vector<bool> uncalculated;
  // By sheet position: the drawing ids and shape ids of the sheet's drawing (planDrawings).
  std::vector<SheetDrawingIds> drawings;
};

// Throws E_INVALIDARG naming `what` when a string of `units` UTF-16 units does not fit
// a length field that holds at most `limit`.
void requireFits(size_t units, size_t limit, const std::string& what, std::u16string_view text);
// Throws E_INVALIDARG naming `what` when a record's data would exceed kMaxRecordData.
void requireRecordFits(size_t length, const std::string& what);

// ---- globals.cpp ----
void writeGlobals(WriteContext& ctx);
// The sheet the written file opens on: the workbook window's selected sheet when it is
// visible, else the first visible sheet (a file must not open on a hidden one), else 0.
size_t activeSheet(const CXLSReadWrite& book);
// The BOF that opens a substream: 0x0005 the globals, 0x0010 a worksheet.
void writeBof(RecordStream& out, uint16_t substreamType);
// SST and its CONTINUE records, none longer than `maxRecordLength`: the counts, then
// every string (count, option byte, characters), its 3-byte header never cut: as Excel
// writes them, one byte a character (option 0) when every unit is below 0x100, else
// UTF-16 (option 1); a text that goes on in a CONTINUE starts there with its option
// byte again. Throws
// E_INVALIDARG before writing anything when a string is longer than 65,535 units or
// the record length is below 8.
void writeSST(RecordStream& out, const CSST& sst, size_t maxRecordLength = kMaxRecordData);

// ---- formatting.cpp ----
// FONT, FORMAT, XF, the six STYLE records and PALETTE.
void writeFormatting(RecordStream& out, const CXLSReadWrite& book);

// ---- cells.cpp ----
// The cell records, a formula cell's formula records (formula_cells.h) where it can be written.
void writeCells(WriteContext& ctx, const CWorksheet& sheet);

// ---- layout.cpp ----
// PRINTHEADERS to SETUP of the sheet head.
void writePageLayout(RecordStream& out, const CWorksheet& sheet);
void writeColumnFormats(RecordStream& out, const CWorksheet& sheet);
void writeRowFormats(RecordStream& out, const CWorksheet& sheet);
// WINDOW2, SCL and PANE; `active` is the sheet the file opens on (activeSheet), the one
// marked selected.
void writeSheetWindow(RecordStream& out, const CWorksheet& sheet, size_t position, size_t active);
void writeMergedCells(RecordStream& out, const CWorksheet& sheet);

// ---- hyperlinks.cpp ----
// HLINK, and HLINKTOOLTIP after it when the link has a tip, for each hyperlink of the
// sheet that has a target.
void writeHyperlinks(RecordStream& out, const CWorksheet& sheet);

// ---- drawing.cpp ----
// MSODRAWINGGROUP and its CONTINUE records: the blip store with every image store
// entry and the shape-id clusters of the sheet drawings in `plan` (planDrawings).
// Nothing when no sheet has a picture or a comment.
void writeDrawingGroup(RecordStream& out, const CWorksheets& sheets,
                       const std::vector<SheetDrawingIds>& plan);
// The drawing of the sheet at `position`, with the ids `ids` of its plan: per picture one
// MSODRAWING and its OBJ, per comment the MSODRAWING, OBJ, text box and TXO records
// (comment_records.h), then the comments' NOTE records. Nothing when the sheet has neither.
void writeSheetDrawing(RecordStream& out, const CWorksheet& sheet, size_t position,
                       const SheetDrawingIds& ids);

// ---- sheet.cpp ----
void writeDefaultRowHeight(RecordStream& out, double points);
void writeSheetHead(WriteContext& ctx, const CWorksheet& sheet, size_t position);
void writeSheetTail(WriteContext& ctx, const CWorksheet& sheet, size_t position);

}  // namespace kelda::biff
