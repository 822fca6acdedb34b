/*
 * Works out whether a number format shows a date, a time, an elapsed time or none of them. A
 * format string is first reduced to its date and time letters, and a second pass sorts these into
 * kinds, judging each m by its neighbours. Built-in ids are answered from fixed ranges instead.
 */
#include "kelda/format/date_parts.h"

#include <string>

namespace kelda {
namespace {

char16_t lower(char16_t c) {
  return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
}

// Whether s starts with the lower-case word, in any case.
bool startsWith(std::u16string_view s, std::u16string_view word) {
  if (s.size() < word.size()) return false;
  for (size_t i = 0; i < word.size(); ++i)
    if (lower(s[i]) != word[i]) return false;
  return true;
}

// The index just past the closing character, or the end.
size_t past(std::u16string_view format, size_t from, char16_t close) {
  // An unclosed quote or bracket runs to the end of the format, which ends the scan.
  size_t at = format.find(close, from);
  return at == std::u16string_view::npos ? format.size() : at + 1;
}

}  // namespace

DateParts dateFormatParts(std::u16string_view format) {
  // The date and time letters in order, one per run of the same letter; 'E' stands
  // for an elapsed-time bracket.
  std::u16string letters;
  for (size_t i = 0; i < format.size();) {
    char16_t c = lower(format[i]);
    if (c == u';') break;
    if (c == u'"') {
      i = past(format, i + 1, u'"');
    } else if (c == u'\\' || c == u'_' || c == u'*') {
      // A trailing backslash takes i one past the size; the loop's < test still stops there.
      i += 2;  // the next character is shown as it is (or sets the padding)
    } else if (c == u'[') {
      size_t end = past(format, i + 1, u']');
      char16_t first = i + 1 < format.size() ? lower(format[i + 1]) : 0;
      if (first == u'h' || first == u'm' || first == u's') letters += u'E';
      i = end;
    } else if (c == u'g' && startsWith(format.substr(i), u"general")) {
      // Skipped as a word, since its e would otherwise be read as an era year.
      i += 7;
    } else if (c == u'a' && startsWith(format.substr(i), u"am/pm")) {
      // Skipped whole so that its m letters are not taken for months or minutes.
      i += 5;
    } else if (c == u'a' && startsWith(format.substr(i), u"a/p")) {
      i += 3;
    } else if (c == u'y' || c == u'm' || c == u'd' || c == u'h' || c == u's' || c == u'e') {
      // Separators are not recorded, so "h:mm" leaves "hm" and the m sits right next to its h.
      if (letters.empty() || letters.back() != c) letters += c;
      ++i;
    } else if (c == u'.' && i > 0 && lower(format[i - 1]) == u's') {
      // Takes the zeros of "ss.00" here, before the placeholder test below would make it a number
      // format.
      for (++i; i < format.size() && format[i] == u'0'; ++i) {
      }
    } else if (c == u'0' || c == u'#' || c == u'?') {
      return DateParts::None;
    } else {
      ++i;
    }
  }
  bool date = false, time = false, elapsed = false;
  for (size_t i = 0; i < letters.size(); ++i) {
    char16_t c = letters[i];
    if (c == u'm') {
      // "yyyy-mm-dd hh:mm" was reduced to "ymdhm": the first m lies between y and d and means
      // months, the second follows h and means minutes, so the result is DateTime.
      bool minutes =
          (i > 0 && letters[i - 1] == u'h') || (i + 1 < letters.size() && letters[i + 1] == u's');
      (minutes ? time : date) = true;
    } else if (c == u'E') {
      elapsed = true;
    } else {
      (c == u'h' || c == u's' ? time : date) = true;
    }
  }
  if (date) return time || elapsed ? DateParts::DateTime : DateParts::Date;
  // Elapsed wins over plain time: "[h]:mm:ss" becomes "Ems", which sets both flags.
  if (elapsed) return DateParts::Elapsed;
  return time ? DateParts::Time : DateParts::None;
}

DateParts builtinDateParts(int32_t id) {
  // Must come before the date test, whose range 50 to 58 also covers 55 and 56.
  if ((id >= 18 && id <= 21) || id == 32 || id == 33 || id == 45 || id == 47 || id == 55 ||
      id == 56)
    return DateParts::Time;
  if ((id >= 14 && id <= 17) || (id >= 27 && id <= 31) || (id >= 34 && id <= 36) ||
      (id >= 50 && id <= 58))
    return DateParts::Date;
  if (id == 46) return DateParts::Elapsed;
  if (id == 22) return DateParts::DateTime;
  return DateParts::None;
}

}  // namespace kelda
