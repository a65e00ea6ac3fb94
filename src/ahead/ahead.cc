#include "ahead/ahead.h"

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "dates/gregorian.h"
#include "dates/names.h"
#include "text/ascii.h"

namespace orvo {
namespace {

// The number of the n digits at p; the caller has checked that they are.
std::int32_t Digits(std::string_view p, std::size_t n) {
  std::int32_t value = 0;
  for (std::size_t i = 0; i < n; ++i) {
    value = value * 10 + (p[i] - '0');
  }
  return value;
}

bool AllDigits(std::string_view text) {
  for (const char c : text) {
    if (!IsAsciiDigit(c)) {
      return false;
    }
  }
  return !text.empty();
}

// The year as a reader writes it: "2027", "44 BC". Wide enough for any
// int32_t, INT32_MIN's magnitude included.
std::string YearText(std::int32_t year) {
  // Without printf's cost: a heading a day of a long span.
  char digits[24];
  const std::int64_t magnitude = year > 0 ? year : -std::int64_t{year};
  char* const end =
      std::to_chars(digits, digits + sizeof digits, magnitude).ptr;
  std::string text(digits, static_cast<std::size_t>(end - digits));
  if (year <= 0) {
    text += " BC";
  }
  return text;
}

constexpr bool IsTrailingBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n';
}

// Punctuation that ends a text by itself: a note after it goes into
// parentheses, so that no comma follows a full stop.
constexpr bool IsClosingPunctuation(char c) {
  return c == '.' || c == ',' || c == ';' || c == ':' || c == '!' || c == '?';
}

}  // namespace

bool IsBefore(const CivilDate& a, const CivilDate& b) {
  if (a.year != b.year) {
    return a.year < b.year;
  }
  if (a.month != b.month) {
    return a.month < b.month;
  }
  return a.day < b.day;
}

CivilDate NextDay(CivilDate d) {
  if (d.day < MonthLength(d.year, d.month)) {
    ++d.day;
  } else if (d.month < 12) {
    ++d.month;
    d.day = 1;
  } else {
    d.year = d.year == -1 ? 1 : d.year + 1;  // 1 BC is followed by AD 1
    d.month = 1;
    d.day = 1;
  }
  return d;
}

CivilDate PreviousDay(CivilDate d) {
  if (d.day > 1) {
    --d.day;
  } else if (d.month > 1) {
    --d.month;
    d.day = MonthLength(d.year, d.month);
  } else {
    d.year = d.year == 1 ? -1 : d.year - 1;
    d.month = 12;
    d.day = 31;
  }
  return d;
}

std::int32_t WeekdayOf(const CivilDate& d) {
  return DayOfWeek(d.year, d.month, d.day);
}

std::string DayHeading(const CivilDate& d) {
  std::string heading = WeekdayNames[WeekdayOf(d)];
  heading += ", ";
  heading += std::to_string(d.day);
  heading += ' ';
  heading += MonthNames[d.month - 1];
  heading += ' ';
  heading += YearText(d.year);
  return heading;
}

std::int32_t DefaultDaysAhead(std::int32_t weekday) {
  return weekday == kFriday ? 3 : 1;
}

std::optional<std::int32_t> AgeIn(std::int32_t birth_year, std::int32_t year) {
  if (birth_year == 0) {
    return std::nullopt;
  }
  // In 64 bits: the difference of two int32_t values may not fit in one.
  std::int64_t age = std::int64_t{year} - birth_year;
  if (birth_year < 0 && year > 0) {
    --age;  // the count skips the year 0 that never was
  }
  if (age < 0 || age > INT32_MAX) {
    return std::nullopt;
  }
  return static_cast<std::int32_t>(age);
}

std::string AgeNote(std::int32_t birth_year, std::int32_t year,
                    Tense tense) {
  const std::optional<std::int32_t> age = AgeIn(birth_year, year);
  if (!age) {
    return std::string();
  }
  const bool past = tense == Tense::kPast;
  if (*age == 0) {
    return past ? "was born" : "is born";
  }
  return (past ? "turned " : "turns ") + std::to_string(*age);
}

std::string DaysNote(std::int32_t offset) {
  switch (offset) {
    case 0:
      return "today";
    case 1:
      return "tomorrow";
    case -1:
      return "yesterday";
    default:
      break;
  }
  if (offset > 0) {
    return "in " + std::to_string(offset) + " days";
  }
  return std::to_string(-std::int64_t{offset}) + " days ago";
}

std::string JoinNote(std::string_view text, std::string_view note) {
  std::string joined;
  JoinNote(text, note, joined);
  return joined;
}

void JoinNote(std::string_view text, std::string_view note,
              std::string& joined) {
  while (!text.empty() && IsTrailingBlank(text.back())) {
    text.remove_suffix(1);
  }
  joined.assign(text);
  if (note.empty()) {
    return;
  }
  if (joined.empty()) {
    joined = note;
  } else if (IsClosingPunctuation(joined.back())) {
    joined += " (";
    joined += note;
    joined += ')';
  } else {
    joined += ", ";
    joined += note;
  }
}

std::optional<LeapDay> ParseLeapDay(std::string_view text) {
  if (text == "feb28") {
    return LeapDay::kFeb28;
  }
  if (text == "mar1") {
    return LeapDay::kMar1;
  }
  if (text == "skip") {
    return LeapDay::kSkip;
  }
  return std::nullopt;
}

