#include "ical/ical_reader.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace orvo {
namespace {

// Every case places UTC times in one zone, whatever the machine's.
class IcalReaderTest : public testing::Test {
 protected:
  void SetUp() override {
    const char* old = getenv("TZ");
    had_zone_ = old != nullptr;
    if (had_zone_) {
      old_zone_ = old;
    }
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
  }
  void TearDown() override {
    if (had_zone_) {
      setenv("TZ", old_zone_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  bool had_zone_ = false;
  std::string old_zone_;
};

std::string Shown(const CalendarResult& result) {
  std::string out;
  char buffer[96];
  for (const ImportEntry& e : result.entries) {
    EXPECT_EQ(e.source.file, "events.ics");
    if (e.rule == DateRule::kFixedDay) {
      std::snprintf(buffer, sizeof buffer, "every %02d-%02d %c %04d @%d ",
                    e.month, e.day, e.kind, e.year, e.source.line);
    } else {
      EXPECT_EQ(e.rule, DateRule::kOneYearOnly);
      std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %c", e.date_year,
                    e.month, e.day, e.kind);
      out += buffer;
      if (e.time) {
        std::snprintf(buffer, sizeof buffer, " %02d:%02d", e.time->hour,
                      e.time->minute);
        out += buffer;
      }
      std::snprintf(buffer, sizeof buffer, " year %04d @%d ", e.year,
                    e.source.line);
    }
    out += buffer + e.text + "\n";
  }
  for (const CalendarSkip& s : result.skips) {
    out += "skip @" + std::to_string(s.source.line) + " " + s.reason + " [" +
           s.event + "]" + (s.detail.empty() ? "" : " " + s.detail) + "\n";
  }
  for (const CalendarNote& n : result.notes) {
    out += "note @" + std::to_string(n.source.line) + " " + n.message + "\n";
  }
  return out;
}

std::string Calendar(const std::string& body) {
  return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\n" + body +
         "END:VCALENDAR\r\n";
}

struct Case {
  const char* name;
  std::string file;
  CalendarSpan span;
  const char* expected;
};

// Each case's file read as events.ics gives what it expects.
template <std::size_t N>
void ExpectShown(const Case (&cases)[N]) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Shown(ReadICalendar(c.file, "events.ics", c.span)), c.expected);
  }
}

