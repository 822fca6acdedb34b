#include "kelda/xml/number_format_text.h"

#include "kelda/format/number_formats.h"

namespace kelda::xml {

namespace {

struct BuiltinText {
  int32_t id;
  std::string_view text;
};
// By id; the first entry of a text is the one it reads back as.
constexpr BuiltinText kBuiltinTexts[] = {
    {1, "0"},
    {2, "Fixed"},
    {3, "#,##0"},
    {4, "Standard"},
    {9, "0%"},
    {10, "Percent"},
    {11, "Scientific"},
    {12, "#\\ ?/?"},
    {13, "#\\ ?\?/??"},  // the escaped ? keeps "??/" from reading as a trigraph
    {14, "Short Date"},
    {15, "Medium Date"},
    {16, "d\\-mmm"},
    {17, "mmm\\-yy"},
    {18, "Medium Time"},
    {19, "Long Time"},
    {20, "Short Time"},
    {21, "h:mm:ss"},
    {22, "General Date"},
    {37, "#,##0_);\\(#,##0\\)"},
    {38, "#,##0_);[Red]\\(#,##0\\)"},
    {39, "#,##0.00_);\\(#,##0.00\\)"},
    {40, "#,##0.00_);[Red]\\(#,##0.00\\)"},
    {45, "mm:ss"},
    {46, "[h]:mm:ss"},
    {47, "mm:ss.0"},
    {48, "##0.0E+0"},
    {49, "@"},
};

bool eastAsianDate(size_t id) { return (id >= 27 && id <= 36) || (id >= 50 && id <= 58); }

}  // namespace

std::optional<std::string_view> builtinFormatText(const CNumberFormats& formats, size_t id) {
  const std::u16string_view code = formats.at(id);
  const bool builtinMeaning = !formats.isDefined(id) || code == CNumberFormats::readerAssumed(id) ||
                              code == CNumberFormats::defaultFormat(id);
  if (!builtinMeaning) return std::nullopt;
  for (const BuiltinText& b : kBuiltinTexts)
    if (size_t(b.id) == id) return b.text;
  // The locale's dates Excel does not hold it shows as its short date.
  if (eastAsianDate(id) && !formats.isDefined(id)) return std::string_view("Short Date");
  return std::nullopt;
}

std::optional<int32_t> builtinFormatId(std::string_view text) {
  for (const BuiltinText& b : kBuiltinTexts)
    if (b.text == text) return b.id;
  return std::nullopt;
}

}  // namespace kelda::xml
