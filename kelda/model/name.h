#pragma once
// One defined name of the workbook (a NAME record): its name, the formula it refers to
// as text, whether it is shown, and the sheet it belongs to (none for a workbook-wide
// name). Built-in names (Print_Area, Print_Titles, _FilterDatabase ...) have their
// English names. At once an automation object and the stored element of Names.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "kelda/model/formula_source.h"
#include "kelda/platform/automation/field.h"
#include "kelda/platform/automation/object_safety.h"

namespace kelda {

class CXLSReadWrite;

// Whether two sheet or defined names are the same name: Excel compares them without
// regard to case.
bool sameName(std::u16string_view a, std::u16string_view b);

// The English names of the built-in names, by the one-character code a NAME record
// stores for each.
inline constexpr std::u16string_view kBuiltInNames[] = {
    u"Consolidate_Area", u"Auto_Open",       u"Auto_Close",   u"Extract",         u"Database",
    u"Criteria",         u"Print_Area",      u"Print_Titles", u"Recorder",        u"Data_Form",
    u"Auto_Activate",    u"Auto_Deactivate", u"Sheet_Title",  u"_FilterDatabase",
};

class CName final : public automation::SafeObject {
 public:
  struct Fields {
    std::u16string name;
    std::u16string refersTo;  // "=Sheet1!$A$1"; empty for a name without a formula
    bool visible = true;
    std::u16string sheet;     // the sheet of a sheet-local name, else empty
    int32_t sheetIndex = -1;  // its 0-based position among the file's sheets, else -1
    bool builtIn = false;
    bool operator==(const Fields&) const = default;
  };

 private:
  Fields f_;
  std::shared_ptr<const FormulaSource> source_;
  const CXLSReadWrite* book_ = nullptr;

 public:
  // ---- automation members ----
  KELDA_FIELD(Name, f_.name);
  // The formula as text: made from its tokens as the workbook is now (its sheets renamed,
  // moved or removed: #REF!), else the text kept; a text a host assigns is kept as given.
  std::u16string RefersTo() const;
  void SetRefersTo(const std::u16string& text) {
    f_.refersTo = text;
    book_ = nullptr;
  }
  KELDA_FIELD(Visible, f_.visible);
  // The sheet of a sheet-local name as it is named now: a name read with its sheet follows
  // the sheet's renames, as RefersTo and the written file do; one a host set is kept as given.
  std::u16string Sheet() const;
  void SetSheet(const std::u16string& sheet) { f_.sheet = sheet; }

  // ---- C++ API ----
  std::u16string Key() const { return f_.name; }
  void SetKey(const std::u16string& v) { f_.name = v; }
  Fields& fields() { return f_; }
  const Fields& fields() const { return f_; }
  // The tokens, as read or as compiled from the text a host gave.
  const std::shared_ptr<const FormulaSource>& source() const { return source_; }
  void setSource(std::shared_ptr<const FormulaSource> s) { source_ = std::move(s); }
  // The workbook whose formula links the tokens refer through: RefersTo follows it.
  void setWorkbook(const CXLSReadWrite* book) { book_ = book; }
  bool operator==(const CName& other) const { return f_ == other.f_; }
  Ref<CName> clone() const;

  const automation::DispatchTable& dispatchTable() const override;
};

}  // namespace kelda
