// The Goddess Lunar calendar: years of 25 months of alternately 30 and 29
// days (738 days, 739 in a leap year, whose month 24 gains a day), in fixed
// cycles of 204 years and 150606 days, counted from the serial day number
// 237819 (1 Artemis of year 0). Owns GoddessMonthLengths, refilled for the
// year being converted by every conversion: one conversion at a time.
#ifndef ORVO_CALENDARS_GODDESS_H_
#define ORVO_CALENDARS_GODDESS_H_

#include <cstdint>
#include <iterator>

namespace orvo {

inline constexpr std::int32_t GoddessEpoch = 237819;
inline constexpr std::int32_t GoddessLeapMonth = 24;

// Month m (1..25) at index m - 1, for the year of the last conversion.
// Written and read by GoddessLunarDate only.
extern std::int32_t GoddessMonthLengths[25];

// The caller fills serial_day; GoddessLunarDate fills the other three.
struct GoddessDate {
  std::int32_t day;         // 1..30
  std::int32_t month;       // 1..25
  std::int32_t year;        // any sign
  std::int32_t serial_day;  // input
};

// i is the year's place in its cycle, 0..203.
std::int32_t GoddessLeapYear(std::int32_t i);
std::int32_t GoddessYearLength(std::int32_t i);

void GoddessLunarDate(GoddessDate& date);

}  // namespace orvo

#endif  // ORVO_CALENDARS_GODDESS_H_
