// Today's date from the clock, read once and only while a field of it is
// still wanted. A date forced whole on the command line never needs the
// clock, and setting up the time-zone rules (reading /etc/localtime when TZ
// is unset) is the largest part of what a run without a library costs.
// Owns one flag: whether the clock's date is still to be taken.
#ifndef ORVO_DRIVER_TODAY_H_
#define ORVO_DRIVER_TODAY_H_

namespace orvo {

// Puts today's local date (TZ decides) into Settings.Day, Month and Year,
// unless that was done already or a forced date has replaced all three.
// The date is LocalToday's (dates/local_today.h), as the companion programs
// take it too.
void TakeTodayIfWanted();

// A forced date has set all three fields: the clock's are no longer wanted.
void TodayNoLongerWanted();

}  // namespace orvo

#endif  // ORVO_DRIVER_TODAY_H_
