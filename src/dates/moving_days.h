// The days that move from year to year, for one given year of the proleptic
// Gregorian calendar: Easter by the Gregorian computus, Orthodox Easter by
// the Julian computus (given as its Gregorian date), the Nth weekday of a
// month as BSD calendar(1) counts it, and a day some days from another.
// Pure functions of their arguments, no state; years from 1 to 9999.
#ifndef ORVO_DATES_MOVING_DAYS_H_
#define ORVO_DATES_MOVING_DAYS_H_

#include <cstdint>

namespace orvo {

// A Gregorian date as orvo takes it: a negative year n is n BC.
struct CivilDate {
  std::int32_t year;
  std::int32_t month;  // 1..12
  std::int32_t day;    // 1..31
  bool operator==(const CivilDate&) const = default;
};

inline constexpr std::int32_t kMinMovingYear = 1;
inline constexpr std::int32_t kMaxMovingYear = 9999;

// Easter Sunday of the Western churches: 22 March to 25 April.
CivilDate WesternEaster(std::int32_t year);

// Easter Sunday of the Orthodox churches, reckoned in the Julian calendar
// (22 March to 25 April there) and given as the Gregorian date of that day.
CivilDate OrthodoxEaster(std::int32_t year);

// The day of the month on which the nth weekday (0 Sunday .. 6 Saturday)
// of the month falls, or 0 when there is none. nth 1..5 counts from the
// month's start, -1..-5 from its end (-1 the last). As calendar(1) shows
// them: the fifth from the start is no day in a month with four; a count
// from the end that reaches past the start, and any other nth (0, beyond
// five), gives the month's first such weekday.
std::int32_t NthWeekdayOfMonth(std::int32_t year, std::int32_t month,
                               std::int32_t weekday, std::int32_t nth);

// The date `days` days after `date` (before it, when negative); |days| up to
// 1,000,000. The year of the result may be another one.
CivilDate AddDays(CivilDate date, std::int32_t days);

// Days in the month of that year: February has 29 in leap years.
std::int32_t MonthLength(std::int32_t year, std::int32_t month);
// Days in the year: 366 in leap years.
std::int32_t YearLength(std::int32_t year);

}  // namespace orvo

#endif  // ORVO_DATES_MOVING_DAYS_H_
