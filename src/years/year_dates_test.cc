#include "years/year_dates.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace orvo {
namespace {

TEST(RuleDays, TheDaysOnWhichTheNthWeekdayCanFall) {
  const struct {
    std::int32_t month, nth, first, last;
  } kCases[] = {
      {9, 1, 1, 7},     // Labor Day: the first Monday
      {11, 4, 22, 28},  // Thanksgiving: the fourth Thursday
      {5, -1, 25, 31},  // Memorial Day: the last Monday of a 31-day month
      {4, -1, 24, 30}, {10, -2, 18, 24},
      {4, 5, 29, 30},  // a fifth weekday needs the month's last days
      {2, 5, 29, 29},  // only in a leap year, on the 29th
      {2, 4, 22, 28},  {6, 0, 1, 30},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.month << " " << c.nth);
    const std::vector<std::int32_t> days = RuleDays(c.month, c.nth);
    ASSERT_FALSE(days.empty());
    EXPECT_EQ(days.front(), c.first);
    EXPECT_EQ(days.back(), c.last);
    EXPECT_EQ(days.size(), static_cast<std::size_t>(c.last - c.first + 1));
  }
  // February's last week moves with leap years; a fifth from the end would
  // name days before the first.
  EXPECT_TRUE(RuleDays(2, -1).empty());
  EXPECT_TRUE(RuleDays(9, -5).empty());
  EXPECT_TRUE(RuleDays(1, -5).empty());
}

ImportEntry Rule(DateRule rule, std::int32_t month, std::int32_t weekday,
                 std::int32_t nth) {
  ImportEntry entry;
  entry.rule = rule;
  entry.month = month;
  entry.weekday = weekday;
  entry.nth = nth;
  entry.text = "text";
  return entry;
}

ImportEntry Feast(DateRule rule, std::int32_t offset) {
  ImportEntry entry;
  entry.rule = rule;
  entry.offset = offset;
  entry.text = "text";
  return entry;
}

ImportEntry Day(std::int32_t month, std::int32_t day,
                std::int32_t date_year = 0) {
  ImportEntry entry;
  entry.rule = date_year != 0 ? DateRule::kOneYearOnly : DateRule::kFixedDay;
  entry.month = month;
  entry.day = day;
  entry.date_year = date_year;
  entry.text = "text";
  return entry;
}

TEST(DatesInYear, AsCalendarShowsThem) {
  const auto E = DateRule::kEasterOffset;
  const auto P = DateRule::kPaskhaOffset;
  const auto S = DateRule::kSundayRule;
  const auto W = DateRule::kWeekdayRule;
  const struct {
    const char* what;
    ImportEntry entry;
    std::int32_t year;
    std::vector<CivilDate> dates;
  } kCases[] = {
      {"Easter", Feast(E, 0), 2027, {{2027, 3, 28}}},
      {"Good Friday", Feast(E, -2), 2028, {{2028, 4, 14}}},
      {"Pentecost", Feast(E, 49), 2027, {{2027, 5, 16}}},
      {"Shrove Tuesday", Feast(E, -47), 2028, {{2028, 2, 29}}},
      {"far on, the next year", Feast(E, 300), 2026, {{2027, 1, 30}}},
      {"Paskha", Feast(P, 0), 2027, {{2027, 5, 2}}},
      {"Paskha+49", Feast(P, 49), 2028, {{2028, 6, 4}}},
      {"May Sun+2", Rule(S, 5, 0, 2), 2027, {{2027, 5, 9}}},
      {"10/SunLast", Rule(S, 10, 0, -1), 2027, {{2027, 10, 31}}},
      {"11/Sun-3", Rule(S, 11, 0, -3), 2028, {{2028, 11, 12}}},
      {"Jun Sun+5, none", Rule(S, 6, 0, 5), 2027, {}},
      {"SunFirst, every month",
       Rule(S, 0, 0, 1),
       2027,
       {{2027, 1, 3},
        {2027, 2, 7},
        {2027, 3, 7},
        {2027, 4, 4},
        {2027, 5, 2},
        {2027, 6, 6},
        {2027, 7, 4},
        {2027, 8, 1},
        {2027, 9, 5},
        {2027, 10, 3},
        {2027, 11, 7},
        {2027, 12, 5}}},
      {"Jan Sunday, every one to the 31st",
       Rule(S, 1, 0, 0),
       2027,
       {{2027, 1, 3},
        {2027, 1, 10},
        {2027, 1, 17},
        {2027, 1, 24},
        {2027, 1, 31}}},
      {"Feb Sunday, every one",
       Rule(S, 2, 0, 0),
       2028,
       {{2028, 2, 6}, {2028, 2, 13}, {2028, 2, 20}, {2028, 2, 27}}},
      {"Feb/WedLast", Rule(W, 2, 3, -1), 2027, {{2027, 2, 24}}},
      {"Sep Sat-5 with four", Rule(W, 9, 6, -5), 2027, {{2027, 9, 4}}},
      {"29 February, leap", Day(2, 29), 2028, {{2028, 2, 29}}},
      {"29 February, common: 1 March", Day(2, 29), 2027, {{2027, 3, 1}}},
      {"one year: its own", Day(3, 7, 2023), 2023, {{2023, 3, 7}}},
      {"one year: another", Day(3, 7, 2023), 2027, {}},
      {"out of range", Feast(E, 0), 0, {}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(DatesInYear(c.entry, c.year), c.dates);
  }
  // "29 *": calendar shows no 1 March copy of the every-month form.
  const std::vector<CivilDate> every = DatesInYear(Day(0, 29), 2027);
  EXPECT_EQ(every.size(), 11u);
  EXPECT_EQ(every[1], (CivilDate{2027, 3, 29}));
}

TEST(WhyNotEveryYear, WhatOnlyYearFoldersHold) {
  const struct {
    ImportEntry entry;
    const char* reason;
  } kCases[] = {
      {Day(7, 20), nullptr},
      {Day(2, 29), nullptr},
      {Rule(DateRule::kWeekdayRule, 11, 4, 4), nullptr},
      {Rule(DateRule::kWeekdayRule, 0, 1, 2), nullptr},
      {Rule(DateRule::kWeekdayRule, 2, 3, -1), "last weekday of february"},
      {Rule(DateRule::kWeekdayRule, 9, 6, -5),
       "weekday rule outside the month"},
      {Rule(DateRule::kWeekdayRule, 0, 1, -5),
       "weekday rule outside the month"},
      {Rule(DateRule::kSundayRule, 5, 0, 2), "sunday rule"},
      {Feast(DateRule::kEasterOffset, -2), "easter-relative"},
      {Feast(DateRule::kPaskhaOffset, 0), "paskha-relative"},
      {Day(3, 7, 2023), "one year only"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.reason != nullptr ? c.reason : "every year");
    const char* reason = WhyNotEveryYear(c.entry);
    EXPECT_EQ(reason == nullptr, c.reason == nullptr);
    if (reason != nullptr && c.reason != nullptr) {
      EXPECT_STREQ(reason, c.reason);
    }
  }
}

}  // namespace
}  // namespace orvo
