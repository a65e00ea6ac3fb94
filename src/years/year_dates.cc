#include "years/year_dates.h"

#include "dates/gregorian.h"

namespace orvo {

namespace {

// Each such weekday of the month, first to last.
void EveryWeekday(std::int32_t year, std::int32_t month, std::int32_t weekday,
                  std::vector<CivilDate>& out) {
  const std::int32_t length = MonthLength(year, month);
  for (std::int32_t day = NthWeekdayOfMonth(year, month, weekday, 1);
       day <= length; day += 7) {
    out.push_back({year, month, day});
  }
}

}  // namespace

std::vector<std::int32_t> RuleDays(std::int32_t month, std::int32_t nth) {
  std::vector<std::int32_t> days;
  if (month < 1 || month > 12 || nth < -5 || nth > 5) {
    return days;
  }
  // February's last days move with leap years; its first 28 do not.
  const std::int32_t length = LongestMonthLength(month);
  std::int32_t first = 1;
  std::int32_t last = length;
  if (nth > 0) {
    // The nth weekday falls on one of the days 7n-6 .. 7n.
    first = 7 * nth - 6;
    last = 7 * nth < length ? 7 * nth : length;
  } else if (nth < 0) {
    if (month == 2) {
      return days;
    }
    last = length + 7 * (nth + 1);
    first = last - 6;
    if (first < 1) {
      return days;  // would name days before the month's first
    }
  }
  for (std::int32_t day = first; day <= last; ++day) {
    days.push_back(day);
  }
  return days;
}

std::vector<CivilDate> DatesInYear(const ImportEntry& entry,
                                   std::int32_t year) {
  std::vector<CivilDate> out;
  if (year < kMinMovingYear || year > kMaxMovingYear ||
      (entry.date_year != 0 && entry.date_year != year)) {
    return out;
  }
  const std::int32_t first = entry.month == 0 ? 1 : entry.month;
  const std::int32_t last = entry.month == 0 ? 12 : entry.month;
  switch (entry.rule) {
    case DateRule::kFixedDay:
    case DateRule::kOneYearOnly:
      for (std::int32_t month = first; month <= last; ++month) {
        if (entry.day <= MonthLength(year, month)) {
          out.push_back({year, month, entry.day});
        } else if (entry.month == 2 && entry.day == 29) {
          // A common year: calendar shows the line on the day after the
          // 28th. "29 *" (every month) it does not.
          out.push_back({year, 3, 1});
        }
      }
      break;
    case DateRule::kWeekdayRule:
    case DateRule::kSundayRule: {
      const std::int32_t weekday =
          entry.rule == DateRule::kSundayRule ? 0 : entry.weekday;
      for (std::int32_t month = first; month <= last; ++month) {
        if (entry.nth == 0) {
          EveryWeekday(year, month, weekday, out);
        } else if (const std::int32_t day =
                       NthWeekdayOfMonth(year, month, weekday, entry.nth);
                   day != 0) {
          out.push_back({year, month, day});
        }
      }
      break;
    }
    case DateRule::kEasterOffset:
    case DateRule::kPaskhaOffset: {
      const CivilDate feast = entry.rule == DateRule::kEasterOffset
                                  ? WesternEaster(year)
                                  : OrthodoxEaster(year);
      out.push_back(AddDays(feast, entry.offset));
      break;
    }
  }
  return out;
}

const char* WhyNotEveryYear(const ImportEntry& entry) {
  if (entry.date_year != 0 || entry.rule == DateRule::kOneYearOnly) {
    return "one year only";
  }
  switch (entry.rule) {
    case DateRule::kFixedDay:
      return nullptr;
    case DateRule::kWeekdayRule: {
      const std::int32_t first = entry.month == 0 ? 1 : entry.month;
      const std::int32_t last = entry.month == 0 ? 12 : entry.month;
      for (std::int32_t month = first; month <= last; ++month) {
        if (RuleDays(month, entry.nth).empty()) {
          return month == 2 && entry.nth < 0 ? "last weekday of february"
                                             : "weekday rule outside the month";
        }
      }
      return nullptr;
    }
    case DateRule::kSundayRule:
      return "sunday rule";
    case DateRule::kEasterOffset:
      return "easter-relative";
    case DateRule::kPaskhaOffset:
      return "paskha-relative";
    case DateRule::kOneYearOnly:
      break;
  }
  return "one year only";
}

}  // namespace orvo
