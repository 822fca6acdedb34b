#pragma once
// The current UTC time, broken into calendar fields, with a process-wide override so
// that tests (and anything that must be reproducible) can fix the clock.
#include <optional>
#include <string>

namespace kelda::machine {

struct UtcTime {
  int year = 1970;
  int month = 1;   // 1-12
  int day = 1;     // 1-31
  int hour = 0;    // 0-23
  int minute = 0;  // 0-59
  int second = 0;  // 0-59
  bool operator==(const UtcTime&) const = default;
};

// The system clock in UTC, to the whole second (truncated), or the override when set.
UtcTime currentUtcTime();

// "YYYY-MM-DDTHH:MM:SSZ", for example 2004-03-05T07:08:09Z. Fields are zero-padded to
// their width (the year to four digits) and written as they are, without range checks.
std::string formatUtcTime(const UtcTime& time);

// Makes currentUtcTime() return `time` from now on, process-wide; nullopt restores the
// system clock.
void setUtcClockOverride(std::optional<UtcTime> time);

// Fixes the clock for a scope and restores the previous setting after it.
class ScopedUtcClock {
 public:
  explicit ScopedUtcClock(const UtcTime& time);
  ~ScopedUtcClock();
  ScopedUtcClock(const ScopedUtcClock&) = delete;
  ScopedUtcClock& operator=(const ScopedUtcClock&) = delete;

 private:
  std::optional<UtcTime> previous_;
};

}  // namespace kelda::machine
