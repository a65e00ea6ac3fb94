// The days of one year on which an import entry's date rule falls, as
// calendar(1) shows them: Easter and Paskha with their offsets, Sunday
// rules, weekday rules however they count, a day of one year alone, and
// 29 February, which calendar shows on 1 March in a common year. What the
// writer puts into a year folder. Pure functions.
#ifndef ORVO_YEARS_YEAR_DATES_H_
#define ORVO_YEARS_YEAR_DATES_H_

#include <cstdint>
#include <vector>

#include "dates/moving_days.h"
#include "entries/import_entry.h"

namespace orvo {

// The dates, in order, on which the entry falls when its rule is reckoned
// for `year` (kMinMovingYear..kMaxMovingYear). An offset from Easter may
// carry a date into the year before or after. An entry of one year alone
// (date_year) has dates only when `year` is that year.
std::vector<CivilDate> DatesInYear(const ImportEntry& entry, std::int32_t year);

// The days of month on which a weekday rule can fall in any year, first to
// last; empty when the rule cannot be expressed by days of the month
// (counted from the end of February, whose length changes, or reaching
// before its first day).
std::vector<std::int32_t> RuleDays(std::int32_t month, std::int32_t nth);

// Why no line of every year holds the entry's dates, as the summary counts
// it ("sunday rule", "easter-relative", ...); nullptr when its lines in the
// plain library show it on each of its days every year.
const char* WhyNotEveryYear(const ImportEntry& entry);

}  // namespace orvo

#endif  // ORVO_YEARS_YEAR_DATES_H_