TEST_F(IcalReaderTest, EventClasses) {
  const CalendarSpan years{2027, 2028};
  const Case cases[] = {
      {"a birthday calendar's plain yearly event is one line for every year",
       Calendar("X-WR-CALNAME:Birthdays\r\nBEGIN:VEVENT\r\nUID:a\r\n"
                "DTSTART;VALUE=DATE:19900720\r\nRRULE:FREQ=YEARLY\r\n"
                "SUMMARY:Ada Example's birthday\r\nEND:VEVENT\r\n"),
       years, "every 07-20 B 1990 @5 Ada Example\n"},
      {"BYMONTH and BYMONTHDAY of its own day keep it plain; CATEGORIES",
       Calendar("BEGIN:VEVENT\r\nUID:b\r\nDTSTART;VALUE=DATE:20010305\r\n"
                "RRULE:FREQ=YEARLY;BYMONTH=3;BYMONTHDAY=5\r\n"
                "CATEGORIES:Birthday\r\nSUMMARY:Bo\r\nEND:VEVENT\r\n"),
       years, "every 03-05 B 2001 @4 Bo\n"},
      {"without a span only the plain yearly events are read",
       Calendar("BEGIN:VEVENT\r\nUID:c\r\nDTSTART;VALUE=DATE:20100101\r\n"
                "RRULE:FREQ=YEARLY\r\nSUMMARY:New Year\r\nEND:VEVENT\r\n"
                "BEGIN:VEVENT\r\nUID:d\r\nDTSTART;VALUE=DATE:20270406\r\n"
                "SUMMARY:Fair\r\nEND:VEVENT\r\n"
                "BEGIN:VEVENT\r\nUID:e\r\nDTSTART;VALUE=DATE:20270406\r\n"
                "RRULE:FREQ=WEEKLY\r\nSUMMARY:Market\r\nEND:VEVENT\r\n"),
       CalendarSpan{},
       "every 01-01 S 2010 @4 New Year\nskip @10 one year only [Fair]\n"
       "skip @15 recurring rule [Market]\n"},
      {"a yearly event begun after the first year: year by year",
       Calendar("BEGIN:VEVENT\r\nUID:f\r\nDTSTART;VALUE=DATE:20280202\r\n"
                "RRULE:FREQ=YEARLY\r\nSUMMARY:Club founded\r\nEND:VEVENT\r\n"),
       years, "2028-02-02 S year 2028 @4 Club founded\n"},
      {"one-off all-day dates of a holiday calendar; one outside the span",
       Calendar("BEGIN:VEVENT\r\nUID:g1\r\nDTSTART;VALUE=DATE:20271225\r\n"
                "DTEND;VALUE=DATE:20271226\r\nSUMMARY:Christmas Day\r\n"
                "END:VEVENT\r\nBEGIN:VEVENT\r\nUID:g2\r\n"
                "DTSTART;VALUE=DATE:20281225\r\nSUMMARY:Christmas Day\r\n"
                "END:VEVENT\r\nBEGIN:VEVENT\r\nUID:g3\r\n"
                "DTSTART;VALUE=DATE:20261225\r\nSUMMARY:Christmas Day\r\n"
                "END:VEVENT\r\n"),
       years,
       "2027-12-25 S year 0000 @4 Christmas Day\n"
       "2028-12-25 S year 0000 @10 Christmas Day\n"
       "skip @15 no date within the years imported [Christmas Day]\n"},
      {"a multi-day all-day event on each of its days, DTEND exclusive, "
       "each day saying which it is",
       Calendar("BEGIN:VEVENT\r\nUID:h\r\nDTSTART;VALUE=DATE:20271230\r\n"
                "DTEND;VALUE=DATE:20280102\r\nSUMMARY:Trip\r\nEND:VEVENT\r\n"
                "BEGIN:VEVENT\r\nUID:h2\r\nDTSTART;VALUE=DATE:20270301\r\n"
                "DURATION:P2D\r\nSUMMARY:Fair\r\nEND:VEVENT\r\n"),
       years,
       "2027-12-30 S year 0000 @4 Trip (day 1 of 3)\n"
       "2027-12-31 S year 0000 @4 Trip (day 2 of 3)\n"
       "2028-01-01 S year 0000 @4 Trip (day 3 of 3)\n"
       "2027-03-01 S year 0000 @10 Fair (day 1 of 2)\n"
       "2027-03-02 S year 0000 @10 Fair (day 2 of 2)\n"},
      {"timed events: a zone's wall clock, floating as written, UTC local",
       Calendar("BEGIN:VEVENT\r\nUID:i1\r\n"
                "DTSTART;TZID=America/New_York:20270314T233000\r\n"
                "SUMMARY:Call\r\nEND:VEVENT\r\n"
                "BEGIN:VEVENT\r\nUID:i2\r\nDTSTART:20270314T090000\r\n"
                "SUMMARY:Dentist\r\nEND:VEVENT\r\n"
                "BEGIN:VEVENT\r\nUID:i3\r\nDTSTART:20270314T233000Z\r\n"
                "SUMMARY:Launch\r\nEND:VEVENT\r\n"),
       years,
       "2027-03-14 R 23:30 year 2027 @4 Call\n"
       "2027-03-14 R 09:00 year 2027 @9 Dentist\n"
       "2027-03-15 R 00:30 year 2027 @14 Launch\n"},
      {"weekly with COUNT, an EXDATE given in UTC for a zoned start",
       Calendar("BEGIN:VEVENT\r\nUID:j\r\n"
                "DTSTART;TZID=Europe/Berlin:20270105T100000\r\n"
                "RRULE:FREQ=WEEKLY;COUNT=4\r\nEXDATE:20270112T090000Z\r\n"
                "SUMMARY:Choir\r\nEND:VEVENT\r\n"),
       years,
       "2027-01-05 R 10:00 year 2027 @4 Choir\n"
       "2027-01-19 R 10:00 year 2027 @4 Choir\n"
       "2027-01-26 R 10:00 year 2027 @4 Choir\n"},
      {"monthly by ordinal weekday with UNTIL, a moved and a cancelled one",
       Calendar("BEGIN:VEVENT\r\nUID:k\r\nDTSTART;VALUE=DATE:20270112\r\n"
                "RRULE:FREQ=MONTHLY;BYDAY=2TU;UNTIL=20270430\r\n"
                "SUMMARY:Board\r\nEND:VEVENT\r\n"
                "BEGIN:VEVENT\r\nUID:k\r\nRECURRENCE-ID;VALUE=DATE:20270209\r\n"
                "DTSTART;VALUE=DATE:20270210\r\nSUMMARY:Board (moved)\r\n"
                "END:VEVENT\r\n"
                "BEGIN:VEVENT\r\nUID:k\r\nRECURRENCE-ID;VALUE=DATE:20270309\r\n"
                "DTSTART;VALUE=DATE:20270309\r\nSTATUS:CANCELLED\r\n"
                "SUMMARY:Board\r\nEND:VEVENT\r\n"),
       years,
       "2027-01-12 S year 0000 @4 Board\n2027-04-13 S year 0000 @4 Board\n"
       "2027-02-10 S year 0000 @10 Board (moved)\n"},
      {"DTSTART is an occurrence even where the rule would not give it",
       Calendar("BEGIN:VEVENT\r\nUID:o\r\nDTSTART;VALUE=DATE:20281118\r\n"
                "RRULE:FREQ=MONTHLY;BYMONTHDAY=-1\r\nSUMMARY:Rent\r\n"
                "END:VEVENT\r\n"),
       years,
       "2028-11-18 S year 0000 @4 Rent\n2028-11-30 S year 0000 @4 Rent\n"
       "2028-12-31 S year 0000 @4 Rent\n"},
      {"RDATE adds, a yearly rule with an interval is expanded",
       Calendar("BEGIN:VEVENT\r\nUID:l\r\nDTSTART;VALUE=DATE:20250606\r\n"
                "RRULE:FREQ=YEARLY;INTERVAL=2\r\nRDATE;VALUE=DATE:20280101\r\n"
                "SUMMARY:Reunion\r\nEND:VEVENT\r\n"),
       years,
       "2027-06-06 S year 2025 @4 Reunion\n"
       "2028-01-01 S year 2025 @4 Reunion\n"},
      {"faults: a date libical cannot read, no start, cancelled; no summary "
       "is none",
       Calendar("BEGIN:VEVENT\r\nUID:m1\r\nDTSTART;VALUE=DATE:2027022\r\n"
                "SUMMARY:Bad\r\nEND:VEVENT\r\n"
                "BEGIN:VEVENT\r\nUID:m2\r\nSUMMARY:Nothing\r\nEND:VEVENT\r\n"
                "BEGIN:VEVENT\r\nUID:m3\r\nDTSTART;VALUE=DATE:20270101\r\n"
                "END:VEVENT\r\n"
                "BEGIN:VEVENT\r\nUID:m4\r\nDTSTART;VALUE=DATE:20270101\r\n"
                "STATUS:CANCELLED\r\nSUMMARY:Off\r\nEND:VEVENT\r\n"
                "BEGIN:VEVENT\r\nUID:m5\r\nDTSTART:20270101T000000Z\r\n"
                "RRULE:FREQ=HOURLY\r\nSUMMARY:Chime\r\nEND:VEVENT\r\n"
                "BEGIN:VEVENT\r\nUID:m6\r\nDTSTART;VALUE=DATE:20270101\r\n"
                "RRULE:FREQ=YEARLY;BYDAY=XX\r\nSUMMARY:Rule\r\nEND:VEVENT\r\n"),
       years,
       "2027-01-01 S year 0000 @13 (no title)\n"
       "skip @4 unreadable date or rule [Bad] Can't parse as DATE value in "
       "DTSTART property. Removing entire property: 2027022\n"
       "skip @9 event without a start [Nothing]\n"
       "skip @17 cancelled [Off]\n"
       "skip @23 recurs more often than daily [Chime]\n"
       "skip @29 unreadable date or rule [Rule] Can't parse as RECUR value "
       "in RRULE property. Removing entire property: FREQ=YEARLY;BYDAY=XX\n"},
      {"a file cut short: the cut event reported, the rest read",
       "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:n1\r\n"
       "DTSTART;VALUE=DATE:20270704\r\nSUMMARY:Picnic\r\nEND:VEVENT\r\n"
       "BEGIN:VEVENT\r\nUID:n2\r\nSUMMARY:Concert\r\nDTSTART;VALUE=DA",
       years,
       "2027-07-04 S year 0000 @3 Picnic\n"
       "skip @8 event not ended [Concert] the file may be cut short\n"},
      {"two calendars in one file, LF line ends, a folded summary",
       "BEGIN:VCALENDAR\nBEGIN:VEVENT\nDTSTART;VALUE=DATE:20270704\n"
       "SUMMARY:Long\n  name\nEND:VEVENT\nEND:VCALENDAR\n"
       "BEGIN:VCALENDAR\nBEGIN:VEVENT\nDTSTART;VALUE=DATE:20280704\n"
       "SUMMARY:Two\\, with a comma\nEND:VEVENT\nEND:VCALENDAR\n",
       years,
       "2027-07-04 S year 0000 @2 Long name\n"
       "2028-07-04 S year 0000 @9 Two, with a comma\n"},
      {"two exports joined, each with a byte order mark",
       "\xEF\xBB\xBF"
       "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\n"
       "DTSTART;VALUE=DATE:20270704\r\nSUMMARY:One\r\nEND:VEVENT\r\n"
       "END:VCALENDAR\r\n"
       "\xEF\xBB\xBF"
       "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\n"
       "DTSTART;VALUE=DATE:20280704\r\nSUMMARY:Two\r\nEND:VEVENT\r\n"
       "END:VCALENDAR\r\n",
       years, "2027-07-04 S year 0000 @2 One\n2028-07-04 S year 0000 @8 Two\n"},
  };
  ExpectShown(cases);
}

