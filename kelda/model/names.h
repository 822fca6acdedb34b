#pragma once
// The workbook's defined names in file order (the order formulas count them in): the
// keyed-collection members, a string index matching a name without regard to case
// ("Sheet1!Name" for a name local to Sheet1), and Add(Name, RefersTo) defining a name
// from text, as Excel's Names.Add does.
#include "kelda/model/name.h"
#include "kelda/platform/automation/keyed_collection.h"

namespace kelda {

class CXLSReadWrite;

class CNames final : public KeyedCollection<CNames, CName> {
 public:
  CNames() = default;  // free-standing (an enumerator's clone)
  CNames(automation::Object* owner, CXLSReadWrite* workbook)
      : KeyedCollection(owner), workbook_(workbook) {}
  // A name a host still holds no longer follows the workbook.
  ~CNames() override;

  // ---- automation members ----
  // Add(Name, RefersTo[, Visible]): defines the name ("Rate", or "Sheet1!Rate" for a name
  // local to Sheet1) as the formula ("=Sheet1!$A$1:$B$4", or a constant without '='),
  // replacing the formula of a name already defined so; returns its position.
  // E_INVALIDARG for a name Excel refuses, a sheet the workbook does not hold, or a formula
  // that does not compile (naming the position and what was expected). Add(Name object[,
  // key]) is the collection's find-or-append.
  int32_t Add(const automation::Variant& name, const automation::Variant& refersTo,
              const automation::Variant& visible);

  // ---- C++ API ----
  int32_t define(std::u16string_view name, std::u16string_view refersTo, bool visible = true);

  const automation::DispatchTable& dispatchTable() const override;

  // Keyed-collection hook.
  bool matchesKey(const CName& n, std::u16string_view key) const;
  void onRemoved(CName& n) { n.setWorkbook(nullptr); }

 private:
  CXLSReadWrite* workbook_ = nullptr;
};

}  // namespace kelda
