/*
 * Passes literal arguments to ApplyOption and checks what they leave in the global Settings
 * record. The fixture first brings that record to a known state, with a fixed date in place of the
 * clock's. Where a table row lists several arguments they apply in order, each building on the
 * last. Refused arguments end the process, so death tests cover them.
 */
#include "driver/options.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "driver/today.h"
#include "events/entry_fields.h"
#include "settings/settings.h"
#include "settings/settings_testing.h"

namespace orvo {
namespace {

class OptionsTest : public ::testing::Test {
 protected:
  // The table tests call this again before each row, so it must restore everything an option can
  // change.
  void SetUp() override {
    ResetSettingsForTesting();
    // A short form such as -F15 calls TakeTodayIfWanted, which would otherwise write the clock's
    // date over the one below.
    TodayNoLongerWanted();  // the clock stays out of these cases
    // A "today" for the forced-date cases to keep or replace.
    Settings.Day = 23;
    Settings.Month = 12;
    Settings.Year = 2026;
  }
};

// The ten calendar flags as one string, in the order of the panel, so a
// table row shows the whole effect of an option at a glance.
std::string CalendarFlags() {
  // The order must match the DFLEGIJUMT heading of the table below; G, for example, is the fifth
  // digit.
  const bool flags[] = {
      Settings.ShowDiscordian,   Settings.ShowFrenchRepublican,
      Settings.ShowGoddessLunar, Settings.ShowGreatEmpire,
      Settings.ShowGregorian,    Settings.ShowIlluminati,
      Settings.ShowJulian,       Settings.ShowJusanotoron,
      Settings.ShowMoon,         Settings.ShowThelemic};
  std::string out;
  for (bool f : flags) {
    out += f ? '1' : '0';
  }
  return out;
}

// The row without arguments pins the start values: every calendar on but the Thelemic one. Only
// '+' switches on, so /CM clears the moon digit.
TEST_F(OptionsTest, CalendarOptions) {
  //                      DFLEGIJUMT
  const struct {
    std::vector<const char*> args;
    const char* flags;
  } kCases[] = {
      {{}, "1111111110"},
      {{"-C"}, "0000000000"},
      {{"+C"}, "1111111111"},
      {{"-C", "+CG"}, "0000100000"},
      {{"+CT"}, "1111111111"},
      {{"-c", "+cg"}, "0000100000"},
      {{"-CD"}, "0111111110"},
      {{"-cd"}, "0111111110"},
      {{"-CDISCORDIAN"}, "0111111110"},  // letters after the third ignored
      {{"-CX"}, "0000000000"},           // unknown letter: all ten
      {{"/CM"}, "1111111100"},
      {{"-CF", "-CL", "-CE"}, "1000111110"},
      {{"-CI", "-CJ", "-CU"}, "1111100010"},
      {{"-C", "+C\xe9"}, "1111111111"},  // a non-ASCII letter selects all
  };
  for (const auto& c : kCases) {
    SetUp();
    std::string trace;
    for (const char* a : c.args) trace += std::string(a) + " ";
    SCOPED_TRACE(trace);
    for (const char* a : c.args) ApplyOption(a);
    EXPECT_EQ(CalendarFlags(), c.flags);
  }
}

TEST_F(OptionsTest, LibrarySortAndDebugFlags) {
  const struct {
    const char* arg;
    bool events, birthdays, reminders, sorting;
    std::int32_t debug;
  } kCases[] = {
      {"-L", false, false, false, true, 0},
      {"-LB", true, false, true, true, 0},
      {"-lb", true, false, true, true, 0},
      {"-LE", false, true, true, true, 0},
      {"-LR", true, true, false, true, 0},
      {"+LR", true, true, true, true, 0},
      {"-LI", false, false, false, true, 0},  // not the library option
      {"-LX", false, false, false, true, 0},
      {"-S", true, true, true, false, 0},
      {"/S", true, true, true, false, 0},
      {"-SORT", true, true, true, false, 0},
      {"+D", true, true, true, true, 1},
      {"-D", true, true, true, true, 0},
  };
  for (const auto& c : kCases) {
    SetUp();
    SCOPED_TRACE(c.arg);
    ApplyOption(c.arg);
    EXPECT_EQ(Settings.LibEvents, c.events);
    EXPECT_EQ(Settings.LibBirthdays, c.birthdays);
    EXPECT_EQ(Settings.LibReminders, c.reminders);
    EXPECT_EQ(Settings.Sorting, c.sorting);
    EXPECT_EQ(Settings.Debug, c.debug);
  }
}

// Debug starts at 0, so the -D row above cannot tell switching off from doing nothing; here it is
// on first.
TEST_F(OptionsTest, DebugOffAfterOn) {
  ApplyOption("+D");
  ApplyOption("/d");
  EXPECT_EQ(Settings.Debug, 0);
}

// The text after F is cut by position: two characters of day, two of month, then the year, read
// only when the whole has at least seven. 1503-44 has exactly seven, giving 15, 3 and -44.
TEST_F(OptionsTest, ForcedDateFields) {
  const struct {
    std::vector<const char*> args;
    std::int32_t day, month, year;
  } kCases[] = {
      {{"-F15"}, 15, 12, 2026},
      {{"-F1503"}, 15, 3, 2026},
      {{"-F15031999"}, 15, 3, 1999},
      {{"-F150399"}, 15, 3, 2026},   // six characters: the year stays
      {{"-F1503999"}, 15, 3, 999},   // seven: the year is read
      {{"-F 5"}, 5, 12, 2026},
      {{"-F+5"}, 5, 12, 2026},
      {{"+f 5"}, 5, 12, 2026},       // the sign plays no part
      {{"-F"}, 0, 12, 2026},
      {{"-F5"}, 5, 12, 2026},
      {{"-F-1"}, -1, 12, 2026},
      {{"-Fxx"}, 0, 12, 2026},
      {{"-F3102", "-F2802"}, 28, 2, 2026},
      {{"-F1503-44"}, 15, 3, -44},
      {{"-F0101-999999"}, 1, 1, -999999},
      {{"-F01019999999"}, 1, 1, 9999999},
      {{"-F010199999999"}, 1, 1, 9999999},  // at most seven characters
      {{"-F0101 \t 1999"}, 1, 1, 1999},
      {{"-F0101    19999"}, 1, 1, 199},       // the seven are "    199"
      {{"-F0101  1999"}, 1, 1, 1999},
      {{"-F1 0 2000"}, 1, 0, 2000},         // " 0" is month 0
      {{"-F1a2b2000"}, 1, 2, 2000},
  };
  for (const auto& c : kCases) {
    SetUp();
    std::string trace;
    for (const char* a : c.args) trace += std::string(a) + " ";
    SCOPED_TRACE(trace);
    for (const char* a : c.args) ApplyOption(a);
    EXPECT_EQ(Settings.Day, c.day);
    EXPECT_EQ(Settings.Month, c.month);
    EXPECT_EQ(Settings.Year, c.year);
  }
}

// The command line reads its date fields by the database field rule.
TEST(ReadFieldTest, ForcedDateFields) {
  // A second sign or a blank after the sign stops the reading before any digit, so the value is 0.
  const struct {
    const char* text;
    std::int32_t value;
  } kCases[] = {
      {"07", 7},   {" 7", 7},   {"7 ", 7},  {"-044", -44}, {"    ", 0},
      {"", 0},     {"+", 0},    {"-", 0},   {"\t9", 9},    {"+12", 12},
      {"1-2", 1},  {"--1", 0},  {" - 1", 0}, {"9999999", 9999999},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    // The length is passed separately because ForceDate hands over slices of a longer argument,
    // with no terminator after each.
    EXPECT_EQ(ReadField(c.text, std::strlen(c.text)), c.value);
  }
}

using OptionsDeathTest = OptionsTest;

TEST_F(OptionsDeathTest, MalformedArgumentsShowUsage) {
  // One character over kMaxArgumentLength; -C with trailing letters is otherwise accepted, so only
  // the length can refuse it.
  const std::string long_arg = "-C" + std::string(98, 'x');  // 100 characters
  const char* kCases[] = {"", "x", "-", "+", "/", "-Z", "-1", "C",
                          long_arg.c_str()};
  for (const char* arg : kCases) {
    SCOPED_TRACE(arg);
    // ShowUsage exits, so each call runs in a child process and the loop goes on.
    EXPECT_EXIT(ApplyOption(arg), ::testing::ExitedWithCode(0), "");
  }
}

// Exactly at the limit, 2 + 97. The unknown letter x clears all ten flags, which shows the
// argument was applied.
TEST_F(OptionsTest, NinetyNineCharactersAreAccepted) {
  const std::string arg = "-C" + std::string(97, 'x');
  ApplyOption(arg.c_str());
  EXPECT_EQ(CalendarFlags(), "0000000000");
}

}  // namespace
}  // namespace orvo
