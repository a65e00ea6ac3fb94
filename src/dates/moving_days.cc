#include "dates/moving_days.h"

#include "dates/gregorian.h"

namespace orvo {

namespace {

// Days after 21 March (the 22nd is 1) as a date in March, April or May.
CivilDate FromMarch(std::int32_t year, std::int32_t day_of_march) {
  if (day_of_march <= 31) {
    return {year, 3, day_of_march};
  }
  if (day_of_march <= 61) {
    return {year, 4, day_of_march - 31};
  }
  return {year, 5, day_of_march - 61};
}

}  // namespace

std::int32_t YearLength(std::int32_t year) {
  return IsLeapYear(year) != 0 ? 366 : 365;
}

CivilDate WesternEaster(std::int32_t year) {
  // The anonymous Gregorian algorithm (Meeus, Astronomical Algorithms,
  // ch. 8); all terms are non-negative for positive years, so the divisions
  // truncate as floor does.
  const std::int32_t a = year % 19;
  const std::int32_t b = year / 100;
  const std::int32_t c = year % 100;
  const std::int32_t d = b / 4;
  const std::int32_t e = b % 4;
  const std::int32_t f = (b + 8) / 25;
  const std::int32_t g = (b - f + 1) / 3;
  const std::int32_t h = (19 * a + b - d - g + 15) % 30;
  const std::int32_t i = c / 4;
  const std::int32_t k = c % 4;
  const std::int32_t l = (32 + 2 * e + 2 * i - h - k) % 7;
  const std::int32_t m = (a + 11 * h + 22 * l) / 451;
  const std::int32_t month = (h + l - 7 * m + 114) / 31;
  const std::int32_t day = (h + l - 7 * m + 114) % 31 + 1;
  return {year, month, day};
}

CivilDate OrthodoxEaster(std::int32_t year) {
  // The Julian computus (Meeus, ch. 8) gives a day of the Julian March or
  // April.
  const std::int32_t a = year % 4;
  const std::int32_t b = year % 7;
  const std::int32_t c = year % 19;
  const std::int32_t d = (19 * c + 15) % 30;
  const std::int32_t e = (2 * a + 4 * b - d + 34) % 7;
  const std::int32_t julian_day_of_march = d + e + 22;  // 22..56
  // The Julian calendar runs behind the Gregorian by the century leap days
  // the Gregorian leaves out; for a day of March or April of `year` that is
  // year/100 - year/400 - 2 (13 days from 1 March 1900 to 28 February 2100).
  const std::int32_t lag = year / 100 - year / 400 - 2;
  const std::int32_t gregorian = julian_day_of_march + lag;
  if (gregorian <= 92) {
    return FromMarch(year, gregorian);
  }
  // Far enough ahead the lag carries it beyond May.
  return AddDays({year, 5, 31}, gregorian - 92);
}

std::int32_t MonthLength(std::int32_t year, std::int32_t month) {
  return month == 2 && IsLeapYear(year) != 0 ? 29 : MonthLengths[month - 1];
}

std::int32_t NthWeekdayOfMonth(std::int32_t year, std::int32_t month,
                               std::int32_t weekday, std::int32_t nth) {
  const std::int32_t length = MonthLength(year, month);
  // The first and the last day of the month that fall on the weekday.
  const std::int32_t first = 1 + (weekday - DayOfWeek(year, month, 1) + 7) % 7;
  const std::int32_t last =
      length - (DayOfWeek(year, month, length) - weekday + 7) % 7;
  if (nth >= 1 && nth <= 5) {
    const std::int32_t day = first + 7 * (nth - 1);
    return day <= length ? day : 0;
  }
  if (nth <= -1 && nth >= -5) {
    const std::int32_t day = last + 7 * (nth + 1);
    return day >= 1 ? day : first;
  }
  return first;
}

CivilDate AddDays(CivilDate date, std::int32_t days) {
  // Day of the year, moved a whole year at a time, then back to a month.
  std::int32_t year = date.year;
  std::int32_t day = date.day;
  for (std::int32_t m = 1; m < date.month; ++m) {
    day += MonthLength(year, m);
  }
  day += days;
  while (day > YearLength(year)) {
    day -= YearLength(year);
    ++year;
  }
  while (day < 1) {
    --year;
    day += YearLength(year);
  }
  std::int32_t month = 1;
  while (day > MonthLength(year, month)) {
    day -= MonthLength(year, month);
    ++month;
  }
  return {year, month, day};
}

}  // namespace orvo
