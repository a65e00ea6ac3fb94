#include "ical/rule_days.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "dates/gregorian.h"
#include "dates/moving_days.h"

namespace orvo {

namespace {

// Years a rule's periods are followed through.
constexpr std::int32_t kLastYear = 9999;

std::int32_t DayNumber(CivilDate d) { return DayCount(d.year, d.month, d.day); }

std::int32_t DayNumber(std::int32_t year, std::int32_t month,
                       std::int32_t day) {
  return DayCount(year, month, day);
}

CivilDate FromDayNumber(std::int32_t n) {
  // A year from the mean length of 400 years, then corrected.
  std::int32_t year = static_cast<std::int32_t>(
      static_cast<std::int64_t>(n - DayNumber(1, 1, 1)) * 400 / 146097 + 1);
  while (year > 1 && DayNumber(year, 1, 1) > n) {
    --year;
  }
  while (DayNumber(year + 1, 1, 1) <= n) {
    ++year;
  }
  std::int32_t rest = n - DayNumber(year, 1, 1);
  std::int32_t month = 1;
  while (month < 12 && rest >= MonthLength(year, month)) {
    rest -= MonthLength(year, month);
    ++month;
  }
  return {year, month, rest + 1};
}

// 0 Sunday .. 6 Saturday.
std::int32_t WeekdayOf(std::int32_t n) {
  static const std::int32_t kSunday = DayNumber(2023, 1, 1);
  return ((n - kSunday) % 7 + 7) % 7;
}

// The first day of the week that holds `n`, weeks beginning on week_start.
std::int32_t WeekStartOf(std::int32_t n, std::int32_t week_start) {
  return n - (WeekdayOf(n) - week_start + 7) % 7;
}

// The first day of the year's first week: the week with four of its days
// in the year.
std::int32_t FirstWeekStart(std::int32_t year, std::int32_t week_start) {
  const std::int32_t january = DayNumber(year, 1, 1);
  const std::int32_t before = (WeekdayOf(january) - week_start + 7) % 7;
  return before <= 3 ? january - before : january + 7 - before;
}

std::int32_t WeeksIn(std::int32_t year, std::int32_t week_start) {
  return (FirstWeekStart(year + 1, week_start) -
          FirstWeekStart(year, week_start)) /
         7;
}

bool Listed(const std::vector<std::int32_t>& values, std::int32_t value,
            std::int32_t length) {
  return std::any_of(values.begin(), values.end(), [&](std::int32_t v) {
    return v == value || (v < 0 && length + 1 + v == value);
  });
}

// Whether the nth-weekday part fits a day that is the index-th of its
// weekday (1-based) among `length` days counted from the same start.
bool NthFits(std::int32_t nth, std::int32_t position, std::int32_t length) {
  if (nth > 0) {
    return (position - 1) / 7 + 1 == nth;
  }
  return (length - position) / 7 + 1 == -nth;
}

bool WeekdayFits(const DayRule& rule, std::int32_t n, CivilDate d) {
  const std::int32_t weekday = WeekdayOf(n);
  const bool in_month = rule.frequency == RuleFrequency::kMonthly ||
                        (rule.frequency == RuleFrequency::kYearly &&
                         !rule.months.empty());
  const bool counted = (rule.frequency == RuleFrequency::kMonthly ||
                        rule.frequency == RuleFrequency::kYearly) &&
                       rule.week_numbers.empty();
  return std::any_of(
      rule.weekdays.begin(), rule.weekdays.end(), [&](const RuleWeekday& w) {
        if (w.weekday != weekday) {
          return false;
        }
        if (w.nth == 0 || !counted) {
          return true;
        }
        if (in_month) {
          return NthFits(w.nth, d.day, MonthLength(d.year, d.month));
        }
        return NthFits(w.nth, n - DayNumber(d.year, 1, 1) + 1,
                       YearLength(d.year));
      });
}

// The parts a day must have, with DTSTART's where the rule leaves them out.
bool PartsFit(const DayRule& rule, std::int32_t start, std::int32_t n) {
  const CivilDate d = FromDayNumber(n);
  const CivilDate s = FromDayNumber(start);
  if (!rule.months.empty() && !Listed(rule.months, d.month, 12)) {
    return false;
  }
  if (!rule.year_days.empty() &&
      !Listed(rule.year_days, n - DayNumber(d.year, 1, 1) + 1,
              YearLength(d.year))) {
    return false;
  }
  if (!rule.month_days.empty() &&
      !Listed(rule.month_days, d.day, MonthLength(d.year, d.month))) {
    return false;
  }
  if (!rule.weekdays.empty() && !WeekdayFits(rule, n, d)) {
    return false;
  }
  const bool no_day = rule.year_days.empty() && rule.month_days.empty() &&
                      rule.weekdays.empty();
  switch (rule.frequency) {
    case RuleFrequency::kDaily:
      return true;
    case RuleFrequency::kWeekly:
      return !rule.weekdays.empty() || WeekdayOf(n) == WeekdayOf(start);
    case RuleFrequency::kMonthly:
      return !no_day || d.day == s.day;
    case RuleFrequency::kYearly:
      if (!rule.week_numbers.empty()) {
        return !no_day || WeekdayOf(n) == WeekdayOf(start);
      }
      return !no_day ||
             (d.day == s.day && (!rule.months.empty() || d.month == s.month));
  }
  return false;
}

// The index of the period that holds day n, counted from DTSTART's.
std::int64_t PeriodOf(const DayRule& rule, std::int32_t start,
                      std::int32_t n) {
  const CivilDate s = FromDayNumber(start);
  const CivilDate d = FromDayNumber(n);
  switch (rule.frequency) {
    case RuleFrequency::kDaily:
      return n - start;
    case RuleFrequency::kWeekly:
      return (WeekStartOf(n, rule.week_start) -
              WeekStartOf(start, rule.week_start)) /
             7;
    case RuleFrequency::kMonthly:
      return (static_cast<std::int64_t>(d.year) - s.year) * 12 + d.month -
             s.month;
    case RuleFrequency::kYearly:
      return static_cast<std::int64_t>(d.year) - s.year;
  }
  return 0;
}

}  // namespace

bool RuleGives(const DayRule& rule, CivilDate start, CivilDate day) {
  const std::int32_t s = DayNumber(start);
  const std::int32_t n = DayNumber(day);
  const std::int64_t period = PeriodOf(rule, s, n);
  return n >= s && period % std::max(rule.interval, 1) == 0 &&
         PartsFit(rule, s, n);
}

RuleDays::RuleDays(const DayRule& rule, CivilDate start)
    : rule_(rule), start_(DayNumber(start)) {
  rule_.interval = std::max(rule_.interval, 1);
  FillPeriod();
}

void RuleDays::SkipTo(CivilDate day) {
  const std::int32_t n = DayNumber(day);
  // A week of margin for BYWEEKNO's weeks of the year before.
  std::int64_t period = PeriodOf(rule_, start_, n - 7) / rule_.interval;
  if (rule_.count == 0 && period > period_ + 1) {
    period_ = period - 1;
    FillPeriod();
  }
}

void RuleDays::FillPeriod() {
  days_.clear();
  next_ = 0;
  const std::int64_t step = period_ * rule_.interval;
  const CivilDate s = FromDayNumber(start_);
  std::vector<std::int32_t> candidates;
  auto add_range = [&](std::int32_t first, std::int32_t length) {
    for (std::int32_t i = 0; i < length; ++i) {
      candidates.push_back(first + i);
    }
  };
  switch (rule_.frequency) {
    case RuleFrequency::kDaily:
      if (step > DayNumber(kLastYear, 12, 31) - start_) {
        return;
      }
      add_range(start_ + static_cast<std::int32_t>(step), 1);
      break;
    case RuleFrequency::kWeekly: {
      const std::int64_t first =
          WeekStartOf(start_, rule_.week_start) + step * 7;
      if (first > DayNumber(kLastYear, 12, 25)) {
        return;
      }
      add_range(static_cast<std::int32_t>(first), 7);
      break;
    }
    case RuleFrequency::kMonthly: {
      const std::int64_t index = static_cast<std::int64_t>(s.year) * 12 +
                                 (s.month - 1) + step;
      const auto year = static_cast<std::int32_t>(index / 12);
      const auto month = static_cast<std::int32_t>(index % 12) + 1;
      if (year > kLastYear) {
        return;
      }
      add_range(DayNumber(year, month, 1), MonthLength(year, month));
      break;
    }
    case RuleFrequency::kYearly: {
      if (s.year + step > kLastYear - 1) {
        return;
      }
      const auto year = static_cast<std::int32_t>(s.year + step);
      if (rule_.week_numbers.empty()) {
        add_range(DayNumber(year, 1, 1), YearLength(year));
        break;
      }
      const std::int32_t weeks = WeeksIn(year, rule_.week_start);
      for (std::int32_t week = 1; week <= weeks; ++week) {
        if (Listed(rule_.week_numbers, week, weeks)) {
          add_range(FirstWeekStart(year, rule_.week_start) + 7 * (week - 1),
                    7);
        }
      }
      break;
    }
  }
  std::vector<std::int32_t> fitting;
  for (std::int32_t n : candidates) {
    if (PartsFit(rule_, start_, n)) {
      fitting.push_back(n);
    }
  }
  if (rule_.set_positions.empty()) {
    days_ = std::move(fitting);
  } else {
    const auto size = static_cast<std::int32_t>(fitting.size());
    for (std::int32_t position : rule_.set_positions) {
      const std::int32_t i = position > 0 ? position - 1 : size + position;
      if (i >= 0 && i < size) {
        days_.push_back(fitting[static_cast<std::size_t>(i)]);
      }
    }
    std::sort(days_.begin(), days_.end());
    days_.erase(std::unique(days_.begin(), days_.end()), days_.end());
  }
  // Weeks of one year can hold a day twice only through a repeated part.
  days_.erase(std::unique(days_.begin(), days_.end()), days_.end());
}

std::optional<CivilDate> RuleDays::Next(CivilDate last) {
  const std::int32_t end = DayNumber(last);
  for (;;) {
    if (rule_.count != 0 && given_ >= rule_.count) {
      return std::nullopt;
    }
    while (next_ < days_.size()) {
      const std::int32_t n = days_[next_++];
      if (n > end) {
        return std::nullopt;
      }
      if (n > start_) {
        ++given_;
        return FromDayNumber(n);
      }
    }
    // The next period, unless it begins after the last day.
    ++period_;
    FillPeriod();
    if (days_.empty()) {
      // A period of no days: go on while periods may still give some.
      const CivilDate s = FromDayNumber(start_);
      const std::int64_t step = period_ * rule_.interval;
      bool after = false;
      switch (rule_.frequency) {
        case RuleFrequency::kDaily:
          after = start_ + step > end;
          break;
        case RuleFrequency::kWeekly:
          after = WeekStartOf(start_, rule_.week_start) + step * 7 > end;
          break;
        case RuleFrequency::kMonthly:
          after = static_cast<std::int64_t>(s.year) * 12 + s.month - 1 + step >
                  static_cast<std::int64_t>(FromDayNumber(end).year) * 12 +
                      FromDayNumber(end).month - 1;
          break;
        case RuleFrequency::kYearly:
          after = s.year + step > FromDayNumber(end).year + 1;
          break;
      }
      if (after) {
        return std::nullopt;
      }
    }
  }
}

}  // namespace orvo
