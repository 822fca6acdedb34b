// Date and time sections. The serial is first rounded to the smallest unit the
// section shows (a second, or a tenth, hundredth or thousandth of one), carrying
// into the next day; a serial outside the system's dates shows as hashes.
#include <cmath>
#include <cstdint>
#include <string>

#include "kelda/numfmt/decimal.h"
#include "kelda/numfmt/section.h"
#include "kelda/numfmt/serial_date.h"

namespace kelda::numfmt {
namespace {

constexpr const char* kMonths[] = {"January",   "February", "March",    "April",
                                   "May",       "June",     "July",     "August",
                                   "September", "October",  "November", "December"};
constexpr const char* kDays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                 "Thursday", "Friday", "Saturday"};

// Width 3 gives the first three letters, 5 the first letter, and other widths the full name.
// Callers fold widths that must not hit the 5 case into 4.
void appendName(std::string& out, const char* name, int width) {
  std::string_view n(name);
  out += width == 3 ? n.substr(0, 3) : width == 5 ? n.substr(0, 1) : n;
}

}  // namespace

// Takes a non-negative serial; the caller deals with the sign. The fields shown all come from one
// rounded pair, days and units, so no field can round differently from another.
void appendDateSection(const Section& s, double value, bool system1904, std::string& out) {
  int64_t scale = 1;
  for (int i = 0; i < s.subSecondPlaces; ++i) scale *= 10;
  int64_t perDay = 86400 * scale;
  double whole = std::floor(value);
  // Written as a negated comparison so that NaN is refused too, and placed before the casts
  // because a double too large for int64_t must not be converted.
  if (!(value >= 0) || whole >= double(serialLimit(system1904))) {
    out += kOutOfRange;
    return;
  }
  int64_t days = int64_t(whole);
  // With no sub-second places, 0.999999 gives 86399.9136, which rounds to 86400. That equals
  // perDay, so the time becomes midnight and the day moves on by one.
  int64_t units = int64_t(std::floor((value - whole) * double(perDay) + 0.5));
  if (units >= perDay) {
    units -= perDay;
    ++days;
  }
  // Checked again because the carry can push the last valid day onto the limit.
  if (days >= serialLimit(system1904)) {
    out += kOutOfRange;
    return;
  }
  int64_t fraction = units % scale;
  int64_t seconds = units / scale;
  int64_t totalSeconds = days * 86400 + seconds;
  CivilDate date = civilDate(days, system1904);
  int64_t hour = seconds / 3600;
  int64_t minute = seconds / 60 % 60;
  // After an elapsed unit, smaller elapsed units count within it.
  bool elapsedHours = false, elapsedMinutes = false;
  // A separate pass, because an elapsed unit changes the smaller ones wherever it stands in the
  // section, even after them.
  for (const Token& t : s.tokens) {
    if (t.code != Code::Elapsed) continue;
    elapsedHours = elapsedHours || t.unit == 'h';
    elapsedMinutes = elapsedMinutes || t.unit == 'm';
  }
  for (const Token& t : s.tokens) {
    int width = t.width;
    switch (t.code) {
      case Code::Literal:
        out += t.text;
        break;
      case Code::Year:
        if (width <= 2)
          appendInteger(out, uint64_t(date.year % 100), 2);
        else
          appendInteger(out, uint64_t(date.year), 4);
        break;
      case Code::Month:
        if (width <= 2)
          appendInteger(out, uint64_t(date.month), width);
        else
          appendName(out, kMonths[date.month - 1], width > 5 ? 4 : width);
        break;
      case Code::Day:
        // Day names have no one-letter form: width 5 is folded into 4 and shows the full name,
        // unlike for months.
        if (width <= 2)
          appendInteger(out, uint64_t(date.day), width);
        else
          appendName(out, kDays[date.weekday], width > 4 ? 4 : width);
        break;
      case Code::Hour: {
        int64_t h = hour;
        if (s.twelveHour) h = h % 12 == 0 ? 12 : h % 12;
        appendInteger(out, uint64_t(h), width > 2 ? 2 : width);
        break;
      }
      case Code::Minute:
        appendInteger(out, uint64_t(minute), width > 2 ? 2 : width);
        break;
      case Code::Second:
        appendInteger(out, uint64_t(seconds % 60), width > 2 ? 2 : width);
        break;
      case Code::Elapsed: {
        // A serial of 1.5 is 129600 seconds: [h] shows 36, and [m] shows 2160 alone but 0 beside
        // [h].
        int64_t amount = t.unit == 'h' ? totalSeconds / 3600
                         : t.unit == 'm'
                             ? (elapsedHours ? totalSeconds / 60 % 60 : totalSeconds / 60)
                             : (elapsedHours || elapsedMinutes ? totalSeconds % 60 : totalSeconds);
        appendInteger(out, uint64_t(amount), width > 2 ? 2 : width);
        break;
      }
      case Code::AmPm: {
        bool pm = hour >= 12;
        if (t.width == 2)
          out += t.lower ? (pm ? "pm" : "am") : (pm ? "PM" : "AM");
        else
          out += t.lower ? (pm ? 'p' : 'a') : (pm ? 'P' : 'A');
        break;
      }
      case Code::SubSecond: {
        out += '.';
        std::string digits;
        // Padded to the section's finest precision first, so a fraction of 7 with three places
        // reads 007; a narrower token then cuts digits off without rounding.
        appendInteger(digits, uint64_t(fraction), s.subSecondPlaces);
        out += digits.substr(0, size_t(width));
        break;
      }
      default:
        break;
    }
  }
}

}  // namespace kelda::numfmt
