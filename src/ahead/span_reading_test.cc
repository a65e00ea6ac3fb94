#include "ahead/span_reading.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "ahead/ahead.h"
#include "ahead/ahead_report.h"
#include "events/database.h"
#include "events/events_testing.h"

namespace orvo {
namespace {

// A random line of a database: every kind, date fields in the forms a
// reader meets (two digits, one digit, blanks, signs, out of range),
// markers and continuations, short lines, NULs, CR LF and lines over 511.
std::string RandomLine(std::mt19937& random) {
  const auto pick = [&](std::int32_t n) {
    return static_cast<std::int32_t>(random() % static_cast<unsigned>(n));
  };
  static const char* const kKinds[] = {"B", "S", "R", "*", "b", "X"};
  static const char* const kMonths[] = {"01", "02", "03", "12", " 1", "1 ",
                                        "+2", "00", "13", "  ", "2\t"};
  static const char* const kDays[] = {"01", "28", "29", "30", "31", " 1",
                                      "1 ", "15", "00", "32", " 3", "3x"};
  static const char* const kYears[] = {"2027", "    ", "1969",
                                       "2028", "-044", "  27"};
  static const char kMarkers[] = " C05679X";
  std::string line = kKinds[pick(4) == 0 ? pick(6) : pick(3)];
  line += pick(3) == 0 ? kMonths[pick(11)] : kMonths[pick(4)];
  line += pick(3) == 0 ? kDays[pick(12)] : kDays[pick(5)];
  line += kYears[pick(6)];
  line += kMarkers[pick(3) == 0 ? pick(8) : pick(2)];
  switch (pick(12)) {
    case 0:
      line.resize(static_cast<std::size_t>(pick(13)));  // too short, maybe
      break;
    case 1:
      line += std::string(static_cast<std::size_t>(500 + pick(40)), 'w');
      break;
    case 2:
      line += std::string("nul\0after", 9);
      break;
    default:
      line += "text " + std::to_string(pick(1000));
  }
  return line + (pick(5) == 0 ? "\r\n" : "\n");
}

class SpanReadingTest : public testing::EventsTest {
 protected:
  void TearDown() override {
    ClearEvents();
    EventsTest::TearDown();
  }
  std::vector<testing::Stored> Take() {
    std::vector<testing::Stored> stored = testing::StoredEvents();
    ClearEvents();
    return stored;
  }
  testing::TempDir dir_;
};

// For random libraries and spans, every day searched through one reading
// of the span holds what searching the library for that day alone holds,
// record for record and in the same order.
TEST_F(SpanReadingTest, EveryDayHoldsWhatItsOwnSearchHolds) {
  std::mt19937 random(29);
  static const char* const kNames[] = {
      "A.ALL", "b.own", "C.JAN",  "D.feb",      "E.Mar",
      "F.DEC", "G.txt", ".H.ALL", "2027/Y.ALL", "2027/Z.JAN"};
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    for (const char* name : kNames) {
      std::string bytes;
      const int lines = static_cast<int>(random() % 300);
      for (int i = 0; i < lines; ++i) {
        bytes += RandomLine(random);
      }
      if (random() % 4 == 0 && !bytes.empty()) {
        bytes.pop_back();  // no line feed at the end
      }
      dir_.Write(name, bytes);
    }
    const std::vector<std::string> paths = {
        dir_.path() + "/", dir_.path() + "/2027/", dir_.path() + "/*.ALL",
        dir_.path() + "/C.JAN"};
    CivilDate first{2026 + static_cast<std::int32_t>(random() % 3),
                    1 + static_cast<std::int32_t>(random() % 12), 1};
    const std::int32_t length = static_cast<std::int32_t>(
        random() % 4 == 0 ? random() % 400 : random() % 40);
    SpanReading reading;
    std::vector<CivilDate> days;
    for (CivilDate d = first; static_cast<std::int32_t>(days.size()) <= length;
         d = NextDay(d)) {
      days.push_back(d);
      reading.Want(d.month, d.day);
    }
    reading.Want(2, 29);
    for (const CivilDate& d : days) {
      const SearchDay kinds[] = {
          {d.year, d.month, d.day, WeekdayOf(d), true, true, true},
          {kLeapLookupYear, 2, 29, WeekdayOf(d), true, false, false},
          {d.year, d.month, d.day, WeekdayOf(d), false, true, false}};
      for (const SearchDay& day : kinds) {
        SCOPED_TRACE(::testing::Message()
                     << day.year << "-" << day.month << "-" << day.day);
        for (const std::string& path : paths) {
          SearchLibrary(path.c_str(), day);
        }
        const std::vector<testing::Stored> alone = Take();
        for (const std::string& path : paths) {
          reading.Search(path, day);
        }
        ASSERT_EQ(Take(), alone);
      }
    }
  }
}

// The same for whole days of orvo-ahead: two libraries with year folders,
// every rule for 29 February, spans across the end of February and of a
// year.
TEST_F(SpanReadingTest, EachDaysEntriesAreThoseOfReadingItAlone) {
  std::mt19937 random(2028);
  static const char* const kNames[] = {
      "one/A.ALL",      "one/B.FEB",      "one/2027/Y.ALL",
      "one/2027/Y.MAR", "one/2028/Y.ALL", "two/C.ALL",
      "two/D.Mar",      "two/2026/Z.DEC", "two/2027/Z.all"};
  const std::vector<AheadLibrary> libraries = {
      {dir_.path() + "/one/", dir_.path() + "/one/"},
      {dir_.path() + "/two/", dir_.path() + "/two/"},
      {dir_.path() + "/two/*.ALL", ""}};
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE(round);
    for (const char* name : kNames) {
      std::string bytes;
      for (int i = static_cast<int>(random() % 200); i > 0; --i) {
        std::string line = RandomLine(random);
        if (random() % 3 == 0 && line.size() > 5) {
          line.replace(1, 4, random() % 2 == 0 ? "0229" : "0301");
        }
        bytes += line;
      }
      dir_.Write(name, bytes);
    }
    const LeapDay rule = static_cast<LeapDay>(random() % 3);
    CivilDate first{2026 + static_cast<std::int32_t>(random() % 3),
                    1 + static_cast<std::int32_t>(random() % 12), 1};
    const auto days = static_cast<std::int32_t>(random() % 90);
    SpanReading reading;
    WantSpan(reading, first, days, rule);
    for (std::int32_t i = 0; i < days; ++i, first = NextDay(first)) {
      SCOPED_TRACE(::testing::Message()
                   << first.year << "-" << first.month << "-" << first.day);
      const std::vector<DayEntry> alone = EntriesOn(libraries, first, rule);
      ASSERT_EQ(EntriesOn(libraries, first, rule, reading), alone);
    }
  }
}

TEST_F(SpanReadingTest, ADayNotWantedIsSearchedOnItsOwn) {
  dir_.Write("A.ALL", "S0704     Not wanted, still found\n");
  SpanReading reading;
  reading.Want(7, 5);
  reading.Search(dir_.path() + "/", SearchDay{2027, 7, 4, 0, true, true, true});
  EXPECT_EQ(Take(), (std::vector<testing::Stored>{
                        {0, kEventGroup, "Not wanted, still found\n"}}));
}

}  // namespace
}  // namespace orvo
