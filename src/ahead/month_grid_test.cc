#include "ahead/month_grid.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ahead/ahead.h"

namespace orvo {
namespace {

TEST(MonthGridTest, TakesYearAndMonthOnly) {
  const struct {
    const char* text;
    std::optional<GridMonth> month;
  } kCases[] = {
      {"2027-01", GridMonth{2027, 1}}, {"9999-12", GridMonth{9999, 12}},
      {"1583-01", GridMonth{1583, 1}}, {"0044-03", GridMonth{44, 3}},
      {"2027-13", std::nullopt},       {"2027-00", std::nullopt},
      {"2027-1", std::nullopt},        {"202701", std::nullopt},
      {"2027-01-01", std::nullopt},    {"+027-01", std::nullopt},
      {"2027/01", std::nullopt},       {"", std::nullopt},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseGridMonth(c.text), c.month);
  }
  EXPECT_TRUE(IsGridMonth({1583, 1}));
  EXPECT_TRUE(IsGridMonth({9999, 12}));
  EXPECT_FALSE(IsGridMonth({1582, 12}));
  EXPECT_FALSE(IsGridMonth({10000, 1}));
  EXPECT_EQ(FormatGridMonth({1500, 1}), "1500-01");
  EXPECT_EQ(FormatGridMonth({-44, 3}), "-0044-03");
}

TEST(MonthGridTest, LinesAsCalPrintsThemWithoutTrailingBlanks) {
  const GridMarks plain;
  EXPECT_EQ(
      MonthGridLines({2027, 1}, 0, plain),
      (std::vector<std::string>{"    January 2027", "Su Mo Tu We Th Fr Sa",
                                "                1  2", " 3  4  5  6  7  8  9",
                                "10 11 12 13 14 15 16", "17 18 19 20 21 22 23",
                                "24 25 26 27 28 29 30", "31"}));
  // Four rows: February of a common year that starts on the first weekday.
  EXPECT_EQ(MonthGridLines({2021, 2}, 1, plain),
            (std::vector<std::string>{
                "   February 2021", "Mo Tu We Th Fr Sa Su",
                " 1  2  3  4  5  6  7", " 8  9 10 11 12 13 14",
                "15 16 17 18 19 20 21", "22 23 24 25 26 27 28"}));
  // A week that starts on Saturday, as some locales have it.
  EXPECT_EQ(MonthGridLines({2027, 5}, 6, plain)[0], "      May 2027");
  EXPECT_EQ(MonthGridLines({2027, 5}, 6, plain)[1], "Sa Su Mo Tu We Th Fr");
  EXPECT_EQ(MonthGridLines({2027, 5}, 6, plain)[2], " 1  2  3  4  5  6  7");
}

TEST(MonthGridTest, MarksOnlyWhereEscapesMayBeSent) {
  GridMarks marks;
  marks.with_entries.assign(31, false);
  marks.with_entries[1] = true;   // the 2nd
  marks.with_entries[2] = true;   // the 3rd, today too
  marks.with_entries[30] = true;  // the 31st
  marks.today = 3;
  const std::vector<std::string> plain = MonthGridLines({2027, 1}, 1, marks);
  marks.escapes = true;
  const std::vector<std::string> marked = MonthGridLines({2027, 1}, 1, marks);
  EXPECT_EQ(plain[2], "             1  2  3");
  EXPECT_EQ(
      marked[2],
      "             1 \x1b[1m 2\x1b[22m \x1b[1m\x1b[7m 3\x1b[27m\x1b[22m");
  EXPECT_EQ(marked[6], "25 26 27 28 29 30 \x1b[1m31\x1b[22m");
  for (std::size_t i = 0; i < plain.size(); ++i) {
    if (i != 2 && i != 6) {
      EXPECT_EQ(marked[i], plain[i]);
    }
  }
  marks.with_entries.assign(31, false);
  EXPECT_EQ(MonthGridLines({2027, 1}, 1, marks)[2],
            "             1  2 \x1b[7m 3\x1b[27m");
}

TEST(MonthGridTest, TheMonthsDaysAsOffsetsFromToday) {
  const struct {
    GridMonth month;
    CivilDate today;
    std::int32_t back, ahead;
  } kCases[] = {
      {{2027, 1}, {2027, 1, 1}, 0, 30},
      {{2027, 1}, {2027, 1, 3}, 2, 28},
      {{2027, 1}, {2027, 1, 31}, 30, 0},
      {{2027, 2}, {2027, 1, 31}, -1, 28},  // all ahead
      {{2026, 12}, {2027, 1, 1}, 31, -1},  // all before
      {{2028, 2}, {2028, 2, 29}, 28, 0},
      {{2027, 1}, {2026, 1, 1}, -365, 365 + 30},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(FormatGridMonth(c.month));
    const Span span = MonthSpan(c.month, c.today);
    EXPECT_EQ(span.back, c.back);
    EXPECT_EQ(span.ahead, c.ahead);
    EXPECT_TRUE(span.with_today);
  }
}

}  // namespace
}  // namespace orvo