bool ShowsLeapDayBirthdays(const CivilDate& d, LeapDay rule) {
  if (IsLeapYear(d.year) != 0) {
    return false;
  }
  switch (rule) {
    case LeapDay::kFeb28:
      return d.month == 2 && d.day == 28;
    case LeapDay::kMar1:
      return d.month == 3 && d.day == 1;
    case LeapDay::kSkip:
      break;
  }
  return false;
}

std::optional<CivilDate> ParseTodayOption(std::string_view text) {
  bool bc = false;
  if (!text.empty() && text[0] == '-') {
    bc = true;
    text.remove_prefix(1);
  }
  if (text.size() != 8 || !AllDigits(text)) {
    return std::nullopt;
  }
  const std::int32_t year = Digits(text, 4);
  const CivilDate d{bc ? -year : year, Digits(text.substr(4), 2),
                    Digits(text.substr(6), 2)};
  if (IsValidDate(d.year, d.month, d.day) == 0) {
    return std::nullopt;
  }
  return d;
}

std::string FormatStamp(const CivilDate& d) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%s%04lld-%02d-%02d\n",
                d.year < 0 ? "-" : "",
                d.year < 0 ? -static_cast<long long>(d.year)
                           : static_cast<long long>(d.year),
                d.month, d.day);
  return buffer;
}

std::optional<CivilDate> ParseStamp(std::string_view bytes) {
  if (bytes.size() >= 2 && bytes.substr(bytes.size() - 2) == "\r\n") {
    bytes.remove_suffix(2);
  } else if (!bytes.empty() && bytes.back() == '\n') {
    bytes.remove_suffix(1);
  }
  bool bc = false;
  if (!bytes.empty() && bytes[0] == '-') {
    bc = true;
    bytes.remove_prefix(1);
  }
  // YYYY-MM-DD, with four to seven digits of year.
  const std::size_t dash = bytes.find('-');
  if (dash == std::string_view::npos || dash < 4 || dash > 7 ||
      bytes.size() != dash + 6 || bytes[dash + 3] != '-') {
    return std::nullopt;
  }
  const std::string_view year = bytes.substr(0, dash);
  const std::string_view month = bytes.substr(dash + 1, 2);
  const std::string_view day = bytes.substr(dash + 4, 2);
  if (!AllDigits(year) || !AllDigits(month) || !AllDigits(day)) {
    return std::nullopt;
  }
  const std::int32_t y = Digits(year, year.size());
  const CivilDate d{bc ? -y : y, Digits(month, 2), Digits(day, 2)};
  if (IsValidDate(d.year, d.month, d.day) == 0) {
    return std::nullopt;
  }
  return d;
}

Span PlanSpan(const SpanRequest& request) {
  Span span{0, 0, !request.without_today, request.missed};
  if (!request.ahead && request.back.value_or(0) == 0 &&
      !request.back_above_zero) {
    span.ahead = DefaultDaysAhead(WeekdayOf(request.today));
  } else {
    span.ahead = request.ahead.value_or(0);
    span.back = request.back.value_or(0);
  }
  if (request.missed > span.back) {
    span.back = request.missed;
  }
  return span;
}

Missed MissedSince(const std::optional<std::string>& stamp,
                   const CivilDate& today) {
  if (!stamp) {
    return Missed{Missed::Kind::kNone, 0, std::nullopt};
  }
  const std::optional<CivilDate> last = ParseStamp(*stamp);
  if (!last) {
    return Missed{Missed::Kind::kDamaged, 0, std::nullopt};
  }
  if (IsBefore(today, *last)) {
    return Missed{Missed::Kind::kFuture, 0, last};
  }
  if (*last == today) {
    return Missed{Missed::Kind::kDays, 0, last};
  }
  // Counted by stepping back, day by day: no more than the cap's worth.
  CivilDate d = today;
  for (std::int32_t missed = 0; missed <= kMaxMissedDays; ++missed) {
    d = PreviousDay(d);
    if (d == *last) {
      return Missed{Missed::Kind::kDays, missed, last};
    }
  }
  return Missed{Missed::Kind::kCut, kMaxMissedDays, last};
}

std::string StateFolder(const StateEnvironment& env, bool windows) {
  const auto set = [](const char* value) {
    return value != nullptr && value[0] != '\0';
  };
  std::string folder;
  if (windows) {
    if (!set(env.local_app_data)) {
      return std::string();
    }
    folder = env.local_app_data;
    if (folder.back() != '\\' && folder.back() != '/') {
      folder += '\\';
    }
    return folder + "orvo\\";
  }
  // A relative XDG_STATE_HOME is to be passed over: it would name another
  // place from every working directory.
  if (set(env.xdg_state_home) && env.xdg_state_home[0] == '/') {
    folder = env.xdg_state_home;
  } else if (set(env.home)) {
    folder = env.home;
    if (folder.back() != '/') {
      folder += '/';
    }
    folder += ".local/state";
  } else {
    return std::string();
  }
  if (folder.back() != '/') {
    folder += '/';
  }
  return folder + "orvo/";
}

}  // namespace orvo
