// The iCalendar reader of orvo-import (RFC 5545, parsed and expanded by
// libical): the events of a calendar file as entries for every year (a
// plain yearly all-day event) or as the dates they fall on within a span of
// years (one-off and other recurring events, reminders for timed events).
// A time with a TZID is placed on that zone's wall-clock date, a floating
// time as written, a UTC time on the date in the process's own time zone.
// What it cannot place is skipped with the event's line and the reason.
// libical's own messages are caught and handed back as notes.
#ifndef ORVO_TOOLS_ICAL_READER_H_
#define ORVO_TOOLS_ICAL_READER_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvo {

struct CalendarEntry {
  // true: on month/day of every year, year being the event's first year;
  // false: on the one date year-month-day.
  bool every_year = false;
  char kind = 'S';  // 'B' a birthday, 'S' an all-day event, 'R' a timed one
  std::int32_t year = 0;
  std::int32_t month = 0;
  std::int32_t day = 0;
  std::int32_t minutes = -1;    // a timed event's start, 0..1439
  std::int32_t first_year = 0;  // the year of the event's DTSTART
  bool yearly = false;          // a series that recurs every year
  std::string text;             // SUMMARY, on one line, "'s birthday" cut
  std::int32_t line = 0;        // the line of its BEGIN:VEVENT, from 1
};

struct CalendarSkip {
  std::string reason;     // counted in the summary ("cancelled", ...)
  std::string event;      // the event's summary, empty when it has none
  std::int32_t line = 0;  // the line of its BEGIN:VEVENT
  std::string detail;     // what libical or the rule said, when useful
};

struct CalendarNote {
  std::string message;
  std::int32_t line = 0;  // 0 where none is known (libical's own messages)
};

struct CalendarResult {
  std::int32_t events = 0;  // VEVENTs begun
  std::vector<CalendarEntry> entries;
  std::vector<CalendarSkip> skips;
  std::vector<CalendarNote> notes;
};

// The span of years whose dates are written; first_year == 0 for none, in
// which case only the events of every year are read.
struct CalendarSpan {
  std::int32_t first_year = 0;
  std::int32_t last_year = 0;
};

// Whether the bytes are an iCalendar file: the first line that is not
// blank (after a UTF-8 byte order mark) is BEGIN:VCALENDAR, any case.
bool LooksLikeICalendar(std::string_view data);

// Reads every event of the file. Single-threaded: it swaps the standard
// streams while libical runs.
CalendarResult ReadICalendar(std::string_view data, CalendarSpan span);

// Whether a summary names a birthday: the word "birthday" (any case), so
// "Ada's birthday", "Birthday: Bo".
bool SummaryIsBirthday(std::string_view summary);

// The name a birthday's summary gives: "Ada's birthday" and "Ada’s
// Birthday" are "Ada"; any other summary is as it stands.
std::string BirthdayName(std::string_view summary);

}  // namespace orvo

#endif  // ORVO_TOOLS_ICAL_READER_H_
