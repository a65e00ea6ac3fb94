// The first weekday of the user's locale. glibc keeps it with the locale's
// time data, as a day that starts the week (_NL_TIME_WEEK_1STDAY, a date
// such as 19971130, a Sunday) and the weekday of the first day of a week
// counted from it (_NL_TIME_FIRST_WEEKDAY, 1 = that day); cal reads the two
// so. Other systems, Windows among them, keep nothing of the kind here, and
// the week starts on Monday, as ISO 8601 has it.
#include <cstdint>
#include <cstring>

#include "ahead/ahead.h"
#include "ahead/month_grid.h"
#include "dates/moving_days.h"

#if defined(__GLIBC__)
#include <langinfo.h>
#include <locale.h>
#endif

namespace orvo {

std::int32_t LocaleFirstWeekday() {
  constexpr std::int32_t kMonday = 1;
#if defined(__GLIBC__)
  // The environment's LC_TIME, looked at without changing the locale of
  // the run; where it names no locale of the system, cal runs in the C
  // locale, and so does this.
  locale_t time = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(nullptr));
  if (time == static_cast<locale_t>(nullptr)) {
    time = newlocale(LC_TIME_MASK, "C", static_cast<locale_t>(nullptr));
    if (time == static_cast<locale_t>(nullptr)) {
      return kMonday;
    }
  }
  // The week's first day is a number stored where the answer's pointer
  // stands, in the first bytes of a union of the two.
  const char* const start = nl_langinfo_l(_NL_TIME_WEEK_1STDAY, time);
  std::uint32_t word = 0;
  std::memcpy(&word, &start, sizeof word);
  const std::int32_t first = *nl_langinfo_l(_NL_TIME_FIRST_WEEKDAY, time);
  freelocale(time);
  const auto ymd = static_cast<std::int32_t>(word);
  const CivilDate day{ymd / 10000, ymd / 100 % 100, ymd % 100};
  if (day.month < 1 || day.month > 12 || day.day < 1 || day.day > 31 ||
      day.year < 1 || first < 1 || first > 7) {
    return kMonday;
  }
  // cal lays its weeks out from Sunday or from Monday only: a week that
  // starts on another day (Saturday in ar_EG) starts on Monday there.
  return (WeekdayOf(day) + first - 1) % 7 == 0 ? 0 : kMonday;
#else
  return kMonday;
#endif
}

}  // namespace orvo
