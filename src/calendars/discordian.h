// The Discordian date of a day number of the Gregorian year: a five-day
// week, five seasons of 73 days, and St. Tib's Day (29 February) outside the
// seasons in a leap year. The day number n is 1..366; the year only decides
// whether the year is a leap year. No state.
#ifndef ORVO_CALENDARS_DISCORDIAN_H_
#define ORVO_CALENDARS_DISCORDIAN_H_

#include <cstdint>

namespace orvo {

// 1 Sweetmorn .. 5 Setting Orange, from the unadjusted day number.
std::int32_t DiscordianWeekday(std::int32_t n);
// 1..73.
std::int32_t DiscordianDayOfSeason(std::int32_t n, std::int32_t year);
// 0 Chaos .. 4 The Aftermath.
std::int32_t DiscordianSeason(std::int32_t n, std::int32_t year);

}  // namespace orvo

#endif  // ORVO_CALENDARS_DISCORDIAN_H_
