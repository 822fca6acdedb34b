#include "tools/date_format.h"

namespace kelda::tools {
namespace {

char16_t lower(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; }

bool startsWithGeneral(std::u16string_view s) {
  constexpr std::u16string_view kGeneral = u"general";
  if (s.size() < kGeneral.size()) return false;
  for (size_t i = 0; i < kGeneral.size(); ++i)
    if (lower(s[i]) != kGeneral[i]) return false;
  return true;
}

}  // namespace

bool isDateFormatString(std::u16string_view format) {
  int dateParts = 0;
  int numberParts = 0;
  for (size_t i = 0; i < format.size(); ++i) {
    char16_t c = lower(format[i]);
    if (c == u'"') {
      size_t close = format.find(u'"', i + 1);
      i = close == std::u16string_view::npos ? format.size() : close;
    } else if (c == u'\\' || c == u'_' || c == u'*') {
      ++i;  // the next character is shown as it is (or sets the padding)
    } else if (c == u'[') {
      size_t close = format.find(u']', i + 1);
      std::u16string_view inside = format.substr(i + 1, close == std::u16string_view::npos
                                                            ? std::u16string_view::npos
                                                            : close - i - 1);
      char16_t first = inside.empty() ? 0 : lower(inside[0]);
      if (first == u'h' || first == u'm' || first == u's') ++dateParts;
      i = close == std::u16string_view::npos ? format.size() : close;
    } else if (c == u'g' && startsWithGeneral(format.substr(i))) {
      i += 6;
    } else if (c == u'y' || c == u'm' || c == u'd' || c == u'h' || c == u's') {
      ++dateParts;
    } else if (c == u'0' || c == u'#' || c == u'?') {
      ++numberParts;
    }
  }
  return dateParts > 0 && numberParts == 0;
}

bool isBuiltinDateFormat(int32_t id) {
  return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) ||
         (id >= 50 && id <= 58);
}

}  // namespace kelda::tools
