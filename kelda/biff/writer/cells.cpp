// Cell records: one record per stored cell, in the store's row-major order.
#include "kelda/biff/codecs.h"
#include "kelda/biff/writer/emit.h"
#include "kelda/model/cell_value.h"
#include "kelda/model/worksheet.h"
#include "kelda/platform/failure.h"

namespace kelda::biff {

namespace {

constexpr uint16_t kBlank = 0x0201, kRk = 0x027E, kNumber = 0x0203, kLabelSst = 0x00FD,
                   kBoolErr = 0x0205;

}  // namespace

void writeCells(WriteContext& ctx, const CWorksheet& sheet) {
  RecordStream& out = ctx.out;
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
    if (value.formula) return;  // formula kinds are not written
    switch (value.kind) {
      case CellValue::Kind::Blank:
        checkFormat();
        out.record(kBlank, 6, head);
        break;
      case CellValue::Kind::Number:
        if (auto rk = exactRK(value.number))  // every 16-bit whole number has one
          out.record(kRk, 10, [&](RecordWriter& r) {
            head(r);
            r.u32(*rk);
          });
        else
          out.record(kNumber, 14, [&](RecordWriter& r) {
            head(r);
            r.f64(value.number);
          });
        break;
      case CellValue::Kind::Text:
        checkFormat();
        out.record(kLabelSst, 10, [&](RecordWriter& r) {
          head(r);
          r.u32(uint32_t(value.stringIndex));
        });
        break;
      case CellValue::Kind::Boolean:
        out.record(kBoolErr, 8, [&](RecordWriter& r) {
          head(r);
          r.u8(value.isTrue() ? 1 : 0).u8(0);
        });
        break;
      case CellValue::Kind::Error:
        out.record(kBoolErr, 8, [&](RecordWriter& r) {
          head(r);
          r.u8(value.errorCode).u8(1);
        });
        break;
      case CellValue::Kind::Unreadable:
        refuse(value.status, value.problem);
        break;
      case CellValue::Kind::None:  // kind 0 is not written
        break;
    }
  });
}

}  // namespace kelda::biff
