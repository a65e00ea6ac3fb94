#include "ical/rule_days.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace orvo {
namespace {

using F = RuleFrequency;

constexpr std::int32_t kSu = 0, kMo = 1, kTu = 2, kWe = 3, kTh = 4, kFr = 5,
                       kSa = 6;

std::string Text(CivilDate d) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%04d%02d%02d", d.year, d.month, d.day);
  return buffer;
}

// DTSTART and the days after it, at most `most`.
std::string Days(const DayRule& rule, CivilDate start, std::size_t most) {
  std::string out = Text(start);
  RuleDays days(rule, start);
  for (std::size_t i = 1; i < most; ++i) {
    std::optional<CivilDate> next = days.Next({9999, 12, 31});
    if (!next) {
      break;
    }
    out += " " + Text(*next);
  }
  return out;
}

struct Case {
  const char* name;
  DayRule rule;
  CivilDate start;
  std::size_t most;
  const char* expected;
};

DayRule Rule(F frequency) {
  DayRule rule;
  rule.frequency = frequency;
  return rule;
}

// The examples of RFC 5545 and the rules libical 3.0.16 gets wrong.
TEST(RuleDaysTest, Examples) {
  std::vector<Case> cases;
  {
    DayRule r = Rule(F::kWeekly);
    r.interval = 5;
    r.weekdays = {{kSu, 0}};
    cases.push_back({"every fifth week's Sunday, weeks from DTSTART's", r,
                     {2027, 4, 28}, 4, "20270428 20270502 20270606 20270711"});
  }
  {
    DayRule r = Rule(F::kYearly);
    r.interval = 2;
    r.week_numbers = {1};
    r.weekdays = {{kMo, 0}};
    cases.push_back({"the first week's Monday every other year: Mondays only",
                     r, {2026, 7, 23}, 4,
                     "20260723 20280103 20291231 20311229"});
  }
  {
    DayRule r = Rule(F::kYearly);
    r.interval = 4;
    r.count = 1;
    r.months = {2};
    r.month_days = {29};
    cases.push_back({"a rule of nothing after DTSTART: DTSTART alone", r,
                     {2027, 3, 1}, 4, "20270301"});
  }
  {
    DayRule r = Rule(F::kMonthly);
    r.count = 10;
    r.month_days = {1, -1};
    cases.push_back({"the first and last day of the month, 10 times", r,
                     {1997, 9, 30}, 20,
                     "19970930 19971001 19971031 19971101 19971130 19971201 "
                     "19971231 19980101 19980131 19980201"});
  }
  {
    DayRule r = Rule(F::kMonthly);
    r.weekdays = {{kMo, 0}, {kTu, 0}, {kWe, 0}, {kTh, 0}, {kFr, 0}};
    r.set_positions = {-1};
    cases.push_back({"the last workday of the month", r, {1997, 9, 29}, 7,
                     "19970929 19970930 19971031 19971128 19971231 19980130 "
                     "19980227"});
  }
  {
    DayRule r = Rule(F::kMonthly);
    r.count = 3;
    r.weekdays = {{kTu, 0}, {kWe, 0}, {kTh, 0}};
    r.set_positions = {3};
    cases.push_back({"the third Tuesday, Wednesday or Thursday", r,
                     {1997, 9, 4}, 5, "19970904 19971007 19971106"});
  }
  {
    DayRule r = Rule(F::kYearly);
    r.interval = 3;
    r.count = 10;
    r.year_days = {1, 100, 200};
    cases.push_back({"every third year's days 1, 100 and 200", r,
                     {1997, 1, 1}, 12,
                     "19970101 19970410 19970719 20000101 20000409 20000718 "
                     "20030101 20030410 20030719 20060101"});
  }
  {
    DayRule r = Rule(F::kYearly);
    r.week_numbers = {20};
    r.weekdays = {{kMo, 0}};
    cases.push_back({"Monday of week 20", r, {1997, 5, 12}, 3,
                     "19970512 19980511 19990517"});
  }
  {
    DayRule r = Rule(F::kWeekly);
    r.interval = 2;
    r.count = 4;
    r.weekdays = {{kTu, 0}, {kSu, 0}};
    cases.push_back({"WKST Monday", r, {1997, 8, 5}, 5,
                     "19970805 19970810 19970819 19970824"});
    r.week_start = kSu;
    cases.push_back({"WKST Sunday", r, {1997, 8, 5}, 5,
                     "19970805 19970817 19970819 19970831"});
  }
  {
    DayRule r = Rule(F::kYearly);
    r.month_days = {15};
    cases.push_back({"a yearly BYMONTHDAY alone is every month's", r,
                     {2027, 11, 15}, 4, "20271115 20271215 20280115 20280215"});
  }
  {
    DayRule r = Rule(F::kYearly);
    r.weekdays = {{kFr, -1}};
    r.months = {2, 11};
    cases.push_back({"the last Friday of February and November", r,
                     {2027, 2, 26}, 4, "20270226 20271126 20280225 20281124"});
  }
  {
    DayRule r = Rule(F::kYearly);
    r.weekdays = {{kSa, 20}};
    cases.push_back({"the 20th Saturday of the year", r, {1997, 5, 17}, 3,
                     "19970517 19980516 19990515"});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Days(c.rule, c.start, c.most), c.expected);
  }
}

