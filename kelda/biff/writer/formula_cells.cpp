/*
 * Writes a cell's stored formula as records, or returns false so that the caller writes the cached
 * value. write() looks the formula up by a key packed from row and column, gets its tokens
 * according to its kind, and hands them to writeFormula(), which adds the result and, where due,
 * the group's own record. groups_ holds one translation per group, keyed by the address of the
 * FormulaSource, so those objects must stay in place while a FormulaCells is in use.
 */
#include "kelda/biff/writer/formula_cells.h"

#include <cstring>

#include "kelda/biff/formula/token_layout.h"
#include "kelda/biff/writer/continued_record.h"
#include "kelda/biff/writer/emit.h"
#include "kelda/biff/writer/formula_tokens.h"
#include "kelda/biff/writer/link_table.h"
#include "kelda/model/cell_store.h"
#include "kelda/model/shared_strings.h"

namespace kelda::biff {

namespace {

using namespace rec;
using Kind = FormulaSource::Kind;

// Set in the flags of FORMULA, ARRAY and TABLE alike when the formula has no computed result.
constexpr uint16_t kAlwaysCalc = 0x0001;
constexpr size_t kFormulaHead = 22;  // row, col, xf, result (8), flags, chn (4), cce

// Row in the bits above the low 8, column in the low 8: row 2, column 3 gives 0x203. It must match
// the keys SheetFormulas uses, since find() and cells() are searched with it.
uint32_t keyOf(uint32_t row, uint32_t col) {
  return (row & 0xFFFF) << 8 | (col & 0xFF);
}

bool covers(const FormulaSource& f, uint32_t row, uint32_t col) {
  return row >= f.firstRow && row <= f.lastRow && col >= f.firstCol && col <= f.lastCol;
}

// The one token of a cell of an array formula (ptgExp) or a data table (ptgTbl): the first
// cell of the group.
std::vector<uint8_t> pointerTo(const FormulaSource& f) {
  // Five bytes, the row low byte first: first row 300 (0x012C) is stored as 2C 01.
  const uint8_t id = f.kind == Kind::Table ? formula::ptgTbl : formula::ptgExp;
  return {id, uint8_t(f.firstRow), uint8_t(f.firstRow >> 8), f.firstCol, 0};
}

}  // namespace

bool hasUncalculated(const SheetFormulas& formulas) {
  for (const auto& [key, entry] : formulas.cells()) {
    // A cell without a formula of its own is looked up through its group; a null result means the
    // group is gone, and the cell is passed over.
    const FormulaSource* f = entry.own ? entry.own.get() : formulas.find(key);
    if (f && !f->calculated) return true;
  }
  return false;
}

const FormulaCells::Group& FormulaCells::groupOf(const FormulaSource& f) {
  // The group is translated at its first cell only; later cells get the stored outcome, failures
  // included. References into an unordered_map survive later insertions, so the returned one stays
  // valid.
  auto [it, made] = groups_.try_emplace(&f);
  Group& g = it->second;
  if (!made) return g;
  // An array formula or data table is written at its first cell, which must still hold it;
  // a shared formula is written expanded at each of its cells.
  if (f.kind != Kind::Shared && formulas_.find(keyOf(f.firstRow, f.firstCol)) != &f) {
    // Only the reason is set here, so a new Group has to start out as not ok.
    g.reason = FormulasAsValues::kDangling;
    return g;
  }
  g = links_.translate(f);
  // 14 is the fixed part of an ARRAY record, as writeGroupRecord() lays it out.
  if (g.ok && 14 + g.tokens.size() + g.extra.size() > kMaxRecordData) {
    g.ok = false;
    g.reason = FormulasAsValues::kTooLong;
  }
  return g;
}

bool FormulaCells::write(const StoredCellRef& cell, const CellValue& value) {
  if (value.kind == CellValue::Kind::Unreadable) return false;  // the caller refuses it
  const uint32_t row = uint32_t(cell.row()), col = uint32_t(cell.col());
  const uint32_t key = keyOf(row, col);
  auto entry = formulas_.cells().find(key);
  if (entry == formulas_.cells().end()) return false;
  const FormulaSource* f = formulas_.find(key);
  // Each refusal from here on is counted once per cell, not once per group; the two returns above
  // count nothing.
  auto asValue = [&](const std::string& why) {
    lost_.count(why);
    return false;
  };
  if (!f) return asValue(FormulasAsValues::kDangling);
  static const std::vector<uint8_t> none;
  if (f->kind == Kind::Array || f->kind == Kind::Table) {
    // The pointer only makes sense for a cell inside the group's range that holds no formula of
    // its own.
    if (entry->second.own || !covers(*f, row, col)) return asValue(FormulasAsValues::kDangling);
    const Group& g = groupOf(*f);
    if (!g.ok) return asValue(g.reason);
    writeFormula(cell, value, *f, pointerTo(*f), none);
    return true;
  }
  formula::Translation t;
  if (f->kind == Kind::Shared) {
    const Group& g = groupOf(*f);
    if (!g.ok) return asValue(g.reason);
    // The group's tokens stay relative in groups_; each cell expands its own copy from them.
    auto expanded = expandedAt(g.tokens, SharedBase{uint16_t(row), uint8_t(col)});
    if (!expanded) return asValue(FormulasAsValues::kDamaged);
    t.tokens = std::move(*expanded);
    t.extra = g.extra;
  } else {
    t = links_.translate(*f);
    if (!t.ok) return asValue(t.reason);
  }
  // An empty token list expands without an error, so it is caught here.
  if (t.tokens.empty()) return asValue(FormulasAsValues::kDamaged);
  // FORMULA has a fixed part of 22 bytes against 14 for ARRAY, so a shared formula that passed
  // groupOf() can still be too long here.
  if (kFormulaHead + t.tokens.size() + t.extra.size() > kMaxRecordData)
    return asValue(FormulasAsValues::kTooLong);
  writeFormula(cell, value, *f, t.tokens, t.extra);
  return true;
}

void FormulaCells::writeFormula(const StoredCellRef& cell, const CellValue& value,
                                const FormulaSource& f, const std::vector<uint8_t>& tokens,
                                const std::vector<uint8_t>& extra) {
  // The cached result: a number, or 8 bytes tagged by FF FF at their end.
  uint8_t result[8] = {0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
  std::u16string_view text;
  const bool calculated = f.calculated;
  if (!calculated) {
    result[0] = 3;  // an empty text, recalculated when the file is opened
  } else {
    switch (value.kind) {
      case CellValue::Kind::Number:
        // The number takes all 8 bytes, FF FF included. A double ending in FF FF is a NaN, so no
        // finite number reads as a tagged result.
        std::memcpy(result, &value.number, 8);
        break;
      case CellValue::Kind::Text:
        // An index outside the string table leaves the text empty, and the result is then tagged
        // 3.
        if (value.stringIndex >= 0 && size_t(value.stringIndex) < strings_.size())
          text = strings_.Get(value.stringIndex);
        // Tag 0 announces a STRING record, which is written below exactly when the text is not
        // empty; the two conditions have to agree.
        result[0] = text.empty() ? 3 : 0;
        break;
      case CellValue::Kind::Boolean:
        result[0] = 1, result[2] = value.isTrue() ? 1 : 0;
        break;
      case CellValue::Kind::Error:
        result[0] = 2, result[2] = value.errorCode;
        break;
      default:  // blank: the empty text
        result[0] = 3;
        break;
    }
  }
  const uint16_t flags = calculated ? 0 : kAlwaysCalc;
  const uint16_t row = uint16_t(cell.row()), col = uint16_t(cell.col());
  const uint16_t xf = uint16_t(cell.formatIndex());
  out_.record(kFormula, kFormulaHead + tokens.size() + extra.size(), [&](RecordWriter& r) {
    r.u16(row).u16(col).u16(xf).bytes(result, 8).u16(flags).u32(0);
    // The count covers the tokens alone; the extra data follows them uncounted but is part of the
    // record length.
    r.u16(uint16_t(tokens.size())).bytes(tokens.data(), tokens.size());
    r.bytes(extra.data(), extra.size());
  });
  // ARRAY or TABLE comes directly after the first cell's FORMULA and before any STRING. The at()
  // relies on write() having called groupOf() for this formula.
  if ((f.kind == Kind::Array || f.kind == Kind::Table) && row == f.firstRow && col == f.firstCol)
    writeGroupRecord(f, groups_.at(&f));
  if (!text.empty()) {
    requireFits(text.size(), 0xFFFF, "formula result", text);
    ContinuedRecord s(out_, kString);
    s.u16(uint16_t(text.size()));
    s.u8(1);
    s.chars(text);
    s.close();
  }
}

void FormulaCells::writeGroupRecord(const FormulaSource& f, const Group& g) {
  // A data table is described by its range and input cells alone; its translated tokens are not
  // written.
  if (f.kind == Kind::Table) {
    const FormulaSource::TableInputs& t = f.table;
    out_.record(kTable, 16, [&](RecordWriter& r) {
      r.u16(f.firstRow).u16(f.lastRow).u8(f.firstCol).u8(f.lastCol);
      r.u16(uint16_t(t.flags | (f.calculated ? 0 : kAlwaysCalc)));
      r.u16(t.rowInputRow).u16(t.rowInputCol).u16(t.colInputRow).u16(t.colInputCol);
    });
    return;
  }
  // The length must equal what the lambda writes: 2+2+1+1 for the range, 2 flags, 4 zero bytes and
  // 2 for the token count make 14.
  out_.record(kArray, 14 + g.tokens.size() + g.extra.size(), [&](RecordWriter& r) {
    r.u16(f.firstRow).u16(f.lastRow).u8(f.firstCol).u8(f.lastCol);
    r.u16(f.calculated ? 0 : kAlwaysCalc).u32(0).u16(uint16_t(g.tokens.size()));
    r.bytes(g.tokens.data(), g.tokens.size()).bytes(g.extra.data(), g.extra.size());
  });
}

}  // namespace kelda::biff
