// Today's date from the clock, read once and only while a field of it is
// still wanted. A date forced whole on the command line never needs the
// clock, and setting up the time-zone rules (reading /etc/localtime when TZ
// is unset) is the largest part of what a run without a library costs.
// Owns one flag: whether the clock's date is still to be taken.
#ifndef ORVO_DRIVER_TODAY_H_
#define ORVO_DRIVER_TODAY_H_

#include <string_view>

namespace orvo {

// Puts today's local date (TZ decides) into Settings.Day, Month and Year,
// unless that was done already or a forced date has replaced all three.
// On Windows a TZ that is not in the C runtime's own form (see
// IsRuntimeTimeZoneRule) is passed over for the system's time zone.
void TakeTodayIfWanted();

// A forced date has set all three fields: the clock's are no longer wanted.
void TodayNoLongerWanted();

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

#endif  // ORVO_DRIVER_TODAY_H_
