#include "events/database.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "events/entry_fields.h"
#include "events/events_testing.h"
#include "lls/lls.h"
#include "settings/settings.h"
#include "testing/alloc_fault.h"
#include "testing/capture.h"
#include "testing/file_hook.h"

namespace orvo {
namespace {

using testing::EventsTest;
using testing::Stored;
using testing::StoredEvents;
using testing::TempDir;

// Numbered as SearchDay::weekday is. Sunday shares its 0 with what MarkerWeekday gives for a
// marker that sets no weekday, so no marker can tie a line to Sundays alone.
constexpr std::int32_t kSunday = 0;
constexpr std::int32_t kThursday = 4;
constexpr std::int32_t kFriday = 5;

// The columns are the kind letter, two characters of month, two of day, four of year, the marker
// at position 9 and the text from 10 on. "S101300005Friday" is thus month 10, day 13, year 0000
// and marker 5, not a longer number.
const char* const kSampleDatabase =
    "*  Sample: events and birthdays\n"
    "S07201969 The town library opens its doors; the mayor reads the\n"
    "S07201969Cfirst chapter aloud.\n"
    "B0314     Neighbour's daughter\n"
    "B03141879 Founder of the chess club\n"
    "S101300005Friday the 13th in October.\n"
    "S00201969 month zero\n"
    "S13201969 month thirteen\n"
    "S07001969 day zero\n"
    "s07201969 lower-case kind letter\n"
    "X07201969 other kind letter\n"
    "S07201969 Hi\n";

// Goes through a real file, so that opening, sieving, cutting into lines and storing are all under
// test together, unlike the memory tests that call MatchEventLine directly.
class DatabaseTest : public EventsTest {
 protected:
  // Searches a database holding exactly these bytes.
  void Search(const std::string& bytes) {
    // The string that Write returns lives until the end of this statement, so the pointer holds
    // for the whole search. The name is fixed because SameFileTwiceStoresTwice opens the file
    // again by it.
    SearchDatabase(dir_.Write("test.ALL", bytes).c_str());
  }
  // Belongs to the fixture object, so one directory serves all rows of a test, however often SetUp
  // and TearDown are called by hand.
  TempDir dir_;
};

TEST_F(DatabaseTest, SampleLinesOneByOne) {
  // Each sample line alone in a file, on the dates its fields name and on
  // neighbouring ones. Line 3 alone has nothing to continue, so it is kept as
  // an entry of its own.
  const struct {
    const char* line;
    // No year is given: only reminders are tested against the year in force, and the sample has
    // none.
    std::int32_t month, day, weekday;
    // Each Stored is the year, the group code (1 event, 2 reminder, 3 birthday) and the text, in
    // list order. An empty list means that the line must be passed over.
    std::vector<Stored> stored;
  } kCases[] = {
      {"*  Sample: events and birthdays\n", 7, 20, kSunday, {}},
      {"S07201969 The town library opens its doors; the mayor reads the\n",
       7,
       20,
       kSunday,
       {{1969, 1, "The town library opens its doors; the mayor reads the\n"}}},
      {"S07201969 The town library opens its doors; the mayor reads the\n",
       7,
       21,
       kSunday,
       {}},
      {"S07201969Cfirst chapter aloud.\n",
       7,
       20,
       kSunday,
       {{1969, 1, "first chapter aloud.\n"}}},
      {"B0314     Neighbour's daughter\n",
       3,
       14,
       kSunday,
       {{0, 3, "Neighbour's daughter\n"}}},
      {"B03141879 Founder of the chess club\n",
       3,
       14,
       kSunday,
       {{1879, 3, "Founder of the chess club\n"}}},
      {"B03141879 Founder of the chess club\n", 4, 14, kSunday, {}},
      {"S101300005Friday the 13th in October.\n",
       10,
       13,
       kFriday,
       {{0, 1, "Friday the 13th in October.\n"}}},
      {"S101300005Friday the 13th in October.\n", 10, 13, kThursday, {}},
      {"S00201969 month zero\n", 7, 20, kSunday, {}},
      {"S00201969 month zero\n", 1, 20, kSunday, {}},
      {"S13201969 month thirteen\n", 12, 20, kSunday, {}},
      {"S07001969 day zero\n", 7, 1, kSunday, {}},
      {"s07201969 lower-case kind letter\n", 7, 20, kSunday, {}},
      {"X07201969 other kind letter\n", 7, 20, kSunday, {}},
      {"S07201969 Hi\n", 7, 20, kSunday, {{1969, 1, "Hi\n"}}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.line);
    // googletest has already called SetUp before the body and calls TearDown once more after it,
    // so both have to bear being repeated. Without the pair here the second row would find the
    // first row's records in EventList.
    SetUp();
    // The weekday is taken as given and not worked out from the date, which lets the same 13
    // October be a Friday in one row and a Thursday in the next.
    SetDate(c.month, c.day, c.weekday);
    Search(c.line);
    EXPECT_EQ(StoredEvents(), c.stored);
    // EventCount is a counter kept beside the list, not derived from it, so the two can drift
    // apart and both are checked.
    EXPECT_EQ(EventCount, static_cast<std::int32_t>(c.stored.size()));
    TearDown();
  }
}

TEST_F(DatabaseTest, WholeSampleOn20July) {
  SetDate(7, 20, kSunday);
  Search(kSampleDatabase);
  // The second line carries marker C and the same date, so JoinLastEntry puts its text behind the
  // first. "Hi" has a blank marker and starts a record of its own, although its date and year are
  // the same.
  const std::vector<Stored> expected = {
      {1969, 1,
       "The town library opens its doors; the mayor reads the\n"
       "first chapter aloud.\n"},
      {1969, 1, "Hi\n"}};
  EXPECT_EQ(StoredEvents(), expected);
  EXPECT_EQ(EventCount, 2);  // the continuation adds no entry
}

TEST_F(DatabaseTest, WholeSampleOn14March) {
  SetDate(3, 14, kSunday);
  Search(kSampleDatabase);
  // The records stand in file order, not sorted by year. The four blanks of the first line's year
  // field read as 0, which is how an entry without a year is stored.
  const std::vector<Stored> expected = {
      {0, 3, "Neighbour's daughter\n"},
      {1879, 3, "Founder of the chess club\n"}};
  EXPECT_EQ(StoredEvents(), expected);
}

// The line feed counts towards the 13 characters a line needs, so "S07201969 Hi" passes with one
// and fails without. A NUL cuts the line and takes the line feed with it. JudgeLine therefore
// measures twice: the raw line of 19 characters passes MayMatch, but the 12 left before the NUL do
// not make an entry.
TEST_F(DatabaseTest, ShortLinesAndTheFinalLineFeed) {
  const struct {
    const char* name;
    // A std::string and not a char pointer, since two rows hold a NUL. Their lengths are spelled
    // out because a plain literal would end there: 12 characters, the NUL, "there" and the line
    // feed make 19.
    std::string bytes;
    std::vector<Stored> stored;
  } kCases[] = {
      {"13 characters with the line feed",
       "S07201969 Hi\n",
       {{1969, 1, "Hi\n"}}},
      {"the same 12 at the end of the file", "S07201969 Hi", {}},
      {"13 without a line feed", "S07201969 Hi!", {{1969, 1, "Hi!"}}},
      {"12 with a line feed", "S07201969 H\n", {}},
      {"a NUL leaves 12", std::string("S07201969 Hi\0there\n", 19), {}},
      {"a NUL ends the text",
       std::string("S07201969 Hi!\0there\n", 20),
       {{1969, 1, "Hi!"}}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    SetUp();
    SetDate(7, 20, kSunday);
    Search(c.bytes);
    EXPECT_EQ(StoredEvents(), c.stored);
    TearDown();
  }
}

TEST_F(DatabaseTest, LongLinesAreJudgedIn511CharacterPieces) {
  // Ten characters, so 500 more and a line feed fill a piece of 511 exactly, while 501 more fill
  // it and push the line feed out. That line feed is then a line of length 1, too short to be an
  // entry. In the CR LF row the file holds 512 bytes, but the pair counts as one character and the
  // line still fits.
  const std::string head = "S07201969 ";
  const struct {
    const char* name;
    std::string bytes;
    std::vector<Stored> stored;
  } kCases[] = {
      {"511 with the line feed: one line",
       head + std::string(500, 'a') + "\n",
       {{1969, 1, std::string(500, 'a') + "\n"}}},
      {"512 with the line feed: the line feed is a line of its own",
       head + std::string(501, 'a') + "\n",
       {{1969, 1, std::string(501, 'a')}}},
      {"the rest of a long line is judged as a line",
       head + std::string(501, 'a') + "S07201969 tail\n",
       {{1969, 1, std::string(501, 'a')}, {1969, 1, "tail\n"}}},
      {"a rest that does not match is passed over",
       head + std::string(501, 'a') + "S07211969 tail\n",
       {{1969, 1, std::string(501, 'a')}}},
      {"CR LF: 510 and the pair are one line",
       head + std::string(500, 'a') + "\r\n",
       {{1969, 1, std::string(500, 'a') + "\n"}}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    SetUp();
    SetDate(7, 20, kSunday);
    Search(c.bytes);
    EXPECT_EQ(StoredEvents(), c.stored);
    TearDown();
  }
}

TEST_F(DatabaseTest, CarriageReturns) {
  SetDate(7, 20, kSunday);
  // Only a CR with a line feed right behind it is dropped. Of "\r\r\n" the first CR therefore
  // stays in the text, and so does the CR that ends the file, as nothing follows it.
  Search(
      "S07201969 crlf\r\n"
      "S07201969 inner\rcr\n"
      "S07201969 two\r\r\n"
      "S07201969 last\r");
  const std::vector<Stored> expected = {{1969, 1, "crlf\n"},
                                        {1969, 1, "inner\rcr\n"},
                                        {1969, 1, "two\r\n"},
                                        {1969, 1, "last\r"}};
  EXPECT_EQ(StoredEvents(), expected);
}

// ReadField sees two characters for the month, two for the day and four for the year, and a number
// cannot borrow from its neighbour. In "S 7 71969" the fields are " 7", " 7" and "1969". In "S007
// 1969" the month is "00", which is 0 and matches no date, although a 7 comes next.
TEST_F(DatabaseTest, FieldsAreReadFromTheirOwnCharacters) {
  // Each row one line on 7 July; the year as stored says how it was read.
  const struct {
    const char* line;
    bool stored;
    std::int32_t year;
  } kCases[] = {
      {"S07071969 plain\n", true, 1969},
      {"S 7 71969 blanks before the digits\n", true, 1969},
      {"S7 7 1969 blanks after the digits\n", true, 1969},
      {"S\t7\t7 -44 tabs, a negative year\n", true, -44},
      {"S0707+123 a plus sign\n", true, 123},
      {"S0707-044 leading zero after the sign\n", true, -44},
      {"S0707     no year\n", true, 0},
      {"S07071969x letter marker, no meaning\n", true, 1969},
      {"S0707196  digits stop at the blank\n", true, 196},
      {"S007 1969 month 00, day 7\n", false, 0},  // the month does not run on
      {"S+7+71969 signs\n", true, 1969},
      {"S--7071969 double sign reads 0\n", false, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.line);
    SetUp();
    SetDate(7, 7, kSunday);
    Search(c.line);
    const std::vector<Stored> stored = StoredEvents();
    // Has to be fatal: stored[0] is read below, and an empty vector has no such element.
    ASSERT_EQ(stored.size(), c.stored ? 1u : 0u);
    if (c.stored) {
      EXPECT_EQ(stored[0].year, c.year);
    }
    TearDown();
  }
}

TEST_F(DatabaseTest, Markers) {
  // Rows: the marker; columns: whether the line is stored on each weekday,
  // Sunday (0) to Saturday (6).
  const struct {
    char marker;
    const char* by_weekday;  // 'x' stored, '.' not
  } kCases[] =
      {
          {' ', "xxxxxxx"},
          {'0', "xxxxxxx"},
          {'1', ".x....."},
          {'5', ".....x."},
          {'6', "......x"},
          {'7', "......."},  // no weekday 7, 8 or 9: never stored
          {'8', "......."},
          {'9', "......."},
          {'C', "xxxxxxx"},  // continuation, alone here: stored as an entry
          {'c', "xxxxxxx"},  // lower case means nothing
          {'+', "xxxxxxx"},
      };
  for (const auto& c : kCases) {
    // Each marker meets each weekday on an empty list. That matters most for C, which would
    // otherwise join the record of the weekday before and leave the count as it was.
    for (std::int32_t weekday = 0; weekday < 7; ++weekday) {
      SCOPED_TRACE(::testing::Message()
                   << "marker '" << c.marker << "', weekday " << weekday);
      SetUp();
      SetDate(10, 13, weekday);
      // Nine characters come before the marker, which puts it at position 9. The year field 0000
      // reads as 0, and the text makes the line long enough to be judged.
      Search(std::string("S10130000") + c.marker + "text\n");
      EXPECT_EQ(EventCount, c.by_weekday[weekday] == 'x' ? 1 : 0);
      TearDown();
    }
  }
}

TEST_F(DatabaseTest, LibraryFlagsChooseTheKinds) {
  const std::string bytes =
      "B07201900 born\n"
      "S07201969 happened\n";
  const struct {
    bool birthdays, events;
    std::vector<Stored> stored;
  } kCases[] = {
      {true, true, {{1900, 3, "born\n"}, {1969, 1, "happened\n"}}},
      {false, true, {{1969, 1, "happened\n"}}},
      {true, false, {{1900, 3, "born\n"}}},
      {false, false, {}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(::testing::Message()
                 << "birthdays " << c.birthdays << ", events " << c.events);
    SetUp();
    SetDate(7, 20, kSunday);
    // LibReminders stays on, so even the row with both flags off does not take SearchDatabase's
    // early return for a day that wants no kind at all. The file is read, and KindOf turns both
    // lines away.
    Settings.LibBirthdays = c.birthdays;
    Settings.LibEvents = c.events;
    Search(bytes);
    EXPECT_EQ(StoredEvents(), c.stored);
    TearDown();
  }
}

// A continuation is first judged like any other line, on its own kind, date and weekday. Only when
// it passes is it joined, and then to the last record in EventList, not to the line above it in
// the file. The joined record takes the year and kind of the continuation: a birthday of 1900
// continued by an event of 1969 ends as group 1, year 1969.
TEST_F(DatabaseTest, Continuations) {
  const struct {
    const char* name;
    const char* bytes;
    std::vector<Stored> stored;
    // Given apart from the records, to show that a join replaces the last record and leaves
    // EventCount alone.
    std::int32_t count;
    // The default lets the other rows leave the flag out; only the row about a kind that is off
    // sets it to false.
    bool birthdays = true;
  } kCases[] = {
      {"joins without a separator of its own",
       "S07201969 one\nS07201969Ctwo\nS07201969Cthree\n",
       {{1969, 1, "one\ntwo\nthree\n"}},
       1},
      {"takes the year and kind of the continuation",
       "B07201900 born\nS07201969Cthen\n",
       {{1969, 1, "born\nthen\n"}},
       1},
      {"a continuation for another day joins nothing",
       "S07201969 one\nS07211969Cnot today\n",
       {{1969, 1, "one\n"}},
       1},
      {"joins the record stored last, across lines that did not match",
       "S07201969 one\nS07211969 other day\nS07201969Ctwo\n",
       {{1969, 1, "one\ntwo\n"}},
       1},
      {"a continuation whose kind is off joins nothing",
       "S07201969 one\nB07201969Cborn\n",
       {{1969, 1, "one\n"}},
       1,
       false},
      {"first of all: kept as an entry",
       "S07201969Cfirst\nS07201969 second\n",
       {{1969, 1, "first\n"}, {1969, 1, "second\n"}},
       2},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    SetUp();
    SetDate(7, 20, kSunday);
    Settings.LibBirthdays = c.birthdays;
    Search(c.bytes);
    EXPECT_EQ(StoredEvents(), c.stored);
    EXPECT_EQ(EventCount, c.count);
    TearDown();
  }
}

// SearchDatabase clears neither EventList nor the note of the last text when it starts, so the
// first line of the second file finds the record from the first one. A program that wants a clean
// start has to call ClearEvents between searches.
TEST_F(DatabaseTest, ContinuationJoinsTheLastRecordOfAnEarlierFile) {
  SetDate(7, 20, kSunday);
  SearchDatabase(dir_.Write("a.ALL", "S07201969 from a\n").c_str());
  SearchDatabase(dir_.Write("b.ALL", "S07201969Cfrom b\n").c_str());
  const std::vector<Stored> expected = {{1969, 1, "from a\nfrom b\n"}};
  EXPECT_EQ(StoredEvents(), expected);
  EXPECT_EQ(EventCount, 1);
}

// Nothing looks for duplicates: each search appends what it finds, whatever is in the list
// already.
TEST_F(DatabaseTest, SameFileTwiceStoresTwice) {
  SetDate(7, 20, kSunday);
  Search("S07201969 Hi\n");
  SearchDatabase((dir_ / "test.ALL").c_str());
  EXPECT_EQ(EventCount, 2);
  EXPECT_EQ(StoredEvents().size(), 2u);
}

TEST_F(DatabaseTest, DebugNamesTheFile) {
  // The file is empty, so nothing but the debug line can come out of the search. That line is
  // printed before the file is opened.
  const std::string path = dir_.Write("x.ALL", "");
  Settings.Debug = 1;
  EXPECT_EQ(testing::CaptureStdout([&] { SearchDatabase(path.c_str()); }),
            "debug: searching database " + path + "...\n");
  Settings.Debug = 0;
  EXPECT_EQ(testing::CaptureStdout([&] { SearchDatabase(path.c_str()); }), "");
}

TEST_F(DatabaseTest, WhatCannotBeOpenedEndsTheRun) {
  // A directory opens without error on POSIX and a FIFO would wait for a
  // writer; neither is a database.
  ASSERT_EQ(mkdir((dir_ / "dir.ALL").c_str(), 0755), 0);
  ASSERT_EQ(mkfifo((dir_ / "fifo.ALL").c_str(), 0644), 0);
  for (const std::string& path :
       {dir_ / "missing.ALL", dir_ / "dir.ALL", dir_ / "fifo.ALL"}) {
    SCOPED_TRACE(path);
    // The search runs in a child process, so the exit in FatalError ends only the child and the
    // loop goes on to the next path. The message is matched whole: one line feed comes from the
    // text handed to FatalError, the other is added to it.
    EXPECT_EXIT(
        SearchDatabase(path.c_str()), ::testing::ExitedWithCode(1),
        ::testing::Eq("orvo: unable to open " + path + " for reading\n\n"));
  }
}

TEST_F(DatabaseTest, BinaryBytesStoreExactlyWhatTheLineHolds) {
  SetDate(7, 20, kSunday);
  // Control characters and bytes above 0x7f, none of them a NUL or a line feed, have to reach the
  // stored text unchanged.
  std::string bytes = "S07201969 \x80\xff\x01\x7f\t\v\f end\n";
  std::mt19937 random(7);
  // The distribution draws int and is narrowed below, because the standard does not define
  // uniform_int_distribution for character types.
  std::uniform_int_distribution<int> byte(0, 255);
  // With 200,000 bytes the file is larger than the 64 KiB read block, so SieveFile tries mapped
  // windows before it falls back on reading.
  for (int i = 0; i < 200000; ++i) {
    bytes += static_cast<char>(byte(random));
  }
  Search(bytes);
  const std::vector<Stored> stored = StoredEvents();
  // Not an exact count: the noise may hold a matching line by chance. The seed is fixed, but the
  // standard leaves the distribution's algorithm to the library, so the bytes can differ between
  // platforms.
  ASSERT_GE(stored.size(), 1u);
  EXPECT_EQ(stored[0], (Stored{1969, 1, "\x80\xff\x01\x7f\t\v\f end\n"}));
}

// Needs no fixture, as IsReminderYear works on its two arguments alone. Years below zero are years
// like others: -44 matches -44 but not 44, and only a field of 0 matches every year.
TEST(ReminderYearTest, AYearFieldNamesTheOneYearZeroEveryYear) {
  const struct {
    std::int32_t field, year;
    bool falls;
  } kCases[] = {
      {2027, 2027, true}, {2027, 2028, false}, {2027, 2026, false},
      {0, 2027, true},    {0, -44, true},      {-44, -44, true},
      {-44, 44, false},   {1, 1, true},        {1, -1, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(::testing::Message() << c.field << " in " << c.year);
    EXPECT_EQ(IsReminderYear(c.field, c.year), c.falls);
  }
}

TEST_F(DatabaseTest, RemindersFallInTheirYearAndAreStoredWithoutOne) {
  // On 15 March of the year given; stored: the text of the one record, as a
  // reminder without a year, or null for none.
  const struct {
    // The year field and the marker stand side by side: "R031520275" is year 2027 with marker 5,
    // while "R0315    5" has a blank year, hence every year, and the same marker. "  27" is the
    // year 27 and is not completed to 2027.
    const char* line;
    std::int32_t year;
    std::int32_t weekday;
    const char* stored;
  } kCases[] = {
      {"R03152027 Tax return due\n", 2027, kSunday, "Tax return due\n"},
      {"R03152027 Tax return due\n", 2028, kSunday, nullptr},
      {"R03152027 Tax return due\n", 2026, kSunday, nullptr},
      {"R0315     Water the plants\n", 2027, kSunday, "Water the plants\n"},
      {"R0315     Water the plants\n", -44, kSunday, "Water the plants\n"},
      {"R03150000 Zero is every year\n", 1999, kSunday, "Zero is every year\n"},
      {"R0315-044 Beware\n", -44, kSunday, "Beware\n"},
      {"R0315-044 Beware\n", 44, kSunday, nullptr},
      {"R0315  27 Short year field\n", 27, kSunday, "Short year field\n"},
      {"R0315  27 Short year field\n", 2027, kSunday, nullptr},
      {"R0315    5Payday on a Friday\n", 2027, kFriday, "Payday on a Friday\n"},
      {"R0315    5Payday on a Friday\n", 2027, kThursday, nullptr},
      {"R031520275Friday, 2027 only\n", 2027, kFriday, "Friday, 2027 only\n"},
      {"R031520275Friday, 2027 only\n", 2028, kFriday, nullptr},
      {"R03162027 Another day\n", 2027, kSunday, nullptr},
      {"r03152027 Lower case is no reminder\n", 2027, kSunday, nullptr},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(::testing::Message() << c.line << " in " << c.year);
    SetUp();
    SetDate(3, 15, c.weekday);
    // SetDate leaves the year alone, so it is set separately. For "R03152027" in 2028 the test is
    // IsReminderYear(2027, 2028), which is false, and the line is dropped although month, day and
    // weekday fit.
    Settings.Year = c.year;
    Search(c.line);
    // The year expected is 0 even where the line names one: MatchEventLine uses the field for its
    // test and then sets it to 0 before storing.
    const std::vector<Stored> expected =
        c.stored == nullptr ? std::vector<Stored>{}
                            : std::vector<Stored>{{0, 2, c.stored}};
    EXPECT_EQ(StoredEvents(), expected);
    EXPECT_EQ(EventCount, static_cast<std::int32_t>(expected.size()));
    TearDown();
  }
}

TEST_F(DatabaseTest, RemindersAreStoredOnlyWhileSwitchedOn) {
  const std::string bytes =
      "B03151900 born\n"
      "R0315     remember\n"
      "S03151969 happened\n";
  SetDate(3, 15, kSunday);
  Settings.LibReminders = false;
  Search(bytes);
  EXPECT_EQ(StoredEvents(), (std::vector<Stored>{{1900, 3, "born\n"},
                                                 {1969, 1, "happened\n"}}));
  // Splits the test in two: the records of the first half must be gone before the same bytes are
  // searched with the opposite flags.
  TearDown();
  SetUp();
  SetDate(3, 15, kSunday);
  Settings.LibBirthdays = false;
  Settings.LibEvents = false;
  Search(bytes);
  EXPECT_EQ(StoredEvents(), (std::vector<Stored>{{0, 2, "remember\n"}}));
}

// The year test comes before the join, so a reminder continuation of another year is dropped
// without touching the last record. One that passes joins whatever record is last, even if its own
// first line was dropped. The joined record then takes year 0 and group 2, which is how an event
// of 1969 loses its year.
TEST_F(DatabaseTest, ReminderContinuationsPassTheYearTestThemselves) {
  const struct {
    const char* name;
    const char* bytes;
    std::int32_t year;
    std::vector<Stored> stored;
  } kCases[] = {
      {"a reminder of two lines in its year",
       "R03152027 Tax return\nR03152027Cdue today\n",
       2027,
       {{0, 2, "Tax return\ndue today\n"}}},
      {"and in another year",
       "R03152027 Tax return\nR03152027Cdue today\n",
       2028,
       {}},
      {"a continuation of another year joins nothing in the entry's",
       "R03152027 Tax return\nR03152028Cnext year\n",
       2027,
       {{0, 2, "Tax return\n"}}},
      {"and has nothing stored to join in its own",
       "R03152027 Tax return\nR03152028Cnext year\n",
       2028,
       {{0, 2, "next year\n"}}},
      {"an every-year continuation joins the record stored last",
       "S03151969 An event\nR03152027 Not this year\nR0315    Cevery year\n",
       2028,
       {{0, 2, "An event\nevery year\n"}}},
      {"an event continued by a reminder becomes a reminder",
       "S03151969 An event\nR0315    Cand a reminder\n",
       2027,
       {{0, 2, "An event\nand a reminder\n"}}},
      {"a reminder continued by an event takes the event's year",
       "R0315     A reminder\nS03151969Cand an event\n",
       2027,
       {{1969, 1, "A reminder\nand an event\n"}}},
      {"a birthday continued by a reminder of another year",
       "B03151900 Born\nR03152028Cnot in 2027\n",
       2027,
       {{1900, 3, "Born\n"}}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    SetUp();
    SetDate(3, 15, kSunday);
    Settings.Year = c.year;
    Search(c.bytes);
    EXPECT_EQ(StoredEvents(), c.stored);
    // Holds for joins too, since they change the last record in place and leave the list as long
    // as it was.
    EXPECT_EQ(EventCount, static_cast<std::int32_t>(c.stored.size()));
    TearDown();
  }
}

TEST_F(DatabaseTest, DayInForceIsTheDateAndFlagsOfSettings) {
  // Set before SetDate, which must not touch it. The two flags not set here are expected to be on,
  // as the fixture leaves them.
  Settings.Year = -44;
  SetDate(3, 15, kFriday);
  Settings.LibEvents = false;
  const SearchDay day = DayInForce();
  EXPECT_EQ(day.year, -44);
  EXPECT_EQ(day.month, 3);
  EXPECT_EQ(day.day, 15);
  EXPECT_EQ(day.weekday, kFriday);
  EXPECT_TRUE(day.birthdays);
  EXPECT_FALSE(day.events);
  EXPECT_TRUE(day.reminders);
}

TEST_F(DatabaseTest, ASearchForAnotherDayLeavesSettingsAsTheyAre) {
  // On Sunday 14 March 2027 the birthday and the 2027 reminder are stored, the Friday reminder is
  // not, and the continuation joins "One-off". On Friday 14 March 2031 birthdays are off and 2027
  // is past, so the Friday reminder is the only record and takes the continuation. Both joined
  // records get year 1900 and group 1 from the S line.
  const std::string path = dir_.Write("test.ALL",
                                      "S07201969 Moon landing\n"
                                      "B03141879 Founder of the chess club\n"
                                      "R03142027 One-off\n"
                                      "R0314    5Fridays only\n"
                                      "S03141900Cand its continuation\n");
  // The first line of the file falls on this date, so a search that looked at Settings instead of
  // the day handed in would store "Moon landing".
  SetDate(7, 20, kSunday);
  Settings.LibReminders = false;  // the day searched brings its own kinds
  // 14 March 2027 is a Sunday, 14 March 2031 a Friday.
  SearchDatabase(path.c_str(),
                 SearchDay{2027, 3, 14, kSunday, true, true, true});
  EXPECT_EQ(StoredEvents(), (std::vector<Stored>{
                                {1879, 3, "Founder of the chess club\n"},
                                {1900, 1, "One-off\nand its continuation\n"}}));
  // Without this the records of the first day would still stand before those of the second.
  ClearEvents();
  SearchDatabase(path.c_str(),
                 SearchDay{2031, 3, 14, kFriday, false, true, true});
  EXPECT_EQ(
      StoredEvents(),
      (std::vector<Stored>{{1900, 1, "Fridays only\nand its continuation\n"}}));
  EXPECT_EQ(EventCount, 1);
  // The year was never set in this test; 2000 is what the fixture gives, and neither 2027 nor 2031
  // may have replaced it.
  EXPECT_EQ(Settings.Year, 2000);
  EXPECT_EQ(Settings.Month, 7);
  EXPECT_EQ(Settings.Day, 20);
  EXPECT_EQ(Settings.Weekday, kSunday);
  EXPECT_TRUE(Settings.LibBirthdays);
  EXPECT_FALSE(Settings.LibReminders);
}

TEST_F(DatabaseTest, ClearEventsStartsAfresh) {
  SetDate(7, 20, kSunday);
  Search("S07201969 one\nS07201969Ctwo\nS07201969 three\n");
  // Three lines but two records, one of them joined, so ClearEvents meets both a plain text block
  // and one that a join has left behind.
  ASSERT_EQ(EventCount, 2);
  ClearEvents();
  EXPECT_EQ(EventCount, 0);
  EXPECT_EQ(StoredEvents(), std::vector<Stored>{});
  // Nothing is left for a continuation to join: it is an entry of its own.
  Search("S07201969Cfour\n");
  EXPECT_EQ(StoredEvents(), (std::vector<Stored>{{1969, 1, "four\n"}}));
  EXPECT_EQ(EventCount, 1);
  ClearEvents();
  // ListFirst gives 0 on an empty list, so the loop in ClearEvents does not run and no text is
  // freed twice.
  ClearEvents();  // an empty list stays empty
  EXPECT_EQ(EventCount, 0);
}

// The memory-error paths. The first malloc of a plain line is the copy of
// its text, the second the list node of ListAppend; a continuation asks for
// a larger block for the joined text only when the one it has is full.
class DatabaseMemoryTest : public EventsTest {};

// MatchEventLine is called directly, so that no allocation for the file comes before the one that
// is meant to fail.
TEST_F(DatabaseMemoryTest, TextCopyFails) {
  SetDate(7, 20, kSunday);
  std::string err;
  {
    testing::ScopedAllocationFault fault(1);
    err = testing::CaptureStderr(
        [] { EXPECT_EQ(MatchEventLine("S07201969 Hi\n", "Hi\n", ' '), 0); });
    // A fault still pending would mean that the allocation was never asked for and the checks
    // below proved nothing.
    EXPECT_FALSE(fault.Pending());
  }
  // Three characters and the terminator make the 4 bytes that StoreEntry asks for.
  EXPECT_EQ(err, "error: memory full; unable to allocate 4 bytes\n");
  EXPECT_EQ(EventCount, 0);
  EXPECT_EQ(StoredEvents(), std::vector<Stored>{});
  // The run goes on, and will end with status 1: an entry was lost.
  EXPECT_TRUE(RunIncomplete);
  // A plain line is not held back by the loss before it; only continuation lines are.
  EXPECT_EQ(MatchEventLine("S07201969 Hi\n", "Hi\n", ' '), 1);
  EXPECT_EQ(EventCount, 1);
}

TEST_F(DatabaseMemoryTest, ListNodeFails) {
  // The size comes from kNodeBytes, a pointer plus an EventRecord of two 4-byte numbers and a
  // pointer. With 4-byte pointers it would be 16 and not 24.
  static_assert(sizeof(void*) == 8, "the expected node size below");
  SetDate(7, 20, kSunday);
  ASSERT_EQ(MatchEventLine("S07201969 first\n", "first\n", ' '), 1);
  std::string err;
  {
    // The second allocation, so the copy of the text succeeds and the node fails. StoreEntry then
    // has to free the copy itself, since no record took it over.
    testing::ScopedAllocationFault fault(2);
    err = testing::CaptureStderr(
        [] { EXPECT_EQ(MatchEventLine("S07201969 Hi\n", "Hi\n", ' '), 0); });
    EXPECT_FALSE(fault.Pending());
  }
  // The node: a link of 8 bytes and a record of 16.
  EXPECT_EQ(err, "error: memory full; unable to allocate 24 bytes\n");
  EXPECT_EQ(EventCount, 1);
  EXPECT_EQ(StoredEvents(), (std::vector<Stored>{{1969, 1, "first\n"}}));
  EXPECT_TRUE(RunIncomplete);
}

TEST_F(DatabaseMemoryTest, JoinedTextFails) {
  // "x\n" has a block of 3 bytes; doubling it would not hold the joined
  // text, so the one request is for exactly 2 + 14 + 1 bytes.
  SetDate(7, 20, kSunday);
  ASSERT_EQ(MatchEventLine("S07201969 x\n", "x\n", ' '), 1);
  std::string err;
  {
    // Twice the capacity is 6, which does not exceed the 17 needed. JoinLastEntry therefore asks
    // for the exact size at once and has no smaller request to fall back on.
    testing::ScopedAllocationFault fault(1);
    err = testing::CaptureStderr([] {
      EXPECT_EQ(
          MatchEventLine("S07201970Ca longer text\n", "a longer text\n", 'C'),
          0);
    });
    EXPECT_FALSE(fault.Pending());
  }
  EXPECT_EQ(err, "error: memory full; unable to allocate 17 bytes\n");
  EXPECT_EQ(EventCount, 1);
  // The year stays 1969 although the failed line says 1970: the record is replaced only after the
  // memory has been had, so a failure leaves both text and year as they were.
  EXPECT_EQ(StoredEvents(), (std::vector<Stored>{{1969, 1, "x\n"}}));
  EXPECT_TRUE(RunIncomplete);
  // The entry stays cut short where it failed: a further continuation is
  // dropped, not joined across the gap.
  EXPECT_EQ(MatchEventLine("S07201970Cthree\n", "three\n", 'C'), 0);
  EXPECT_EQ(StoredEvents(), (std::vector<Stored>{{1969, 1, "x\n"}}));
}

TEST_F(DatabaseMemoryTest, JoinTakesTheExactSizeWhenTheLargerBlockFails) {
  // "one\n" has a block of 5; the join asks for 10, and when that fails for
  // the 9 it needs. No entry is lost, so nothing is said.
  SetDate(7, 20, kSunday);
  ASSERT_EQ(MatchEventLine("S07201969 one\n", "one\n", ' '), 1);
  std::string err;
  {
    // Twice 5 is 10, more than the 4 + 4 + 1 = 9 needed, so the first request is the roomier one
    // and a second try remains when it fails.
    testing::ScopedAllocationFault fault(1);
    err = testing::CaptureStderr(
        [] { EXPECT_EQ(MatchEventLine("S07201970Ctwo\n", "two\n", 'C'), 1); });
    EXPECT_FALSE(fault.Pending());
    // The request for 10 bytes that failed and the one for 9 that succeeded; failed requests are
    // counted too.
    EXPECT_EQ(testing::AllocationCount(), 2);
  }
  EXPECT_EQ(err, "");
  EXPECT_FALSE(RunIncomplete);
  EXPECT_EQ(StoredEvents(), (std::vector<Stored>{{1970, 1, "one\ntwo\n"}}));
  // The block is now full at 9 bytes and 15 are needed, so this join grows it again, to 18. It
  // shows that the fallback left the noted length and capacity right.
  EXPECT_EQ(MatchEventLine("S07201971Cthree\n", "three\n", 'C'), 1);
  EXPECT_EQ(StoredEvents(),
            (std::vector<Stored>{{1971, 1, "one\ntwo\nthree\n"}}));
}

TEST_F(DatabaseMemoryTest, ContinuationsGrowTheTextInPlace) {
  // Each join used to copy the whole text so far into a new block and a new
  // list node: twice as many allocations as lines, and time growing with
  // the square of the entry's length. The block now grows by doubling.
  SetDate(7, 20, kSunday);
  const std::string piece(90, 'w');
  const std::string line = "S07201969C" + piece + "\n";
  ASSERT_EQ(MatchEventLine("S07201969 start\n", "start\n", ' '), 1);
  std::string expected = "start\n";
  // Reset only now, so that the text copy and the list node of the first entry are not counted
  // with the joins.
  testing::ResetAllocationCount();
  for (int i = 0; i < 10000; ++i) {
    // The text starts at position 10 of the same string. The marker is handed over apart from the
    // line, and it is this argument, not the character at position 9, that makes the call a join.
    ASSERT_EQ(MatchEventLine(line.c_str(), line.c_str() + 10, 'C'), 1);
    expected += piece + "\n";
  }
  // 910,006 bytes reached from 7 by doublings: 18 blocks.
  EXPECT_LE(testing::AllocationCount(), 20);
  // Compares all the bytes, so a part lost while the text moved from block to block would show.
  EXPECT_EQ(StoredEvents(), (std::vector<Stored>{{1969, 1, expected}}));
  EXPECT_EQ(EventCount, 1);
}

TEST_F(DatabaseMemoryTest, ContinuationsOfALostEntryGoWithIt) {
  // They used to join the record stored before the lost line, changing
  // another entry's text and year.
  SetDate(7, 20, kSunday);
  ASSERT_EQ(MatchEventLine("S07201944 before\n", "before\n", ' '), 1);
  {
    testing::ScopedAllocationFault fault(1);
    testing::CaptureStderr([] {
      EXPECT_EQ(MatchEventLine("S07201969 lost\n", "lost\n", ' '), 0);
    });
    EXPECT_FALSE(fault.Pending());
  }
  // The failed store has set continued_entry_lost, and while it is set a continuation returns 0
  // before the list is looked at. The second one is turned away as well, since a dropped
  // continuation does not clear the flag; only a record stored does.
  EXPECT_EQ(MatchEventLine("S07201969Csecond\n", "second\n", 'C'), 0);
  EXPECT_EQ(MatchEventLine("S07201969Cthird\n", "third\n", 'C'), 0);
  EXPECT_EQ(StoredEvents(), (std::vector<Stored>{{1944, 1, "before\n"}}));
  // The next entry line is stored, and its continuations join it.
  EXPECT_EQ(MatchEventLine("S07201970 next\n", "next\n", ' '), 1);
  EXPECT_EQ(MatchEventLine("S07201970Cmore\n", "more\n", 'C'), 1);
  EXPECT_EQ(StoredEvents(), (std::vector<Stored>{{1944, 1, "before\n"},
                                                 {1970, 1, "next\nmore\n"}}));
  EXPECT_EQ(EventCount, 2);
}

TEST_F(DatabaseMemoryTest, EveryAllocationOfASearchFailingInTurn) {
  // Whichever allocation fails, every record stored is intact and the count
  // equals the list. With "one" lost, "two" goes with it.
  TempDir dir;
  const std::string path = dir.Write(
      "x.ALL",
      "S07201969 one\nS07201969Ctwo\nS07201969 three\nB07201900 four\n");
  SetDate(7, 20, kSunday);
  // Fails the first allocation, then the second, and so on. The loop has no bound of its own: it
  // ends when n exceeds the number of allocations in a search, so that the fault is left pending.
  for (long n = 1;; ++n) {
    SCOPED_TRACE(n);
    SetUp();
    SetDate(7, 20, kSunday);
    bool pending = false;
    std::string err;
    {
      testing::ScopedAllocationFault fault(n);
      err = testing::CaptureStderr([&] { SearchDatabase(path.c_str()); });
      // Asked while the fault is still in force. The records are read only after its scope has
      // ended, so that the copies made by StoredEvents cannot be what fails.
      pending = fault.Pending();
    }
    const std::vector<Stored> stored = StoredEvents();
    EXPECT_EQ(EventCount, static_cast<std::int32_t>(stored.size()));
    for (const Stored& s : stored) {
      // "one\n" alone is right when the join failed. "two\n" alone is not in the list, as it would
      // mean that a continuation outlived the entry it belongs to.
      EXPECT_THAT(s.text,
                  ::testing::AnyOf("one\n", "one\ntwo\n", "three\n", "four\n"));
    }
    // Copied before TearDown, so that the check below does not depend on what TearDown does with
    // the flag.
    const bool incomplete = RunIncomplete;
    TearDown();
    // A failure worked around (a join that took the exact size instead of a
    // larger block) is invisible; one that loses an entry is said, and the
    // run will end with status 1.
    EXPECT_EQ(incomplete, !err.empty());
    if (err.empty()) {
      EXPECT_EQ(stored, (std::vector<Stored>{{1969, 1, "one\ntwo\n"},
                                             {1969, 1, "three\n"},
                                             {1900, 3, "four\n"}}));
    } else {
      EXPECT_THAT(err, ::testing::StartsWith("error: memory full; "));
    }
    if (pending) {
      // No allocation failed in this last round, so it must be an undisturbed search; the full
      // list of records has been checked above.
      EXPECT_EQ(err, "");
      break;
    }
  }
}

// The plain reading: fgets into 512 bytes (with CR LF already read as LF,
// as text mode does), then each line judged as the format describes,
// MatchEventLine called for every entry line.
std::vector<Stored> ReferenceSearch(const std::string& bytes) {
  std::string text;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // Looks only at the byte behind the CR, so "\r\r\n" keeps its first CR, as the real reading
    // does.
    if (!(bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')) {
      text += bytes[i];
    }
  }
  // POSIX lets fmemopen refuse a size of 0, and without any bytes there is nothing to store.
  if (!text.empty()) {
    std::FILE* file = fmemopen(text.data(), text.size(), "r");
    char line[512];
    while (std::fgets(line, sizeof line, file) != nullptr) {
      // strlen stops at the first NUL and counts the line feed, which gives the same 13-character
      // rule and the same cut at a NUL as JudgeLine. With a buffer of 512, fgets returns at most
      // 511 characters, so long lines fall into the same pieces.
      if (std::strlen(line) < 13 || line[0] == '*') {
        continue;
      }
      // Reminders are left out, so the generated files must not hold a line or piece that starts
      // with R.
      if (line[0] == 'B' || line[0] == 'S') {
        // Uses the same judging and storing as the real search. A difference between the two
        // results therefore points to the reading, the cutting into lines or the sieve, not to the
        // matching.
        MatchEventLine(line, line + 10, line[9]);
      }
    }
    std::fclose(file);
  }
  return StoredEvents();
}

TEST_F(DatabaseTest, AgreesWithThePlainReadingOnGeneratedDatabases) {
  std::mt19937 random(1969);
  using namespace std::string_view_literals;
  // Heads that match, that name another day or kind, and that stop before the marker, so that the
  // filler behind them becomes part of the fields. The sv suffix takes the length from the
  // literal; built from a plain pointer, the view would end at the first NUL.
  const std::string_view kHeads[] = {
      "S07201969 "sv,     "S07201969C"sv, "B07201900 "sv, "B0720    C"sv,
      "S07201969"sv,      "S0720 -44 "sv, "S0720    3"sv, "S07211969 "sv,
      "S 7201969 "sv,     "S07 20000 "sv, "*0720     "sv, "s07201969 "sv,
      "S0720\0\0\0\0 "sv, "S07\n"sv,      "S0720"sv,
  };
  std::uniform_int_distribution<std::size_t> head_dist(0,
                                                       std::size(kHeads) - 1);
  std::uniform_int_distribution<int> length_dist(0, 1100);
  std::uniform_int_distribution<int> rare_dist(0, 29);
  const char kOdd[] = {'\0', '\r', '\n', 'C', ' ', '\xff'};
  for (int round = 0; round < 300; ++round) {
    std::string bytes;
    // From 0 to 29 lines, so an empty file is among the cases.
    const int lines = rare_dist(random);
    for (int i = 0; i < lines; ++i) {
      bytes += kHeads[head_dist(random)];
      // Three lines in thirty get 500 to 529 characters of filler, which with a head of ten falls
      // on both sides of the 511 limit. The others get at most 59.
      const int length = rare_dist(random) < 3 ? 500 + rare_dist(random)
                                               : length_dist(random) % 60;
      for (int j = 0; j < length; ++j) {
        bytes += rare_dist(random) == 0 ? kOdd[rare_dist(random) % 6] : 'x';
      }
      bytes += rare_dist(random) < 4 ? "\r\n" : "\n";
    }
    // Some files lose their last byte and so end without a line feed, or on a bare CR where the
    // last line ended in CR LF.
    if (!bytes.empty() && rare_dist(random) < 6) {
      bytes.pop_back();
    }
    SCOPED_TRACE(::testing::Message() << "round " << round);
    SetUp();
    SetDate(7, 20, static_cast<std::int32_t>(round % 7));
    Settings.LibBirthdays = round % 5 != 0;
    const std::vector<Stored> expected = ReferenceSearch(bytes);
    // Taken before TearDown, since the second reading starts from a fresh fixture and counts anew.
    const std::int32_t expected_count = EventCount;
    TearDown();
    SetUp();
    SetDate(7, 20, static_cast<std::int32_t>(round % 7));
    Settings.LibBirthdays = round % 5 != 0;
    Search(bytes);
    // Fatal, so the test stops at the first round that differs, and the trace names that round.
    ASSERT_EQ(StoredEvents(), expected);
    EXPECT_EQ(EventCount, expected_count);
    TearDown();
  }
}

TEST_F(DatabaseTest, LargeFilesReadAsThePlainReadingDoes) {
  // Files of a few MiB are mapped window by window; lines cross the window
  // edges at 2 MiB and 4 MiB, long ones and CR LF pairs among them.
  std::mt19937 random(2007);
  std::uniform_int_distribution<int> day_dist(18, 22);
  std::uniform_int_distribution<int> length_dist(0, 120);
  std::uniform_int_distribution<int> rare_dist(0, 199);
  const auto ordinary = [&] {
    char head[16];
    // Three random draws stand in one argument list, and C++ leaves their order open, so the files
    // may differ between compilers. Both readings get the same bytes, so the comparison is not
    // affected.
    std::snprintf(head, sizeof head, "%c07%02d1969%c",
                  "BS"[rare_dist(random) % 2], day_dist(random),
                  rare_dist(random) == 0 ? 'C' : ' ');
    std::string line = head;
    line.append(static_cast<std::size_t>(length_dist(random)), 'x');
    return line + (rare_dist(random) < 10 ? "\r\n" : "\n");
  };
  // Has to agree with kMapWindow in database.cc, which is local to that file. If the window size
  // changes there, the lines built below no longer lie on the edges.
  const std::size_t kWindow = std::size_t{2} << 20;
  // How far before the edge the ordinary lines stop. They are at most 132 bytes long, so with 300
  // the long line starts 300 to 169 bytes before the edge and its first piece lies across it. With
  // 1 it starts one byte before the edge at the earliest.
  for (const std::size_t edge_offset : {std::size_t{1}, std::size_t{300}}) {
    SCOPED_TRACE(edge_offset);
    std::string bytes;
    for (const std::size_t edge : {kWindow, 2 * kWindow}) {
      while (bytes.size() + edge_offset < edge) {
        bytes += ordinary();
      }
      // A line of 1023 characters whose second piece is an entry line, a
      // CR right at the edge and a short line across it.
      bytes += "S07201969 long" + std::string(497, 'y') + "S07201969 piece";
      bytes += std::string(1023 - bytes.size() % 1023, 'z') + "\r";
      bytes += "\nS07201969 after\n";
    }
    // About 1.4 MB behind the second edge, so that the reading ends in a window that is only
    // partly filled.
    for (int i = 0; i < 20000; ++i) {
      bytes += ordinary();
    }
    SetUp();
    SetDate(7, 20, kSunday);
    const std::vector<Stored> expected = ReferenceSearch(bytes);
    // Guards against a comparison of two empty or nearly empty lists, which would pass without
    // showing anything.
    ASSERT_GT(expected.size(), 1000u);
    TearDown();
    SetUp();
    SetDate(7, 20, kSunday);
    Search(bytes);
    EXPECT_EQ(StoredEvents(), expected);
    TearDown();
  }
}

// A change made to a database at a chosen point of its reading: after its
// read (a small file is read in one), or after the first of its mapped
// windows. What the file held at open is what is stored, whatever was added
// since; the run is told only of a change that may have altered those bytes,
// and then keeps what was read before it.
TEST_F(DatabaseTest, AChangeWhileReadIsToldOnlyWhenItAltersWhatWasThere) {
  const auto entry = [](int i) {
    char line[32];
    std::snprintf(line, sizeof line, "S07201969 entry %04d\n", i);
    return std::string(line);
  };
  // Three windows of 2 MiB, each an entry, a long line for another day and
  // an entry that ends at the window's end.
  constexpr std::size_t kWindow = std::size_t{2} << 20;
  std::string large;
  for (int window = 0; window < 3; ++window) {
    const std::string first = entry(2 * window);
    const std::string last = entry(2 * window + 1);
    // Each entry is 21 characters, so 2,097,152 - 42 = 2,097,110 bytes remain. The head of the
    // long line and its line feed take 11 of them, and the rest is filler.
    const std::size_t between = kWindow - first.size() - last.size();
    large +=
        first + "S07211969 " + std::string(between - 11, 'y') + "\n" + last;
  }
  // The counts in the table rest on this: with each window beginning and ending in a whole entry,
  // exactly two entries are stored for each window seen.
  ASSERT_EQ(large.size(), 3 * kWindow);
  const struct {
    const char* how;
    std::string bytes;
    testing::FileCall after;
    int entries_at_open;
    // One read takes in the whole small file, so both of its entries are stored before the change
    // can be noticed. In the mapped file the change comes after the first window is let go, when
    // entries 0 and 1 are stored and four are still to come.
    int entries_before_the_change;
  } kReadings[] = {
      {"read", entry(0) + "S07211969 another day\n" + entry(1),
       testing::FileCall::kRead, 2, 2},
      {"mapped", large, testing::FileCall::kUnmap, 6, 2},
  };
  for (const auto& reading : kReadings) {
    for (const testing::FileChange& change : testing::FileChanges()) {
      SCOPED_TRACE(::testing::Message() << reading.how << ": " << change.what);
      SetUp();
      SetDate(7, 20, kSunday);
      // A new directory for each pair of reading and change, as the change before has altered its
      // file.
      TempDir dir;
      const std::string path = dir.Write("test.ALL", reading.bytes);
      testing::WaitForTheFileClock(path);
      std::string err;
      {
        testing::ScopedFileHook hook(reading.after, 1,
                                     [&] { change.make(path); });
        err = testing::CaptureStderr([&] { SearchDatabase(path.c_str()); });
        // Without this, a change that was never made would pass for one that was rightly not
        // reported.
        EXPECT_TRUE(hook.Ran());
      }
      const bool told = change.alters_what_was_there;
      EXPECT_EQ(err,
                told ? "orvo: " + path + " changed while it was read\n" : "");
      // A reported change also marks the run as incomplete, while bytes merely added at the end
      // leave it a full success.
      EXPECT_EQ(RunIncomplete, told);
      std::vector<Stored> expected;
      for (int i = 0; i < (told ? reading.entries_before_the_change
                                : reading.entries_at_open);
           ++i) {
        // Drops the kind, date and marker, leaving the text from position 10 on with its line
        // feed.
        expected.push_back({1969, kEventGroup, entry(i).substr(10)});
      }
      EXPECT_EQ(StoredEvents(), expected);
      TearDown();
    }
  }
}

// Lines appended between the open and the first read are read with the
// rest, and are no part of what the file held at open: not stored, and
// nothing to tell.
TEST_F(DatabaseTest, ALineAppendedBeforeTheFirstReadIsNotShown) {
  SetDate(7, 20, kSunday);
  TempDir dir;
  const std::string path =
      dir.Write("test.ALL", "S07201969 there at open\nS07211969 another day\n");
  testing::WaitForTheFileClock(path);
  std::string err;
  {
    testing::ScopedFileHook hook(
        testing::FileCall::kRead, 1,
        [&] {
          std::ofstream(path, std::ios::binary | std::ios::app)
              << "S07201969 appended before the first read\n";
        },
        testing::HookTime::kBefore);
    err = testing::CaptureStderr([&] { SearchDatabase(path.c_str()); });
    EXPECT_TRUE(hook.Ran());
  }
  EXPECT_EQ(err, "");
  EXPECT_FALSE(RunIncomplete);
  EXPECT_EQ(StoredEvents(),
            (std::vector<Stored>{{1969, kEventGroup, "there at open\n"}}));
}

}  // namespace
}  // namespace orvo
