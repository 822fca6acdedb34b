// Cell records: one record per stored cell, in the store's row-major order.
#include "kelda/biff/codecs.h"
#include "kelda/biff/writer/emit.h"
#include "kelda/model/worksheet.h"
#include "kelda/platform/automation/error.h"

namespace kelda::biff {

namespace {

constexpr uint16_t kBlank = 0x0201, kRk = 0x027E, kNumber = 0x0203, kLabelSst = 0x00FD,
                   kBoolErr = 0x0205;

double numberOf(const VARIANT& v) {
  return v.vt == VT_R8 ? v.dblVal : automation::toDouble(v);
}

int32_t integerOf(const VARIANT& v) {
  switch (v.vt) {
    case VT_I2:
      return v.iVal;
    case VT_I4:
      return v.lVal;
    case VT_UI1:
      return v.bVal;
    case VT_UI4:
      return int32_t(v.ulVal);
    default:
      return automation::toInt32(v);
  }
}

}  // namespace

void writeCells(WriteContext& ctx, const CWorksheet& sheet) {
  RecordStream& out = ctx.out;
  sheet.cells().store().forEach([&](const StoredCellRef& cell) {
    uint16_t row = uint16_t(cell.row()), col = uint16_t(cell.col());
    uint16_t xf = uint16_t(cell.formatIndex());
    auto head = [&](RecordWriter& r) { r.u16(row).u16(col).u16(xf); };
    auto checkFormat = [&] {
      if (size_t(uint32_t(cell.formatIndex())) >= ctx.cellFormats)
        throwInvalidArg("cell format " + std::to_string(cell.formatIndex()) +
                        " of the cell at row " + std::to_string(row) + ", column " +
                        std::to_string(col) + " is not in the cell-format table");
    };
    const VARIANT& v = cell.value();
    switch (cell.type()) {
      case xlCellTypeBlank:
        checkFormat();
        out.record(kBlank, 6, head);
        break;
      case xlCellTypeInteger: {
        uint32_t rk = *exactRK(double(uint16_t(integerOf(v))));  // every 16-bit value has one
        out.record(kRk, 10, [&](RecordWriter& r) {
          head(r);
          r.u32(rk);
        });
        break;
      }
      case xlCellTypeFloat: {
        double x = numberOf(v);
        if (auto rk = exactRK(x))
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
      case xlCellTypeString: {
        checkFormat();
        uint32_t isst = uint32_t(integerOf(v));
        out.record(kLabelSst, 10, [&](RecordWriter& r) {
          head(r);
          r.u32(isst);
        });
        break;
      }
      case xlCellTypeBoolean: {
        uint8_t value = uint16_t(integerOf(v)) != 0 ? 1 : 0;
        out.record(kBoolErr, 8, [&](RecordWriter& r) {
          head(r);
          r.u8(value).u8(0);
        });
        break;
      }
      case xlCellTypeError: {
        uint8_t code = uint8_t(integerOf(v));
        out.record(kBoolErr, 8, [&](RecordWriter& r) {
          head(r);
          r.u8(code).u8(1);
        });
        break;
      }
      default:  // kind 0 and the formula kinds are not written
        break;
    }
  });
}

}  // namespace kelda::biff
