#include "calendars/panel.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "dates/gregorian.h"
#include "dates/serial_day.h"
#include "settings/settings.h"
#include "settings/settings_testing.h"
#include "testing/capture.h"

namespace orvo {
namespace {

using orvo::testing::CaptureStdout;

class PanelTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetSettingsForTesting(); }

  // The date in force and its day values, as the run sets them after the
  // options: validated first, then day of year, weekday, serial day number.
  static void ForceDate(std::int32_t year, std::int32_t month,
                        std::int32_t day) {
    ASSERT_EQ(IsValidDate(year, month, day), 1);
    Settings.Year = year;
    Settings.Month = month;
    Settings.Day = day;
    Settings.DayOfYear = DayOfYear(year, month, day);
    Settings.Weekday = DayOfWeek(year, month, day);
    Settings.SerialDay = DateToSerialDay(year, month, day, 0);
  }

  static void ShowAll(bool on) {
    Settings.ShowDiscordian = on;
    Settings.ShowFrenchRepublican = on;
    Settings.ShowGoddessLunar = on;
    Settings.ShowGreatEmpire = on;
    Settings.ShowGregorian = on;
    Settings.ShowIlluminati = on;
    Settings.ShowJulian = on;
    Settings.ShowJusanotoron = on;
    Settings.ShowMoon = on;
    Settings.ShowThelemic = on;
  }

  static std::string Panel() {
    return CaptureStdout([] { PrintCalendarPanel(); });
  }
};

TEST_F(PanelTest, NothingAtAllWhenNoCalendarIsShown) {
  ForceDate(1999, 4, 8);
  ShowAll(false);
  EXPECT_EQ(Panel(), "");
}

TEST_F(PanelTest, OnlyJusanotoron) {
  ForceDate(1999, 4, 8);
  ShowAll(false);
  Settings.ShowJusanotoron = true;
  // Two blanks after the comma: the letter text brings its own.
  EXPECT_EQ(Panel(), "\nJusanotoron:   Bureaucracy 48th,  CUI\n");
}

TEST_F(PanelTest, OnlyFrenchOutsideItsRangeLeavesTheEmptyLine) {
  ForceDate(1999, 4, 8);
  ShowAll(false);
  Settings.ShowFrenchRepublican = true;
  EXPECT_EQ(Panel(), "\n");
}

TEST_F(PanelTest, EighthOfApril1999AllTen) {
  ForceDate(1999, 4, 8);
  ASSERT_EQ(Settings.SerialDay, 2451277);
  ShowAll(true);
  EXPECT_EQ(Panel(),
            "\n"
            "Discordian:    Pungenday, Discord 25th, yC 3165\n"
            "Goddess Lunar: Eris 23rd, 2998\n"
            "Great Empire:  Birthday, Oracle 8th, 972\n"
            "Gregorian:     Thursday, April 8th, AD 1999 (day #98, week #15)\n"
            "Illuminati:    Zweitracht 25th, AL 5999\n"
            "Julian:        March 26th, 1999 (JDN 2,451,277)\n"
            "Jusanotoron:   Bureaucracy 48th,  CUI\n"
            "Moon:          third quarter\n"
            "Thelemic:      April 8th, Anno IV:vi\n");
}

// One calendar at a time, so each row names the one line it is about.
enum class Calendar {
  kDiscordian,
  kFrench,
  kGoddess,
  kEmpire,
  kGregorian,
  kIlluminati,
  kJulian,
  kJusanotoron,
  kMoon,
  kThelemic
};

void ShowOnly(Calendar c) {
  Settings.ShowDiscordian = c == Calendar::kDiscordian;
  Settings.ShowFrenchRepublican = c == Calendar::kFrench;
  Settings.ShowGoddessLunar = c == Calendar::kGoddess;
  Settings.ShowGreatEmpire = c == Calendar::kEmpire;
  Settings.ShowGregorian = c == Calendar::kGregorian;
  Settings.ShowIlluminati = c == Calendar::kIlluminati;
  Settings.ShowJulian = c == Calendar::kJulian;
  Settings.ShowJusanotoron = c == Calendar::kJusanotoron;
  Settings.ShowMoon = c == Calendar::kMoon;
  Settings.ShowThelemic = c == Calendar::kThelemic;
}

