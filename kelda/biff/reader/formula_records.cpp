// The formula of a FORMULA record and the shared, array or data-table formula record
// that may follow it: their tokens are kept beside the cell's cached result.
#include <memory>

#include "kelda/biff/reader/handlers.h"
#include "kelda/biff/reader/xls_read.h"
#include "kelda/biff/records.h"
#include "kelda/model/cell_store.h"

namespace kelda::biff {

namespace {

using Kind = FormulaSource::Kind;

// The file version whose token layout a record follows: a BIFF3 record met in a BIFF2
// file keeps its own.
uint8_t tokenVersion(const CXLSRead& rd, const Record& r) {
  return rd.version() == 1 && r.number >= 0x0100 ? 2 : uint8_t(rd.version());
}

std::vector<uint8_t> bytesOf(std::span<const uint8_t> s) {
  return {s.begin(), s.end()};
}

// Fills tokens and extra from a record whose tokens (cce bytes) start at `at`.
void takeTokens(FormulaSource& f, const Record& r, size_t at, size_t cce) {
  f.tokens = bytesOf(r.bytes(at, cce));
  f.extra = bytesOf(r.from(at + cce));
}

void takeRange(FormulaSource& f, const Record& r) {
  f.firstRow = r.u16(0);
  f.lastRow = r.u16(2);
  f.firstCol = r.u8(4);
  f.lastCol = r.u8(5);
}

uint32_t keyOf(uint32_t row, uint32_t col) {
  return (row & 0xFFFF) << 8 | (col & 0xFF);
}

std::shared_ptr<FormulaSource> sharedFormula(const CXLSRead& rd, const Record& r) {
  auto f = std::make_shared<FormulaSource>();
  f->kind = Kind::Shared;
  f->fileFormat = tokenVersion(rd, r);
  takeRange(*f, r);
  takeTokens(*f, r, 10, r.u16(8));
  return f;
}

std::shared_ptr<FormulaSource> arrayFormula(const CXLSRead& rd, const Record& r) {
  auto f = std::make_shared<FormulaSource>();
  f->kind = Kind::Array;
  f->fileFormat = tokenVersion(rd, r);
  takeRange(*f, r);
  if (r.number == rec::kArrayBiff2)
    takeTokens(*f, r, 8, r.u8(7));  // BIFF2
  else if (rd.version() <= 3)
    takeTokens(*f, r, 10, r.u16(8));  // BIFF3-BIFF4
  else
    takeTokens(*f, r, 14, r.u16(12));
  return f;
}

std::shared_ptr<FormulaSource> dataTable(const CXLSRead& rd, const Record& r) {
  auto f = std::make_shared<FormulaSource>();
  f->kind = Kind::Table;
  f->fileFormat = tokenVersion(rd, r);
  takeRange(*f, r);
  const bool biff2 = r.number < 0x0100;  // a one-byte option field
  const size_t at = biff2 ? 7 : 8;
  f->table.flags = biff2 ? r.u8(6) : r.u16(6);
  if (r.number == rec::kTable2Biff2) f->table.flags |= 0x08;  // BIFF2's two-input table
  f->table.rowInputRow = r.u16(at);
  f->table.rowInputCol = r.u16(at + 2);
  f->table.colInputRow = r.u16(at + 4);
  f->table.colInputCol = r.u16(at + 6);
  return f;
}

}  // namespace

void readFormulaGroup(CXLSRead& rd, const Record& formula) {
  const int32_t number = rd.records().peekNumber();
  std::shared_ptr<FormulaSource> group;
  switch (number) {
    case rec::kShrFmlaBiff5:
    case rec::kShrFmla:
      if (rd.version() < 4) return;
      group = sharedFormula(rd, rd.records().next());
      break;
    case rec::kArray:
      if (rd.version() < 2) return;
      group = arrayFormula(rd, rd.records().next());
      break;
    case rec::kArrayBiff2:
      if (rd.version() != 1) return;
      group = arrayFormula(rd, rd.records().next());
      break;
    case rec::kTable2Biff2:
      if (rd.version() != 1) return;
      [[fallthrough]];
    case rec::kTableBiff2:
    case rec::kTable:
      group = dataTable(rd, rd.records().next());
      break;
    default:
      return;
  }
  // Cells point to the group by the cell whose FORMULA it follows, which Excel makes the
  // first cell of the range; other writers do not always.
  SheetFormulas& formulas = rd.cells(formula).formulas();
  const uint32_t host = keyOf(formula.u16(0), formula.u16(2));
  formulas.setGroup(keyOf(group->firstRow, group->firstCol), group);
  formulas.setGroup(host, std::move(group));
}

void keepFormula(CXLSRead& rd, const Record& r, uint16_t row, uint16_t col) {
  if (col > 0xFF) return;  // the cell was not stored
  CCellStorage& cells = rd.cells(r);
  if (!cells.contains(row, col)) return;
  const uint8_t version = tokenVersion(rd, r);
  size_t at, cce;
  if (version == 1)
    at = 17, cce = r.u8(16);
  else if (version <= 3)
    at = 18, cce = r.u16(16);
  else
    at = 22, cce = r.u16(20);
  SheetFormulas& formulas = cells.formulas();
  formulas.setTab(rd.sheetIndex());
  // A cell of a shared, array or table formula holds only where that formula is.
  const uint8_t first = r.u8(at);
  const size_t pointer = version == 1 ? 4 : 5;
  if ((first == 0x01 || first == 0x02) && cce == pointer && r.size() >= at + cce) {
    const uint32_t anchorCol = version == 1 ? r.u8(at + 3) : r.u16(at + 3);
    formulas.pointCell(keyOf(row, col), keyOf(r.u16(at + 1), anchorCol));
    return;
  }
  auto f = std::make_shared<FormulaSource>();
  f->fileFormat = version;
  f->firstRow = f->lastRow = row;
  f->firstCol = f->lastCol = uint8_t(col);
  takeTokens(*f, r, at, cce);
  formulas.setCell(keyOf(row, col), std::move(f));
}

}  // namespace kelda::biff
