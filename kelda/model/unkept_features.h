#pragma once
// What a read workbook held that the model does not keep: charts, data validation,
// conditional formats, a VBA project and the like, counted by kind. The reader fills the
// counts; `kelda info` lists them and a write says what it leaves out, so that nothing a
// file held disappears without a word.
//
//   UnkeptFeatures unkept;
//   unkept.add(UnkeptFeature::EmbeddedChart, 2);
//   unkept.add(UnkeptFeature::VbaProject);
//   unkept.summary();  // "2 charts, a VBA project"
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace kelda {

enum class UnkeptFeature : uint8_t {
  ChartSheet,             // a sheet that is a chart
  EmbeddedChart,          // a chart placed on a worksheet
  DataValidationRule,     // one DV record: a rule over some ranges
  ConditionalFormatRule,  // one CF or CF12 record: a rule of a conditional format
  AutoFilter,             // the autofilter of a sheet
  VbaProject,             // macros: the VBA storage or the OBPROJ record
  WorkbookProtection,     // the structure or the windows of the workbook protected
  EditableRange,          // a range of a protected sheet that users may edit
  IgnoredErrorRange,      // cells whose error checks are turned off
  Table,                  // a table (list object) of a sheet
  FormControl,            // a button, check box, list, spinner ... placed on a sheet
  Shape,                  // a drawn shape, line, text box or group that is no picture
  Picture,                // a picture not read: of a BIFF5-BIFF7 file (OBJ and IMDATA), or of
                          // a BIFF8 drawing inside a group shape, linked, or without a cell anchor
  PivotTable,             // one SXVIEW record
  ExternalCache,          // the cached cells of a sheet of another workbook (XCT)
  Scenario,               // a what-if scenario
  CustomView,             // a custom view of the workbook
  SheetBackground,        // a picture behind the cells of a sheet (BITMAP)
  WebQuery,               // a query table that fetches data (QSI)
};

inline constexpr size_t kUnkeptFeatureCount = size_t(UnkeptFeature::WebQuery) + 1;

// How a kind is named: its key in JSON, the phrase for one ("a VBA project") and the noun
// for several ("VBA projects").
struct UnkeptFeatureName {
  const char* key;
  const char* one;
  const char* many;
};

const UnkeptFeatureName& unkeptFeatureName(UnkeptFeature kind);

// Appends `n` things to a list of what is left out: "a comment" for one, "3 comments" for
// several, after ", " when the list has text; nothing for none.
void appendCounted(std::string& list, uint64_t n, const char* one, const char* many);

class UnkeptFeatures {
 public:
  void add(UnkeptFeature kind, uint64_t n = 1) { counts_[size_t(kind)] += n; }
  // Makes the count at least one (a thing a workbook holds once, found in several places).
  void note(UnkeptFeature kind) {
    if (counts_[size_t(kind)] == 0) counts_[size_t(kind)] = 1;
  }
  uint64_t count(UnkeptFeature kind) const { return counts_[size_t(kind)]; }
  bool empty() const;
  void clear() { counts_ = {}; }

  // The kinds met, in the order of the enumeration, joined with ", ": "2 charts,
  // 14 data-validation rules, a VBA project"; empty when none was met.
  std::string summary() const;

 private:
  std::array<uint64_t, kUnkeptFeatureCount> counts_{};
};

}  // namespace kelda
