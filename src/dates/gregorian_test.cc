#include "dates/gregorian.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace orvo {
namespace {

struct Date {
  std::int32_t year;
  std::int32_t month;
  std::int32_t day;
};

TEST(IsLeapYearTest, Table) {
  const struct {
    std::int32_t year;
    std::int32_t leap;
  } kCases[] = {
      {1900, 0},
      {2000, 1},
      {1996, 1},
      {1999, 0},
      {2100, 0},
      {2400, 1},
      // Below 1 the year is read as unsigned, year + 2^32:
      {-1, 0},
      {-4, 1},
      {-100, 1},  // 2^32 - 100 is divisible by 4 but not by 100
      {-400, 1},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.year);
    EXPECT_EQ(IsLeapYear(c.year), c.leap);
  }
}

TEST(DaysBeforeMonthTest, ThirtyDayFebruary) {
  const std::uint32_t kExpected[] = {0,   31,  61,  92,  122, 153,
                                     183, 214, 245, 275, 306, 336};
  for (std::int32_t m = 1; m <= 12; ++m) {
    SCOPED_TRACE(m);
    EXPECT_EQ(DaysBeforeMonth(m), kExpected[m - 1]);
  }
}

TEST(DayCountTest, Table) {
  const struct {
    Date date;
    std::int32_t count;
  } kCases[] = {
      {{1, 1, 1}, 1},
      {{1, 12, 31}, 365},
      {{2, 1, 1}, 366},
      {{4, 12, 31}, 1461},  // the first leap year of the era
      {{2000, 1, 1}, 730120},
      {{2000, 3, 1}, 730180},  // after a 29 February
      {{1900, 3, 1}, 693655},  // after a 28 February in a century year
      // The wrapped arithmetic of years below 1:
      {{-1, 1, 1}, 1041528840},
      // The last day whose count fits, and the first after it:
      {{5879611, 7, 11}, INT32_MAX},
      {{5879611, 7, 12}, INT32_MIN},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message()
                 << c.date.year << "-" << c.date.month << "-" << c.date.day);
    EXPECT_EQ(DayCount(c.date.year, c.date.month, c.date.day), c.count);
  }
}

TEST(DayOfWeekTest, Table) {
  const struct {
    Date date;
    std::int32_t weekday;
  } kCases[] = {
      {{1, 1, 1}, 1},         // Monday, the first day of the count
      {{2000, 1, 1}, 6},      // Saturday
      {{1999, 4, 8}, 4},      // Thursday
      {{1970, 1, 1}, 4},      // Thursday, the Unix epoch
      {{-1, 1, 1}, 2},        // from the wrapped count 1041528840
      {{5879611, 7, 11}, 1},  // INT32_MAX = 7 * 306783378 + 1
      // The signed count has wrapped to INT32_MIN; the true count 2^31 is
      // one day later than a Monday. We used to give -1 here.
      {{5879611, 7, 12}, 2},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message()
                 << c.date.year << "-" << c.date.month << "-" << c.date.day);
    EXPECT_EQ(DayOfWeek(c.date.year, c.date.month, c.date.day), c.weekday);
  }
}

TEST(DayOfWeekTest, RepeatsEvery400YearsPastTheWrap) {
  // 400 Gregorian years are 146097 days, exactly 20871 weeks, so a date has
  // the weekday of the same date 400 * k years earlier. 5879611 - 5879200
  // and 9999999 - 9998000 bring the far years back next to the present.
  const Date kFar[] = {{5879611, 7, 11}, {5879611, 7, 12},  {5879611, 12, 31},
                       {5879612, 1, 1},  {9999999, 12, 31}, {9999999, 2, 28}};
  for (const Date& d : kFar) {
    const std::int32_t near = 2000 + (d.year - 2000) % 400;
    SCOPED_TRACE(d.year);
    EXPECT_EQ(DayOfWeek(d.year, d.month, d.day),
              DayOfWeek(near, d.month, d.day));
  }
}

TEST(DayOfYearTest, TableWithWeeks) {
  const struct {
    Date date;
    std::int32_t day_of_year;
    std::int32_t week;
  } kCases[] = {
      {{1999, 4, 8}, 98, 15},
      {{1999, 1, 1}, 1, 1},  // a Friday: week 1 has two days of 1999
      {{1999, 1, 2}, 2, 1},  // Saturday
      {{1999, 1, 3}, 3, 2},  // the first Sunday opens week 2
      {{2006, 1, 1}, 1, 1},  // a Sunday
      {{2006, 1, 8}, 8, 2},
      {{2000, 12, 31}, 366, 54},  // a leap year beginning on a Saturday
      {{2000, 2, 29}, 60, 10},
      {{1999, 12, 31}, 365, 53},
      {{-1, 12, 31}, 365, 53},  // -1 is read as 2^32 - 1: a common year
      {{5879611, 7, 12}, 193, 29},
      {{5879611, 12, 31}, 365, 53},
      {{9999999, 12, 31}, 365, 53},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message()
                 << c.date.year << "-" << c.date.month << "-" << c.date.day);
    EXPECT_EQ(DayOfYear(c.date.year, c.date.month, c.date.day), c.day_of_year);
    EXPECT_EQ(WeekOfYear(c.date.year, c.date.month, c.date.day), c.week);
  }
}

