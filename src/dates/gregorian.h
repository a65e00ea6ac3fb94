// Proleptic Gregorian day arithmetic on dates given as year, month (1 =
// January), day, each a signed 32-bit integer; a negative year n is n BC and
// there is no year 0. Owns JanuaryFirstDayCount, the day count of 1 January of
// the year last given to DayOfYear. Only IsValidDate checks its arguments; the
// others expect a date it accepted.
#ifndef ORVO_DATES_GREGORIAN_H_
#define ORVO_DATES_GREGORIAN_H_

#include <cstdint>
#include <iterator>

namespace orvo {

// 1-based month at index month - 1; February is raised to 29 in leap years by
// IsValidDate, never stored.
inline constexpr std::int32_t MonthLengths[] = {31, 28, 31, 30, 31, 30,
                                                31, 31, 30, 31, 30, 31};
static_assert(std::size(MonthLengths) == 12);

// The most days month 1..12 has in any year: February's 29 included.
inline constexpr std::int32_t LongestMonthLength(std::int32_t month) {
  return month == 2 ? 29 : MonthLengths[month - 1];
}

// Written by DayOfYear, read by WeekOfYear.
extern std::int32_t JanuaryFirstDayCount;

std::int32_t IsLeapYear(std::int32_t year);
std::uint32_t DaysBeforeMonth(std::int32_t month);
std::uint32_t DaysBeforeYear(std::int32_t n);
std::int32_t DayCount(std::int32_t year, std::int32_t month, std::int32_t day);
std::int32_t DayOfWeek(std::int32_t year, std::int32_t month,
                       std::int32_t day);
std::int32_t DayOfYear(std::int32_t year, std::int32_t month,
                       std::int32_t day);
std::int32_t WeekOfYear(std::int32_t year, std::int32_t month,
                        std::int32_t day);
std::int32_t IsValidDate(std::int32_t year, std::int32_t month,
                         std::int32_t day);

}  // namespace orvo

#endif  // ORVO_DATES_GREGORIAN_H_
