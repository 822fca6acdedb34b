/*
 * Checks how a UTC time is written as text, how the clock behind currentUtcTime can be replaced,
 * and how the registered names are stored. An override or a registered name stays in force until
 * it is changed, so the tests that set one put it back, by scope exit or by passing std::nullopt.
 * The system clock test needs that, because an override left behind would give it a fixed time.
 */
#include "kelda/platform/machine/clock.h"

#include <gtest/gtest.h>

#include "kelda/platform/machine/registered_names.h"

namespace kelda::machine {
namespace {

TEST(Clock, FormatsIsoUtc) {
  EXPECT_EQ(formatUtcTime({2004, 3, 5, 7, 8, 9}), "2004-03-05T07:08:09Z");
  EXPECT_EQ(formatUtcTime({1999, 12, 31, 23, 59, 59}), "1999-12-31T23:59:59Z");
  // The year is padded to four digits but never cut: 987 becomes 0987, and 12345 keeps all five.
  EXPECT_EQ(formatUtcTime({987, 1, 1, 0, 0, 0}), "0987-01-01T00:00:00Z");
  EXPECT_EQ(formatUtcTime({12345, 1, 1, 0, 0, 0}), "12345-01-01T00:00:00Z");
}

TEST(Clock, OverrideFixesTheTimeAndRestoresIt) {
  const UtcTime fixed{2004, 3, 5, 7, 8, 9};
  const UtcTime inner{2030, 1, 2, 3, 4, 5};
  {
    ScopedUtcClock clock(fixed);
    EXPECT_EQ(currentUtcTime(), fixed);
    {
      ScopedUtcClock nested(inner);
      EXPECT_EQ(currentUtcTime(), inner);
    }
    // Leaving the inner scope brings back the outer override, not the system time.
    EXPECT_EQ(currentUtcTime(), fixed);
  }
  setUtcClockOverride(inner);
  EXPECT_EQ(currentUtcTime(), inner);
  setUtcClockOverride(std::nullopt);
  EXPECT_NE(currentUtcTime(), inner);
}

TEST(Clock, SystemClockGivesCalendarFields) {
  UtcTime now = currentUtcTime();
  EXPECT_GE(now.year, 2024);
  EXPECT_TRUE(now.month >= 1 && now.month <= 12);
  EXPECT_TRUE(now.day >= 1 && now.day <= 31);
  EXPECT_TRUE(now.hour >= 0 && now.hour <= 23);
  EXPECT_TRUE(now.minute >= 0 && now.minute <= 59);
  EXPECT_TRUE(now.second >= 0 && now.second <= 59);
  EXPECT_EQ(formatUtcTime(now).size(), 20u);
}

TEST(RegisteredNames, AbsentUnlessSetAndReadableOnlyUpTo255Units) {
  EXPECT_EQ(registeredOwner(), std::nullopt);
  EXPECT_EQ(registeredOrganization(), std::nullopt);
  setRegisteredNames(u"\u5F20\u4E09", u"Kelda");
  EXPECT_EQ(registeredOwner(), u"\u5F20\u4E09");
  EXPECT_EQ(registeredOrganization(), u"Kelda");
  // The limit holds for each name by itself: 255 units come back whole, while 256 read as absent
  // instead of being shortened.
  setRegisteredNames(std::u16string(255, u'a'), std::u16string(256, u'b'));
  EXPECT_EQ(registeredOwner(), std::u16string(255, u'a'));
  EXPECT_EQ(registeredOrganization(), std::nullopt);
  setRegisteredNames(std::nullopt, std::nullopt);
  EXPECT_EQ(registeredOwner(), std::nullopt);
}

}  // namespace
}  // namespace kelda::machine
