// The iCalendar reader of orvo-import (RFC 5545, parsed and expanded by
// libical): the events of a calendar file as entries for every year (a
// plain yearly all-day event) or as the dates they fall on within a span of
// years (one-off and other recurring events, reminders for timed events).
// A time with a TZID is placed on that zone's wall-clock date, a floating
// time as written, a UTC time on the date in the process's own time zone.
// What it cannot place is skipped with the event's line and the reason.
// libical's own messages are caught and handed back as notes.
#ifndef ORVO_ICAL_ICAL_READER_H_
#define ORVO_ICAL_ICAL_READER_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "entries/import_entry.h"

namespace orvo {

struct CalendarSkip {
  ImportSource source;  // the line of the event's BEGIN:VEVENT
  std::string reason;   // counted in the summary ("cancelled", ...)
  std::string event;    // the event's summary, empty when it has none
  std::string detail;   // what libical or the rule said, when useful
};

struct CalendarNote {
  ImportSource source;  // line 0 where none is known (libical's own)
  std::string message;
};

// The entries, each with the line of its BEGIN:VEVENT:
// - a plain yearly all-day event: kFixedDay, its DTSTART's year as year;
// - every other date: kOneYearOnly on date_year, one entry a day of a
//   multi-day event, each within the span, its text saying which day it is
//   ("Trip (day 2 of 3)"); year is the DTSTART's year for a yearly series,
//   a reminder's date_year (the one year it shows in), else 0;
// - kind 'B' for a birthday (a calendar named for birthdays, a CATEGORIES
//   or a summary with the word), 'S' for another all-day event, 'R' with
//   its time of day for a timed one (on the day it starts) and without for
//   an all-day one with an alarm that is not a plain yearly one;
// - "(no title)" as the text of an event without a summary.
// A component outside any calendar is read as if inside one.
struct CalendarResult {
  std::int32_t events = 0;  // VEVENTs begun
  std::vector<ImportEntry> entries;
  std::vector<CalendarSkip> skips;
  std::vector<CalendarNote> notes;
};

// The span of years whose dates are written; first_year == 0 for none, in
// which case only the events of every year are read.
struct CalendarSpan {
  std::int32_t first_year = 0;
  std::int32_t last_year = 0;
};

// Reads every event of the file. Single-threaded: it swaps the standard
// streams while libical runs.
// file names it in the sources.
CalendarResult ReadICalendar(std::string_view data, const std::string& file,
                             CalendarSpan span);

// Whether a summary names a birthday: the word "birthday" (any case), so
// "Ada's birthday", "Birthday: Bo".
bool SummaryIsBirthday(std::string_view summary);

// The name a birthday's summary gives: "Ada's birthday" and "Ada’s
// Birthday" are "Ada"; any other summary is as it stands.
std::string BirthdayName(std::string_view summary);

}  // namespace orvo

#endif  // ORVO_ICAL_ICAL_READER_H_