std::string Alarm() {
  return "BEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER:-PT15M\r\n"
         "DESCRIPTION:Reminder\r\nEND:VALARM\r\n";
}

// An event its owner asked to be reminded of is a reminder; one of every
// year keeps its kind and its first year. A day without a title is still a
// day; the days of a long event say which each is.
TEST_F(IcalReaderTest, RemindersTitlesAndDays) {
  const CalendarSpan years{2027, 2028};
  const Case cases[] = {
      {"an all-day event with an alarm is a reminder of its year",
       Calendar("BEGIN:VEVENT\r\nUID:a\r\nDTSTART;VALUE=DATE:20271201\r\n"
                "RRULE:FREQ=MONTHLY;COUNT=2\r\nSUMMARY:Pay the rent\r\n" +
                Alarm() + "END:VEVENT\r\n"),
       years,
       "2027-12-01 R year 2027 @4 Pay the rent\n"
       "2028-01-01 R year 2028 @4 Pay the rent\n"},
      {"a plain yearly event keeps its kind and first year, alarm or not",
       Calendar("BEGIN:VEVENT\r\nUID:b\r\nDTSTART;VALUE=DATE:20010305\r\n"
                "RRULE:FREQ=YEARLY\r\nCATEGORIES:Birthday\r\nSUMMARY:Bo\r\n" +
                Alarm() +
                "END:VEVENT\r\nBEGIN:VEVENT\r\nUID:c\r\n"
                "DTSTART;VALUE=DATE:20280202\r\nRRULE:FREQ=YEARLY\r\n"
                "SUMMARY:Club founded\r\n" +
                Alarm() + "END:VEVENT\r\n"),
       years,
       "every 03-05 B 2001 @4 Bo\n2028-02-02 S year 2028 @16 Club founded\n"},
      {"a yearly event with more to its rule and an alarm is a reminder",
       Calendar("BEGIN:VEVENT\r\nUID:d\r\nDTSTART;VALUE=DATE:20250606\r\n"
                "RRULE:FREQ=YEARLY;INTERVAL=2\r\nSUMMARY:Ada's birthday\r\n" +
                Alarm() + "END:VEVENT\r\n"),
       years, "2027-06-06 R year 2027 @4 Ada's birthday\n"},
      {"a changed occurrence has its own alarms, or none",
       Calendar("BEGIN:VEVENT\r\nUID:e\r\nDTSTART;VALUE=DATE:20270104\r\n"
                "RRULE:FREQ=WEEKLY;COUNT=2\r\nSUMMARY:Bins\r\nEND:VEVENT\r\n"
                "BEGIN:VEVENT\r\nUID:e\r\nRECURRENCE-ID;VALUE=DATE:20270111\r\n"
                "DTSTART;VALUE=DATE:20270112\r\nSUMMARY:Bins\r\n" +
                Alarm() + "END:VEVENT\r\n"),
       years,
       "2027-01-04 S year 0000 @4 Bins\n2027-01-12 R year 2027 @10 Bins\n"},
      {"the days of an event with an alarm are reminders saying which day",
       Calendar("BEGIN:VEVENT\r\nUID:f\r\nDTSTART;VALUE=DATE:20271231\r\n"
                "DURATION:P2D\r\nSUMMARY:Trip to the lakes\r\n" +
                Alarm() + "END:VEVENT\r\n"),
       years,
       "2027-12-31 R year 2027 @4 Trip to the lakes (day 1 of 2)\n"
       "2028-01-01 R year 2028 @4 Trip to the lakes (day 2 of 2)\n"},
      {"each year's days of a yearly event of several days",
       Calendar("BEGIN:VEVENT\r\nUID:g\r\nDTSTART;VALUE=DATE:20201231\r\n"
                "DTEND;VALUE=DATE:20210102\r\nRRULE:FREQ=YEARLY\r\n"
                "SUMMARY:Turn of the year\r\nEND:VEVENT\r\n"),
       CalendarSpan{2027, 2027},
       "2027-01-01 S year 2020 @4 Turn of the year (day 2 of 2)\n"
       "2027-12-31 S year 2020 @4 Turn of the year (day 1 of 2)\n"},
      {"a timed event over several days is one reminder on its first day",
       Calendar("BEGIN:VEVENT\r\nUID:h\r\nDTSTART:20270301T180000\r\n"
                "DTEND:20270304T120000\r\nSUMMARY:Conference\r\n" +
                Alarm() + "END:VEVENT\r\n"),
       years, "2027-03-01 R 18:00 year 2027 @4 Conference\n"},
      {"events without a summary, or with an empty one, have no title",
       Calendar("X-WR-CALNAME:Birthdays\r\nBEGIN:VEVENT\r\nUID:i\r\n"
                "DTSTART;VALUE=DATE:19900720\r\nRRULE:FREQ=YEARLY\r\n"
                "END:VEVENT\r\nBEGIN:VEVENT\r\nUID:j\r\n"
                "DTSTART:20270314T090000\r\nSUMMARY:\r\nEND:VEVENT\r\n"
                "BEGIN:VEVENT\r\nUID:k\r\nDTSTART;VALUE=DATE:20270314\r\n"
                "DURATION:P2D\r\nSUMMARY: \r\nEND:VEVENT\r\n"
                "BEGIN:VEVENT\r\nUID:l\r\nDURATION:P2D\r\nEND:VEVENT\r\n"),
       years,
       "every 07-20 B 1990 @5 (no title)\n"
       "2027-03-14 R 09:00 year 2027 @10 (no title)\n"
       "2027-03-14 B year 0000 @15 (no title) (day 1 of 2)\n"
       "2027-03-15 B year 0000 @15 (no title) (day 2 of 2)\n"
       "skip @21 event without a start []\n"},
      {"a component without its calendar is read as if inside one",
       "BEGIN:VEVENT\r\nUID:m\r\nDTSTART;VALUE=DATE:20270704\r\n"
       "SUMMARY:Picnic\r\nEND:VEVENT\r\nBEGIN:VEVENT\r\nUID:n\r\n"
       "DTSTART;VALUE=DATE:20270705\r\nSUMMARY:Swim\r\nEND:VEVENT\r\n",
       years,
       "2027-07-04 S year 0000 @1 Picnic\n2027-07-05 S year 0000 @6 Swim\n"},
      {"one before a calendar, one after it, and a todo alone",
       "BEGIN:VEVENT\nDTSTART;VALUE=DATE:20270704\nSUMMARY:One\nEND:VEVENT\n"
       "BEGIN:VCALENDAR\nX-WR-CALNAME:Birthdays\nBEGIN:VEVENT\n"
       "DTSTART;VALUE=DATE:20270705\nSUMMARY:Two\nEND:VEVENT\n"
       "END:VCALENDAR\nBEGIN:VTODO\nSUMMARY:Mow\nEND:VTODO\nBEGIN:VEVENT\n"
       "DTSTART;VALUE=DATE:20270706\nSUMMARY:Three\nEND:VEVENT\n",
       years,
       "2027-07-04 S year 0000 @1 One\n2027-07-05 B year 0000 @7 Two\n"
       "2027-07-06 S year 0000 @15 Three\n"},
  };
  ExpectShown(cases);
}

