// Serial day numbers (Julian Day Numbers: day 0 is 1 January 4713 BC of the
// Julian calendar) and the conversions the panel derives from one: the Julian
// calendar date, the French Republican date and the grouped decimal text.
// No state.
#ifndef ORVO_DATES_SERIAL_DAY_H_
#define ORVO_DATES_SERIAL_DAY_H_

#include <cstddef>
#include <cstdint>

namespace orvo {

// CalendarMode: 0 Gregorian, positive Julian, negative automatic (Julian up
// to 2 September 1752, Gregorian after).
std::int32_t DateToSerialDay(std::int32_t year, std::int32_t month,
                             std::int32_t day, std::int32_t CalendarMode);

// Both give year, month and day 0 when there is no date for the number.
void SerialDayToJulian(std::int32_t serial_day, std::int32_t& year,
                       std::int32_t& month, std::int32_t& day);
void SerialDayToFrench(std::int32_t serial_day, std::int32_t& year,
                       std::int32_t& month, std::int32_t& day);

// Writes v with ',' between groups of three digits into buffer[0..size);
// returns the text's length, or 0 with an empty text when it does not fit.
std::int32_t FormatGroupedNumber(char* buffer, std::size_t size,
                                 std::int32_t v);

}  // namespace orvo

#endif  // ORVO_DATES_SERIAL_DAY_H_
