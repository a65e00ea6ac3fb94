#include "dates/moving_days.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "dates/gregorian.h"

namespace orvo {
namespace {

TEST(EasterTest, WesternTable) {
  const CivilDate kCases[] = {
      {1583, 4, 10}, {1818, 3, 22},  // the earliest it can be
      {1943, 4, 25},                 // the latest
      {2000, 4, 23}, {2027, 3, 28}, {2028, 4, 16},
      {2038, 4, 25}, {2285, 3, 22}, {4099, 4, 19},
  };
  for (const CivilDate& c : kCases) {
    SCOPED_TRACE(c.year);
    EXPECT_EQ(WesternEaster(c.year), c);
  }
}

TEST(EasterTest, OrthodoxTable) {
  const CivilDate kCases[] = {
      {1583, 4, 10},  // 31 March of the Julian calendar, ten days behind
      {1900, 4, 22}, {2023, 4, 16}, {2024, 5, 5},
      {2027, 5, 2},  {2028, 4, 16},  // the same Sunday as the Western Easter
      {2100, 5, 2},                  // the lag is fourteen days from March 2100
      {4099, 5, 3},
  };
  for (const CivilDate& c : kCases) {
    SCOPED_TRACE(c.year);
    EXPECT_EQ(OrthodoxEaster(c.year), c);
  }
}

TEST(EasterTest, FarYearsStayValidDates) {
  // The Julian lag grows by three days in four centuries; by the last year
  // it carries Orthodox Easter past May, still within its year.
  for (const std::int32_t year : {kMinMovingYear, 4100, kMaxMovingYear}) {
    SCOPED_TRACE(year);
    const CivilDate west = WesternEaster(year);
    EXPECT_EQ(DayOfWeek(west.year, west.month, west.day), 0);
    const CivilDate east = OrthodoxEaster(year);
    EXPECT_EQ(east.year, year);
    EXPECT_EQ(DayOfWeek(east.year, east.month, east.day), 0);
    EXPECT_EQ(IsValidDate(east.year, east.month, east.day), 1);
  }
}

TEST(NthWeekdayOfMonthTest, AsCalendarShowsThem) {
  const struct {
    std::int32_t year, month, weekday, nth, day;
  } kCases[] = {
      {2027, 5, 0, 2, 9},     // May Sun+2, Mother's Day
      {2027, 4, 0, -1, 25},   // 04/SunLast
      {2028, 11, 0, -3, 12},  // 11/Sun-3
      {2028, 12, 0, 4, 24},   // 12/Sun+4
      {2032, 2, 0, 5, 29},    // a fifth Sunday of February in a leap year
      {2027, 2, 0, 5, 0},     // none in a common February
      {2027, 4, 1, 5, 0},     // Apr Mon+5 without a fifth Monday
      {2029, 4, 1, 5, 30},   {2027, 2, 3, -1, 24},  // Feb/WedLast
      {2028, 2, 3, -1, 23},  {2029, 2, 3, -1, 28},
      {2028, 9, 6, -5, 2},  // Sep Sat-5 with five Saturdays
      {2027, 9, 6, -5, 4},  // with four: the first
      {2027, 3, 0, -5, 7},   {2027, 9, 6, 6, 4},  // beyond the fifth: the first
      {2028, 9, 6, -6, 2},   {2027, 10, 0, 0, 3},  // no count: the first
      {2027, 10, 6, -2, 23},  // Oct/SatSecond-2, which calendar reads as Sat-2
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.year << "-" << c.month << " weekday "
                                    << c.weekday << " nth " << c.nth);
    EXPECT_EQ(NthWeekdayOfMonth(c.year, c.month, c.weekday, c.nth), c.day);
  }
}

TEST(AddDaysTest, Table) {
  const struct {
    CivilDate from;
    std::int32_t days;
    CivilDate to;
  } kCases[] = {
      {{2027, 3, 28}, -2, {2027, 3, 26}},   // Good Friday
      {{2027, 3, 28}, 49, {2027, 5, 16}},   // Pentecost
      {{2027, 3, 28}, -47, {2027, 2, 9}},   // Shrove Tuesday, a common year
      {{2028, 4, 16}, -47, {2028, 2, 29}},  // and a leap year
      {{2026, 4, 5}, 300, {2027, 1, 30}},   // into the next year
      {{2028, 1, 7}, -7, {2027, 12, 31}},   // into the year before
      {{2027, 1, 1}, 0, {2027, 1, 1}},
      {{2000, 1, 1}, 1000000, {4737, 11, 28}},
      {{4737, 11, 28}, -1000000, {2000, 1, 1}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.days);
    EXPECT_EQ(AddDays(c.from, c.days), c.to);
  }
}

TEST(MonthLengthTest, FebruaryFollowsLeapYears) {
  EXPECT_EQ(MonthLength(2027, 2), 28);
  EXPECT_EQ(MonthLength(2028, 2), 29);
  EXPECT_EQ(MonthLength(2100, 2), 28);
  EXPECT_EQ(MonthLength(2000, 2), 29);
  EXPECT_EQ(MonthLength(2027, 4), 30);
  EXPECT_EQ(MonthLength(2027, 12), 31);
}

}  // namespace
}  // namespace orvo