// The edges of what is read: each case sits on one.
TEST_F(IcalReaderTest, Edges) {
  const CalendarSpan years{2027, 2028};
  const Case cases[] = {
      {"second 60 is a leap second, a time like any other",
       Calendar("BEGIN:VEVENT\r\nUID:a\r\nDTSTART:20270314T120060\r\n"
                "SUMMARY:Leap\r\nEND:VEVENT\r\n"),
       years, "2027-03-14 R 12:00 year 2027 @4 Leap\n"},
      {"a yearly event begun in the first year is one line for every year",
       Calendar("BEGIN:VEVENT\r\nUID:b\r\nDTSTART;VALUE=DATE:20270505\r\n"
                "RRULE:FREQ=YEARLY\r\nSUMMARY:Club founded\r\nEND:VEVENT\r\n"),
       years, "every 05-05 S 2027 @4 Club founded\n"},
      {"a UTC time of the last day before the span is its first local day",
       Calendar("BEGIN:VEVENT\r\nUID:c\r\nDTSTART:20201231T233000Z\r\n"
                "RRULE:FREQ=YEARLY\r\nSUMMARY:Toast\r\nEND:VEVENT\r\n"),
       years,
       "2027-01-01 R 00:30 year 2027 @4 Toast\n"
       "2028-01-01 R 00:30 year 2028 @4 Toast\n"},
      {"C1 controls of a summary are blanks, as ESC is",
       Calendar("BEGIN:VEVENT\r\nUID:d\r\nDTSTART;VALUE=DATE:20270505\r\n"
                "SUMMARY:\xC2\x80"
                "Ada\xC2\x9B[2JLove\x1B"
                "lace\xC2\x9F\r\n"
                "END:VEVENT\r\n"),
       years, "2027-05-05 S year 0000 @4 Ada [2JLove lace\n"},
  };
  ExpectShown(cases);
}

