#include "kelda/biff/writer/link_table.h"

#include <map>
#include <set>
#include <unordered_set>
#include <utility>

#include "kelda/biff/formula/dialect.h"
#include "kelda/biff/writer/continued_record.h"
#include "kelda/biff/writer/emit.h"
#include "kelda/biff/writer/formula_tokens.h"
#include "kelda/model/sheet_tabs.h"
#include "kelda/model/workbook.h"

namespace kelda::biff {

namespace {

using namespace rec;

constexpr uint16_t kOwnBookSheets = 0x0401, kAddInFunctions = 0x3A01;
constexpr uint16_t kHidden = 0x0001, kBuiltIn = 0x0020;
// EXTERNNAME: an OLE document name or OLE link, which carry no formula, and a DDE link.
constexpr uint16_t kOleNames = 0x0008 | 0x0010, kAutomaticDde = 0x0002;

std::optional<char16_t> builtInCode(std::u16string_view name) {
  for (size_t i = 0; i < std::size(kBuiltInNames); ++i)
    if (kBuiltInNames[i] == name) return char16_t(i);
  return std::nullopt;
}

// A document path in the coded form of SUPBOOK: 0x01, then a drive as 0x01 and its letter,
// a share as 0x05 and its name's length, separators as 0x03, parents as 0x04.
std::u16string codedPath(std::u16string_view path) {
  std::u16string out(1, u'\x01');
  size_t i = 0;
  if (path.size() >= 3 && path[1] == u':' && path[2] == u'\\') {
    out += u'\x01';
    out += path[0];
    i = 3;
  } else if (path.starts_with(u"\\\\")) {
    const size_t end = path.find(u'\\', 2);
    out += u'\x05';
    out += char16_t((end == std::u16string_view::npos ? path.size() : end) - 2);
    i = 2;
  }
  for (; i < path.size(); ++i) {
    if (path.substr(i).starts_with(u"..\\")) {
      out += u'\x04';
      i += 2;
    } else {
      out += path[i] == u'\\' ? u'\x03' : path[i];
    }
  }
  return out;
}

// An XLUnicodeString (count, option 1, UTF-16 units) in a record that may go on in
// CONTINUE records: in the next record when the rest of this one cannot hold it whole;
// only a string longer than a record is cut, the CONTINUE that goes on with it starting
// with the option byte.
void continuedString(ContinuedRecord& r, std::u16string_view s) {
  const size_t whole = 3 + 2 * s.size();
  r.keepTogether(whole < kMaxRecordData ? whole : 5);  // else the head and a character
  r.u16(uint16_t(s.size()));
  r.u8(1);
  r.chars(s);
}

void writeBook(RecordStream& out, const ExternalBook& b, size_t ownSheets) {
  switch (b.kind) {
    case ExternalBook::Kind::Self:
      out.record(kSupBook, 4,
                 [&](RecordWriter& r) { r.u16(uint16_t(ownSheets)).u16(kOwnBookSheets); });
      break;
    case ExternalBook::Kind::AddIn:
      out.record(kSupBook, 4, [](RecordWriter& r) { r.u16(1).u16(kAddInFunctions); });
      break;
    case ExternalBook::Kind::External:
    case ExternalBook::Kind::Link: {
      const std::u16string path =
          b.kind == ExternalBook::Kind::External ? codedPath(b.path) : b.path;
      requireFits(path.size(), 0xFFFF, "external document path", path);
      // A long sheet list goes on in CONTINUE records, each string whole in one record,
      // as readers that join the records and readers that take each string from one
      // record both read it.
      ContinuedRecord r(out, kSupBook);
      r.u16(uint16_t(b.sheets.size()));
      continuedString(r, path);
      for (const auto& s : b.sheets) continuedString(r, s);
      r.close();
      break;
    }
  }
  for (const ExternalName& n : b.names) {
    requireFits(n.name.size(), 255, "external name", n.name);
    // A name of an add-in or another workbook carries a formula; Excel's is #REF!.
    const bool formula = !(n.flags & (kOleNames | kAutomaticDde));
    const size_t length = 7 + 2 * n.name.size() + 1 + (formula ? 4 : 0);
    out.record(kExternName, length, [&](RecordWriter& r) {
      r.u16(n.flags).u16(0).u16(0).u8(uint8_t(n.name.size())).u8(1).utf16(n.name);
      if (formula) r.u16(2).u8(0x1C).u8(0x17);
    });
  }
}

}  // namespace

LinkTable::LinkTable(const CXLSReadWrite& book) : links_(book.formulaLinks) {
  sheetCount_ = book.worksheets.size();
  mapSheets(book);
  collectNames(book);
}

void LinkTable::mapSheets(const CXLSReadWrite& book) {
  sheetNow_ = sheetsByTab(book);
  // Without a SUPBOOK there is no EXTERNSHEET to write, and entries of none name nothing.
  books_ = links_.books;
  if (!books_.empty()) ranges_ = links_.sheetRanges;
  // The EXTERNSHEET records of an earlier version become entries of SUPBOOKs, this
  // workbook's first, as Excel orders them.
  if (books_.empty() && !links_.externSheets.empty()) books_.push_back({});
  for (SheetRange& r : ranges_) {
    if (r.book >= books_.size() || books_[r.book].kind != ExternalBook::Kind::Self) continue;
    if (r.first >= kWholeBook || r.last >= kWholeBook) continue;
    const int32_t first = sheetNow(r.first), last = sheetNow(r.last);
    if (first < 0 || last < 0) {
      r.first = r.last = kDeletedSheet;
      continue;
    }
    r.first = uint16_t(std::min(first, last));
    r.last = uint16_t(std::max(first, last));
  }
  for (size_t i = 0; i < ranges_.size(); ++i)
    rangeIndex_.emplace(std::tuple{ranges_[i].book, ranges_[i].first, ranges_[i].last},
                        uint16_t(i));
}

int32_t LinkTable::sheetNow(int32_t tab) const {
  return tab >= 0 && size_t(tab) < sheetNow_.size() ? sheetNow_[size_t(tab)] : -1;
}

void LinkTable::collectNames(const CXLSReadWrite& book) {
  // The workbook's names as they are now, each once per scope; a sheet-local name goes with
  // its sheet, and away with it.
  std::map<std::pair<int32_t, std::u16string>, uint32_t> written;  // read scope, name
  std::set<std::pair<int32_t, std::u16string>> scopes;             // written itab, name
  for (size_t i = 0; i < book.names.size(); ++i) {
    const CName& n = *book.names.at(i);
    const CName::Fields& f = n.fields();
    int32_t now = -1;
    if (f.sheetIndex >= 0) {
      // A name goes with its sheet through renames and moves, and away with it; one whose
      // sheet a host set by name to another sheet goes with that one.
      now = sheetNow(f.sheetIndex);
      const bool asRead =
          size_t(f.sheetIndex) < links_.tabs.size() && f.sheet == links_.tabs[size_t(f.sheetIndex)];
      if (!asRead && (now < 0 || book.worksheets.at(size_t(now))->Name() != f.sheet)) {
        now = -1;
        for (size_t s = 0; s < book.worksheets.size() && now < 0; ++s)
          if (book.worksheets.at(s)->Name() == f.sheet) now = int32_t(s);
      }
      if (now < 0) continue;
    }
    if (f.name.empty() || !scopes.insert({now + 1, f.name}).second) continue;
    names_.push_back({&n, f.name, !f.visible, uint16_t(now + 1)});
    written.emplace(std::pair{f.sheetIndex, f.name}, uint32_t(names_.size()));
  }
  // The read names the tokens count, mapped to where they are written; the hidden
  // placeholders of later Excel functions, which the collection does not show, are kept.
  nameIndex_.assign(links_.definedNames.size(), 0);
  for (size_t i = 0; i < links_.definedNames.size(); ++i) {
    const DefinedName& d = links_.definedNames[i];
    auto it = written.find({d.sheet, d.name});
    if (it != written.end()) {
      nameIndex_[i] = it->second;
    } else if (d.name.starts_with(u"_xlfn.") && scopes.insert({0, d.name}).second) {
      names_.push_back({nullptr, d.name, true, 0});
      nameIndex_[i] = uint32_t(names_.size());
      written.emplace(std::pair{d.sheet, d.name}, uint32_t(names_.size()));
    }
  }
}

void LinkTable::prepare(const CXLSReadWrite& book) {
  std::unordered_set<const FormulaSource*> seen;
  auto once = [&](const FormulaSource* f) {
    if (f && seen.insert(f).second) translate(*f);
  };
  for (size_t i = 0; i < book.worksheets.size(); ++i) {
    const SheetFormulas& formulas = book.worksheets.at(i)->cells().store().formulas();
    for (const auto& [key, entry] : formulas.cells())
      once(entry.own ? entry.own.get() : formulas.find(key));
  }
  for (const WrittenName& n : names_)
    if (n.name) once(n.name->source().get());
  frozen_ = true;
}

formula::Translation LinkTable::translate(const FormulaSource& source) {
  biff8_ = formula::dialectOf(source.fileFormat) == formula::Dialect::Biff8;
  return formula::toBiff8(source, links_, *this);
}

std::optional<uint16_t> LinkTable::bookOf(ExternalBook::Kind kind, std::u16string_view path) {
  // Another workbook is the one at the same path: a file of the same name in another
  // folder is another workbook. The same path read twice (two SUPBOOKs) is one workbook,
  // whose sheets are found by name in the first.
  for (size_t i = 0; i < books_.size(); ++i)
    if (books_[i].kind == kind && (kind != ExternalBook::Kind::External || books_[i].path == path))
      return uint16_t(i);
  if (frozen_ || books_.size() >= 0xFFFF) return std::nullopt;
  ExternalBook b;
  b.kind = kind;
  b.path = std::u16string(path);
  const size_t slash = b.path.find_last_of(u"\\/");
  b.fileName = slash == std::u16string::npos ? b.path : b.path.substr(slash + 1);
  books_.push_back(std::move(b));
  return uint16_t(books_.size() - 1);
}

std::optional<uint16_t> LinkTable::entry(uint16_t book, uint16_t first, uint16_t last) {
  auto it = rangeIndex_.find({book, first, last});
  if (it != rangeIndex_.end()) return it->second;
  if (frozen_ || ranges_.size() >= 0xFFFF) return std::nullopt;
  ranges_.push_back({book, first, last});
  rangeIndex_.emplace(std::tuple{book, first, last}, uint16_t(ranges_.size() - 1));
  return uint16_t(ranges_.size() - 1);
}

std::optional<uint16_t> LinkTable::ownSheets(uint16_t first, uint16_t last) {
  const auto self = bookOf(ExternalBook::Kind::Self, {});
  if (!self) return std::nullopt;
  if (first == kWholeBook) return entry(*self, kWholeBook, kWholeBook);
  const int32_t a = first == kDeletedSheet ? -1 : sheetNow(first);
  const int32_t b = last == kDeletedSheet ? -1 : sheetNow(last);
  if (a < 0 || b < 0) return entry(*self, kDeletedSheet, kDeletedSheet);
  return entry(*self, uint16_t(std::min(a, b)), uint16_t(std::max(a, b)));
}

std::optional<uint16_t> LinkTable::externalSheets(std::u16string_view book,
                                                  std::u16string_view first,
                                                  std::u16string_view last) {
  const auto b = bookOf(ExternalBook::Kind::External, book);
  if (!b) return std::nullopt;
  if (first.empty() && last.empty()) return entry(*b, kWholeBook, kWholeBook);
  auto sheet = [&](std::u16string_view name) -> std::optional<uint16_t> {
    std::vector<std::u16string>& sheets = books_[*b].sheets;
    for (size_t i = 0; i < sheets.size(); ++i)
      if (sheets[i] == name) return uint16_t(i);
    if (frozen_ || sheets.size() >= kWholeBook) return std::nullopt;
    sheets.emplace_back(name);
    return uint16_t(sheets.size() - 1);
  };
  const auto i = sheet(first), j = sheet(last);
  if (!i || !j) return std::nullopt;
  return entry(*b, *i, *j);
}

std::optional<uint16_t> LinkTable::definedName(uint16_t index) {
  const uint32_t written = index >= 1 && index <= nameIndex_.size() ? nameIndex_[index - 1] : 0;
  if (written == 0 || written > 0xFFFF) return std::nullopt;
  return uint16_t(written);
}

std::optional<uint16_t> LinkTable::externalNameIndex(uint16_t book, const ExternalName& name) {
  std::vector<ExternalName>& names = books_[book].names;
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i].name == name.name) return uint16_t(i + 1);
  if (frozen_ || names.size() >= 0xFFFE) return std::nullopt;
  names.push_back(name);
  return uint16_t(names.size());
}

