// What orvo-ahead works out before and after it asks the events library for
// a day: the days of the span (calendar(1)'s default, -A, -B, the days
// missed since the last run), the age a birthday says, the count of days a
// reminder says, how either joins the entry's text, 29 February in common
// years, and the stamp of the last run. Pure functions on plain values; the
// dates follow orvo's own rules (no year 0, orvo's leap years), so every day
// of a span is one that orvo accepts with -F.
#ifndef ORVO_AHEAD_AHEAD_H_
#define ORVO_AHEAD_AHEAD_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "dates/moving_days.h"

namespace orvo {

// Order by time: 1 BC (-1) comes right before AD 1.
bool IsBefore(const CivilDate& a, const CivilDate& b);

// The day after and the day before, across the step from 1 BC to AD 1; the
// date must be valid (IsValidDate).
CivilDate NextDay(CivilDate d);
CivilDate PreviousDay(CivilDate d);

// 0 = Sunday .. 6 = Saturday, as orvo counts it.
std::int32_t WeekdayOf(const CivilDate& d);

// "Friday, 1 January 2027"; a year BC as "15 March 44 BC".
std::string DayHeading(const CivilDate& d);

// What calendar(1) shows ahead of today when neither -A nor -B is given:
// tomorrow, and on a Friday the weekend and Monday too.
inline constexpr std::int32_t kFriday = 5;
std::int32_t DefaultDaysAhead(std::int32_t weekday);

// The most days -A and -B take, and the most days --since-last goes back.
inline constexpr std::int32_t kMaxSpanDays = 3660;
inline constexpr std::int32_t kMaxMissedDays = 31;

// The age someone born in birth_year turns in year: the count of years
// between, with no year 0 between 1 BC and AD 1 (born in 10 BC, 10 in AD 1).
// 0 in the year of birth itself; nothing before it.
std::optional<std::int32_t> AgeIn(std::int32_t birth_year, std::int32_t year);

// How a day speaks of what it holds: today and the days ahead as coming,
// a day before today as past.
enum class Tense {
  kComing,
  kPast,
};

// What a birthday with a year says on a day of `year`: "turns 40", "is born"
// in the year of birth ("turned 40", "was born" in the past); empty before
// it.
std::string AgeNote(std::int32_t birth_year, std::int32_t year,
                    Tense tense = Tense::kComing);

// What a reminder says of its day, offset days after today: "today",
// "tomorrow", "in 3 days", "yesterday", "3 days ago".
std::string DaysNote(std::int32_t offset);

// The text with its trailing blanks, tabs and line feeds taken off (the
// line end of a database line is no part of what it says), and the note, if
// any, joined to it: with ", " after a text that ends in a word ("Ada, my
// sister, turns 40"), in parentheses after one that ends in punctuation of
// its own ("Ada, my sister. (turns 40)"), alone when the text is empty. No
// other character of the text is dropped or moved.
std::string JoinNote(std::string_view text, std::string_view note);
// The same into `joined`, whose memory is used again: a long span joins a
// note to every entry it prints. text must not lie within joined.
void JoinNote(std::string_view text, std::string_view note,
              std::string& joined);

// Where 29 February birthdays go in a common year.
enum class LeapDay {
  kFeb28,  // on 28 February
  kMar1,   // on 1 March, as calendar(1) and orvo-import's year folders do
  kSkip,   // nowhere
};
// Parses "feb28", "mar1" or "skip".
std::optional<LeapDay> ParseLeapDay(std::string_view text);
// Whether d, in a common year, is the day that shows 29 February's
// birthdays under the rule.
bool ShowsLeapDayBirthdays(const CivilDate& d, LeapDay rule);
// The year 29 February is looked up in for a day of a common year: the
// library matches only dates that exist, and for birthdays the year of the
// day plays no other part.
inline constexpr std::int32_t kLeapLookupYear = 2000;

// -t's date: YYYYMMDD, a leading '-' for a year BC ("-00440315"). Nothing
// when it is not that form or not a valid date.
std::optional<CivilDate> ParseTodayOption(std::string_view text);

// The stamp of the last run, as kept in the state file: "2027-01-01\n"
// ("-0044-03-15\n" BC).
std::string FormatStamp(const CivilDate& d);
// Nothing when the bytes are not such a stamp of a valid date (a line end
// after it, LF or CR LF, may be missing).
std::optional<CivilDate> ParseStamp(std::string_view bytes);

// The days of a run, as offsets from today: -back .. ahead, today (0)
// left out unless with_today.
struct Span {
  std::int32_t back;
  std::int32_t ahead;
  bool with_today;
  // The last days of the look back that are missed since the last run:
  // -missed .. -1.
  std::int32_t missed = 0;
};

struct SpanRequest {
  CivilDate today;
  std::optional<std::int32_t> ahead;  // -A
  std::optional<std::int32_t> back;   // -B
  bool without_today = false;         // --no-today
  std::int32_t missed = 0;            // days missed since the last run
  // Some -B above 0 was given, though a later -B 0 may have taken its
  // place: calendar(1) then no longer gives its default span.
  bool back_above_zero = false;
};
// calendar(1)'s rule: neither -A nor -B gives DefaultDaysAhead, and so does
// -B 0 alone, which calendar(1) cannot tell from no -B; -B alone above 0
// (at any place on the command line) looks back only. The days missed widen the look back.
Span PlanSpan(const SpanRequest& request);

// How the stamp of the last run stands against today.
struct Missed {
  enum class Kind {
    kNone,     // no stamp: a first run
    kDays,     // days: the days between the last run and today (0 or more)
    kCut,      // more than kMaxMissedDays: days is kMaxMissedDays
    kFuture,   // the stamp lies after today: replaced, nothing missed
    kDamaged,  // not a stamp: replaced, nothing missed
  };
  Kind kind;
  std::int32_t days;
  std::optional<CivilDate> last;
};
// stamp: the state file's bytes, or nothing when there is no file.
Missed MissedSince(const std::optional<std::string>& stamp,
                   const CivilDate& today);

// Where the stamp of the last run is kept: under $XDG_STATE_HOME/orvo/
// (when set to an absolute path), else ~/.local/state/orvo/; on Windows
// under %LOCALAPPDATA%\orvo\. Empty when the environment names no place.
struct StateEnvironment {
  const char* xdg_state_home;  // null when unset
  const char* home;
  const char* local_app_data;
};
std::string StateFolder(const StateEnvironment& env, bool windows);
inline constexpr char kStateFileName[] = "ahead-last-run";

}  // namespace orvo

#endif  // ORVO_AHEAD_AHEAD_H_