// A year of days is read day by day; one day more is longer than a year.
TEST_F(IcalReaderTest, AYearOfDaysAtMost) {
  struct LengthCase {
    const char* end;
    std::size_t entries;
    const char* skip;
  };
  const LengthCase cases[] = {
      {"DTEND;VALUE=DATE:20280102", 366, ""},
      {"DTEND;VALUE=DATE:20280103", 0, "longer than a year"},
      {"DURATION:P366D", 366, ""},
      {"DURATION:P367D", 0, "longer than a year"},
      {"DURATION:P52W3D", 0, "longer than a year"},
  };
  for (const LengthCase& c : cases) {
    SCOPED_TRACE(c.end);
    CalendarResult result = ReadICalendar(
        Calendar(std::string("BEGIN:VEVENT\r\nUID:y\r\n"
                             "DTSTART;VALUE=DATE:20270101\r\n") +
                 c.end + "\r\nSUMMARY:Sabbatical\r\nEND:VEVENT\r\n"),
        "events.ics", {2027, 2028});
    EXPECT_EQ(result.entries.size(), c.entries);
    std::string skips;
    for (const CalendarSkip& s : result.skips) {
      skips += s.reason;
    }
    EXPECT_EQ(skips, c.skip);
  }
}

// A rule without an end that gives one occurrence a day, or fewer, is read
// on every day of any span; one that gives two a day is not.
TEST_F(IcalReaderTest, DailyRulesWithoutEndFitAnySpan) {
  struct DailyCase {
    const char* start;
    const char* rule;
    CalendarSpan span;
    std::size_t entries;
    const char* skip;
  };
  const DailyCase cases[] = {
      {"DTSTART;VALUE=DATE:20270101", "FREQ=DAILY", {2027, 2027}, 365, ""},
      {"DTSTART;VALUE=DATE:20270101", "FREQ=DAILY", {2027, 2028}, 731, ""},
      {"DTSTART;VALUE=DATE:20200101",
       "FREQ=DAILY;INTERVAL=1",
       {2027, 2028},
       731,
       ""},
      {"DTSTART:20270601T080000", "FREQ=DAILY", {2027, 2028}, 580, ""},
      {"DTSTART:20261231T230000Z", "FREQ=DAILY", {2027, 2027}, 365, ""},
      {"DTSTART;VALUE=DATE:20270101",
       "FREQ=WEEKLY;BYDAY=MO,TU,WE,TH,FR",
       {2027, 2027},
       261,
       ""},
      {"DTSTART;VALUE=DATE:20270101",
       "FREQ=WEEKLY;BYDAY=MO,TU,WE,TH,FR,SA,SU",
       {2027, 2028},
       731,
       ""},
      {"DTSTART:20270101T080000",
       "FREQ=DAILY;BYHOUR=8,20",
       {2027, 2036},
       0,
       "recurs more often than daily"},
  };
  for (const DailyCase& c : cases) {
    SCOPED_TRACE(std::string(c.start) + " " + c.rule);
    CalendarResult result = ReadICalendar(
        Calendar(std::string("BEGIN:VEVENT\r\nUID:p\r\n") + c.start +
                 "\r\nRRULE:" + c.rule + "\r\nSUMMARY:Pill\r\nEND:VEVENT\r\n"),
        "events.ics", c.span);
    EXPECT_EQ(result.entries.size(), c.entries);
    std::string skips;
    for (const CalendarSkip& s : result.skips) {
      skips += s.reason;
    }
    EXPECT_EQ(skips, c.skip);
  }
}

// The days an event is written on, in order ("2027-01-05", a reminder's
// "2027-01-05T12:00"), each with its text when it is
// not the event's own ("Walk", "Walk (day 2 of 3)"), and the skips: as many
// days as `expected` names.
struct DatesCase {
  const char* name;
  std::string file;
  CalendarSpan span;
  const char* expected;  // the first days, "2027-01-01 2027-01-08 ..."
};

std::string Days(const CalendarResult& result, std::size_t words) {
  std::vector<std::string> days;
  for (const ImportEntry& e : result.entries) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", e.date_year, e.month,
                  e.day);
    if (e.time) {
      std::snprintf(buffer + 10, sizeof buffer - 10, "T%02d:%02d", e.time->hour,
                    e.time->minute);
    }
    days.push_back(std::string(buffer) +
                   (e.text.rfind("Walk", 0) == 0 ? "" : " (" + e.text + ")"));
  }
  std::sort(days.begin(), days.end());
  std::string out;
  for (const std::string& day : days) {
    if (words-- == 0) {
      out += " ...";
      break;
    }
    out += (out.empty() ? "" : " ") + day;
  }
  for (const CalendarSkip& s : result.skips) {
    out += " / " + s.reason + (s.detail.empty() ? "" : ": " + s.detail);
  }
  return out;
}

std::size_t Words(const char* text) {
  std::size_t words = 0;
  for (std::string_view rest = text; !rest.empty();) {
    if (rest.substr(0, 3) == " / ") {
      break;
    }
    std::size_t space = rest.find(' ');
    if (rest[0] != '(' && rest.substr(0, space) != "...") {
      ++words;
    }
    rest.remove_prefix(space == std::string_view::npos ? rest.size()
                                                       : space + 1);
  }
  return words;
}

