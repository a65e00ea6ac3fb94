// The Jusanotoron date: a year that begins on the 148th day of the Gregorian
// year, numbered 585 above the Gregorian year from that day on (584 before
// it) and written in base-26 letters, with a day number that the panel shows
// as a Discordian season and day of season. No state.
#ifndef ORVO_CALENDARS_JUSANOTORON_H_
#define ORVO_CALENDARS_JUSANOTORON_H_

#include <cstddef>
#include <cstdint>

namespace orvo {

// day_of_year is 1..366. From day 148 the day number runs up from 1; before
// it, it is the length of the current Gregorian year minus day_of_year. The
// year is counted from the astronomical year, in which 1 BC is year 0.
void JusanotoronDate(std::int32_t year, std::int32_t day_of_year,
                     std::int32_t& jusanotoron_year, std::int32_t& day_number);

// Writes value in base 26, digit v as the character 64 + v ('@' for 0, 'A'
// for 1 .. 'Y' for 25), right-aligned in a space-filled field of size - 1
// characters, and returns a pointer into buffer at the text to print: one
// space, then "-" for a negative value, then the letters of the magnitude
// (" CUI", " -CUI", and " " alone for 0). When that text does not fit, the
// result is an empty text. Writes only buffer[0 .. size).
const char* FormatBase26(std::int32_t value, char* buffer, std::size_t size);

}  // namespace orvo

#endif  // ORVO_CALENDARS_JUSANOTORON_H_
