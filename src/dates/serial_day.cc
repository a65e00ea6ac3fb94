#include "dates/serial_day.h"

#include <cstring>

namespace orvo {

namespace {

// 64 bits hold every intermediate below for any 32-bit year or serial day
// number (the largest, 1461 * (year + 4800), stays under 2^42), so the
// formulas run unchanged with the same truncating division; where the
// 32-bit products would have overflowed they now give the true value.
static_assert(sizeof(std::int64_t) == 8);

// The last day of the Julian calendar in Britain, as yyyymmdd.
constexpr std::int64_t kLastBritishJulianDay = 17520902;

// The French Republican calendar ran from 1 Vendemiaire I (22 September 1792)
// to the fifth complementary day of XIV (22 September 1806).
constexpr std::int32_t kFirstFrenchDay = 2375840;
constexpr std::int32_t kLastFrenchDay = 2380952;

}  // namespace

std::int32_t DateToSerialDay(std::int32_t year, std::int32_t month,
                             std::int32_t day, std::int32_t CalendarMode) {
  const std::int64_t m = month;
  const std::int64_t d = day;
  std::int64_t y = year;
  if (CalendarMode < 0) {
    // The test reads the year as given, before 1 BC becomes year 0 below.
    CalendarMode = y * 10000 + m * 100 + d <= kLastBritishJulianDay ? 1 : 0;
  }
  if (y < 0) {
    ++y;  // 1 BC is year 0, 2 BC year -1: no gap in the count of years
  }
  std::int64_t jdn;
  if (CalendarMode != 0) {
    // (m - 9) / 7 truncates: -1 for January and February, else 0.
    jdn = 367 * y - (7 * (y + 5001 + (m - 9) / 7)) / 4 + (275 * m) / 9 + d +
          1729777;
  } else {
    const std::int64_t a = (m - 14) / 12;  // -1 for January, February; else 0
    jdn = (1461 * (y + 4800 + a)) / 4 + (367 * (m - 2 - 12 * a)) / 12 -
          (3 * ((y + 4900 + a) / 100)) / 4 + d - 32075;
  }
  // Exact as long as the number fits; past that (from about the year
  // 5874898 on) it is the true number modulo 2^32, read back as signed.
  return static_cast<std::int32_t>(jdn);
}

void SerialDayToJulian(std::int32_t serial_day, std::int32_t& year,
                       std::int32_t& month, std::int32_t& day) {
  if (serial_day <= 0) {
    year = 0;
    month = 0;
    day = 0;
    return;
  }
  // 4 * (s + 32083) - 1 counts quarter days from 1 March 4800 BC, where the
  // four-year cycle of the Julian calendar ends with its leap day.
  const std::int64_t t = 4 * std::int64_t{serial_day} + 128331;
  std::int64_t y = t / 1461;                 // [87, 5879577]
  const std::int64_t r = (t % 1461) / 4;     // [0, 365], from 1 March
  const std::int64_t u = 5 * (r + 1) - 3;    // [2, 1827]
  std::int64_t m = u / 153;                  // [0, 11], 0 = March
  const std::int64_t d = (u % 153) / 5 + 1;  // [1, 31]
  if (m > 9) {
    y += 1;
    m -= 9;
  } else {
    m += 3;
  }
  y -= 4800;
  if (y <= 0) {
    y -= 1;  // astronomical year 0 is 1 BC
  }
  year = static_cast<std::int32_t>(y);
  month = static_cast<std::int32_t>(m);
  day = static_cast<std::int32_t>(d);
}

void SerialDayToFrench(std::int32_t serial_day, std::int32_t& year,
                       std::int32_t& month, std::int32_t& day) {
  if (serial_day < kFirstFrenchDay || serial_day > kLastFrenchDay) {
    year = 0;
    month = 0;
    day = 0;
    return;
  }
  // 4 * (s - 2375474) - 1: quarter days from a point placed so that the
  // fourth year of each cycle of 1461 days is 366 days long, giving the
  // sixth complementary day to the years 3, 7 and 11.
  const std::int32_t t = 4 * serial_day - 9501897;  // [1463, 21911]
  year = t / 1461;                                  // [1, 14]
  const std::int32_t r = (t % 1461) / 4;            // [0, 365]
  month = r / 30 + 1;                               // [1, 13]
  day = r % 30 + 1;                                 // [1, 30]
}

std::int32_t FormatGroupedNumber(char* buffer, std::size_t size,
                                 std::int32_t v) {
  if (size == 0) {
    return 0;  // not even room for the terminator
  }
  buffer[0] = '\0';
  if (size == 1) {
    return 0;
  }
  // Built from the right: the terminator at the end, then the digits from
  // the last one. Positions 0 .. size - 2 are the room for the text.
  std::size_t p = size - 1;
  buffer[p] = '\0';
  // The magnitude in unsigned: -INT32_MIN does not exist as int32.
  const auto u = static_cast<std::uint32_t>(v);
  std::uint32_t magnitude = v < 0 ? 0u - u : u;
  int digits = 0;
  do {
    if (digits > 0 && digits % 3 == 0) {
      if (p == 0) {
        buffer[0] = '\0';
        return 0;
      }
      buffer[--p] = ',';
    }
    if (p == 0) {
      buffer[0] = '\0';
      return 0;
    }
    buffer[--p] = static_cast<char>('0' + magnitude % 10u);
    magnitude /= 10u;
    ++digits;
  } while (magnitude != 0u);
  if (v < 0) {
    if (p == 0) {
      buffer[0] = '\0';
      return 0;
    }
    buffer[--p] = '-';
  }
  const std::size_t length = size - 1 - p;
  std::memmove(buffer, buffer + p, length + 1);
  return static_cast<std::int32_t>(length);
}

}  // namespace orvo
