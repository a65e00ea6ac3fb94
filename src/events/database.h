// Reading one event database file and storing the lines that fall on the date
// in force (Settings.Day, Month, Weekday; flags LibBirthdays, LibEvents) as
// EventRecords appended to EventList, counted in EventCount.
#ifndef ORVO_EVENTS_DATABASE_H_
#define ORVO_EVENTS_DATABASE_H_

#include <cstdint>
#include <type_traits>

namespace orvo {

// Group codes of EventRecord::kind.
inline constexpr std::int32_t kEventGroup = 1;     // line kind 'S'
inline constexpr std::int32_t kReminderGroup = 2;  // no line kind makes it
inline constexpr std::int32_t kBirthdayGroup = 3;  // line kind 'B'

struct EventRecord {
  std::int32_t year;  // 0: the entry has no year
  std::int32_t kind;  // kEventGroup or kBirthdayGroup
  // Owned heap block (std::malloc), NUL-terminated, with the line's own line
  // feed. List storage copies records byte for byte, so ownership moves with
  // the copy; ReleaseEvents frees it once at exit.
  char* text;
};
static_assert(std::is_trivially_copyable_v<EventRecord>);

// Reads the file at path; ends the run through FatalError when it cannot be
// opened.
void SearchDatabase(const char* path);

// Judges one entry line (positions 0-8 in line, the marker at 9, the text
// from 10 on) and stores it when it matches; 1 when a record was stored or
// replaced.
std::int32_t MatchEventLine(const char* line, const char* text, char marker);

}  // namespace orvo

#endif  // ORVO_EVENTS_DATABASE_H_
