#include "kelda/biff/formula/workbook_formulas.h"

#include "kelda/biff/codecs.h"
#include "kelda/biff/formula/decompiler.h"
#include "kelda/model/sheet_formulas.h"
#include "kelda/model/sheet_tabs.h"
#include "kelda/model/workbook.h"

namespace kelda::biff::formula {

namespace {

// These two are markers, not positions, so they are tested before a value is used as an index into
// the sheet tables.
constexpr uint16_t kWholeBook = 0xFFFE, kDeletedSheet = 0xFFFF;

}  // namespace

// The context refers to the book and its links without copying them, so it must not outlive them.
// Positions found once are kept, so sheets must not be moved or removed while it is in use.
WorkbookContext::WorkbookContext(const CXLSReadWrite& book)
    : links_(book.formulaLinks), book_(&book) {}

// Needs book_, which the callers check first. If the sheet read at tab 0 was moved behind those of
// tabs 1 and 2, asking for tab 2 finds tab 0 at place 2, so the map is used and gives 1.
int32_t WorkbookContext::positionOf(uint16_t tab) const {
  // Most sheets are where they were read: the sheet there when it is the one, else all
  // of them found once (a sheet's tab is its own, as sheets do not share their cells).
  const CWorksheets& sheets = book_->worksheets;
  if (tab < sheets.size() && sheets.at(tab)->cells().store().formulas().tab() == tab) return tab;
  // A flag of its own, rather than now_.empty(), records that the map was made, so an empty map is
  // not built again.
  if (!found_) {
    now_ = sheetsByTab(*book_);
    found_ = true;
  }
  return tab < now_.size() ? now_[tab] : -1;
}

// An empty result stands both for a tab out of range and for a removed sheet; definedName falls
// back on the name as read when it gets one.
std::u16string WorkbookContext::tab(uint16_t i) const {
  if (i >= links_.tabs.size()) return u"";
  // unkeptTabs may be shorter than tabs; a tab beyond its end counts as kept. A flagged tab is not
  // looked up among the present sheets and has only the name it was read with.
  if (!book_ || (i < links_.unkeptTabs.size() && links_.unkeptTabs[i])) return links_.tabs[i];
  const int32_t at = positionOf(i);
  return at < 0 ? u"" : book_->worksheets.at(size_t(at))->Name();
}

// A tab out of range gives a default SheetSpan, which is kept apart from Deleted, the answer for a
// sheet that was there and was removed.
SheetSpan WorkbookContext::ownSheets(uint16_t first, uint16_t last) const {
  if (first >= links_.tabs.size() || last >= links_.tabs.size()) return {};
  auto unkept = [&](uint16_t t) { return t < links_.unkeptTabs.size() && links_.unkeptTabs[t]; };
  if (!book_ || unkept(first) || unkept(last))
    return {SheetSpan::Kind::Sheets, {}, links_.tabs[first], links_.tabs[last]};
  // As the writer writes them: a removed sheet is #REF!, and a range goes from the first
  // of its two sheets to the last, wherever they are now.
  const int32_t a = positionOf(first), b = first == last ? a : positionOf(last);
  // One missing end is enough to make the whole range deleted. With both present, places 3 and 1
  // give the names of the sheets at 1 and 3, in that order.
  if (a < 0 || b < 0) return {SheetSpan::Kind::Deleted, {}, {}, {}};
  return {SheetSpan::Kind::Sheets,
          {},
          book_->worksheets.at(size_t(std::min(a, b)))->Name(),
          book_->worksheets.at(size_t(std::max(a, b)))->Name()};
}

SheetSpan WorkbookContext::xti(uint16_t ixti) const {
  if (ixti >= links_.sheetRanges.size()) return {};
  const SheetRange& r = links_.sheetRanges[ixti];
  if (r.book >= links_.books.size()) return {};
  const ExternalBook& b = links_.books[r.book];
  // Tested before the kind of book, so that the marker 0xFFFF at either end means a deleted sheet
  // for own and external books alike and is not taken for a sheet index.
  if (r.first == kDeletedSheet || r.last == kDeletedSheet)
    return {SheetSpan::Kind::Deleted, {}, {}, {}};
  switch (b.kind) {
    case ExternalBook::Kind::Self:
      if (r.first == kWholeBook) return {SheetSpan::Kind::Workbook, {}, {}, {}};
      return ownSheets(r.first, r.last);
    case ExternalBook::Kind::External:
      if (r.first == kWholeBook) return {SheetSpan::Kind::Workbook, b.fileName, {}, {}};
      if (r.first >= b.sheets.size() || r.last >= b.sheets.size()) return {};
      return {SheetSpan::Kind::Sheets, b.fileName, b.sheets[r.first], b.sheets[r.last]};
    // Books of the other kinds have no sheets to name, so the reference goes to the book as a
    // whole, without a file name.
    default:
      return {SheetSpan::Kind::Workbook, {}, {}, {}};
  }
}

// The sign of the index chooses the source: negative means this workbook, with the sheets given by
// the two tabs; positive is a 1-based record number, so 3 reads externSheets[2]; 0 refers to
// nothing.
SheetSpan WorkbookContext::externSheet(int16_t index, uint16_t firstTab, uint16_t lastTab) const {
  if (index < 0) {
    // This workbook: the tabs give the sheets.
    if (firstTab == kDeletedSheet || lastTab == kDeletedSheet)
      return {SheetSpan::Kind::Deleted, {}, {}, {}};
    return ownSheets(firstTab, lastTab);
  }
  if (index == 0 || size_t(index) > links_.externSheets.size()) return {};
  const ExternSheet& e = links_.externSheets[size_t(index) - 1];
  switch (e.kind) {
    case ExternSheet::Kind::External:
      if (e.sheet.empty()) return {SheetSpan::Kind::Workbook, e.book, {}, {}};
      return {SheetSpan::Kind::Sheets, e.book, e.sheet, {}};
    case ExternSheet::Kind::Sheet:
      // A sheet of this workbook by name: the sheet of that name when it was read.
      if (book_)
        for (size_t i = 0; i < links_.tabs.size(); ++i)
          if (links_.tabs[i] == e.sheet) return ownSheets(uint16_t(i), uint16_t(i));
      // Reached when there is no workbook to look in or no tab was read under that name; the
      // recorded name is then shown as it stands. A match goes through ownSheets instead, so a
      // sheet renamed since reading shows its new name.
      return {SheetSpan::Kind::Sheets, {}, e.sheet, {}};
    case ExternSheet::Kind::OwnSheet:
      return {SheetSpan::Kind::Workbook, {}, {}, {}};
    default:
      return {SheetSpan::Kind::Deleted, {}, {}, {}};
  }
}

// The index is 1-based. A negative n.sheet leaves the sheet name empty, as for a name not tied to
// a sheet.
std::optional<NameText> WorkbookContext::definedName(uint32_t index) const {
  if (index == 0 || index > links_.definedNames.size()) return std::nullopt;
  const DefinedName& n = links_.definedNames[index - 1];
  std::u16string sheet;
  if (n.sheet >= 0 && size_t(n.sheet) < links_.tabs.size()) {
    sheet = tab(uint16_t(n.sheet));
    if (sheet.empty()) sheet = links_.tabs[size_t(n.sheet)];  // its sheet removed
  }
  return NameText{n.name, {}, n.sheet, sheet};
}

std::optional<NameText> WorkbookContext::externalName(int32_t sheetRef, uint32_t index) const {
  if (index == 0) return std::nullopt;
  const std::vector<ExternalName>* names = nullptr;
  std::u16string book;
  // Which tables are filled decides how sheetRef is read: with ranges or books it is a 0-based
  // index into sheetRanges, otherwise a signed 1-based number of an externSheets record.
  if (!links_.sheetRanges.empty() || !links_.books.empty()) {
    if (sheetRef < 0 || size_t(sheetRef) >= links_.sheetRanges.size()) return std::nullopt;
    const SheetRange& r = links_.sheetRanges[size_t(sheetRef)];
    if (r.book >= links_.books.size()) return std::nullopt;
    const ExternalBook& b = links_.books[r.book];
    // For this workbook's own entry the index counts its defined names, not the names listed under
    // the book.
    if (b.kind == ExternalBook::Kind::Self) return definedName(index);
    names = &b.names;
    if (b.kind == ExternalBook::Kind::External) book = b.fileName;
  } else {
    // Only the size of the number matters here: -3 and 3 both reach externSheets[2]. Widening
    // before the negation keeps the lowest int32_t from overflowing.
    const size_t i = size_t(sheetRef < 0 ? -int64_t(sheetRef) : sheetRef);
    if (i == 0 || i > links_.externSheets.size()) return std::nullopt;
    const ExternSheet& e = links_.externSheets[i - 1];
    names = &e.names;
    if (e.kind == ExternSheet::Kind::External) book = e.book;
  }
  if (index > names->size()) return std::nullopt;
  return NameText{(*names)[index - 1].name, book, -1, {}};
}

std::u16string WorkbookContext::text8(std::span<const uint8_t> bytes) const {
  const std::string_view chars(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return links_.codePage ? decodeByteText(chars, links_.codePage) : decodeByteText(chars);
}

namespace {

// A data table's cells: TABLE(row input, column input), either left out for a
// one-input table.
std::u16string tableText(const FormulaSource::TableInputs& t, Style style, BaseCell base) {
  auto input = [&](uint16_t row, uint16_t col, bool deleted) {
    if (deleted) return std::u16string(u"#REF!");
    CellEnd c;
    c.row = row;
    c.col = col & 0xFF;
    c.rowRelative = c.colRelative = style == Style::A1;  // shown as typed, without $
    c.rowOffset = int32_t(row) - int32_t(base.row);
    c.colOffset = int32_t(c.col) - int32_t(base.col);
    if (style == Style::R1C1) c.rowRelative = c.colRelative = false;
    std::u16string s;
    appendCell(s, c, style);
    return s;
  };
  std::u16string rowInput, colInput;
  // Flag 0x08 means two inputs, 0x04 a single row input, neither a single column input. A single
  // input is stored in the rowInput fields whichever it is, and 0x10 marks it deleted, so flags of
  // 0x10 alone give TABLE(,#REF!).
  if (t.flags & 0x08) {
    rowInput = input(t.rowInputRow, t.rowInputCol, t.flags & 0x10);
    colInput = input(t.colInputRow, t.colInputCol, t.flags & 0x20);
  } else if (t.flags & 0x04) {
    rowInput = input(t.rowInputRow, t.rowInputCol, t.flags & 0x10);
  } else {
    colInput = input(t.rowInputRow, t.rowInputCol, t.flags & 0x10);
  }
  return u"TABLE(" + rowInput + u"," + colInput + u")";
}

FormulaText unreadable(std::string why) {
  return {u"=" + std::u16string(kUnreadable), false, std::move(why)};
}

}  // namespace

}  // namespace kelda::biff::formula

namespace kelda::biff {

using namespace formula;

FormulaText cellFormulaText(const CXLSReadWrite& book, const SheetFormulas& sheet, uint16_t row,
                            uint8_t col, FormulaStyle style, bool spaces) {
  // The column takes the low 8 bits, so row 2, column 3 has key 2 * 256 + 3 = 515. SheetFormulas
  // is searched by this same key below.
  const uint32_t key = uint32_t(row) << 8 | col;
  const FormulaSource* f = sheet.find(key);
  if (!f) {
    // Separates a cell whose formula is lost, which gets the placeholder and a reason, from a cell
    // without a formula, which gets an empty FormulaText.
    if (sheet.dangling(key))
      return unreadable(
          "the cell points to a shared, array or table formula the file does not hold");
    return {};
  }
  const Style s = style == FormulaStyle::A1 ? Style::A1 : Style::R1C1;
  const bool grouped =
      f->kind == FormulaSource::Kind::Array || f->kind == FormulaSource::Kind::Table;
  // Array and table formulas are read at their first cell; Excel shows them in braces.
  const BaseCell base = grouped ? BaseCell{f->firstRow, f->firstCol} : BaseCell{row, col};
  std::u16string text;
  if (f->kind == FormulaSource::Kind::Table) {
    text = tableText(f->table, s, base);
  } else {
    const WorkbookContext context(book);
    Decompiled d = decompile({f->tokens, f->extra},
                             {dialectOf(f->fileFormat), base, s, spaces, sheet.tab()}, context);
    if (!d.ok) return unreadable(std::move(d.diagnostic));
    text = std::move(d.text);
  }
  // Braces are added in A1 style only; in R1C1 style an array or table formula starts with a plain
  // "=".
  if (grouped && style == FormulaStyle::A1) return {u"{=" + text + u"}", true, {}};
  return {u"=" + text, true, {}};
}

namespace {

class WorkbookRenderer final : public FormulaRenderer {
 public:
  FormulaText cellFormula(const CXLSReadWrite& book, const SheetFormulas& sheet, uint16_t row,
                          uint8_t col, FormulaStyle style) const override {
    return cellFormulaText(book, sheet, row, col, style, true);
  }

  FormulaText nameFormula(const CXLSReadWrite& book, const FormulaSource& f) const override {
    const WorkbookContext context(book);
    Decompiled d =
        decompile({f.tokens, f.extra}, {dialectOf(f.fileFormat), {}, Style::A1, true, -1}, context);
    if (!d.ok) return unreadable(std::move(d.diagnostic));
    return {u"=" + d.text, true, {}};
  }
};

}  // namespace

const FormulaRenderer& workbookFormulaRenderer() {
  // The renderer holds no state, so one instance serves every workbook; it lives until the program
  // ends, and links may keep its address.
  static const WorkbookRenderer renderer;
  return renderer;
}

}  // namespace kelda::biff
