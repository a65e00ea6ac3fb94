// The English names of the Gregorian weekdays and months: the panel prints
// them, and the database file extensions are their first three letters.
// Constant, never freed; callers range-check before indexing.
#ifndef ORVO_DATES_NAMES_H_
#define ORVO_DATES_NAMES_H_

#include <iterator>

namespace orvo {

// Indexed by the Gregorian weekday, 0 = Sunday.
inline constexpr const char* WeekdayNames[] = {
    "Sunday",   "Monday", "Tuesday", "Wednesday",
    "Thursday", "Friday", "Saturday"};
static_assert(std::size(WeekdayNames) == 7);

// Indexed by month - 1.
inline constexpr const char* MonthNames[] = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};
static_assert(std::size(MonthNames) == 12);

}  // namespace orvo

#endif  // ORVO_DATES_NAMES_H_
