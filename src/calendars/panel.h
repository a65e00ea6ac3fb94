// The calendar panel: today's date in every selected calendar, one line each
// in a fixed order, read from Settings after the driver has validated the date
// and stored DayOfYear, Weekday and SerialDay. Prints to standard output.
#ifndef ORVO_CALENDARS_PANEL_H_
#define ORVO_CALENDARS_PANEL_H_

#include <cstdint>

namespace orvo {

void PrintCalendarPanel();

// English ordinal suffix of a non-negative n: "st", "nd", "rd" or "th".
const char* OrdinalSuffix(std::int32_t n);

}  // namespace orvo

#endif  // ORVO_CALENDARS_PANEL_H_