std::optional<std::pair<uint16_t, uint16_t>> LinkTable::externalName(int32_t readSheetRef,
                                                                     uint16_t index) {
  if (biff8_) {
    // The read entries and SUPBOOKs keep their places; a name of this workbook is a NAME.
    if (readSheetRef < 0 || size_t(readSheetRef) >= links_.sheetRanges.size() ||
        size_t(readSheetRef) >= ranges_.size())
      return std::nullopt;
    const uint16_t ixti = uint16_t(readSheetRef);
    const uint16_t book = links_.sheetRanges[ixti].book;
    if (book >= links_.books.size()) return std::nullopt;
    if (links_.books[book].kind == ExternalBook::Kind::Self) {
      const auto written = definedName(index);
      if (!written) return std::nullopt;
      return std::pair{ixti, *written};
    }
    if (index == 0 || index > links_.books[book].names.size()) return std::nullopt;
    return std::pair{ixti, index};
  }
  // BIFF5/BIFF7: the name under an EXTERNSHEET record: of another workbook, or an add-in
  // function.
  if (readSheetRef <= 0 || size_t(readSheetRef) > links_.externSheets.size()) return std::nullopt;
  const ExternSheet& e = links_.externSheets[size_t(readSheetRef) - 1];
  if (index == 0 || index > e.names.size()) return std::nullopt;
  const auto b = e.kind == ExternSheet::Kind::External
                     ? bookOf(ExternalBook::Kind::External, documentPath(e))
                     : bookOf(ExternalBook::Kind::AddIn, {});
  if (!b) return std::nullopt;
  const auto n = externalNameIndex(*b, e.names[index - 1]);
  const auto x = entry(*b, kWholeBook, kWholeBook);
  if (!n || !x) return std::nullopt;
  return std::pair{*x, *n};
}

