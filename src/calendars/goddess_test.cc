#include "calendars/goddess.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace orvo {
namespace {

struct Ymd {
  std::int32_t year;
  std::int32_t month;
  std::int32_t day;
  bool operator==(const Ymd&) const = default;
};

void PrintTo(const Ymd& d, std::ostream* os) {
  *os << d.year << "/" << d.month << "/" << d.day;
}

Ymd Goddess(std::int32_t serial_day) {
  GoddessDate date{-7, -7, -7, serial_day};
  GoddessLunarDate(date);
  EXPECT_EQ(date.serial_day, serial_day);  // input, left alone
  return {date.year, date.month, date.day};
}

TEST(GoddessLunarDateTest, Table) {
  const struct {
    std::int32_t serial_day;
    Ymd date;
  } kCases[] = {
      {237819, {0, 1, 1}},     // the epoch
      {237818, {-1, 25, 30}},  // the day before: the last of cycle -1
      {238527, {0, 24, 30}},   // year 0 is a leap year: month 24 has 30 days
      {238528, {0, 25, 1}},
      {238557, {0, 25, 30}},  // the last day of the 739-day year 0
      {238558, {1, 1, 1}},
      {388424, {203, 25, 30}},  // the last day of the first cycle
      {388425, {204, 1, 1}},
      {2451277, {2998, 5, 23}},  // 8 April 1999
      {2451285, {2998, 6, 1}},
      {2451545, {2998, 14, 25}},  // 1 January 2000
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.serial_day);
    EXPECT_EQ(Goddess(c.serial_day), c.date);
  }
}

TEST(GoddessLeapYearTest, PlacesDivisibleBy4Or51) {
  const struct {
    std::int32_t i;
    std::int32_t leap;
  } kCases[] = {{0, 1},   {1, 0},   {4, 1},   {50, 0},  {51, 1}, {52, 1},
                {102, 1}, {153, 1}, {154, 0}, {203, 0}, {200, 1}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.i);
    EXPECT_EQ(GoddessLeapYear(c.i), c.leap);
    EXPECT_EQ(GoddessYearLength(c.i), 738 + c.leap);
  }
}

TEST(GoddessLunarDateTest, FillsTheMonthLengthsOfTheYear) {
  Goddess(238558);  // 1 Artemis of year 1, a common year
  std::int32_t total = 0;
  for (std::int32_t m = 1; m <= 25; ++m) {
    EXPECT_EQ(GoddessMonthLengths[m - 1], m % 2 == 1 ? 30 : 29) << m;
    total += GoddessMonthLengths[m - 1];
  }
  EXPECT_EQ(total, 738);
  Goddess(237819);  // year 0, a leap year
  EXPECT_EQ(GoddessMonthLengths[23], 30);
}

// Each day follows the one before, over two whole cycles and the days on
// either side; and whatever 32-bit number comes in, the date is a date.
TEST(GoddessLunarDateTest, EveryDayOfTwoCycles) {
  Ymd previous = Goddess(237819 - 150606 - 1);
  std::int32_t previous_length = 30;
  for (std::int32_t s = 237819 - 150606; s <= 237819 + 150606 + 10; ++s) {
    const Ymd d = Goddess(s);
    Ymd expected{previous.year, previous.month, previous.day + 1};
    if (previous.day == previous_length) {
      expected = previous.month == 25
                     ? Ymd{previous.year + 1, 1, 1}
                     : Ymd{previous.year, previous.month + 1, 1};
    }
    ASSERT_EQ(d, expected) << s;
    // The year's place in its cycle decides month 24.
    const std::int32_t place = ((d.year % 204) + 204) % 204;
    previous_length = d.month % 2 == 1 ? 30 : 29;
    if (d.month == 24 && GoddessLeapYear(place) != 0) {
      previous_length = 30;
    }
    previous = d;
  }
}

TEST(GoddessLunarDateTest, ExtremeSerialDays) {
  for (const std::int32_t s : {INT32_MIN, INT32_MIN + 1, -1, 0, INT32_MAX}) {
    SCOPED_TRACE(s);
    const Ymd d = Goddess(s);
    EXPECT_GE(d.month, 1);
    EXPECT_LE(d.month, 25);
    EXPECT_GE(d.day, 1);
    EXPECT_LE(d.day, 30);
  }
}

}  // namespace
}  // namespace orvo
