#pragma once
// The record emitters of the writer, one family per source file, all writing into
// the one RecordStream of a write. CXLSWrite calls them in file order.
#include <cstdint>
#include <string>
#include <string_view>

#include "kelda/biff/writer/record_stream.h"

namespace kelda {
class CXLSReadWrite;
class CWorksheet;
}  // namespace kelda

namespace kelda::biff {

// What every emitter sees: the stream and the workbook being written.
struct WriteContext {
  RecordStream& out;
  CXLSReadWrite& book;
  // Entries of the cell-format table: blank and text cells must refer to one of them.
  size_t cellFormats;
};

// Throws E_INVALIDARG naming `what` when a string of `units` UTF-16 units does not fit
// a length field that holds at most `limit`.
void requireFits(size_t units, size_t limit, const std::string& what, std::u16string_view text);
// Throws E_INVALIDARG naming `what` when a record's data would exceed kMaxRecordData.
void requireRecordFits(size_t length, const std::string& what);

// ---- globals.cpp ----
void writeGlobals(WriteContext& ctx);
// The BOF that opens a substream: 0x0005 the globals, 0x0010 a worksheet.
void writeBof(RecordStream& out, uint16_t substreamType);

// ---- formatting.cpp ----
// FONT, FORMAT, XF, the six STYLE records and PALETTE.
void writeFormatting(RecordStream& out, const CXLSReadWrite& book);

// ---- cells.cpp ----
// The RK value of a double, when it has one (multiplier 1 or 100, floating or integer form).
bool encodeRk(double x, uint32_t& rk);
void writeCells(WriteContext& ctx, const CWorksheet& sheet);

// ---- layout.cpp ----
// PRINTHEADERS to SETUP of the sheet head.
void writePageLayout(RecordStream& out, const CWorksheet& sheet);
void writeColumnFormats(RecordStream& out, const CWorksheet& sheet);
void writeRowFormats(RecordStream& out, const CWorksheet& sheet);
// WINDOW2, SCL and PANE; `selected` is the workbook window's selected sheet.
void writeSheetWindow(RecordStream& out, const CWorksheet& sheet, size_t position, int32_t selected);
void writeMergedCells(RecordStream& out, const CWorksheet& sheet);

// ---- sheet.cpp ----
void writeDefaultRowHeight(RecordStream& out, double points);
void writeSheetHead(WriteContext& ctx, const CWorksheet& sheet);
void writeSheetTail(WriteContext& ctx, const CWorksheet& sheet, size_t position);

}  // namespace kelda::biff