TEST_F(PanelTest, SingleLines) {
  const struct {
    const char* name;
    std::int32_t year;
    std::int32_t month;
    std::int32_t day;
    Calendar calendar;
    const char* line;  // "" when the line is left out
  } kCases[] = {
      {"St. Tib's Day", 2000, 2, 29, Calendar::kDiscordian,
       "Discordian:    St. Tib's Day, yC 3166\n"},
      {"St. Tib's Day", 2000, 2, 29, Calendar::kIlluminati,
       "Illuminati:    Heiligefliegendekindersheissetag, AL 6000\n"},
      {"the day after St. Tib's", 2000, 3, 1, Calendar::kDiscordian,
       "Discordian:    Sweetmorn, Chaos 60th, yC 3166\n"},
      {"1 March of a common year", 1999, 3, 1, Calendar::kDiscordian,
       "Discordian:    Setting Orange, Chaos 60th, yC 3165\n"},
      // Below year 1 the weekday and the week come from the unsigned day
      // count and mean nothing; -44 is a leap year in that reading.
      {"the Ides of March", -44, 3, 15, Calendar::kGregorian,
       "Gregorian:     Monday, March 15th, 44 BC (day #75, week #12)\n"},
      {"full moon", 2000, 1, 21, Calendar::kMoon,
       "Moon:          full (Wolf Moon)\n"},
      {"18 Brumaire", 1799, 11, 9, Calendar::kFrench,
       "French Rep.:   Brumaire 18th, FR 8\n"},
      {"a sixth complementary day", 1795, 9, 22, Calendar::kFrench,
       "French Rep.:   Extra 6th, FR 3\n"},
      {"the day before the first French day", 1792, 9, 21, Calendar::kFrench,
       ""},
      {"the last French day", 1806, 9, 22, Calendar::kFrench,
       "French Rep.:   Extra 5th, FR 14\n"},
      {"the Empire's year 0", 1027, 6, 1, Calendar::kEmpire,
       "Great Empire:  Frob Day, Jam 1st, 0\n"},
      {"27 years before 1027", 1000, 1, 1, Calendar::kEmpire,
       "Great Empire:  Wands Day, Estuary 1st, 27\n"},
      // -999 + 584, from the astronomical year -999.
      {"a Jusanotoron year below 0", -1000, 1, 1, Calendar::kJusanotoron,
       "Jusanotoron:   The Aftermath 72nd,  -OY\n"},
      // Day numbers 60 and 61 of a leap year: 60 is not moved down, so two
      // days running are Chaos 60.
      {"Jusanotoron day number 60 of 2024", 2024, 7, 25, Calendar::kJusanotoron,
       "Jusanotoron:   Chaos 60th,  CVI\n"},
      {"Jusanotoron day number 61 of 2024", 2024, 7, 26, Calendar::kJusanotoron,
       "Jusanotoron:   Chaos 60th,  CVI\n"},
      {"an epact of exactly 30", -2698, 1, 5, Calendar::kMoon,
       "Moon:          first quarter\n"},
      {"a Julian date BC", -44, 3, 15, Calendar::kJulian,
       "Julian:        March 17th, -44 (JDN 1,705,428)\n"},
      // The serial day number is 0 or below: no Julian date, no line.
      {"before 2 January 4713 BC", -4714, 11, 24, Calendar::kJulian, ""},
      {"the last JDN with room in the buffer", 22666, 12, 8, Calendar::kJulian,
       "Julian:        June 23rd, 22666 (JDN 9,999,988)\n"},
      {"a JDN too long for the buffer", 22666, 12, 31, Calendar::kJulian,
       "Julian:        July 16th, 22666 (JDN )\n"},
      {"the Thelemic year before 1904", 1903, 6, 1, Calendar::kThelemic,
       "Thelemic:      June 1st, Ante Anno I:xx\n"},
      {"the first Thelemic year", 1904, 6, 2, Calendar::kThelemic,
       "Thelemic:      June 2nd, Ante Anno :i\n"},
      {"the Goddess day before the epoch", -4063, 1, 1, Calendar::kGoddess,
       "Goddess Lunar: Maat 11th, -1\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    ResetSettingsForTesting();
    ForceDate(c.year, c.month, c.day);
    ShowOnly(c.calendar);
    EXPECT_EQ(Panel(), std::string("\n") + c.line);
  }
}

// The year after the last ", " of the one line shown.
std::string YearOfLine(const std::string& panel) {
  const std::size_t comma = panel.rfind(", ");
  if (comma == std::string::npos || panel.back() != '\n') {
    return "no year in: " + panel;
  }
  return panel.substr(comma + 2, panel.size() - comma - 3);
}

// The lines whose year is an offset from the Gregorian year count on through
// the turn of the era: 1 BC is yC 1166, AL 4000 and 1027 years from 1027, and
// the Jusanotoron year changes on day 148 only, not on 1 January AD 1.
TEST_F(PanelTest, YearCountsRunOnThroughOneBC) {
  const struct {
    std::int32_t year;
    std::int32_t month;
    std::int32_t day;
    const char* discordian;
    const char* illuminati;
    const char* empire;
    const char* jusanotoron;  // the letter text, its leading space dropped
  } kCases[] = {
      {-4, 2, 29, "yC 1163", "AL 3997", "1030", " VI"},  // St. Tib's Day
      {-2, 1, 1, "yC 1165", "AL 3999", "1028", " VK"},
      {-2, 5, 27, "yC 1165", "AL 3999", "1028", " VK"},  // day 147
      {-2, 5, 28, "yC 1165", "AL 3999", "1028", " VL"},  // day 148
      {-2, 12, 31, "yC 1165", "AL 3999", "1028", " VL"},
      {-1, 1, 1, "yC 1166", "AL 4000", "1027", " VL"},
      {-1, 5, 27, "yC 1166", "AL 4000", "1027", " VL"},
      {-1, 5, 28, "yC 1166", "AL 4000", "1027", " VM"},
      {-1, 12, 31, "yC 1166", "AL 4000", "1027", " VM"},
      {1, 1, 1, "yC 1167", "AL 4001", "1026", " VM"},
      {1, 5, 27, "yC 1167", "AL 4001", "1026", " VM"},
      {1, 5, 28, "yC 1167", "AL 4001", "1026", " VN"},
      {1, 12, 31, "yC 1167", "AL 4001", "1026", " VN"},
      {2, 1, 1, "yC 1168", "AL 4002", "1025", " VN"},
      {2, 12, 31, "yC 1168", "AL 4002", "1025", " VO"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(::testing::Message() << c.year << "-" << c.month << "-"
                                      << c.day);
    const struct {
      Calendar calendar;
      const char* year;
    } kLines[] = {{Calendar::kDiscordian, c.discordian},
                  {Calendar::kIlluminati, c.illuminati},
                  {Calendar::kEmpire, c.empire},
                  {Calendar::kJusanotoron, c.jusanotoron}};
    for (const auto& line : kLines) {
      ResetSettingsForTesting();
      ForceDate(c.year, c.month, c.day);
      ShowOnly(line.calendar);
      EXPECT_EQ(YearOfLine(Panel()), line.year);
    }
  }
}

TEST(OrdinalSuffixTest, Table) {
  const struct {
    std::int32_t n;
    const char* suffix;
  } kCases[] = {
      {0, "th"},   {1, "st"},    {2, "nd"},   {3, "rd"},   {4, "th"},
      {9, "th"},   {10, "th"},   {11, "th"},  {12, "th"},  {13, "th"},
      {19, "th"},  {20, "th"},   {21, "st"},  {22, "nd"},  {23, "rd"},
      {100, "th"}, {101, "st"},  {111, "th"}, {112, "th"}, {113, "th"},
      {121, "st"}, {1002, "nd"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.n);
    EXPECT_STREQ(OrdinalSuffix(c.n), c.suffix);
  }
}

// Splits the panel into its lines and checks their order and form: every
// line a known label padded to 15 columns, in the panel's order, nothing
// left over, no name out of a table ("?").
void ExpectWellFormed(const std::string& panel, std::int32_t year,
                      std::int32_t month, std::int32_t day) {
  SCOPED_TRACE(::testing::Message() << year << "-" << month << "-" << day);
  const char* const kLabels[] = {
      "Discordian:", "French Rep.:", "Goddess Lunar:", "Great Empire:",
      "Gregorian:",  "Illuminati:",  "Julian:",        "Jusanotoron:",
      "Moon:",       "Thelemic:"};
  ASSERT_FALSE(panel.empty());
  ASSERT_EQ(panel[0], '\n');
  ASSERT_EQ(panel.back(), '\n');
  EXPECT_EQ(panel.find('?'), std::string::npos) << panel;
  std::size_t next_label = 0;
  std::size_t lines = 0;
  for (std::size_t start = 1; start < panel.size();) {
    const std::size_t end = panel.find('\n', start);
    const std::string line = panel.substr(start, end - start);
    ASSERT_GT(line.size(), 15u) << line;
    ASSERT_EQ(line[14], ' ') << line;  // labels are padded to 15 columns
    std::string label = line.substr(0, 15);
    label.erase(label.find_last_not_of(' ') + 1);
    while (next_label < std::size(kLabels) && label != kLabels[next_label]) {
      ++next_label;
    }
    ASSERT_LT(next_label, std::size(kLabels)) << "out of order: " << line;
    ++next_label;
    ++lines;
    start = end + 1;
  }
  // The French and Julian lines may be left out; the other eight never are,
  // but for the Goddess line of the years whose day number has wrapped.
  if (year > 0 && Settings.SerialDay <= 0) {
    EXPECT_EQ(panel.find("Goddess Lunar:"), std::string::npos) << panel;
    EXPECT_GE(lines, 7u) << panel;
  } else {
    EXPECT_GE(lines, 8u) << panel;
  }
}

// Every year the command line can force, in steps, and the extremes, on
// the days where the calendars turn: no index outside a table and no
// overflow (the sanitizer build runs this too), and a whole panel each time.
TEST_F(PanelTest, EveryYearTheCommandLineCanForce) {
  std::vector<std::int32_t> years;
  for (std::int64_t y = -999999; y <= 9999999; y += 7919) {
    years.push_back(static_cast<std::int32_t>(y));
  }
  for (const std::int32_t y :
       {-999999, -999998, -4714,   -4713,   -586,    -585,    -1,     1,
        1752,    1792,    1806,    1903,    1904,    8240,    89903,  89904,
        1465073, 5874897, 5874898, 5879611, 5879612, 9999998, 9999999}) {
    years.push_back(y);
  }
  const struct {
    std::int32_t month;
    std::int32_t day;
  } kDays[] = {{1, 1},  {2, 28}, {2, 29}, {3, 1},   {5, 26},  {5, 27},
               {5, 28}, {7, 11}, {7, 12}, {10, 20}, {12, 30}, {12, 31}};
  for (const std::int32_t year : years) {
    if (year == 0) {
      continue;
    }
    for (const auto& d : kDays) {
      if (IsValidDate(year, d.month, d.day) == 0) {
        continue;
      }
      ResetSettingsForTesting();
      ForceDate(year, d.month, d.day);
      ASSERT_GE(Settings.Weekday, 0);
      ASSERT_LE(Settings.Weekday, 6);
      ASSERT_GE(Settings.DayOfYear, 1);
      ASSERT_LE(Settings.DayOfYear, 366);
      ShowAll(true);
      ExpectWellFormed(Panel(), year, d.month, d.day);
      if (HasFatalFailure()) {
        return;
      }
    }
  }
}

}  // namespace
}  // namespace orvo
