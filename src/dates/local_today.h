// Today's date in local time from the system clock, as every orvo program
// takes it: TZ decides, as the platform reads it, except that on Windows a
// TZ the C runtime would misread is passed over for the system's time zone.
// No state; each call reads the clock and sets up the zone rules anew.
#ifndef ORVO_DATES_LOCAL_TODAY_H_
#define ORVO_DATES_LOCAL_TODAY_H_

#include <cstdint>
#include <string_view>

namespace orvo {

// Today's local date; false, with nothing set, when the clock or its
// conversion fails.
bool LocalToday(std::int32_t& year, std::int32_t& month, std::int32_t& day);

// Whether tz is written as the Windows C runtime reads TZ: a zone name of
// exactly three letters, the hours to add to local time to get UTC (0 to 24,
// one or two digits, an optional sign), optionally ":mm" and ":ss" (0 to 59),
// and optionally a daylight-saving name of three letters or more: "EST5",
// "JST-9", "IST-5:30", "PST8PDT", "CET-1CEST"; also "UTC" and "GMT" alone,
// which the runtime reads as 0 hours, as they mean. It reads any other
// value as best it can and gets it wrong ("Asia/Tokyo" as the zone "Asi" at
// UTC, "LINT-14" as "LIN" at UTC with daylight saving), or leaves part of it
// unread (the rules after a comma).
bool IsRuntimeTimeZoneRule(std::string_view tz);

}  // namespace orvo

#endif  // ORVO_DATES_LOCAL_TODAY_H_
