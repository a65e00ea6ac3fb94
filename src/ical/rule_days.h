// The days of a recurrence rule of whole days (an RRULE of FREQ DAILY,
// WEEKLY, MONTHLY or YEARLY without BYHOUR, BYMINUTE or BYSECOND), reckoned
// by RFC 5545 with orvo's own date arithmetic, for the rules whose dates
// libical gets wrong, and the test that a date libical gives fits its rule.
// Pure functions of their arguments; no libical here.
#ifndef ORVO_ICAL_RULE_DAYS_H_
#define ORVO_ICAL_RULE_DAYS_H_

#include <cstdint>
#include <optional>
#include <vector>

#include "dates/moving_days.h"

namespace orvo {

enum class RuleFrequency { kDaily, kWeekly, kMonthly, kYearly };

struct RuleWeekday {
  std::int32_t weekday;  // 0 Sunday .. 6 Saturday
  std::int32_t nth;      // 0 every one; 1..53 from the start, -1..-53 the end
};

// A rule's parts; an empty list is a part not given.
struct DayRule {
  RuleFrequency frequency = RuleFrequency::kYearly;
  std::int32_t interval = 1;
  std::int32_t count = 0;       // 0 without COUNT
  std::int32_t week_start = 1;  // WKST, 0 Sunday .. 6 Saturday
  std::vector<std::int32_t> months;         // BYMONTH 1..12
  std::vector<std::int32_t> week_numbers;   // BYWEEKNO, +-1..53
  std::vector<std::int32_t> year_days;      // BYYEARDAY, +-1..366
  std::vector<std::int32_t> month_days;     // BYMONTHDAY, +-1..31
  std::vector<RuleWeekday> weekdays;        // BYDAY
  std::vector<std::int32_t> set_positions;  // BYSETPOS
};

// Whether the rule gives `day` (COUNT and BYSETPOS aside): its parts, what
// DTSTART (`start`) gives where a part is missing (the day of the month of
// a monthly rule), and the interval's phase from DTSTART's day, week
// (from WKST), month or year. BYWEEKNO is taken by the calendar year.
bool RuleGives(const DayRule& rule, CivilDate start, CivilDate day);

// The days of a rule after DTSTART, in order. DTSTART is the first
// occurrence and the first COUNT counts, whether the rule gives it or not:
// COUNT=n gives n - 1 days after it. BYWEEKNO's weeks are those of the
// rule's year (the first week is the one with four of its days in it, from
// WKST), days of the year before or after included.
class RuleDays {
 public:
  RuleDays(const DayRule& rule, CivilDate start);

  // Passes over the periods that end some days before `day`, for a rule
  // without COUNT (one with COUNT counts from DTSTART): days a little
  // before it may still be given.
  void SkipTo(CivilDate day);

  // The next day, or none once the periods begin after `last` or the rule
  // has given COUNT days.
  std::optional<CivilDate> Next(CivilDate last);

 private:
  void FillPeriod();

  DayRule rule_;
  std::int32_t start_;  // day numbers, as DayCount gives them
  std::int64_t period_ = 0;
  std::vector<std::int32_t> days_;  // the current period's, in order
  std::size_t next_ = 0;
  std::int32_t given_ = 1;  // DTSTART
};

}  // namespace orvo

#endif  // ORVO_ICAL_RULE_DAYS_H_
