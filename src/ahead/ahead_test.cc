#include "ahead/ahead.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ahead/ahead_report.h"
#include "dates/gregorian.h"
#include "events/database.h"
#include "events/events_testing.h"
#include "testing/capture.h"
#include "text/visible.h"

namespace orvo {

void PrintTo(const CivilDate& d, std::ostream* os) {
  *os << d.year << "-" << d.month << "-" << d.day;
}

namespace {

TEST(AheadAgeTest, CountsYearsWithoutAYearZero) {
  // {birth year, year of the day, age}; -1: not born yet, no age.
  const struct {
    std::int32_t birth, year, age;
  } kCases[] = {
      {1987, 2027, 40},  {2027, 2027, 0},  // the year of birth: "is born"
      {2028, 2027, -1},  {1, 1, 0},
      {1, 2, 1},         {-1, -1, 0},  // born in 1 BC, that year
      {-1, 1, 1},                      // 1 BC to AD 1 is one year
      {-2, 1, 2},        {-1, 2, 2},
      {-10, 1, 10},  // born in 10 BC, 10 in AD 1
      {-10, -1, 9},  // ... and 9 in 1 BC
      {-10, -10, 0},     {-10, -11, -1},
      {-44, 2027, 2070}, {-753, -44, 709},
      {5, 3, -1},        {5, -3, -1},
      {0, 2027, -1},  // no year: no age
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(::testing::Message() << c.birth << " in " << c.year);
    const std::optional<std::int32_t> age = AgeIn(c.birth, c.year);
    EXPECT_EQ(age.value_or(-1), c.age);
  }
  EXPECT_EQ(AgeNote(1987, 2027), "turns 40");
  EXPECT_EQ(AgeNote(-1, 1), "turns 1");
  EXPECT_EQ(AgeNote(2027, 2027), "is born");
  EXPECT_EQ(AgeNote(2028, 2027), "");
  // A day before today says it in the past.
  EXPECT_EQ(AgeNote(1987, 2027, Tense::kPast), "turned 40");
  EXPECT_EQ(AgeNote(1986, 2027, Tense::kPast), "turned 41");
  EXPECT_EQ(AgeNote(2027, 2027, Tense::kPast), "was born");
  EXPECT_EQ(AgeNote(2028, 2027, Tense::kPast), "");
}

TEST(AheadDaysTest, NextAndPreviousDayByOrvosLeapYears) {
  const struct {
    CivilDate day, next;
  } kCases[] = {
      {{2027, 1, 1}, {2027, 1, 2}},
      {{2026, 12, 31}, {2027, 1, 1}},
      {{2027, 2, 28}, {2027, 3, 1}},
      {{2028, 2, 28}, {2028, 2, 29}},
      {{2028, 2, 29}, {2028, 3, 1}},
      {{1900, 2, 28}, {1900, 3, 1}},   // no leap year: a hundred
      {{2000, 2, 28}, {2000, 2, 29}},  // but four hundred
      {{2027, 4, 30}, {2027, 5, 1}},
      {{-1, 12, 31}, {1, 1, 1}},  // 1 BC is followed by AD 1
      {{-2, 12, 31}, {-1, 1, 1}},
      {{-4, 2, 28}, {-4, 2, 29}},  // orvo counts 4 BC as a leap year
      {{-1, 2, 28}, {-1, 3, 1}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(::testing::Message()
                 << c.day.year << "-" << c.day.month << "-" << c.day.day);
    EXPECT_EQ(NextDay(c.day), c.next);
    EXPECT_EQ(PreviousDay(c.next), c.day);
    EXPECT_TRUE(IsBefore(c.day, c.next));
    EXPECT_FALSE(IsBefore(c.next, c.day));
    EXPECT_NE(IsValidDate(c.next.year, c.next.month, c.next.day), 0);
  }
}

TEST(AheadDaysTest, EveryDayOfThreeThousandYearsSteps) {
  // From 1 January AD 1 on, every day is a valid date one weekday on, and
  // the day of the year counts up from 1 on each 1 January.
  CivilDate d{1, 1, 1};
  std::int32_t weekday = WeekdayOf(d);
  std::int32_t day_of_year = 1;
  for (std::int32_t n = 0; n < 3000 * 366; ++n) {
    const CivilDate next = NextDay(d);
    ASSERT_NE(IsValidDate(next.year, next.month, next.day), 0);
    ASSERT_EQ(PreviousDay(next), d);
    weekday = (weekday + 1) % 7;
    ASSERT_EQ(WeekdayOf(next), weekday);
    day_of_year = next.month == 1 && next.day == 1 ? 1 : day_of_year + 1;
    ASSERT_EQ(DayOfYear(next.year, next.month, next.day), day_of_year);
    d = next;
  }
}

TEST(AheadDaysTest, Headings) {
  EXPECT_EQ(DayHeading({2027, 1, 1}), "Friday, 1 January 2027");
  EXPECT_EQ(DayHeading({2026, 12, 25}), "Friday, 25 December 2026");
  EXPECT_EQ(DayHeading({2028, 2, 29}), "Tuesday, 29 February 2028");
  const std::string bc = DayHeading({-44, 3, 15});
  EXPECT_EQ(bc.substr(bc.find(',')), ", 15 March 44 BC");
}

TEST(AheadNotesTest, DaysAReminderSays) {
  const struct {
    std::int32_t offset;
    const char* said;
  } kCases[] = {
      {0, "today"},       {1, "tomorrow"},   {2, "in 2 days"},
      {31, "in 31 days"}, {-1, "yesterday"}, {-3, "3 days ago"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(DaysNote(c.offset), c.said);
  }
}

TEST(AheadNotesTest, HowANoteJoinsAText) {
  const struct {
    const char* text;
    const char* note;
    const char* joined;
  } kCases[] = {
      {"Ada, my sister\n", "turns 40", "Ada, my sister, turns 40"},
      {"Ada, my sister.\n", "turns 40", "Ada, my sister. (turns 40)"},
      {"Is it Ada?\n", "turns 40", "Is it Ada? (turns 40)"},
      {"Pay the rent;\n", "tomorrow", "Pay the rent; (tomorrow)"},
      {"Ada (my sister)\n", "turns 40", "Ada (my sister), turns 40"},
      {"Tax return\ndue\n", "in 3 days", "Tax return\ndue, in 3 days"},
      {"Zo\xc3\xab \t \n", "is born", "Zo\xc3\xab, is born"},
      {"  \n", "today", "today"},
      {"", "today", "today"},
      {"Plain text\n", "", "Plain text"},
      {"  leading blanks stay\n", "", "  leading blanks stay"},
      {"a\vb\r\n", "", "a\vb\r"},  // only blanks, tabs and line feeds go
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(JoinNote(c.text, c.note), c.joined);
  }
}

TEST(AheadOptionsTest, TodayOption) {
  const struct {
    const char* text;
    std::optional<CivilDate> day;
  } kCases[] = {
      {"20270101", CivilDate{2027, 1, 1}},
      {"20280229", CivilDate{2028, 2, 29}},
      {"00010101", CivilDate{1, 1, 1}},
      {"-00440315", CivilDate{-44, 3, 15}},
      {"-00011231", CivilDate{-1, 12, 31}},
      {"00000101", std::nullopt},  // there is no year 0
      {"20270229", std::nullopt},
      {"20271301", std::nullopt},
      {"20270100", std::nullopt},
      {"2027011", std::nullopt},
      {"202701011", std::nullopt},
      {"2027-01-01", std::nullopt},
      {"+20270101", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseTodayOption(c.text), c.day);
  }
  EXPECT_EQ(ParseLeapDay("feb28"), LeapDay::kFeb28);
  EXPECT_EQ(ParseLeapDay("mar1"), LeapDay::kMar1);
  EXPECT_EQ(ParseLeapDay("skip"), LeapDay::kSkip);
  EXPECT_EQ(ParseLeapDay("Mar1"), std::nullopt);
  EXPECT_EQ(ParseLeapDay(""), std::nullopt);
}

TEST(AheadStampTest, WrittenAndReadBack) {
  const CivilDate kDays[] = {
      {2027, 1, 1}, {1, 1, 1}, {-44, 3, 15}, {12027, 12, 31}, {2028, 2, 29}};
  for (const CivilDate& d : kDays) {
    EXPECT_EQ(ParseStamp(FormatStamp(d)), d);
  }
  EXPECT_EQ(FormatStamp({2027, 1, 1}), "2027-01-01\n");
  EXPECT_EQ(FormatStamp({-44, 3, 15}), "-0044-03-15\n");
}

TEST(AheadStampTest, DamageIsNoDate) {
  const struct {
    const char* bytes;
    std::optional<CivilDate> day;
  } kCases[] = {
      {"2027-01-01\n", CivilDate{2027, 1, 1}},
      {"2027-01-01", CivilDate{2027, 1, 1}},
      {"2027-01-01\r\n", CivilDate{2027, 1, 1}},
      {"", std::nullopt},
      {"\n", std::nullopt},
      {"garbage\n", std::nullopt},
      {"2027-13-01\n", std::nullopt},
      {"2027-02-29\n", std::nullopt},
      {"0000-01-01\n", std::nullopt},
      {"2027-1-01\n", std::nullopt},
      {"27-01-01\n", std::nullopt},
      {"2027-01-01\n\n", std::nullopt},
      {"2027-01-01 \n", std::nullopt},
      {" 2027-01-01\n", std::nullopt},
      {"2027-01-0x\n", std::nullopt},
      {"--2027-01-01\n", std::nullopt},
      {"20270101\n", std::nullopt},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(ParseStamp(c.bytes), c.day);
  }
  EXPECT_EQ(ParseStamp(std::string("2027-01-01\0", 11)), std::nullopt);
}

TEST(AheadStampTest, DaysMissedSinceTheLastRun) {
  const CivilDate today{2027, 1, 8};
  const struct {
    const char* name;
    std::optional<std::string> stamp;
    Missed::Kind kind;
    std::int32_t days;
  } kCases[] = {
      {"no stamp: a first run", std::nullopt, Missed::Kind::kNone, 0},
      {"damaged", std::string("yesterday\n"), Missed::Kind::kDamaged, 0},
      {"tomorrow", std::string("2027-01-09\n"), Missed::Kind::kFuture, 0},
      {"next year", std::string("2028-01-01\n"), Missed::Kind::kFuture, 0},
      {"today again", std::string("2027-01-08\n"), Missed::Kind::kDays, 0},
      {"yesterday", std::string("2027-01-07\n"), Missed::Kind::kDays, 0},
      {"three days away", std::string("2027-01-04\n"), Missed::Kind::kDays, 3},
      {"across the year's end", std::string("2026-12-30\n"),
       Missed::Kind::kDays, 8},
      {"31 days missed", std::string("2026-12-07\n"), Missed::Kind::kDays, 31},
      {"32: cut", std::string("2026-12-06\n"), Missed::Kind::kCut, 31},
      {"a year: cut", std::string("2026-01-08\n"), Missed::Kind::kCut, 31},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const Missed missed = MissedSince(c.stamp, today);
    EXPECT_EQ(missed.kind, c.kind);
    EXPECT_EQ(missed.days, c.days);
  }
  // From 30 December 1 BC to 2 January AD 1: the 31st and the 1st.
  EXPECT_EQ(MissedSince(std::string("-0001-12-30\n"), {1, 1, 2}).days, 2);
}

TEST(AheadSpanTest, CalendarsDefaultAndTheOptions) {
  const CivilDate friday{2027, 1, 1};
  const CivilDate thursday{2026, 12, 31};
  const CivilDate saturday{2027, 1, 2};
  const std::optional<std::int32_t> none;
  const struct {
    const char* name;
    SpanRequest request;
    Span span;
  } kCases[] = {
      {"Thursday: today and tomorrow",
       {thursday, none, none, false, 0},
       {0, 1, true}},
      {"Friday: through Monday", {friday, none, none, false, 0}, {0, 3, true}},
      {"Saturday", {saturday, none, none, false, 0}, {0, 1, true}},
      {"-A 0", {friday, 0, none, false, 0}, {0, 0, true}},
      {"-A 7", {thursday, 7, none, false, 0}, {0, 7, true}},
      {"-B 2 alone looks back only", {friday, none, 2, false, 0}, {2, 0, true}},
      {"-A 3 -B 1", {friday, 3, 1, false, 0}, {1, 3, true}},
      {"--no-today", {friday, none, none, true, 0}, {0, 3, false}},
      {"days missed widen the look back",
       {friday, none, none, false, 3},
       {3, 3, true}},
      {"but -B may look further", {friday, none, 5, false, 3}, {5, 0, true}},
      {"-B 1 -B 0: a -B above 0 anywhere ends the default, as in calendar(1)",
       {friday, none, 0, false, 0, true},
       {0, 0, true}},
      // -B 0 cannot be told from no -B in calendar(1): the default stays.
      {"-B 0 alone on a Friday", {friday, none, 0, false, 0}, {0, 3, true}},
      {"-B 0 alone on a Thursday",
       {thursday, none, 0, false, 0},
       {0, 1, true}},
      {"-B 1 alone", {friday, none, 1, false, 0}, {1, 0, true}},
      {"-A 0 -B 0", {friday, 0, 0, false, 0}, {0, 0, true}},
      {"-B 0 and days missed", {friday, none, 0, false, 2}, {2, 3, true}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const Span span = PlanSpan(c.request);
    EXPECT_EQ(span.back, c.span.back);
    EXPECT_EQ(span.ahead, c.span.ahead);
    EXPECT_EQ(span.with_today, c.span.with_today);
    EXPECT_EQ(span.missed, c.request.missed);
  }
}

TEST(AheadLeapDayTest, TheDayOfAFebruaryTwentyNinthInOtherYears) {
  const struct {
    CivilDate day;
    bool feb28, mar1;
  } kCases[] = {
      {{2027, 2, 28}, true, false},  {{2027, 3, 1}, false, true},
      {{2028, 2, 28}, false, false}, {{2028, 3, 1}, false, false},
      {{2028, 2, 29}, false, false}, {{1900, 3, 1}, false, true},
      {{2027, 2, 27}, false, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(::testing::Message()
                 << c.day.year << "-" << c.day.month << "-" << c.day.day);
    EXPECT_EQ(ShowsLeapDayBirthdays(c.day, LeapDay::kFeb28), c.feb28);
    EXPECT_EQ(ShowsLeapDayBirthdays(c.day, LeapDay::kMar1), c.mar1);
    EXPECT_FALSE(ShowsLeapDayBirthdays(c.day, LeapDay::kSkip));
  }
  EXPECT_NE(IsLeapYear(kLeapLookupYear), 0);
}

TEST(AheadStateTest, WhereTheLastRunIsKept) {
  const struct {
    StateEnvironment env;
    bool windows;
    const char* folder;
  } kCases[] = {
      {{"/x/state", "/home/ada", nullptr}, false, "/x/state/orvo/"},
      {{"/x/state/", "/home/ada", nullptr}, false, "/x/state/orvo/"},
      {{nullptr, "/home/ada", nullptr}, false, "/home/ada/.local/state/orvo/"},
      {{"", "/home/ada/", nullptr}, false, "/home/ada/.local/state/orvo/"},
      // A relative XDG_STATE_HOME is passed over.
      {{"state", "/home/ada", nullptr}, false, "/home/ada/.local/state/orvo/"},
      {{nullptr, nullptr, nullptr}, false, ""},
      {{nullptr, "", "C:\\Users\\ada\\AppData\\Local"}, false, ""},
      {{"/x", "/home/ada", "C:\\Users\\ada\\AppData\\Local"},
       true,
       "C:\\Users\\ada\\AppData\\Local\\orvo\\"},
      {{nullptr, nullptr, "C:\\Local\\"}, true, "C:\\Local\\orvo\\"},
      {{"/x", "/home/ada", nullptr}, true, ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.folder);
    EXPECT_EQ(StateFolder(c.env, c.windows), c.folder);
  }
}

// The days of a library, searched by the events library.
class AheadReportTest : public testing::EventsTest {
 protected:
  void SetUp() override {
    EventsTest::SetUp();
    SetShowsControls(stdout, false);
  }
  void TearDown() override {
    ClearEvents();
    EventsTest::TearDown();
  }

  AheadLibrary Library() const {
    return AheadLibrary{dir_.path() + "/", dir_.path() + "/"};
  }
  std::string Write(const std::string& name, const std::string& bytes) {
    std::filesystem::create_directories(
        std::filesystem::path(dir_ / name).parent_path());
    return dir_.Write(name, bytes);
  }
  std::vector<DayEntry> On(const CivilDate& d,
                           LeapDay rule = LeapDay::kMar1) const {
    return EntriesOn({Library()}, d, rule);
  }

  testing::TempDir dir_;
};

TEST_F(AheadReportTest, ADayHoldsWhatOrvoWouldShowSortedInGroups) {
  Write("DAYS.ALL",
        "S01021969 Zoo opens\n"
        "R0102     Water the plants\n"
        "B01021987 Ada, my sister\n"
        "S01021850 Bridge built\n"
        "S0102    6Only on a Saturday\n"
        "S0102    5Only on a Friday\n"
        "R01022028 Not this year\n"
        "S01021969 airport opens\n"
        "S01021969Cat last\n"
        "B0103     Tomorrow's\n");
  const std::vector<DayEntry> kExpected = {
      {1987, kBirthdayGroup, "Ada, my sister\n"},
      {0, kReminderGroup, "Water the plants\n"},
      {0, kEventGroup, "Only on a Saturday\n"},
      {1850, kEventGroup, "Bridge built\n"},
      {1969, kEventGroup, "airport opens\nat last\n"},
      {1969, kEventGroup, "Zoo opens\n"},
  };
  EXPECT_EQ(On({2027, 1, 2}), kExpected);
}

TEST_F(AheadReportTest, EachDayReadsTheFolderOfItsOwnYear) {
  Write("PLAIN.ALL", "S0101     Every year\n");
  Write("2026/MOVING.ALL", "S1231     Only in 2026\nS0101     Not 2027\n");
  Write("2027/MOVING.ALL", "S0101     Only in 2027\nS1231     Not 2026\n");
  Write("2027/MOVING.JAN", "S0101     A month file of 2027\n");
  EXPECT_EQ(On({2026, 12, 31}),
            (std::vector<DayEntry>{{0, kEventGroup, "Only in 2026\n"}}));
  EXPECT_EQ(On({2027, 1, 1}),
            (std::vector<DayEntry>{{0, kEventGroup, "A month file of 2027\n"},
                                   {0, kEventGroup, "Every year\n"},
                                   {0, kEventGroup, "Only in 2027\n"}}));
  EXPECT_EQ(On({2028, 1, 1}),
            (std::vector<DayEntry>{{0, kEventGroup, "Every year\n"}}));
  // A pattern, not a folder: its year folders are not looked for.
  EXPECT_EQ(EntriesOn({AheadLibrary{dir_.path() + "/*.ALL", ""}}, {2027, 1, 1},
                      LeapDay::kMar1),
            (std::vector<DayEntry>{{0, kEventGroup, "Every year\n"}}));
}

TEST_F(AheadReportTest, LeapDayBirthdaysInCommonYears) {
  Write("FAMILY.ALL",
        "B02292000 Leapling\n"
        "B0229     Leapling without a year\n"
        "S02291960 An event of 29 February stays there\n"
        "B03011990 March the first\n"
        "B02281991 February the 28th\n");
  // Moved: shown where orvo does not show them.
  const DayEntry leapling{2000, kBirthdayGroup, "Leapling\n", true};
  const DayEntry no_year{0, kBirthdayGroup, "Leapling without a year\n", true};
  const DayEntry march{1990, kBirthdayGroup, "March the first\n"};
  const DayEntry feb28{1991, kBirthdayGroup, "February the 28th\n"};
  EXPECT_EQ(On({2027, 3, 1}),
            (std::vector<DayEntry>{no_year, march, leapling}));
  EXPECT_EQ(On({2027, 2, 28}), (std::vector<DayEntry>{feb28}));
  EXPECT_EQ(On({2027, 2, 28}, LeapDay::kFeb28),
            (std::vector<DayEntry>{no_year, feb28, leapling}));
  EXPECT_EQ(On({2027, 3, 1}, LeapDay::kFeb28), (std::vector<DayEntry>{march}));
  EXPECT_EQ(On({2027, 3, 1}, LeapDay::kSkip), (std::vector<DayEntry>{march}));
  EXPECT_EQ(On({2028, 3, 1}), (std::vector<DayEntry>{march}));
  EXPECT_EQ(On({2028, 2, 29}).size(), 3u);  // in a leap year, its own day
}

TEST_F(AheadReportTest, AYearFolderThatCarriesTheMarchCopyGetsNoSecond) {
  Write("FAMILY.ALL", "B02292000 Leapling\nB02291996 Another\n");
  Write("2027/FAMILY.ALL", "B03012000 Leapling\n");
  const DayEntry leapling{2000, kBirthdayGroup, "Leapling\n"};  // the copy
  const DayEntry another{1996, kBirthdayGroup, "Another\n", true};
  // The copy shows on 1 March from the year folder, the other is added.
  EXPECT_EQ(On({2027, 3, 1}), (std::vector<DayEntry>{another, leapling}));
  // Nor on 28 February, where the copy would make it twice in a span.
  EXPECT_EQ(On({2027, 2, 28}, LeapDay::kFeb28),
            (std::vector<DayEntry>{another}));
}

TEST_F(AheadReportTest, ALeapDayContinuationJoinsItsOwnEntryOnly) {
  Write("FAMILY.ALL",
        "B03011990 March the first\n"
        "B02292000 Leapling,\n"
        "B02292000Cborn on a leap day\n");
  EXPECT_EQ(On({2027, 3, 1}),
            (std::vector<DayEntry>{{1990, kBirthdayGroup, "March the first\n"},
                                   {2000, kBirthdayGroup,
                                    "Leapling,\nborn on a leap day\n", true}}));
}

TEST_F(AheadReportTest, PrintedUnderTheDayWrappedTo77Columns) {
  Write("DAYS.ALL",
        "B01021987 Ada, my sister\n"
        "B01022027 A baby\n"
        "B01022030 Not yet born\n"
        "B0102     Bob.\n"
        "R0102     Water the plants\n"
        "S01021969 The town library opens its doors; the mayor reads the\n"
        "S01021969Cfirst chapter aloud, and everyone stays for tea and cake.\n"
        "S0102     A day without a year, whose text goes on long enough to "
        "need a second line.\n");
  const CivilDate d{2027, 1, 2};
  const std::vector<DayEntry> entries = On(d);
  const std::string out =
      testing::CaptureStdout([&] { PrintDay(d, 3, entries); });
  EXPECT_EQ(out,
            "\n"
            "Saturday, 2 January 2027\n"
            "  Bob.\n"
            "  Ada, my sister, turns 40\n"
            "  A baby, is born\n"
            "  In 2030 Not yet born\n"
            "  Water the plants, in 3 days\n"
            "  A day without a year, whose text goes on long enough to need a "
            "second\n"
            "    line.\n"
            "  In 1969 The town library opens its doors; the mayor reads the "
            "first chapter\n"
            "          aloud, and everyone stays for tea and cake.\n");
  std::size_t start = 0;
  while (start < out.size()) {
    const std::size_t end = out.find('\n', start);
    EXPECT_LE(end - start, 77u) << out.substr(start, end - start);
    start = end + 1;
  }
}

TEST_F(AheadReportTest, ASpanListsTheDaysThatHaveEntries) {
  Write("DAYS.ALL",
        "B02291792 Rossini\n"
        "S02281969 The last day of February\n"
        "R0301     Pay the rent\n"
        "S0303     Two days on\n");
  const auto report = [&](const Span& span, const CivilDate& today) {
    return testing::CaptureStdout(
        [&] { PrintSpan({Library()}, today, span, LeapDay::kMar1, {}); });
  };
  const CivilDate march_first{2027, 3, 1};
  EXPECT_EQ(report({1, 2, true}, march_first),
            "\nSunday, 28 February 2027\n"
            "  In 1969 The last day of February\n"
            "\nMonday, 1 March 2027\n"
            "  Rossini, turns 235\n"
            "  Pay the rent, today\n"
            "\nWednesday, 3 March 2027\n"
            "  Two days on\n");
  // Without today, only the birthday that orvo does not show on it.
  EXPECT_EQ(report({0, 1, false}, march_first),
            "\nMonday, 1 March 2027\n"
            "  Rossini, turns 235\n");
  EXPECT_EQ(report({0, 0, true}, {2027, 3, 2}),
            "\nNothing found for Tuesday, 2 March 2027.\n");
  EXPECT_EQ(report({0, 3, false}, {2027, 3, 3}),
            "\nNothing found from Thursday, 4 March 2027 to Saturday, 6 March "
            "2027.\n");
  // Today left out and no day else: nothing to say.
  EXPECT_EQ(report({0, 0, false}, {2027, 3, 2}), "");
}

TEST_F(AheadReportTest, TheDaysMissedStandUnderTheirHeadingInThePast) {
  Write("DAYS.ALL",
        "B01071990 Before the last run\n"
        "B01091995 Saturday's birthday\n"
        "B01102027 A baby\n"
        "R0111     Bins out\n"
        "B01121987 Today's\n"
        "B01131987 Tomorrow's\n");
  const CivilDate today{2027, 1, 12};
  const Missed since{Missed::Kind::kDays, 3, CivilDate{2027, 1, 8}};
  const auto report = [&](std::int32_t back, const Missed& missed,
                           const CivilDate& on) {
    const Span span{back, 1, false, missed.days};
    return testing::CaptureStdout(
        [&] { PrintSpan({Library()}, on, span, LeapDay::kMar1, missed); });
  };
  const std::string missed_days =
      "\nSince your last run on Friday, 8 January 2027:\n"
      "\nSaturday, 9 January 2027\n"
      "  Saturday's birthday, turned 32\n"
      "\nSunday, 10 January 2027\n"
      "  A baby, was born\n"
      "\nMonday, 11 January 2027\n"
      "  Bins out, yesterday\n";
  const std::string ahead =
      "\nWednesday, 13 January 2027\n"
      "  Tomorrow's, turns 40\n";
  // The days ahead are closed off from the missed ones by a heading of
  // their own.
  const std::string from_today = "\nFrom today on:\n";
  EXPECT_EQ(report(3, since, today), missed_days + from_today + ahead);
  // -B looks further back: its days come first, in the past too, and the
  // days both bring are listed once, under the heading.
  EXPECT_EQ(report(5, since, today),
            "\nThursday, 7 January 2027\n"
            "  Before the last run, turned 37\n" +
                missed_days + from_today + ahead);
  // -B alone: the past, under no heading.
  const Missed none{Missed::Kind::kNone, 0, std::nullopt};
  EXPECT_EQ(report(2, none, today),
            "\nSunday, 10 January 2027\n"
            "  A baby, was born\n"
            "\nMonday, 11 January 2027\n"
            "  Bins out, yesterday\n" +
                ahead);
  // The heading stands before the first missed day that has entries; missed
  // days without any get none.
  const Missed from_the_6th{Missed::Kind::kDays, 5, CivilDate{2027, 1, 6}};
  EXPECT_EQ(report(5, from_the_6th, today),
            "\nSince your last run on Wednesday, 6 January 2027:\n"
            "\nThursday, 7 January 2027\n"
            "  Before the last run, turned 37\n" +
                missed_days.substr(missed_days.find(":\n") + 2) + from_today +
                ahead);
  // Further back than the days shown: the heading says so, entries or not.
  const Missed cut{Missed::Kind::kCut, 2, CivilDate{2026, 11, 1}};
  const std::string cut_heading =
      "\nThe last run was on Sunday, 1 November 2026, more than 31 days "
      "ago;\nshown are the last 31 days.\n";
  EXPECT_EQ(report(3, cut, {2027, 1, 10}),
            "\nThursday, 7 January 2027\n"
            "  Before the last run, turned 37\n" +
                cut_heading +
                "\nSaturday, 9 January 2027\n"
                "  Saturday's birthday, turned 32\n" + from_today +
                "\nMonday, 11 January 2027\n"
                "  Bins out, tomorrow\n");
  EXPECT_EQ(report(2, cut, {2027, 1, 3}),
            cut_heading + "\nNothing found from Friday, 1 January 2027 to "
                          "Monday, 4 January 2027.\n");
  const Missed quiet{Missed::Kind::kDays, 1, CivilDate{2027, 1, 7}};
  EXPECT_EQ(report(1, quiet, {2027, 1, 9}),
            "\nSunday, 10 January 2027\n"
            "  A baby, is born\n");
}

TEST_F(AheadReportTest, ALibraryAsNamed) {
  Write("DAYS.ALL", "S0101     x\n");
  const std::string folder = dir_.path() + "/";
  const struct {
    std::string name;
    std::string search, year_folders;
  } kCases[] = {
      {dir_.path(), folder, folder},
      {folder, folder, folder},
      {folder + "DAYS.ALL", folder + "DAYS.ALL", ""},
      {folder + "*.ALL", folder + "*.ALL", ""},
      {folder + "*.OWN", folder + "*.OWN", ""},  // a pattern may match none
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::optional<AheadLibrary> library = OpenLibrary(c.name);
    ASSERT_TRUE(library);
    EXPECT_EQ(library->search, c.search);
    EXPECT_EQ(library->folder, c.year_folders);
  }
  EXPECT_EQ(RunStatus(), 0);
  ProgramName = "orvo-ahead";
  const std::string said = testing::CaptureStderr([&] {
    EXPECT_FALSE(OpenLibrary(folder + "MISSING.ALL"));
    EXPECT_FALSE(OpenLibrary(folder + "missing/*.ALL"));
  });
  EXPECT_EQ(said, "orvo-ahead: no such library: " + folder +
                      "MISSING.ALL\norvo-ahead: cannot read " + folder +
                      "missing/: No such file or directory\n");
  EXPECT_NE(RunStatus(), 0);
}

}  // namespace
}  // namespace orvo
