// The year count that runs on through the turn of the era. The Gregorian
// year has no year 0 (1 BC is followed by AD 1), so a count that adds a fixed
// offset to it would skip a number there; these lines count from the
// astronomical year instead, in which 1 BC is year 0 and 2 BC year -1.
#ifndef ORVO_CALENDARS_ERA_H_
#define ORVO_CALENDARS_ERA_H_

#include <cstdint>

namespace orvo {

// year is a Gregorian year other than 0 (negative before Christ). Cannot
// overflow: only negative years move, and they move up by one.
constexpr std::int32_t AstronomicalYear(std::int32_t year) {
  return year < 0 ? year + 1 : year;
}
static_assert(AstronomicalYear(-1) == 0 && AstronomicalYear(-2) == -1 &&
              AstronomicalYear(1) == 1);

}  // namespace orvo

#endif  // ORVO_CALENDARS_ERA_H_
