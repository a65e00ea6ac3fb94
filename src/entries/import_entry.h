// What every reader of orvo-import hands on: one entry of its input with
// the rule of its dates, its kind, year and text, and where it stood; and,
// for what it could not take, the lines it skipped and why. Readers know
// nothing of databases, the writer nothing of input formats.
#ifndef ORVO_ENTRIES_IMPORT_ENTRY_H_
#define ORVO_ENTRIES_IMPORT_ENTRY_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orvo {

// The forms a date can take in an input. Which fields a form uses is said
// beside it; the others stay 0.
enum class DateRule {
  kFixedDay,      // month, day: that day every year; month 0 every month
  kWeekdayRule,   // month, weekday (1 Monday .. 6 Saturday), nth
  kSundayRule,    // month, nth: a weekday rule that falls on Sundays
  kEasterOffset,  // offset: days after (before, negative) Easter Sunday
  kPaskhaOffset,  // offset: the same from Orthodox Easter Sunday
  kOneYearOnly,   // month, day of date_year alone
};

// Where a line stood: the file as it was named ("-" for standard input)
// and its line number, counted from 1.
struct ImportSource {
  std::string file;
  std::int32_t line = 0;
};

struct TimeOfDay {
  std::int32_t hour = 0;    // 0..23
  std::int32_t minute = 0;  // 0..59
};

struct ImportEntry {
  DateRule rule = DateRule::kFixedDay;
  std::int32_t month = 0;  // 1..12, 0 for every month
  std::int32_t day = 0;
  std::int32_t weekday = 0;
  // 1..5 for the first to the fifth, -1..-5 counted from the end of the
  // month (-1 the last), 0 for every such weekday of the month.
  std::int32_t nth = 0;
  std::int32_t offset = 0;
  std::int32_t date_year = 0;
  // 'B' a birth, 'S' an event, 'R' a reminder.
  char kind = 'S';
  std::int32_t year = 0;  // the year the event happened; 0 for none
  std::optional<TimeOfDay> time;
  // The text: the entry's own line, then each continuation line's.
  std::string text;
  std::vector<std::string> continuations;
  ImportSource source;
  std::int32_t source_lines = 1;  // the input lines it took, counted as skipped
};

// Input lines a reader did not take, with the reason they are counted by.
// `reported` marks lines a reader already told of as a problem of their
// own, counted but not listed again.
struct ImportSkip {
  ImportSource source;
  std::string reason;
  std::int32_t lines = 1;
  bool reported = false;
};

}  // namespace orvo

#endif  // ORVO_ENTRIES_IMPORT_ENTRY_H_
