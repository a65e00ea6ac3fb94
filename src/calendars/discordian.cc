#include "calendars/discordian.h"

#include "dates/gregorian.h"

namespace orvo {

namespace {

constexpr std::int32_t kDaysPerSeason = 73;

// In a leap year every day after St. Tib's Day (n 60) moves down by one, so
// that 1 March is Chaos 60 in every year. n 60 itself is left alone: the
// panel names that day itself and never asks about its season.
std::int32_t AdjustedDayNumber(std::int32_t n, std::int32_t year) {
  return n > 60 && IsLeapYear(year) != 0 ? n - 1 : n;
}

}  // namespace

std::int32_t DiscordianWeekday(std::int32_t n) {
  // St. Tib's Day is counted here: in a leap year the weekday runs one ahead
  // of the season day from 1 March on.
  const std::int32_t w = n % 5;
  return w == 0 ? 5 : w;
}

std::int32_t DiscordianDayOfSeason(std::int32_t n, std::int32_t year) {
  const std::int32_t d = AdjustedDayNumber(n, year) % kDaysPerSeason;
  return d == 0 ? kDaysPerSeason : d;
}

std::int32_t DiscordianSeason(std::int32_t n, std::int32_t year) {
  return (AdjustedDayNumber(n, year) - 1) / kDaysPerSeason;
}

}  // namespace orvo
