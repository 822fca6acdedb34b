/*
 * Gives the UTC time from the system clock or from one process-wide override, which the setter and
 * the scoped class both change through the same locked exchange. A scope keeps the setting it
 * replaced and puts it back at its end, so overlapping scopes must end in the reverse order of
 * their creation.
 */
#include "kelda/platform/machine/clock.h"

#include <charconv>
#include <chrono>
#include <mutex>

namespace kelda::machine {
namespace {

std::mutex& overrideMutex() {
  static std::mutex m;
  return m;
}
std::optional<UtcTime>& overrideSlot() {
  static std::optional<UtcTime> slot;
  return slot;
}

// After the swap `time` holds the former setting, so reading the old value and writing the new one
// are one step under the lock.
std::optional<UtcTime> exchangeOverride(std::optional<UtcTime> time) {
  std::lock_guard lock(overrideMutex());
  std::swap(overrideSlot(), time);
  return time;
}

void appendPadded(std::string& out, int value, int width) {
  char buf[16];
  char* p = buf;
  // Widened first, because negating the lowest int would overflow. The sign is not counted in the
  // width: -5 at width 4 gives "-0005".
  long long magnitude = value;
  if (magnitude < 0) {
    *p++ = '-';
    magnitude = -magnitude;
  }
  char digits[24];
  char* end = std::to_chars(digits, digits + sizeof digits, magnitude).ptr;
  for (auto n = end - digits; n < width; ++n) *p++ = '0';
  out.append(buf, p);
  out.append(digits, end);
}

}  // namespace

UtcTime currentUtcTime() {
  {
    std::lock_guard lock(overrideMutex());
    if (overrideSlot()) return *overrideSlot();
  }
  using namespace std::chrono;
  // Date and time of day both come from this one reading, so they cannot fall on different sides
  // of midnight.
  auto now = floor<seconds>(system_clock::now());
  auto today = floor<days>(now);
  year_month_day date{today};
  hh_mm_ss time{now - today};
  return UtcTime{
      int(date.year()),          int(unsigned(date.month())), int(unsigned(date.day())),
      int(time.hours().count()), int(time.minutes().count()), int(time.seconds().count())};
}

std::string formatUtcTime(const UtcTime& t) {
  std::string out;
  appendPadded(out, t.year, 4);
  out += '-';
  appendPadded(out, t.month, 2);
  out += '-';
  appendPadded(out, t.day, 2);
  out += 'T';
  appendPadded(out, t.hour, 2);
  out += ':';
  appendPadded(out, t.minute, 2);
  out += ':';
  appendPadded(out, t.second, 2);
  out += 'Z';
  return out;
}

void setUtcClockOverride(std::optional<UtcTime> time) {
  exchangeOverride(time);
}

ScopedUtcClock::ScopedUtcClock(const UtcTime& time) : previous_(exchangeOverride(time)) {}
ScopedUtcClock::~ScopedUtcClock() {
  exchangeOverride(previous_);
}

}  // namespace kelda::machine