// Each case's file read as events.ics is written on the days it expects.
template <std::size_t N>
void ExpectDates(const DatesCase (&cases)[N]) {
  for (const DatesCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(
        Days(ReadICalendar(c.file, "events.ics", c.span), Words(c.expected)),
        c.expected);
  }
}

// A VEVENT of UID w, and one in a calendar of its own with the summary Walk.
std::string Vevent(const std::string& lines) {
  return "BEGIN:VEVENT\r\nUID:w\r\n" + lines + "END:VEVENT\r\n";
}

std::string Walk(const std::string& lines) {
  return Calendar(Vevent(lines + "SUMMARY:Walk\r\n"));
}

// Which occurrences a series has, and which days they cover.
TEST_F(IcalReaderTest, Occurrences) {
  const DatesCase cases[] = {
      {"a yearly event over New Year begun years before keeps its January",
       Walk("DTSTART;VALUE=DATE:20201221\r\nDTEND;VALUE=DATE:20210105\r\n"
            "RRULE:FREQ=YEARLY\r\n"),
       {2026, 2027},
       "2026-01-01 2026-01-02 2026-01-03 2026-01-04 2026-12-21 ..."},
      {"a weekly five-day event begun before the span keeps its first days",
       Walk("DTSTART;VALUE=DATE:20261207\r\nDURATION:P5D\r\n"
            "RRULE:FREQ=WEEKLY\r\n"),
       {2027, 2027},
       "2027-01-01 2027-01-04 ..."},
      {"a monthly week-long event from the 28th keeps the next month's days",
       Walk("DTSTART;VALUE=DATE:20260928\r\nDTEND;VALUE=DATE:20261005\r\n"
            "RRULE:FREQ=MONTHLY\r\n"),
       {2027, 2027},
       "2027-01-01 2027-01-02 2027-01-03 2027-01-28 ..."},
      {"PERIOD RDATEs: at their starts, in their zones, an end or a length",
       Walk("DTSTART;TZID=Europe/Berlin:20270405T120000\r\n"
            "RDATE;VALUE=PERIOD;TZID=Europe/Berlin:20270412T120000/"
            "20270412T130000\r\n"
            "RDATE;VALUE=PERIOD;TZID=America/New_York:20270419T060000/PT2H\r\n"
            "RDATE;VALUE=PERIOD:20270426T100000Z/PT1H\r\n"
            "RDATE;VALUE=PERIOD;TZID=Asia/Tokyo:20270503T190000/PT1H,"
            "20270510T190000/20270510T200000\r\n"),
       {2027, 2027},
       "2027-04-05T12:00 2027-04-12T12:00 2027-04-19T12:00 2027-04-26T12:00 "
       "2027-05-03T12:00 2027-05-10T12:00"},
      {"this and all later: moved, longer, renamed, until the next such",
       Calendar(
           Vevent("DTSTART;VALUE=DATE:20270104\r\n"
                  "RRULE:FREQ=WEEKLY;COUNT=6\r\nSUMMARY:Walk\r\n") +
           Vevent("RECURRENCE-ID;RANGE=THISANDFUTURE;VALUE=DATE:20270118\r\n"
                  "DTSTART;VALUE=DATE:20270119\r\nDURATION:P2D\r\n"
                  "SUMMARY:Run\r\n") +
           Vevent("RECURRENCE-ID;VALUE=DATE:20270201\r\n"
                  "DTSTART;VALUE=DATE:20270203\r\nSUMMARY:Swim\r\n") +
           Vevent("RECURRENCE-ID;RANGE=THISANDFUTURE;VALUE=DATE:20270208\r\n"
                  "DTSTART;VALUE=DATE:20270208\r\nSUMMARY:Rest\r\n")),
       {2027, 2027},
       "2027-01-04 2027-01-11 2027-01-19 (Run (day 1 of 2)) 2027-01-20 (Run "
       "(day 2 of 2)) 2027-01-26 (Run (day 1 of 2)) 2027-01-27 (Run (day 2 "
       "of 2)) 2027-02-03 (Swim) 2027-02-08 (Rest)"},
      {"a later time in a zone, then all later called off",
       Calendar(Vevent("DTSTART;TZID=Europe/Berlin:20270105T180000\r\n"
                       "RRULE:FREQ=WEEKLY\r\nSUMMARY:Walk\r\n") +
                Vevent("RECURRENCE-ID;RANGE=THISANDFUTURE;TZID=Europe/Berlin:"
                       "20270112T180000\r\n"
                       "DTSTART;TZID=Europe/Berlin:20270112T200000\r\n"
                       "SUMMARY:Walk late\r\n") +
                Vevent("RECURRENCE-ID;RANGE=THISANDFUTURE:20270126T170000Z\r\n"
                       "DTSTART;TZID=Europe/Berlin:20270126T180000\r\n"
                       "STATUS:CANCELLED\r\nSUMMARY:Walk\r\n")),
       {2027, 2027},
       "2027-01-05T18:00 2027-01-12T20:00 2027-01-19T20:00"},
      {"without a rule it changes the later RDATEs",
       Calendar(
           Vevent("DTSTART;VALUE=DATE:20270104\r\n"
                  "RDATE;VALUE=DATE:20270110,20270120\r\nSUMMARY:Walk\r\n") +
           Vevent("RECURRENCE-ID;RANGE=THISANDFUTURE;VALUE=DATE:20270110\r\n"
                  "DTSTART;VALUE=DATE:20270111\r\nSUMMARY:Moved\r\n")),
       {2027, 2027},
       "2027-01-04 2027-01-11 (Moved) 2027-01-21 (Moved)"},
      {"a change moved into the span from before it; one without its series",
       Calendar(
           Vevent("DTSTART;VALUE=DATE:20261201\r\n"
                  "RRULE:FREQ=WEEKLY;UNTIL=20270110\r\nSUMMARY:Walk\r\n") +
           Vevent("RECURRENCE-ID;RANGE=THISANDFUTURE;VALUE=DATE:20261215\r\n"
                  "DTSTART;VALUE=DATE:20261225\r\nSUMMARY:Late\r\n") +
           "BEGIN:VEVENT\r\nUID:x\r\n"
           "RECURRENCE-ID;RANGE=THISANDFUTURE;VALUE=DATE:20270301\r\n"
           "DTSTART;VALUE=DATE:20270302\r\nSUMMARY:Alone\r\nEND:VEVENT\r\n"),
       {2027, 2027},
       "2027-01-01 (Late) 2027-01-08 (Late) 2027-01-15 (Late) 2027-03-02 "
       "(Alone)"},
      {"every fifth week's Sunday counts its weeks from DTSTART's",
       Walk("DTSTART;VALUE=DATE:20270428\r\n"
            "RRULE:FREQ=WEEKLY;INTERVAL=5;BYDAY=SU\r\n"),
       {2027, 2027},
       "2027-04-28 2027-05-02 2027-06-06 2027-07-11 ..."},
      {"the first week's Monday of every other year is a Monday",
       Walk("DTSTART;VALUE=DATE:20260723\r\n"
            "RRULE:FREQ=YEARLY;INTERVAL=2;BYWEEKNO=1;BYDAY=MO\r\n"),
       {2026, 2030},
       "2026-07-23 2028-01-03 2029-12-31"},
      {"a rule that gives nothing after DTSTART still has DTSTART",
       Walk("DTSTART;VALUE=DATE:20270301\r\n"
            "RRULE:FREQ=YEARLY;INTERVAL=4;BYMONTH=2;BYMONTHDAY=29;COUNT=1\r\n"),
       {2027, 2028},
       "2027-03-01"},
      {"a yearly BYMONTHDAY without BYMONTH is that day of every month",
       Walk(
           "DTSTART;VALUE=DATE:20180201\r\nRRULE:FREQ=YEARLY;BYMONTHDAY=1\r\n"),
       {2027, 2027},
       "2027-01-01 2027-02-01 2027-03-01 ..."},
      {"a rule of times in a form libical gets wrong is skipped, named",
       Walk("DTSTART:20260723T090000\r\n"
            "RRULE:FREQ=WEEKLY;INTERVAL=3;BYDAY=SU;BYHOUR=9,18\r\n"),
       {2026, 2026},
       " / rule libical follows wrongly: "
       "FREQ=WEEKLY;INTERVAL=3;BYHOUR=9,18;BYDAY=SU"},
      {"hours libical puts off their steps when it starts late: skipped",
       Walk("DTSTART:20260723T080000\r\nRRULE:FREQ=HOURLY;INTERVAL=25\r\n"),
       {2027, 2027},
       " / rule libical follows wrongly: FREQ=HOURLY;INTERVAL=25"},
      {"the newest version is the event; older and outdone changes drop",
       Calendar(Vevent("SEQUENCE:0\r\nDTSTART;VALUE=DATE:20270104\r\n"
                       "RRULE:FREQ=WEEKLY;COUNT=3\r\nSUMMARY:Walk old\r\n") +
                Vevent("SEQUENCE:0\r\nRECURRENCE-ID;VALUE=DATE:20270111\r\n"
                       "DTSTART;VALUE=DATE:20270110\r\nSUMMARY:Old move\r\n") +
                Vevent("SEQUENCE:1\r\nDTSTART;VALUE=DATE:20270105\r\n"
                       "RRULE:FREQ=WEEKLY;COUNT=3\r\nSUMMARY:Walk\r\n") +
                Vevent("SEQUENCE:1\r\nLAST-MODIFIED:20261202T000000Z\r\n"
                       "RECURRENCE-ID;VALUE=DATE:20270112\r\n"
                       "DTSTART;VALUE=DATE:20270113\r\nSUMMARY:Moved\r\n") +
                Vevent("SEQUENCE:1\r\nLAST-MODIFIED:20261201T000000Z\r\n"
                       "RECURRENCE-ID;VALUE=DATE:20270112\r\n"
                       "DTSTART;VALUE=DATE:20270114\r\nSUMMARY:Moved too\r\n")),
       {2027, 2027},
       "2027-01-05 2027-01-13 (Moved) 2027-01-19 / replaced by a newer version"
       " / replaced by a newer version / replaced by a newer version"},
      {"equal SEQUENCE: the later LAST-MODIFIED, wherever it stands",
       Calendar(Vevent("SEQUENCE:2\r\nLAST-MODIFIED:20261202T000000Z\r\n"
                       "DTSTART;VALUE=DATE:20270105\r\nSUMMARY:Walk\r\n") +
                Vevent("SEQUENCE:2\r\nLAST-MODIFIED:20261201T000000Z\r\n"
                       "DTSTART;VALUE=DATE:20270104\r\nSUMMARY:Walk\r\n")),
       {2027, 2027},
       "2027-01-05 / replaced by a newer version"},
      {"then the later DTSTAMP, then the later in the file",
       Calendar(Vevent("DTSTAMP:20261202T000000Z\r\n"
                       "DTSTART;VALUE=DATE:20270105\r\nSUMMARY:Walk\r\n") +
                Vevent("DTSTAMP:20261201T000000Z\r\n"
                       "DTSTART;VALUE=DATE:20270104\r\nSUMMARY:Walk\r\n") +
                Vevent("DTSTAMP:20261202T000000Z\r\n"
                       "DTSTART;VALUE=DATE:20270106\r\nSUMMARY:Walk\r\n")),
       {2027, 2027},
       "2027-01-06 / replaced by a newer version / replaced by a newer "
       "version"},
  };
  ExpectDates(cases);
}