void LinkTable::writeName(RecordStream& out, const WrittenName& n, FormulasAsValues& lost) {
  const std::optional<char16_t> code =
      n.name && n.name->fields().builtIn ? builtInCode(n.text) : std::nullopt;
  const std::u16string text = code ? std::u16string(1, *code) : n.text;
  requireFits(text.size(), 255, "defined name", text);
  formula::Translation formula;
  const FormulaSource* source = n.name ? n.name->source().get() : nullptr;
  if (source && !source->tokens.empty()) {
    formula = translate(*source);
    if (formula.ok) {
      auto named = inNameForm(formula.tokens);
      if (named) {
        formula.tokens = std::move(*named);
      } else {
        formula.ok = false;
        formula.reason = FormulasAsValues::kDamaged;
      }
    }
    if (formula.ok && formula.tokens.size() > 0xFFFF) {
      formula.ok = false;
      formula.reason = FormulasAsValues::kTooLong;
    }
    if (!formula.ok) {
      ++lost.names[formula.reason];
      formula.tokens.clear();
      formula.extra.clear();
    }
  }
  const uint16_t flags = uint16_t((n.hidden ? kHidden : 0) | (code ? kBuiltIn : 0));
  // The name is in the record itself; a long formula goes on in CONTINUE records.
  ContinuedRecord r(out, kName);
  r.u16(flags);
  r.u8(0);
  r.u8(uint8_t(text.size()));
  r.u16(uint16_t(formula.tokens.size()));
  r.u16(0);
  r.u16(n.itab);
  r.u32(0);
  r.u8(1);
  r.chars(text);
  r.bytes(formula.tokens.data(), formula.tokens.size());
  r.bytes(formula.extra.data(), formula.extra.size());
  r.close();
}

void LinkTable::write(RecordStream& out, FormulasAsValues& lost) {
  for (const ExternalBook& b : books_) writeBook(out, b, sheetCount_);
  if (!books_.empty()) {
    ContinuedRecord table(out, kExternSheet);
    table.u16(uint16_t(ranges_.size()));
    for (const SheetRange& r : ranges_) {
      table.u16(r.book);
      table.u16(r.first);
      table.u16(r.last);
    }
    table.close();
  }
  for (const WrittenName& n : names_) writeName(out, n, lost);
}

}  // namespace kelda::biff
