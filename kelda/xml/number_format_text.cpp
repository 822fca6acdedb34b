#include "kelda/xml/number_format_text.h"

#include "kelda/format/number_formats.h"
#include "kelda/platform/automation/bstr.h"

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

// The names Excel writes in place of a format code, with the code each stands for.
struct NamedFormat {
  std::string_view name;
  std::u16string_view code;
};
constexpr NamedFormat kNamedFormats[] = {
    {"General", u"General"},
    {"General Number", u"General"},
    {"General Date", u"m/d/yyyy h:mm"},
    {"Long Date", u"dddd, mmmm dd, yyyy"},
    {"Medium Date", u"dd-mmm-yy"},
    {"Short Date", u"m/d/yyyy"},
    {"Long Time", u"h:mm:ss AM/PM"},
    {"Medium Time", u"h:mm AM/PM"},
    {"Short Time", u"h:mm"},
    {"Currency", u"\"$\"#,##0.00_);\\(\"$\"#,##0.00\\)"},
    {"Euro Currency", u"[$\u20AC-2]\\ #,##0.00"},
    {"Fixed", u"0.00"},
    {"Standard", u"#,##0.00"},
    {"Percent", u"0.00%"},
    {"Scientific", u"0.00E+00"},
    {"Yes/No", u"\"Yes\";\"Yes\";\"No\""},
    {"True/False", u"\"True\";\"True\";\"False\""},
    {"On/Off", u"\"On\";\"On\";\"Off\""},
};

bool eastAsianDate(size_t id) {
  return (id >= 27 && id <= 36) || (id >= 50 && id <= 58);
}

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

std::optional<std::u16string_view> namedFormatCode(std::string_view name) {
  for (const NamedFormat& n : kNamedFormats)
    if (n.name == name) return n.code;
  return std::nullopt;
}

std::optional<std::string_view> formatName(std::u16string_view code) {
  // General is the absence of a format; "General" as a code stays a code.
  for (const NamedFormat& n : kNamedFormats)
    if (n.code == code && n.code != u"General") return n.name;
  return std::nullopt;
}

std::string_view formatText(const CNumberFormats& formats, size_t id, std::string& out) {
  if (auto text = builtinFormatText(formats, id)) return *text;
  const std::u16string_view code = formats.at(id);
  if (auto name = formatName(code)) return *name;
  out = toUtf8(code);
  return out;
}

std::optional<int32_t> builtinFormatId(std::string_view text) {
  for (const BuiltinText& b : kBuiltinTexts)
    if (b.text == text) return b.id;
  return std::nullopt;
}

}  // namespace kelda::xml