TEST(WeekOfYearTest, IgnoresAnEarlierDayOfYear) {
  DayOfYear(2000, 5, 5);  // leaves 2000's 1 January behind
  EXPECT_EQ(WeekOfYear(1999, 4, 8), 15);
}

TEST(WeekOfYearTest, LastDayOfEveryCommonYearIsInWeek53) {
  for (std::int32_t year = 1583; year <= 2400; ++year) {
    if (IsLeapYear(year) != 0) {
      continue;
    }
    SCOPED_TRACE(year);
    EXPECT_EQ(WeekOfYear(year, 12, 31), 53);
  }
}

TEST(IsValidDateTest, Table) {
  const struct {
    Date date;
    std::int32_t valid;
  } kCases[] = {
      {{2000, 2, 29}, 1},
      {{1900, 2, 29}, 0},
      {{1999, 2, 28}, 1},
      {{1999, 4, 31}, 0},
      {{1999, 12, 31}, 1},
      {{1999, 1, 32}, 0},
      {{1999, 0, 1}, 0},
      {{1999, 13, 1}, 0},
      {{1999, INT32_MIN, 1}, 0},  // month - 1 would overflow signed
      {{1999, 1, 0}, 0},
      {{1999, 1, -1}, 0},  // read as unsigned, far above 31
      {{1999, 1, INT32_MIN}, 0},
      {{0, 1, 1}, 0},
      {{-44, 1, 1}, 1},
      {{-44, 3, 15}, 1},
      {{-4, 2, 29}, 1},  // -4 is a leap year in the unsigned reading
      {{-1, 2, 29}, 0},
      {{9999999, 12, 31}, 1},
      {{-999999, 1, 1}, 1},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message()
                 << c.date.year << "-" << c.date.month << "-" << c.date.day);
    EXPECT_EQ(IsValidDate(c.date.year, c.date.month, c.date.day), c.valid);
  }
}

// Walks every day of the years first..last and checks each against the
// day before it. The count runs on without a break except from -1 to 1,
// where the unsigned reading of years below 1 ends.
void SweepYears(std::int32_t first, std::int32_t last) {
  bool have_previous = false;
  std::uint32_t previous_count = 0;
  std::int32_t previous_weekday = 0;
  std::int32_t previous_day_of_year = 0;
  std::int32_t previous_week = 0;
  std::int64_t days_in_year = 0;
  for (std::int32_t year = first; year <= last; ++year) {
    if (year == 0) {
      have_previous = false;
      continue;
    }
    days_in_year = 0;
    for (std::int32_t month = 1; month <= 12; ++month) {
      for (std::int32_t day = 1; day <= 31; ++day) {
        if (IsValidDate(year, month, day) == 0) {
          continue;
        }
        ++days_in_year;
        const auto count =
            static_cast<std::uint32_t>(DayCount(year, month, day));
        const std::int32_t weekday = DayOfWeek(year, month, day);
        const std::int32_t day_of_year = DayOfYear(year, month, day);
        const std::int32_t week = WeekOfYear(year, month, day);
        ASSERT_GE(weekday, 0);
        ASSERT_LE(weekday, 6);
        ASSERT_EQ(day_of_year, days_in_year)
            << year << "-" << month << "-" << day;
        ASSERT_GE(week, 1);
        ASSERT_LE(week, 54);
        if (have_previous) {
          ASSERT_EQ(count, previous_count + 1u)
              << year << "-" << month << "-" << day;
          ASSERT_EQ(weekday, (previous_weekday + 1) % 7)
              << year << "-" << month << "-" << day;
          if (day_of_year == 1) {
            ASSERT_EQ(week, 1);
          } else {
            ASSERT_EQ(previous_day_of_year + 1, day_of_year);
            // A new week begins on each Sunday.
            ASSERT_EQ(week, previous_week + (weekday == 0 ? 1 : 0))
                << year << "-" << month << "-" << day;
          }
        }
        have_previous = true;
        previous_count = count;
        previous_weekday = weekday;
        previous_day_of_year = day_of_year;
        previous_week = week;
      }
    }
    ASSERT_EQ(days_in_year, 365 + IsLeapYear(year)) << year;
  }
}

TEST(GregorianSweepTest, EveryDayFromMinus1000To3000) {
  SweepYears(-1000, 3000);
}

TEST(GregorianSweepTest, AcrossTheSignedWrapAndTheEnds) {
  SweepYears(5879610, 5879612);
  SweepYears(9999990, 9999999);
  SweepYears(-999999, -999990);
}

}  // namespace
}  // namespace orvo
