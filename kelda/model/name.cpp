/*
 * Compares names without regard to case and works out what a defined name says now. RefersTo and
 * Sheet ask the workbook through book_ and fall back on the text kept in f_ when there is no
 * workbook or its tables do not help. That pointer is not owned, so whoever sets it must reset it
 * before the workbook goes.
 */
#include "kelda/model/name.h"

#include "kelda/ids.h"
#include "kelda/model/formula_renderer.h"
#include "kelda/model/sheet_tabs.h"
#include "kelda/model/workbook.h"

namespace kelda {

namespace {

char16_t folded(char16_t c) {
  // Covers a-z and the Latin-1 letters, 32 above their capitals: 0xE9 becomes 0xC9. 0xF7 is the
  // division sign, and 0xFF has no capital in that range. Other characters must match exactly.
  if ((c >= u'a' && c <= u'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7)) return char16_t(c - 32);
  return c;
}

}  // namespace

bool sameName(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (folded(a[i]) != folded(b[i])) return false;
  return true;
}

std::u16string CName::RefersTo() const {
  if (!book_ || !source_ || source_->tokens.empty() || !book_->formulaLinks.renderer)
    return f_.refersTo;
  return book_->formulaLinks.renderer->nameFormula(*book_, *source_).text;
}

std::u16string CName::Sheet() const {
  if (!book_ || f_.sheetIndex < 0) return f_.sheet;
  const std::vector<std::u16string>& tabs = book_->formulaLinks.tabs;
  const size_t tab = size_t(f_.sheetIndex);
  // SetSheet changes f_.sheet but not sheetIndex, so a mismatch with the tab's file name means the
  // index no longer describes this sheet and the kept text wins.
  if (tab >= tabs.size() || f_.sheet != tabs[tab]) return f_.sheet;
  const std::vector<int32_t> now = sheetsByTab(*book_);
  return now[tab] < 0 ? f_.sheet : book_->worksheets.at(size_t(now[tab]))->Name();
}

// book_ is not copied, so the clone answers from its kept text until it is given a workbook.
Ref<CName> CName::clone() const {
  Ref<CName> copy = make<CName>();
  copy->f_ = f_;
  copy->source_ = source_;
  return copy;
}

const automation::DispatchTable& CName::dispatchTable() const {
  using namespace automation;
  using C = CName;
  using F = CName::Fields;
  static const DispatchTable table(IID_IName, u"IName",
                                   {
                                       field<&C::f_, &F::name>(1, u"Name"),
                                       prop<&C::RefersTo, &C::SetRefersTo>(2, u"RefersTo"),
                                       field<&C::f_, &F::visible>(3, u"Visible"),
                                       prop<&C::Sheet, &C::SetSheet>(4, u"Sheet"),
                                   });
  return table;
}

}  // namespace kelda