// INTERVAL and COUNT as the rule writes them, whatever libical keeps of
// them (an INTERVAL in 16 bits), and COUNT counting DTSTART first though
// the rule does not give it.
TEST_F(IcalReaderTest, RuleNumbersAsWritten) {
  const CalendarSpan years{2027, 2040};
  const DatesCase cases[] = {
      {"a daily interval past 16 bits: the next is centuries on",
       Walk("DTSTART;VALUE=DATE:20270115\r\n"
            "RRULE:FREQ=DAILY;INTERVAL=70000;COUNT=2\r\n"),
       years, "2027-01-15"},
      {"INTERVAL=65537 is no interval of 1, daily",
       Walk("DTSTART;VALUE=DATE:20270115\r\n"
            "RRULE:FREQ=DAILY;INTERVAL=65537\r\n"),
       years, "2027-01-15"},
      {"weekly",
       Walk("DTSTART;VALUE=DATE:20270115\r\n"
            "RRULE:FREQ=WEEKLY;INTERVAL=65537\r\n"),
       years, "2027-01-15"},
      {"monthly",
       Walk("DTSTART;VALUE=DATE:20270115\r\n"
            "RRULE:FREQ=MONTHLY;INTERVAL=65548\r\n"),
       years, "2027-01-15"},
      {"yearly, and so no plain yearly line",
       Walk("DTSTART;VALUE=DATE:20270115\r\n"
            "RRULE:FREQ=YEARLY;INTERVAL=65537\r\n"),
       years, "2027-01-15"},
      {"the greatest interval libical reads",
       Walk("DTSTART;VALUE=DATE:20270115\r\n"
            "RRULE:FREQ=MONTHLY;INTERVAL=1000000\r\n"),
       years, "2027-01-15"},
      {"a COUNT past 32 bits is no small one",
       Walk("DTSTART;VALUE=DATE:20270115\r\n"
            "RRULE:FREQ=DAILY;COUNT=4294967298\r\n"),
       years, "2027-01-15 2027-01-16 2027-01-17 ..."},
      {"a rule of times whose interval libical cuts down is skipped",
       Walk("DTSTART:20270101T100000\r\n"
            "RRULE:FREQ=SECONDLY;INTERVAL=86400;COUNT=3\r\n"),
       years,
       " / rule libical follows wrongly: FREQ=SECONDLY;INTERVAL=86400;COUNT=3"},
      {"COUNT counts DTSTART where the rule does not give it, monthly",
       Walk("DTSTART;VALUE=DATE:20300310\r\n"
            "RRULE:FREQ=MONTHLY;BYMONTHDAY=13;COUNT=3\r\n"),
       years, "2030-03-10 2030-03-13 2030-04-13"},
      {"and yearly",
       Walk("DTSTART;VALUE=DATE:20300310\r\n"
            "RRULE:FREQ=YEARLY;BYMONTHDAY=13;COUNT=3\r\n"),
       years, "2030-03-10 2030-03-13 2030-04-13"},
      {"COUNT=1 is DTSTART alone",
       Walk("DTSTART;VALUE=DATE:20271221\r\n"
            "RRULE:FREQ=YEARLY;INTERVAL=2;BYMONTH=2,8,10;COUNT=1\r\n"),
       years, "2027-12-21"},
      {"a rule of times likewise",
       Walk("DTSTART:20270105T100000\r\n"
            "RRULE:FREQ=DAILY;BYHOUR=9,18;COUNT=3\r\n"),
       years, "2027-01-05T10:00 2027-01-05T18:00 2027-01-06T09:00"},
      {"a rule of times that gives DTSTART counts it once",
       Walk("DTSTART:20270105T090000\r\n"
            "RRULE:FREQ=DAILY;BYHOUR=9,18;COUNT=3\r\n"),
       years, "2027-01-05T09:00 2027-01-05T18:00 2027-01-06T09:00"},
  };
  ExpectDates(cases);
}

