// The field rules of an event database line, shared by everything that reads
// one: where each field stands, how a numeric field is read from its own
// characters, what the marker means. Pure functions, no state.
#ifndef ORVO_EVENTS_ENTRY_FIELDS_H_
#define ORVO_EVENTS_ENTRY_FIELDS_H_

#include <cstddef>
#include <cstdint>

namespace orvo {

// Shorter lines (line feed counted) cannot hold a date and a text.
inline constexpr std::size_t kMinEntryLength = 13;

// Positions and widths of the fields of an entry line.
inline constexpr std::size_t kKindAt = 0;
inline constexpr std::size_t kMonthAt = 1;
inline constexpr std::size_t kMonthWidth = 2;
inline constexpr std::size_t kDayAt = 3;
inline constexpr std::size_t kDayWidth = 2;
inline constexpr std::size_t kYearAt = 5;
inline constexpr std::size_t kYearWidth = 4;
inline constexpr std::size_t kMarkerAt = 9;
inline constexpr std::size_t kTextAt = 10;

inline constexpr char kCommentLetter = '*';
inline constexpr char kBirthdayLetter = 'B';
inline constexpr char kEventLetter = 'S';
inline constexpr char kReminderLetter = 'R';
inline constexpr char kContinuationMarker = 'C';

// Reads a number from the width characters at p and from nothing beyond:
// blanks and tabs at the front, an optional sign, then digits up to the first
// other character. No digits read as 0. The same rule reads the fields of a
// forced date on the command line. Fields are at most 9 characters wide (a
// database's are 4, the forced year 7), so the value cannot overflow.
constexpr std::int32_t ReadField(const char* p, std::size_t width) {
  std::size_t i = 0;
  while (i < width && (p[i] == ' ' || p[i] == '\t')) {
    ++i;
  }
  bool negative = false;
  if (i < width && (p[i] == '+' || p[i] == '-')) {
    negative = p[i] == '-';
    ++i;
  }
  std::int32_t value = 0;
  while (i < width && p[i] >= '0' && p[i] <= '9') {
    value = value * 10 + (p[i] - '0');
    ++i;
  }
  return negative ? -value : value;
}
static_assert(ReadField(" 7", 2) == 7 && ReadField("-044", 4) == -44);

// A reminder's year field names the one year it is for; 0 (blank) means
// every year. Years BC are negative, as everywhere.
constexpr bool IsReminderYear(std::int32_t field_year, std::int32_t year) {
  return field_year == 0 || field_year == year;
}

// The marker as a one-character field: a digit gives its value (1 Monday to
// 6 Saturday; 7 to 9 match no day), every other character, the continuation
// mark included, 0.
constexpr std::int32_t MarkerWeekday(char marker) {
  return marker >= '1' && marker <= '9' ? marker - '0' : 0;
}

}  // namespace orvo

#endif  // ORVO_EVENTS_ENTRY_FIELDS_H_
