#include "calendars/discordian.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace orvo {
namespace {

constexpr std::int32_t kCommonYear = 1999;
constexpr std::int32_t kLeapYear = 2000;

struct SeasonDay {
  std::int32_t season;
  std::int32_t day;
  bool operator==(const SeasonDay&) const = default;
};

SeasonDay Discordian(std::int32_t n, std::int32_t year) {
  return {DiscordianSeason(n, year), DiscordianDayOfSeason(n, year)};
}

// Rows: a Discordian date; columns: the day of the year on which it falls in
// a common and in a leap year. St. Tib's Day (n 60 of a leap year) has no
// season and is left to the panel.
TEST(DiscordianTest, SeasonStartsInCommonAndLeapYears) {
  const struct {
    const char* name;
    SeasonDay date;
    std::int32_t common_n;
    std::int32_t leap_n;
  } kCases[] = {
      {"Chaos 1, 1 January", {0, 1}, 1, 1},
      {"Chaos 59, 28 February", {0, 59}, 59, 59},
      {"Chaos 60, 1 March", {0, 60}, 60, 61},
      {"Chaos 73, 14 March", {0, 73}, 73, 74},
      {"Discord 1, 15 March", {1, 1}, 74, 75},
      {"Confusion 1, 27 May", {2, 1}, 147, 148},
      {"Bureaucracy 1, 8 August", {3, 1}, 220, 221},
      {"The Aftermath 1, 20 October", {4, 1}, 293, 294},
      {"The Aftermath 73, 31 December", {4, 73}, 365, 366},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Discordian(c.common_n, kCommonYear), c.date);
    EXPECT_EQ(Discordian(c.leap_n, kLeapYear), c.date);
  }
}

TEST(DiscordianTest, LeapYearDaysFollowTheAdjustedNumber) {
  const struct {
    std::int32_t n;
    SeasonDay date;
  } kCases[] = {
      // n 60 is not moved down. The Discordian lines never ask for it in a
      // leap year (it is St. Tib's Day), but the Jusanotoron line does: day
      // number 60 of 2024 (25 July) is Chaos 60, as is 61 (26 July).
      {59, {0, 59}},  {60, {0, 60}},  {61, {0, 60}},
      {73, {0, 72}},  {146, {1, 72}}, {219, {2, 72}},
      {292, {3, 72}}, {365, {4, 72}}, {366, {4, 73}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.n);
    EXPECT_EQ(Discordian(c.n, kLeapYear), c.date);
  }
}

TEST(DiscordianTest, OnlyRealLeapYearsSkipStTibsDay) {
  EXPECT_EQ(Discordian(61, 1900), (SeasonDay{0, 61}));  // 1900 is common
  EXPECT_EQ(Discordian(61, 2000), (SeasonDay{0, 60}));
  EXPECT_EQ(Discordian(61, -4), (SeasonDay{0, 60}));  // leap when unsigned
}

TEST(DiscordianTest, WeekdayCountsEveryDay) {
  const struct {
    std::int32_t n;
    std::int32_t weekday;
  } kCases[] = {
      {1, 1}, {5, 5}, {6, 1}, {60, 5}, {61, 1}, {365, 5}, {366, 1},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.n);
    EXPECT_EQ(DiscordianWeekday(c.n), c.weekday);
  }
}

TEST(DiscordianTest, EveryDayOfBothKindsOfYear) {
  for (const std::int32_t year : {kCommonYear, kLeapYear}) {
    const std::int32_t last = year == kLeapYear ? 366 : 365;
    SeasonDay previous{0, 0};
    for (std::int32_t n = 1; n <= last; ++n) {
      if (year == kLeapYear && n == 60) {
        continue;  // St. Tib's Day
      }
      const SeasonDay d = Discordian(n, year);
      const SeasonDay expected =
          previous.day == 73 ? SeasonDay{previous.season + 1, 1}
                             : SeasonDay{previous.season, previous.day + 1};
      ASSERT_EQ(d, expected) << year << " n " << n;
      previous = d;
    }
    EXPECT_EQ(previous, (SeasonDay{4, 73})) << year;
  }
}

}  // namespace
}  // namespace orvo
