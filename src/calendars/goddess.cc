#include "calendars/goddess.h"

namespace orvo {

std::int32_t GoddessMonthLengths[25];
static_assert(std::size(GoddessMonthLengths) == 25);

namespace {

constexpr std::int32_t kYearsPerCycle = 204;
// 204 years of 738 days plus the 54 leap days: 51 places divisible by 4 and
// the places 51, 102 and 153.
constexpr std::int32_t kDaysPerCycle = 150606;
static_assert(kYearsPerCycle * 738 + 51 + 3 == kDaysPerCycle);

void FillMonthLengths(std::int32_t i) {
  for (std::int32_t m = 1; m <= 25; ++m) {
    GoddessMonthLengths[m - 1] = m % 2 == 1 ? 30 : 29;
  }
  if (GoddessLeapYear(i) != 0) {
    GoddessMonthLengths[GoddessLeapMonth - 1] = 30;
  }
}

}  // namespace

std::int32_t GoddessLeapYear(std::int32_t i) {
  return i % 4 == 0 || i % 51 == 0 ? 1 : 0;
}

std::int32_t GoddessYearLength(std::int32_t i) {
  return 738 + GoddessLeapYear(i);
}

void GoddessLunarDate(GoddessDate& date) {
  // 64 bits: serial_day - GoddessEpoch leaves int32 near INT32_MIN.
  std::int64_t d = std::int64_t{date.serial_day} - GoddessEpoch;
  // Floor division, so days before the epoch fall into cycle -1 and below
  // and the rest is always a day of a cycle.
  std::int64_t q = d / kDaysPerCycle;
  if (d % kDaysPerCycle < 0) {
    --q;
  }
  d -= kDaysPerCycle * q;  // [0, 150605]
  std::int32_t rest = static_cast<std::int32_t>(d);
  std::int32_t i = 0;
  while (rest >= GoddessYearLength(i)) {
    rest -= GoddessYearLength(i);
    ++i;
  }  // i in [0, 203]
  FillMonthLengths(i);
  // Month 25 is never compared: what is left after month 24 lies in it.
  std::int32_t m = 1;
  while (m <= 24 && rest >= GoddessMonthLengths[m - 1]) {
    rest -= GoddessMonthLengths[m - 1];
    ++m;
  }
  date.day = rest + 1;
  date.month = m;
  // |q| stays below 14300 for any 32-bit serial day number.
  date.year = i + kYearsPerCycle * static_cast<std::int32_t>(q);
}

}  // namespace orvo
