/*
 * Names the counted kinds of left-out content and joins the counts into one readable phrase. The
 * name table is indexed by the enumerator's value, and the summary walks it in step with the
 * counts, so the enumeration, the table and the counts must keep one order.
 */
#include "kelda/model/unkept_features.h"

namespace kelda {

namespace {

// In the order of the enumeration.
constexpr UnkeptFeatureName kNames[] = {
    {"chartSheets", "a chart sheet", "chart sheets"},
    {"charts", "a chart", "charts"},
    {"dataValidationRules", "a data-validation rule", "data-validation rules"},
    {"conditionalFormatRules", "a conditional-format rule", "conditional-format rules"},
    {"autoFilters", "an autofilter", "autofilters"},
    {"vbaProjects", "a VBA project", "VBA projects"},
    {"workbookProtections", "the workbook's protection", "workbook protections"},
    {"editableRanges", "an editable range of a protected sheet",
     "editable ranges of protected sheets"},
    {"ignoredErrorRanges", "a range with error checks turned off",
     "ranges with error checks turned off"},
    {"tables", "a table", "tables"},
    {"formControls", "a form control", "form controls"},
    {"shapes", "a shape", "shapes"},
    {"pictures", "a picture", "pictures"},
    {"pivotTables", "a pivot table", "pivot tables"},
    {"externalCaches", "a cache of an external sheet", "caches of external sheets"},
    {"scenarios", "a scenario", "scenarios"},
    {"customViews", "a custom view", "custom views"},
    {"sheetBackgrounds", "a sheet background", "sheet backgrounds"},
    {"webQueries", "a web query", "web queries"},
};
// This catches a row missing after a new enumerator is added, but not two rows in the wrong order.
static_assert(std::size(kNames) == kUnkeptFeatureCount);

}  // namespace

const UnkeptFeatureName& unkeptFeatureName(UnkeptFeature kind) {
  return kNames[size_t(kind)];
}

bool UnkeptFeatures::empty() const {
  for (uint64_t n : counts_)
    if (n) return false;
  return true;
}

// The separator goes in only before a later item, so one list can be built up by several calls,
// whoever makes them.
void appendCounted(std::string& list, uint64_t n, const char* one, const char* many) {
  if (n == 0) return;
  if (!list.empty()) list += ", ";
  list += n == 1 ? std::string(one) : std::to_string(n) + " " + many;
}

std::string UnkeptFeatures::summary() const {
  std::string text;
  // Kinds with a zero count add nothing, so no test is needed here. One table and three shapes
  // give "a table", then "a table, 3 shapes".
  for (size_t i = 0; i < kUnkeptFeatureCount; ++i)
    appendCounted(text, counts_[i], kNames[i].one, kNames[i].many);
  return text;
}

}  // namespace kelda
