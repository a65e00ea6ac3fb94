#include "calendars/jusanotoron.h"

#include "calendars/era.h"
#include "dates/gregorian.h"

namespace orvo {

namespace {

constexpr std::int32_t kFirstDayOfYear = 148;

}  // namespace

void JusanotoronDate(std::int32_t year, std::int32_t day_of_year,
                     std::int32_t& jusanotoron_year, std::int32_t& day_number) {
  // Years reach here from the clock or from -F's seven characters
  // (-999999 .. 9999999), far from the ends of int32. The year number is an
  // offset from the astronomical year (1 BC is 0), so it changes on day 148
  // only, also between 1 BC and AD 1; the leap year stays the Gregorian one.
  const std::int32_t astronomical = AstronomicalYear(year);
  if (day_of_year >= kFirstDayOfYear && day_of_year <= 366) {
    jusanotoron_year = astronomical + 585;
    day_number = day_of_year - (kFirstDayOfYear - 1);
  } else {
    // Counts down towards day 147 from the length of this Gregorian year;
    // it does not go on from the count of the year before, so 31 December
    // and day 147 of a following common year are both day 218.
    jusanotoron_year = astronomical + 584;
    day_number = (IsLeapYear(year) != 0 ? 366 : 365) - day_of_year;
  }
}

const char* FormatBase26(std::int32_t value, char* buffer, std::size_t size) {
  if (size == 0) {
    return "";  // no room even for a terminator: nothing is written
  }
  buffer[size - 1] = '\0';
  // The magnitude in unsigned: -INT32_MIN does not exist as int32.
  const auto u = static_cast<std::uint32_t>(value);
  std::uint32_t magnitude = value < 0 ? 0u - u : u;
  // Room in front of the letters for the leading space, and for the sign
  // after it when the value is negative.
  const std::size_t reserved = value < 0 ? 2 : 1;
  if (size - 1 < reserved) {
    buffer[0] = '\0';
    return buffer;
  }
  // p is the first position left of the letters; letters go at p while
  // p >= reserved, that is right of the space (and the sign).
  std::size_t p = size - 1;
  while (p > reserved && magnitude != 0u) {
    --p;
    buffer[p] = static_cast<char>('@' + magnitude % 26u);
    magnitude /= 26u;
  }
  if (magnitude != 0u) {
    buffer[0] = '\0';  // the letters do not fit: an empty text, not a cut one
    return buffer;
  }
  --p;  // now the position of the space, or of the sign
  if (value < 0) {
    buffer[p] = '-';
    --p;
  }
  for (std::size_t i = 0; i <= p; ++i) {
    buffer[i] = ' ';
  }
  return buffer + p;
}

}  // namespace orvo
