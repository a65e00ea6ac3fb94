// Reading one event database file and storing the lines that fall on a day
// (by default the date in force: Settings.Day, Month, Year, Weekday; flags
// LibBirthdays, LibEvents, LibReminders) as EventRecords appended to
// EventList, counted in EventCount.
#ifndef ORVO_EVENTS_DATABASE_H_
#define ORVO_EVENTS_DATABASE_H_

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "events/line_reader.h"

namespace orvo {

// Group codes of EventRecord::kind.
inline constexpr std::int32_t kEventGroup = 1;     // line kind 'S'
inline constexpr std::int32_t kReminderGroup = 2;  // line kind 'R'
inline constexpr std::int32_t kBirthdayGroup = 3;  // line kind 'B'

struct EventRecord {
  std::int32_t year;  // 0: the entry has no year (a reminder never has one)
  std::int32_t kind;  // kEventGroup, kReminderGroup or kBirthdayGroup
  // Owned heap block (std::malloc), NUL-terminated, with the line's own line
  // feed. List storage copies records byte for byte, so ownership moves with
  // the copy; ReleaseEvents frees it once at exit.
  char* text;
};
static_assert(std::is_trivially_copyable_v<EventRecord>);

// The day a search looks for, and the kinds of line it stores. orvo searches
// for the date in force (DayInForce); a program that looks at other days
// hands in each of them, and Settings stays as it is.
struct SearchDay {
  std::int32_t year;     // a reminder's year field is tested against it
  std::int32_t month;    // 1 = January; also picks the monthly files
  std::int32_t day;      // of the month
  std::int32_t weekday;  // of that date: 0 = Sunday .. 6 = Saturday
  bool birthdays;        // 'B' lines are stored
  bool events;           // 'S' lines
  bool reminders;        // 'R' lines
};

// The date in force and its Weekday as Settings hold them now, and the
// library flags.
SearchDay DayInForce();

// Reads the file at path and stores its lines that fall on day; ends the run
// through FatalError when it cannot be opened.
void SearchDatabase(const char* path, const SearchDay& day);
// The same for the date in force.
void SearchDatabase(const char* path);

// Reads the file at path once and hands every line that may pass the sieve
// to sink, in file order (LineSiever), for a caller that judges the lines
// itself: one reading that serves many days. Ends the run through FatalError
// when the file cannot be opened and says so when it could not be read to
// its end, as SearchDatabase does.
void SieveDatabase(const char* path, const LineSieve& sieve, LineSink sink,
                   void* context);

// A line as MatchEventLine takes it: cut at a NUL, its line feed put back,
// NUL-terminated in text, which has room for kEntryTextSize bytes. Its
// length, or 0 for a line too short to be an entry (nothing is written).
inline constexpr std::size_t kEntryTextSize = kMaxLineLength + 1;
std::size_t EntryText(const RawLine& raw, char* text);

// Judges one entry line (positions 0-8 in line, the marker at 9, the text
// from 10 on) and stores it when it falls on day; 1 when a record was stored
// or replaced.
std::int32_t MatchEventLine(const char* line, const char* text, char marker,
                            const SearchDay& day);
// The same for the date in force.
std::int32_t MatchEventLine(const char* line, const char* text, char marker);

// Frees the text of every record in EventList, removes the records and sets
// EventCount to 0, so that the next search starts as the first of a run
// does, with nothing for a continuation to join. A program that searches day
// after day takes each day's records out of EventList and then clears it.
void ClearEvents();

// Moves every record of EventList, in list order, to the end of records and
// empties the list as ClearEvents does, except that the texts are not freed
// but go with their records: their owner, who frees them with std::free, is
// now the caller. For a program that takes each day's records for itself.
void MoveEventsOut(std::vector<EventRecord>& records);

}  // namespace orvo

#endif  // ORVO_EVENTS_DATABASE_H_
