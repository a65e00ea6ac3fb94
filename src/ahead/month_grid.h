// The month at a glance: the grid of one month as cal(1) prints it (the
// month and year centred over the weekday header, then one row a week), the
// days that hold entries in bold and today in reverse video where the
// output is a terminal that may be sent them, and which weekday a week
// starts on. The grid is Gregorian, for the years 1583 to 9999.
#ifndef ORVO_AHEAD_MONTH_GRID_H_
#define ORVO_AHEAD_MONTH_GRID_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ahead/ahead.h"
#include "ahead/ahead_report.h"

namespace orvo {

// The months the grid shows: from the first whole year of the Gregorian
// calendar to the last year of four digits.
inline constexpr std::int32_t kFirstGridYear = 1583;
inline constexpr std::int32_t kLastGridYear = 9999;

struct GridMonth {
  std::int32_t year;
  std::int32_t month;  // 1 = January
  bool operator==(const GridMonth&) const = default;
};

// "2027-01", the form --month= takes and messages show it in; a year BC
// with a minus sign.
std::string FormatGridMonth(const GridMonth& m);
// --month='s value: YYYY-MM, the month 01 to 12. Nothing for anything else;
// the year is not checked against the range.
std::optional<GridMonth> ParseGridMonth(std::string_view text);
bool IsGridMonth(const GridMonth& m);

// How a day of the grid stands out.
struct GridMarks {
  std::vector<bool> with_entries;  // index 0 = the 1st; bold
  std::int32_t today = 0;          // the day of the month; 0: not this month
  bool escapes = false;            // false: cal's plain grid, no marks
};

// The lines of the grid, without their line ends and without blanks at
// their ends; first_weekday: 0 = Sunday .. 6 = Saturday.
std::vector<std::string> MonthGridLines(const GridMonth& m,
                                        std::int32_t first_weekday,
                                        const GridMarks& marks);

// The span of the month's days, as offsets from today (which may lie
// before or after the month).
Span MonthSpan(const GridMonth& m, const CivilDate& today);

// The month view: the grid, marked where the output is a terminal and
// NO_COLOR is not set, then the month's days that have entries as the span
// report lists them (ahead_report.h).
void PrintMonth(const std::vector<AheadLibrary>& libraries,
                const CivilDate& today, const GridMonth& m,
                std::int32_t first_weekday, LeapDay leap_day);

// The weekday a week starts on in the locale of LC_TIME (LC_ALL, LANG), as
// cal takes it: Sunday (0) or Monday (1); Monday where the system keeps no
// such data.
std::int32_t LocaleFirstWeekday();

}  // namespace orvo

#endif  // ORVO_AHEAD_MONTH_GRID_H_
