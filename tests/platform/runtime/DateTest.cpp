/*
 * Checks Date's week and day numbering, its second count from 1904 with fields that carry into the
 * next unit, and the round trip through Unix time.
 */
#include <gtest/gtest.h>

#include "platform/runtime/Date.h"

namespace {

// Week 1 is the Sunday-to-Saturday week holding 1 January. For 2000, which began on a Saturday,
// week 2 starts on day 2, and day 366 falls (366 - 2) / 7 = 52 weeks later, in week 54.
TEST(Date, WeekOfYearCountsSundayWeeksFromTheOneHolding1January) {
  struct Case {
    int y, m, d, week;
  } cases[] = {
      {2023, 1, 1, 1},                         // a Sunday: week 1 starts with it
      {2023, 1, 7, 1},                         // Saturday of week 1
      {2023, 1, 8, 2},                         // the next Sunday
      {2022, 1, 1, 1},                         // a Saturday alone in week 1
      {2022, 1, 2, 2},                         // Sunday starts week 2
      {2022, 12, 31, 53}, {2000, 12, 31, 54},  // leap year that began on a Saturday
      {2024, 2, 29, 9},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Date(c.y, c.m, c.d).WeekOfYear(), c.week) << c.y << "-" << c.m << "-" << c.d;
}

TEST(Date, FieldsDayOfWeekAndDayOfYear) {
  Date d(2024, 3, 1, 13, 5, 9);
  EXPECT_EQ(d.DayOfWeek(), 6);  // Friday
  EXPECT_EQ(d.DayOfYear(), 61);
  EXPECT_EQ(d.SQLDate(), "2024-03-01");
  EXPECT_EQ(d.SQLDateTime(), "2024-03-01 13:05:09");
  EXPECT_EQ(Date(1904, 1, 1).DayOfWeek(), 6);
}

TEST(Date, TotalSecondsCountsFrom1904AndFieldsCarry) {
  EXPECT_EQ(Date(1904, 1, 1).TotalSeconds(), 0.0);
  EXPECT_EQ(Date(1904, 1, 2, 0, 0, 1).TotalSeconds(), 86401.0);
  // 66 years holding 17 leap days: (66 * 365 + 17) * 86400 = 2082844800.
  EXPECT_EQ(Date(1970, 1, 1).TotalSeconds(), 2082844800.0);

  Date d(2023, 1, 31);
  // Out-of-range fields carry: day 32 of January becomes the 1st of February, month 13 the next
  // January, and second -1 the last second of the day before.
  d.SetDay(32);
  EXPECT_EQ(d.SQLDate(), "2023-02-01");
  d.SetMonth(13);
  EXPECT_EQ(d.SQLDate(), "2024-01-01");
  d.SetSecond(-1);
  EXPECT_EQ(d.SQLDateTime(), "2023-12-31 23:59:59");

  Date e(2000, 1, 1);
  e.SetTotalSeconds(d.TotalSeconds());
  EXPECT_TRUE(e == d);
  EXPECT_EQ(Date(2020, 1, 1).Compare(Date(2021, 1, 1)), -1);
}

TEST(Date, UnixTimeRoundTripsThroughLocalTime) {
  std::time_t t = 1700000000;
  EXPECT_EQ(Date::FromUnixTime(t).ToUnixTime(), t);
  Date now;
  EXPECT_GE(now.Year(), 2024);
  EXPECT_FALSE(now.ShortDate().empty());
  EXPECT_FALSE(now.LongDate().empty());
}

}  // namespace