TEST_F(IcalReaderTest, CountsEvents) {
  CalendarResult result = ReadICalendar(
      Calendar("BEGIN:VEVENT\r\nDTSTART;VALUE=DATE:20270101\r\nSUMMARY:A\r\n"
               "END:VEVENT\r\nBEGIN:VTODO\r\nSUMMARY:B\r\nEND:VTODO\r\n"),
      "events.ics", {2027, 2027});
  EXPECT_EQ(result.events, 1);
}

TEST(BirthdaySummaryTest, WordsAndNames) {
  EXPECT_TRUE(SummaryIsBirthday("Ada's birthday"));
  EXPECT_TRUE(SummaryIsBirthday("BIRTHDAY: Bo"));
  EXPECT_TRUE(SummaryIsBirthday("Birthdays"));
  EXPECT_FALSE(SummaryIsBirthday("Rebirthday party"));
  EXPECT_FALSE(SummaryIsBirthday("Birth of the club"));
  EXPECT_EQ(BirthdayName("Ada Example's birthday"), "Ada Example");
  EXPECT_EQ(BirthdayName("Ada\xE2\x80\x99s Birthday"), "Ada");
  EXPECT_EQ(BirthdayName("Birthday: Bo"), "Birthday: Bo");
  EXPECT_EQ(BirthdayName("'s birthday"), "'s birthday");
}

}  // namespace
}  // namespace orvo
