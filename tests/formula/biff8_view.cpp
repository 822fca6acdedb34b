/*
 * Answers a formula translation's requests for sheets and names with BIFF8 indexes, and records
 * what it hands out in view_, so that links() can later resolve the translated tokens. Sheet
 * requests find or add a book and its sheets, then end in entry(), which turns a book and range
 * into one shared index. External names are looked up in the links that were read, and their book
 * is copied over once. An empty answer means that the reference can't be expressed.
 */
#include "tests/formula/biff8_view.h"

namespace kelda::test {

// Book 0 is the workbook itself, which ownSheets relies on. The links are kept by reference in
// read_, so they must outlive this object.
Biff8View::Biff8View(const FormulaLinks& read) : read_(read) {
  view_.tabs = read.tabs;
  view_.definedNames = read.definedNames;
  view_.books.push_back({ExternalBook::Kind::Self, {}, {}, {}, {}});
}

// Equal ranges share one entry; entries are never removed or reordered, so an index handed out
// stays valid.
uint16_t Biff8View::entry(uint16_t book, uint16_t first, uint16_t last) {
  for (size_t i = 0; i < view_.sheetRanges.size(); ++i) {
    const SheetRange& r = view_.sheetRanges[i];
    if (r.book == book && r.first == first && r.last == last) return uint16_t(i);
  }
  view_.sheetRanges.push_back({book, first, last});
  return uint16_t(view_.sheetRanges.size() - 1);
}

uint16_t Biff8View::sheetOf(ExternalBook& book, std::u16string_view name) {
  for (size_t i = 0; i < book.sheets.size(); ++i)
    if (book.sheets[i] == name) return uint16_t(i);
  book.sheets.emplace_back(name);
  return uint16_t(book.sheets.size() - 1);
}

std::optional<uint16_t> Biff8View::ownSheets(uint16_t first, uint16_t last) {
  // The two markers are no positions and must fill both ends. Otherwise both ends must be existing
  // tabs: with three tabs, 0 to 2 is accepted and 1 to 3 refused.
  const bool special = first == kWholeBook || first == kDeletedSheet;
  if (special ? last != first : (first >= view_.tabs.size() || last >= view_.tabs.size()))
    return std::nullopt;
  return entry(0, first, last);
}

std::optional<uint16_t> Biff8View::externalSheets(std::u16string_view book,
                                                  std::u16string_view first,
                                                  std::u16string_view last) {
  size_t b = 0;
  while (b < view_.books.size() &&
         !(view_.books[b].kind == ExternalBook::Kind::External && view_.books[b].path == book))
    ++b;
  if (b == view_.books.size()) {
    // The file name is what follows the last slash or backslash, or the whole text if there is
    // none.
    const size_t slash = book.find_last_of(u"\\/");
    const std::u16string_view file =
        slash == std::u16string_view::npos ? book : book.substr(slash + 1);
    view_.books.push_back(
        {ExternalBook::Kind::External, std::u16string(book), std::u16string(file), {}, {}});
  }
  if (first.empty()) return entry(uint16_t(b), kWholeBook, kWholeBook);
  // Taken only after the push_back above, which may move the books in memory.
  ExternalBook& eb = view_.books[b];
  const uint16_t f = sheetOf(eb, first), l = sheetOf(eb, last.empty() ? first : last);
  return entry(uint16_t(b), f, l);
}

std::optional<uint16_t> Biff8View::definedName(uint16_t index) {
  // Name indexes count from 1, so 0 names nothing and the last valid index equals the size.
  if (index == 0 || index > read_.definedNames.size()) return std::nullopt;
  return index;
}

uint16_t Biff8View::namesBook(int64_t readKey, ExternalBook copy) {
  // The stored value is the position the copy is about to take. For a known key nothing is added
  // and the earlier book is used.
  auto [it, added] = namesBooks_.try_emplace(readKey, uint16_t(view_.books.size()));
  if (added) view_.books.push_back(std::move(copy));
  return it->second;
}

std::optional<std::pair<uint16_t, uint16_t>> Biff8View::externalName(int32_t ref, uint16_t index) {
  if (!read_.sheetRanges.empty() || !read_.books.empty()) {
    if (ref < 0 || size_t(ref) >= read_.sheetRanges.size()) return std::nullopt;
    const SheetRange& r = read_.sheetRanges[size_t(ref)];
    if (r.book >= read_.books.size()) return std::nullopt;
    const ExternalBook& b = read_.books[r.book];
    if (b.kind == ExternalBook::Kind::Self) {
      const auto ixti = ownSheets(kWholeBook, kWholeBook);
      const auto name = definedName(index);
      if (!ixti || !name) return std::nullopt;
      return std::pair{*ixti, *name};
    }
    if (index == 0 || index > b.names.size()) return std::nullopt;
    // The copy keeps the order of sheets and names, so the range and the name index carry over
    // unchanged.
    return std::pair{entry(namesBook(r.book, b), r.first, r.last), index};
  }
  // Without BIFF8 tables the reference counts EXTERNSHEETs from 1 and its sign is dropped: 2 and
  // -2 both mean externSheets[1]. Widening first keeps the negation of the smallest int32_t from
  // overflowing.
  const size_t i = size_t(ref < 0 ? -int64_t(ref) : ref);
  if (i == 0 || i > read_.externSheets.size()) return std::nullopt;
  const ExternSheet& e = read_.externSheets[i - 1];
  if (index == 0 || index > e.names.size()) return std::nullopt;
  ExternalBook copy;
  copy.kind = e.kind == ExternSheet::Kind::External ? ExternalBook::Kind::External
                                                    : ExternalBook::Kind::AddIn;
  copy.fileName = copy.path = e.book;
  copy.names = e.names;
  // The negated key can't meet a BIFF8 book number, which is 0 or more.
  return std::pair{entry(namesBook(-int64_t(i), std::move(copy)), kWholeBook, kWholeBook), index};
}

}  // namespace kelda::test
