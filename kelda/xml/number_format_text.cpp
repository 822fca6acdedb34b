#include "kelda/xml/number_format_text.h"

#include "kelda/format/date_parts.h"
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
// Excel writes the names of dates, times and the plain numbers for their codes; the others
// (General, currencies, Yes/No ...) it reads but writes as codes.
struct NamedFormat {
  std::string_view name;
  std::u16string_view code;
  bool written;
};
constexpr NamedFormat kNamedFormats[] = {
    {"General", u"General", false},
    {"General Number", u"General", false},
    {"General Date", u"m/d/yyyy h:mm", true},
    {"Long Date", u"dddd, mmmm dd, yyyy", false},
    {"Medium Date", u"dd-mmm-yy", true},
    {"Short Date", u"m/d/yyyy", true},
    {"Long Time", u"h:mm:ss AM/PM", true},
    {"Medium Time", u"h:mm AM/PM", true},
    {"Short Time", u"h:mm", true},
    {"Currency", u"\"$\"#,##0.00_);\\(\"$\"#,##0.00\\)", false},
    {"Euro Currency", u"[$\u20AC-2]\\ #,##0.00", false},
    {"Fixed", u"0.00", true},
    {"Standard", u"#,##0.00", true},
    {"Percent", u"0.00%", true},
    {"Scientific", u"0.00E+00", true},
    {"Yes/No", u"\"Yes\";\"Yes\";\"No\"", false},
    {"True/False", u"\"True\";\"True\";\"False\"", false},
    {"On/Off", u"\"On\";\"On\";\"Off\"", false},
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
  for (const NamedFormat& n : kNamedFormats)
    if (n.written && n.code == code) return n.name;
  return std::nullopt;
}

namespace {

bool isDateLetter(char16_t c) {
  switch (c | 0x20) {
    case 'y':
    case 'm':
    case 'd':
    case 'h':
    case 's':
    case 'e':
    case 'g':
    case 'b':
      return true;
    default:
      return false;
  }
}

bool startsWithNoCase(std::u16string_view text, std::u16string_view word) {
  if (text.size() < word.size()) return false;
  for (size_t i = 0; i < word.size(); ++i)
    if ((text[i] | 0x20) != (word[i] | 0x20)) return false;
  return true;
}

// The length of a code word at the start of text (General; AM/PM and A/P in a date), or 0.
size_t codeWordLength(std::u16string_view text, bool date) {
  if (startsWithNoCase(text, u"General")) return 7;
  if (date && startsWithNoCase(text, u"AM/PM")) return 5;
  if (date && startsWithNoCase(text, u"A/P")) return 3;
  return 0;
}

// One section of a code in Excel's spelling, appended to out.
void appendSection(std::u16string_view section, std::u16string& out) {
  const bool date = dateFormatParts(section) != DateParts::None;
  for (size_t i = 0; i < section.size(); ++i) {
    const char16_t c = section[i];
    // Quoted text, brackets and escapes stay as they are; ! is an escape too.
    if (c == u'"' || c == u'[') {
      const size_t end = section.find(c == u'"' ? u'"' : u']', i + 1);
      const size_t last = end == std::u16string_view::npos ? section.size() - 1 : end;
      out.append(section.substr(i, last + 1 - i));
      i = last;
      continue;
    }
    if (c == u'\\' || c == u'!' || c == u'*' || c == u'_') {
      out += c == u'!' ? u'\\' : c;
      if (i + 1 < section.size()) out += section[++i];
      continue;
    }
    // Words and letters that are codes.
    if (const size_t n = codeWordLength(section.substr(i), date)) {
      out.append(section.substr(i, n));
      i += n - 1;
      continue;
    }
    if (date ? isDateLetter(c)
             : ((c == u'E' || c == u'e') && i + 1 < section.size() &&
                (section[i + 1] == u'+' || section[i + 1] == u'-'))) {
      out += c;
      if (!date) out += section[++i];
      continue;
    }
    switch (c) {
      case u'0':
      case u'#':
      case u'?':
      case u'.':
      case u'%':
      case u'/':
      case u':':
      case u'@':
        out += c;
        continue;
      case u',':
        // The thousands separator and scaling of numbers; a date shows it as text.
        if (!date) {
          out += c;
          continue;
        }
        break;
      default:
        if (c >= u'1' && c <= u'9') {
          out += c;  // a fraction's fixed denominator
          continue;
        }
        break;
    }
    out += u'\\';
    out += c;
  }
}

}  // namespace

std::u16string excelSpelling(std::u16string_view code) {
  std::u16string out;
  out.reserve(code.size() + code.size() / 4);
  size_t start = 0;
  bool quoted = false, bracket = false, escaped = false;
  for (size_t i = 0; i <= code.size(); ++i) {
    const char16_t c = i < code.size() ? code[i] : u';';
    if (escaped) {
      escaped = false;
    } else if (quoted) {
      quoted = c != u'"';
    } else if (bracket) {
      bracket = c != u']';
    } else if (c == u'"') {
      quoted = true;
    } else if (c == u'[') {
      bracket = true;
    } else if (c == u'\\' || c == u'!' || c == u'*' || c == u'_') {
      escaped = true;
    } else if (c == u';' || i == code.size()) {
      appendSection(code.substr(start, i - start), out);
      if (i < code.size()) out += u';';
      start = i + 1;
    }
  }
  return out;
}

std::string_view formatText(const CNumberFormats& formats, size_t id, std::string& out) {
  if (auto text = builtinFormatText(formats, id)) return *text;
  const std::u16string_view code = formats.at(id);
  if (auto name = formatName(code)) return *name;
  out = toUtf8(excelSpelling(code));
  return out;
}

std::optional<int32_t> builtinFormatId(std::string_view text) {
  for (const BuiltinText& b : kBuiltinTexts)
    if (b.text == text) return b.id;
  return std::nullopt;
}

}  // namespace kelda::xml
