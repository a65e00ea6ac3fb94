// The phase of the Moon on a Gregorian date, estimated with integer
// arithmetic: the year's epact-like number from its place in the 19-year
// lunar cycle, corrected by century, plus the day of the year, mapped onto
// eight phases (the indexes of PhaseNames). No state.
#ifndef ORVO_CALENDARS_MOON_H_
#define ORVO_CALENDARS_MOON_H_

#include <cstdint>

namespace orvo {

// -1..29 for the years 1500 to 2199; never reduced below -1. Years below 1
// continue the same cycle backwards (see moon.cc).
std::int32_t MoonEpact(std::int32_t year);

// 0 new .. 7 waning crescent, for any year and a day of the year 1..366.
std::int32_t MoonPhase(std::int32_t year, std::int32_t day_of_year);

}  // namespace orvo

#endif  // ORVO_CALENDARS_MOON_H_
