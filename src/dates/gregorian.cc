#include "dates/gregorian.h"

namespace orvo {

static_assert(sizeof(std::int32_t) == 4 && sizeof(std::uint32_t) == 4);

std::int32_t JanuaryFirstDayCount = 0;

namespace {

// The day count as the unsigned number it stands for. Up to 11 July 5879611
// this is the signed count itself; after it the 32-bit sum has wrapped to a
// negative value, but read as unsigned it is still the true count, which
// stays below 2^32 through the year 11759222. Years -999999 to -1 give counts
// between 676,287,071 and 1,041,529,204, the same value signed or not.
std::uint32_t DayCountAsUnsigned(std::int32_t year, std::int32_t month,
                                 std::int32_t day) {
  return static_cast<std::uint32_t>(DayCount(year, month, day));
}

}  // namespace

std::int32_t IsLeapYear(std::int32_t year) {
  // Unsigned on purpose: a year below 1 enters as year + 2^32, so -4 is a
  // leap year and -100 is one too (2^32 - 100 is no multiple of 100).
  const auto u = static_cast<std::uint32_t>(year);
  return (u % 400u == 0u || (u % 4u == 0u && u % 100u != 0u)) ? 1 : 0;
}

std::uint32_t DaysBeforeMonth(std::int32_t month) {
  // A year whose February had 30 days: 0, 31, 61, 92, ... 336 for months
  // 1..12. DayCount takes the missing one or two days off after February.
  const auto m = static_cast<std::uint32_t>(month);
  return (3057u * m - 3007u) / 100u;
}

std::uint32_t DaysBeforeYear(std::int32_t n) {
  // Modulo 2^32 by design: n below 1 wraps, and so do the sums with it.
  const auto u = static_cast<std::uint32_t>(n);
  return 365u * u + u / 4u - u / 100u + u / 400u;
}

std::int32_t DayCount(std::int32_t year, std::int32_t month, std::int32_t day) {
  std::uint32_t c = static_cast<std::uint32_t>(day) + DaysBeforeMonth(month);
  if (month > 2) {
    c -= IsLeapYear(year) != 0 ? 1u : 2u;
  }
  // year - 1 as unsigned: the year before INT32_MIN would overflow signed.
  const auto previous_year =
      static_cast<std::int32_t>(static_cast<std::uint32_t>(year) - 1u);
  c += DaysBeforeYear(previous_year);
  // Since C++20 the conversion is defined modulo 2^32: a count beyond
  // INT32_MAX reads back negative.
  return static_cast<std::int32_t>(c);
}

std::int32_t DayOfWeek(std::int32_t year, std::int32_t month,
                       std::int32_t day) {
  // 1 January of year 1 (count 1) was a Monday, so count % 7 is the weekday
  // with 0 = Sunday. The remainder of the unsigned count keeps dates after
  // 11 July 5879611, whose signed count is negative, on their true weekday.
  return static_cast<std::int32_t>(DayCountAsUnsigned(year, month, day) % 7u);
}

std::int32_t DayOfYear(std::int32_t year, std::int32_t month,
                       std::int32_t day) {
  const std::int32_t j = DayCount(year, 1, 1);
  JanuaryFirstDayCount = j;
  // The difference of two counts of one year is exact modulo 2^32 even when
  // one of them has wrapped; unsigned, it cannot overflow. [1, 366]
  const std::uint32_t n =
      DayCountAsUnsigned(year, month, day) - static_cast<std::uint32_t>(j) + 1u;
  return static_cast<std::int32_t>(n);
}

std::int32_t WeekOfYear(std::int32_t year, std::int32_t month,
                        std::int32_t day) {
  const std::int32_t n = DayOfYear(year, month, day);  // [1, 366]
  // The weekday of 1 January, taken the way DayOfWeek takes it. [0, 6]
  const auto w = static_cast<std::int32_t>(
      static_cast<std::uint32_t>(JanuaryFirstDayCount) % 7u);
  return (w + n - 1) / 7 + 1;  // [1, 54]
}

std::int32_t IsValidDate(std::int32_t year, std::int32_t month,
                         std::int32_t day) {
  const std::uint32_t month_index = static_cast<std::uint32_t>(month) - 1u;
  if (month_index > 11u) {
    return 0;
  }
  if (day == 0) {
    return 0;
  }
  std::uint32_t length = static_cast<std::uint32_t>(MonthLengths[month_index]);
  if (month == 2 && IsLeapYear(year) != 0) {
    ++length;
  }
  // Unsigned, so a negative day is far too large and fails here.
  if (static_cast<std::uint32_t>(day) > length) {
    return 0;
  }
  if (year == 0) {
    return 0;
  }
  return 1;
}

}  // namespace orvo
