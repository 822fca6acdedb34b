#pragma once
// What the formatting suites share: a control with its default tables, and a check
// that members answer by name and DISPID with their defaults.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/dispatch.h"

namespace kelda::test {

// A control; with init, InitContent has filled its tables and reloaded the palette.
struct Book {
  Ref<IDispatch> ctl = create(u"Kelda.KeldaCtrl.2");
  explicit Book(bool init = true) {
    if (init) invoke(ctl.get(), u"InitContent");
  }
  Ref<IDispatch> table(std::u16string_view name) { return invoke(ctl.get(), name).object(); }
  int32_t count(std::u16string_view name) { return invoke(table(name).get(), u"Count").asInt(); }
  int32_t color(int32_t index) { return invoke(ctl.get(), u"Colors", {I(index)}).asInt(); }
  void setColor(int32_t index, int32_t rgb) { put(ctl.get(), u"Colors", I(rgb), {I(index)}); }
};

// One property: its DISPID, the value a new object reads, and a value that an
// assignment stores and reads back (none: not assigned here).
struct MemberCase {
  std::u16string_view name;
  DISPID id;
  Variant initial;
  Variant assigned = Variant();
};

inline std::string narrow(std::u16string_view s) {
  return std::string(s.begin(), s.end());
}

inline void expectMembers(IDispatch* object, const std::vector<MemberCase>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(narrow(c.name));
    EXPECT_EQ(idOf(object, c.name), c.id);
    Call get = invokeId(object, c.id, DISPATCH_PROPERTYGET);
    ASSERT_TRUE(get.ok());
    EXPECT_TRUE(get.result == c.initial) << "type " << get.result.type();
    if (c.assigned.isEmpty()) continue;
    ASSERT_TRUE(put(object, c.name, c.assigned).ok());
    EXPECT_TRUE(invokeId(object, c.id, DISPATCH_PROPERTYGET).result == c.assigned);
  }
}

// The DISPIDs every keyed collection of the workbook answers to.
inline void expectCollectionIds(IDispatch* collection) {
  const std::pair<std::u16string_view, DISPID> ids[] = {
      {u"Item", DISPID_VALUE}, {u"Count", 1}, {u"Add", 2},
      {u"Remove", 3},          {u"Clear", 4}, {u"_NewEnum", DISPID_NEWENUM}};
  for (const auto& [name, id] : ids) EXPECT_EQ(idOf(collection, name), id) << narrow(name);
  EXPECT_EQ(put(collection, u"Count", I(1)).scode, CTL_E_SETNOTSUPPORTED);
}

}  // namespace kelda::test
