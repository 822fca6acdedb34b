// Cell records: one record per stored cell, in the store's row-major order. A formula
// cell's formula is written with its cached result; one that cannot be written is
// written as a constant cell of that result (and counted).
#include <optional>

#include "kelda/biff/codecs.h"
#include "kelda/biff/writer/emit.h"
#include "kelda/biff/writer/formula_cells.h"
#include "kelda/model/cell_value.h"
#include "kelda/model/workbook.h"
#include "kelda/model/worksheet.h"
#include "kelda/platform/failure.h"

namespace kelda::biff {

namespace {

using namespace rec;

}  // namespace

void writeCells(WriteContext& ctx, const CWorksheet& sheet) {
  RecordStream& out = ctx.out;
  const SheetFormulas& formulas = sheet.cells().store().formulas();
  std::optional<FormulaCells> formulaCells;
  if (!formulas.empty() && ctx.links && ctx.lost)
    formulaCells.emplace(out, formulas, ctx.book.worksheets.sharedStrings(), *ctx.links, *ctx.lost);
  sheet.cells().store().forEach([&](const StoredCellRef& cell) {
    uint16_t row = uint16_t(cell.row()), col = uint16_t(cell.col());
    uint16_t xf = uint16_t(cell.formatIndex());
    auto head = [&](RecordWriter& r) { r.u16(row).u16(col).u16(xf); };
    const CellValue value = CellValue::of(cell.type(), cell.value());
    auto refuse = [&](int32_t code, const std::string& why) {
      throw Error(ErrorKind::Data, code, cellInSheet(sheet.Name(), row, col) + ": " + why);
    };
    auto checkFormat = [&] {
      if (size_t(uint32_t(cell.formatIndex())) >= ctx.cellFormats)
        refuse(status::kInvalidArg, "cell format " + std::to_string(cell.formatIndex()) +
                                        " is not in the cell-format table");
    };
    if (formulaCells && formulaCells->write(cell, value)) return;
    switch (value.kind) {
      case CellValue::Kind::Blank:
        checkFormat();
        out.record(kBlank, 6, head);
        break;
      // The records take copies of the fields they write, so that the value stays in registers.
      case CellValue::Kind::Number: {
        const double x = value.number;
        if (auto rk = exactRK(x))  // every 16-bit whole number has one
          out.record(kRk, 10, [&](RecordWriter& r) {
            head(r);
            r.u32(*rk);
          });
        else
          out.record(kNumber, 14, [&](RecordWriter& r) {
            head(r);
            r.f64(x);
          });
        break;
      }
      case CellValue::Kind::Text: {
        checkFormat();
        const uint32_t isst = uint32_t(value.stringIndex);
        out.record(kLabelSst, 10, [&](RecordWriter& r) {
          head(r);
          r.u32(isst);
        });
        break;
      }
      case CellValue::Kind::Boolean:
      case CellValue::Kind::Error: {
        const bool error = value.kind == CellValue::Kind::Error;
        const uint8_t byte = error ? value.errorCode : value.isTrue() ? 1 : 0;
        out.record(kBoolErr, 8, [&](RecordWriter& r) {
          head(r);
          r.u8(byte).u8(error ? 1 : 0);
        });
        break;
      }
      case CellValue::Kind::Unreadable:
        refuse(value.status, value.problem);
        break;
      case CellValue::Kind::None:  // kind 0 is not written
        break;
    }
  });
}

}  // namespace kelda::biff