// An interval of any size: its steps reckoned in full, and where the next
// one lies past the years reckoned, DTSTART alone, by Next and SkipTo
// alike.
TEST(RuleDaysTest, HugeIntervals) {
  DayRule daily = Rule(F::kDaily);
  daily.interval = 70000;
  EXPECT_EQ(Days(daily, {2027, 1, 15}, 2), "20270115 22180911");
  DayRule monthly = Rule(F::kMonthly);
  monthly.interval = 65548;
  EXPECT_EQ(Days(monthly, {2027, 1, 15}, 2), "20270115 74890515");
  for (F frequency : {F::kDaily, F::kWeekly, F::kMonthly, F::kYearly}) {
    for (std::int32_t interval :
         {4000000, std::numeric_limits<std::int32_t>::max()}) {
      SCOPED_TRACE(interval);
      DayRule r = Rule(frequency);
      r.interval = interval;
      EXPECT_EQ(Days(r, {2027, 1, 15}, 3), "20270115");
      RuleDays days(r, {2027, 1, 15});
      days.SkipTo({2040, 1, 1});
      EXPECT_FALSE(days.Next({9999, 12, 31}).has_value());
    }
  }
}

TEST(RuleDaysTest, SkipToKeepsThePhase) {
  DayRule r = Rule(F::kWeekly);
  r.interval = 3;
  r.weekdays = {{kSu, 0}};
  RuleDays days(r, {2025, 8, 15});
  days.SkipTo({2026, 12, 25});
  std::optional<CivilDate> next = days.Next({9999, 12, 31});
  ASSERT_TRUE(next);
  EXPECT_GE(Text(*next), "20261101");  // the periods before are passed over
  while (next && Text(*next) < "20261225") {
    next = days.Next({9999, 12, 31});
  }
  ASSERT_TRUE(next);
  EXPECT_EQ(Text(*next), "20270103");
}

TEST(RuleDaysTest, RuleGivesChecksPartsAndPhase) {
  DayRule r = Rule(F::kWeekly);
  r.interval = 5;
  r.weekdays = {{kSu, 0}};
  EXPECT_TRUE(RuleGives(r, {2027, 4, 28}, {2027, 5, 2}));
  EXPECT_FALSE(RuleGives(r, {2027, 4, 28}, {2027, 5, 30}));  // libical's
  EXPECT_FALSE(RuleGives(r, {2027, 4, 28}, {2027, 6, 7}));   // a Monday
  DayRule m = Rule(F::kMonthly);
  EXPECT_TRUE(RuleGives(m, {2027, 1, 31}, {2027, 3, 31}));
  EXPECT_FALSE(RuleGives(m, {2027, 1, 31}, {2027, 3, 30}));
  EXPECT_FALSE(RuleGives(m, {2027, 1, 31}, {2026, 12, 31}));  // before
}

}  // namespace
}  // namespace orvo
