#include "ical/ical_reader.h"

#include <libical/ical.h>
#include <stdio.h>
#include <time.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "dates/gregorian.h"
#include "dates/moving_days.h"
#include "ical/rule_days.h"
#include "text/ascii.h"
#include "text/utf8.h"

namespace orvo {

namespace {

// Days of margin around the span that a rule is followed through: an event
// at a UTC time may fall on the local day before or after.
constexpr std::int32_t kMarginDays = 2;
// Steps of a rule's iterator before giving up on reaching the span.
constexpr std::int32_t kMaxIteratorSteps = 200000;
// All-day events longer than this are no dates one wants on every day.
constexpr std::int32_t kMaxSpanDays = 366;
// The private property that carries each event's line through libical.
constexpr char kLineProperty[] = "X-ORVO-SOURCE-LINE";
// The private property that carries each RRULE's own text, after it.
constexpr char kRuleProperty[] = "X-ORVO-RRULE";

bool IsLetter(char c) {
  return IsAsciiLetter(c) || static_cast<unsigned char>(c) >= 0x80;
}

// Whether a content line is an RRULE with a value.
bool IsRuleLine(std::string_view line) {
  return StartsWithIgnoringCase(line, "RRULE") && line.size() > 5 &&
         (line[5] == ':' || line[5] == ';') &&
         line.find(':') != std::string_view::npos;
}

// The file as libical is given it: each event tagged with the line its
// BEGIN:VEVENT stands on, an event the file ends inside dropped (and
// reported), the components still open closed, reading stopped at a NUL.
struct Prepared {
  std::string text;
  std::int32_t events = 0;
  std::vector<CalendarSkip> skips;
  std::vector<CalendarNote> notes;
};

Prepared Prepare(std::string_view data) {
  Prepared prepared;
  // The physical lines, up to a NUL.
  std::vector<std::string_view> lines;
  std::size_t nul = data.find('\0');
  for (std::size_t position = 0; position < data.size();) {
    std::size_t end = data.find('\n', position);
    std::size_t next = end == std::string_view::npos ? data.size() : end + 1;
    if (nul != std::string_view::npos && nul < next) {
      lines.push_back(data.substr(position, nul - position));
      prepared.notes.push_back(
          {{{}, static_cast<std::int32_t>(lines.size())},
           "a NUL byte: the rest of the file is not read"});
      break;
    }
    std::string_view line = data.substr(position, next - position);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
      line.remove_suffix(1);
    }
    // Two exports joined (cat a.ics b.ics) keep the second one's byte
    // order mark before its BEGIN line.
    const std::string_view unmarked = SkipByteOrderMark(line);
    if (unmarked.size() != line.size() &&
        StartsWithIgnoringCase(unmarked, "BEGIN")) {
      line = unmarked;
    }
    lines.push_back(line);
    position = next;
  }
  struct Open {
    std::string name;
    std::size_t start;  // where its BEGIN line starts in the text
    std::int32_t line;  // 0 for a calendar the file leaves out
    std::string summary;
  };
  std::vector<Open> open;
  constexpr std::string_view kBeginCalendar = "BEGIN:VCALENDAR\r\n";
  constexpr std::string_view kEndCalendar = "END:VCALENDAR\r\n";
  for (std::size_t i = 0; i < lines.size();) {
    // A content line with the lines folded onto it.
    const auto number = static_cast<std::int32_t>(i + 1);
    std::size_t start = prepared.text.size();
    std::string unfolded(lines[i]);
    prepared.text.append(lines[i]);
    prepared.text.append("\r\n");
    for (++i;
         i < lines.size() && !lines[i].empty() && IsAsciiBlank(lines[i][0]);
         ++i) {
      unfolded.append(lines[i].substr(1));
      prepared.text.append(lines[i]);
      prepared.text.append("\r\n");
    }
    const std::string_view view = unfolded;
    if (StartsWithIgnoringCase(view, "BEGIN")) {
      // Every component gets the tag (an X- property means nothing to
      // libical), so whatever libical takes for an event has its line.
      prepared.text +=
          std::string(kLineProperty) + ":" + std::to_string(number) + "\r\n";
    }
    if (StartsWithIgnoringCase(unfolded, "BEGIN:")) {
      std::string name = AsciiStrToUpper(StripAsciiBlanks(view.substr(6)));
      if (name == "VEVENT") {
        ++prepared.events;
      }
      // A component without its calendar (an event copied out of one) is
      // read as if it stood inside one, up to the next calendar.
      if (name == "VCALENDAR" && open.size() == 1 && open[0].line == 0) {
        prepared.text.insert(start, kEndCalendar);
        start += kEndCalendar.size();
        open.clear();
      } else if (name != "VCALENDAR" && open.empty()) {
        prepared.text.insert(start, kBeginCalendar);
        open.push_back({"VCALENDAR", start, 0, {}});
        start += kBeginCalendar.size();
      }
      open.push_back({std::move(name), start, number, {}});
    } else if (StartsWithIgnoringCase(unfolded, "END:")) {
      std::string name = AsciiStrToUpper(StripAsciiBlanks(view.substr(4)));
      for (std::size_t j = open.size(); j > 0; --j) {
        if (open[j - 1].name == name) {
          open.resize(j - 1);
          break;
        }
      }
    } else if (StartsWithIgnoringCase(unfolded, "SUMMARY") && !open.empty() &&
               open.back().name == "VEVENT" && open.back().summary.empty()) {
      std::size_t colon = unfolded.find(':');
      if (colon != std::string::npos) {
        open.back().summary = TextLine(view.substr(colon + 1));
      }
    } else if (IsRuleLine(view)) {
      // libical keeps INTERVAL in 16 bits: the numbers are read from here.
      prepared.text += std::string(kRuleProperty) + ":" +
                       std::string(view.substr(view.find(':') + 1)) + "\r\n";
    }
  }
  for (std::size_t i = 0; i < open.size(); ++i) {
    if (open[i].name == "VEVENT") {
      prepared.skips.push_back({{{}, open[i].line},
                                "event not ended",
                                open[i].summary,
                                "the file may be cut short"});
      prepared.text.resize(open[i].start);
      open.resize(i);
      break;
    }
  }
  for (std::size_t i = open.size(); i > 0; --i) {
    prepared.text += "END:" + open[i - 1].name + "\r\n";
  }
  return prepared;
}

// While libical runs, what it prints to either standard stream goes into
// memory instead, and comes back as notes.
class CaughtStreams {
 public:
  CaughtStreams() {
    out_ = open_memstream(&out_data_, &out_size_);
    err_ = open_memstream(&err_data_, &err_size_);
    if (out_ != nullptr && err_ != nullptr) {
      std::fflush(stdout);
      std::fflush(stderr);
      saved_out_ = stdout;
      saved_err_ = stderr;
      stdout = out_;
      stderr = err_;
    }
  }
  CaughtStreams(const CaughtStreams&) = delete;
  CaughtStreams& operator=(const CaughtStreams&) = delete;

  // Restores the streams and hands back what was printed, line by line.
  std::vector<std::string> Finish() {
    if (saved_out_ != nullptr) {
      stdout = saved_out_;
      stderr = saved_err_;
      saved_out_ = nullptr;
    }
    std::vector<std::string> lines;
    for (auto [stream, data, size] :
         {std::tuple{&out_, &out_data_, &out_size_},
          std::tuple{&err_, &err_data_, &err_size_}}) {
      if (*stream != nullptr) {
        std::fclose(*stream);
        *stream = nullptr;
        std::string_view text(*data == nullptr ? "" : *data, *size);
        while (!text.empty()) {
          std::size_t end = text.find('\n');
          std::string_view line = text.substr(0, end);
          if (!StripAsciiBlanks(line).empty()) {
            lines.push_back(OnOneLine(line));
          }
          if (end == std::string_view::npos) {
            break;
          }
          text.remove_prefix(end + 1);
        }
      }
      std::free(*data);
      *data = nullptr;
    }
    return lines;
  }
  ~CaughtStreams() { Finish(); }

 private:
  std::FILE* out_ = nullptr;
  std::FILE* err_ = nullptr;
  std::FILE* saved_out_ = nullptr;
  std::FILE* saved_err_ = nullptr;
  char* out_data_ = nullptr;
  char* err_data_ = nullptr;
  std::size_t out_size_ = 0;
  std::size_t err_size_ = 0;
};

struct ComponentFree {
  void operator()(icalcomponent* c) const { icalcomponent_free(c); }
};

struct IteratorFree {
  void operator()(icalrecur_iterator* i) const { icalrecur_iterator_free(i); }
};

// A moment in the notation of an event's DTSTART, comparable field by
// field.
struct Stamp {
  int year, month, day, hour, minute, second;
  bool operator<(const Stamp& o) const {
    return std::tie(year, month, day, hour, minute, second) <
           std::tie(o.year, o.month, o.day, o.hour, o.minute, o.second);
  }
  bool operator==(const Stamp& o) const = default;
};

Stamp StampOf(const icaltimetype& t) {
  if (t.is_date) {
    return {t.year, t.month, t.day, 0, 0, 0};
  }
  return {t.year, t.month, t.day, t.hour, t.minute, t.second};
}

bool IsFloating(const icaltimetype& t) {
  return !t.is_date && t.zone == nullptr && !icaltime_is_utc(t);
}

// t written in the notation of start: converted between zones where both
// name one, as written where either floats.
icaltimetype InNotationOf(icaltimetype t, const icaltimetype& start) {
  if (t.is_date || start.is_date || IsFloating(t) || IsFloating(start)) {
    return t;
  }
  icaltimezone* utc = icaltimezone_get_utc_timezone();
  icaltimezone* from =
      icaltime_is_utc(t) ? utc : const_cast<icaltimezone*>(t.zone);
  icaltimezone* to =
      icaltime_is_utc(start) ? utc : const_cast<icaltimezone*>(start.zone);
  if (from != to) {
    icaltimezone_convert_time(&t, from, to);
    t.zone = to;
  }
  return t;
}

// Whether a value of `t` matches the occurrence `at` (both in the DTSTART's
// notation): a date matches every time on that day.
bool Matches(const icaltimetype& t, const Stamp& at) {
  Stamp s = StampOf(t);
  if (t.is_date) {
    return s.year == at.year && s.month == at.month && s.day == at.day;
  }
  return s == at;
}

// The date an occurrence is shown on, with its time of day: a UTC time on
// the local date, any other as written.
struct Placed {
  std::int32_t year, month, day;
  std::int32_t minutes;  // -1 for a date
};

Placed Place(const icaltimetype& t) {
  if (t.is_date) {
    return {t.year, t.month, t.day, -1};
  }
  if (icaltime_is_utc(t)) {
    time_t moment =
        icaltime_as_timet_with_zone(t, icaltimezone_get_utc_timezone());
    struct tm local {};
    if (localtime_r(&moment, &local) != nullptr) {
      return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
              local.tm_hour * 60 + local.tm_min};
    }
  }
  return {t.year, t.month, t.day, t.hour * 60 + t.minute};
}

std::string XValue(icalcomponent* event, const char* name) {
  for (icalproperty* p =
           icalcomponent_get_first_property(event, ICAL_X_PROPERTY);
       p != nullptr;
       p = icalcomponent_get_next_property(event, ICAL_X_PROPERTY)) {
    const char* x_name = icalproperty_get_x_name(p);
    if (x_name != nullptr && std::strcmp(x_name, name) == 0) {
      const char* value = icalproperty_get_x(p);
      return value == nullptr ? "" : value;
    }
  }
  return {};
}

bool HasBirthdayCategory(icalcomponent* event) {
  for (icalproperty* p =
           icalcomponent_get_first_property(event, ICAL_CATEGORIES_PROPERTY);
       p != nullptr;
       p = icalcomponent_get_next_property(event, ICAL_CATEGORIES_PROPERTY)) {
    const char* value = icalproperty_get_categories(p);
    if (value != nullptr && SummaryIsBirthday(value)) {
      return true;
    }
  }
  return false;
}

// A rule part that is not in use holds ICAL_RECURRENCE_ARRAY_MAX first.
bool Unused(const short* values) {
  return values[0] == ICAL_RECURRENCE_ARRAY_MAX;
}

bool Only(const short* values, int value) {
  return values[0] == value && values[1] == ICAL_RECURRENCE_ARRAY_MAX;
}

// A date (and time) that names a moment of the calendar: libical takes
// 20270230 or T308010 as written.
bool IsValid(const icaltimetype& t) {
  if (icaltime_is_null_time(t) || t.year < 1 || t.year > 9999 || t.month < 1 ||
      t.month > 12 || t.day < 1 ||
      t.day > icaltime_days_in_month(t.month, t.year)) {
    return false;
  }
  return t.is_date || (t.hour >= 0 && t.hour <= 23 && t.minute >= 0 &&
                       t.minute <= 59 && t.second >= 0 && t.second <= 60);
}

struct Event {
  icalcomponent* component;
  std::int32_t line;
  std::string summary;
  bool birthday_calendar;
};

// The zone a TZID names: the calendar's VTIMEZONE of that name, else
// libical's own; none where neither knows it (the time then floats).
const icaltimezone* ZoneNamed(icalcomponent* component, const char* tzid) {
  if (tzid == nullptr) {
    return nullptr;
  }
  for (icalcomponent* c = component; c != nullptr;
       c = icalcomponent_get_parent(c)) {
    if (icaltimezone* zone = icalcomponent_get_timezone(c, tzid)) {
      return zone;
    }
  }
  return icaltimezone_get_builtin_timezone(tzid);
}

// A wall-clock time as seconds from a fixed day, for differences.
std::int64_t WallSeconds(const icaltimetype& t) {
  std::int64_t seconds =
      static_cast<std::int64_t>(DayCount(t.year, t.month, t.day)) * 86400;
  if (!t.is_date) {
    seconds +=
        static_cast<std::int64_t>(t.hour) * 3600 + t.minute * 60 + t.second;
  }
  return seconds;
}

std::vector<std::int32_t> Parts(const short* values) {
  std::vector<std::int32_t> parts;
  for (std::size_t i = 0; values[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i) {
    parts.push_back(values[i]);
  }
  return parts;
}

// INTERVAL and COUNT as a rule's own text writes them, none where it does
// not or not as a number; a number past 10^15 is taken as 10^15, more than
// any span has days.
struct RuleNumbers {
  std::string text;
  std::optional<std::int64_t> interval;
  std::optional<std::int64_t> count;
};

RuleNumbers NumbersOf(std::string_view text) {
  constexpr std::int64_t kMost = 1000000000000000;
  RuleNumbers numbers;
  numbers.text = TextLine(text);
  while (!text.empty()) {
    const std::size_t end = text.find(';');
    const std::string_view part = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    const std::size_t equals = part.find('=');
    if (equals == std::string_view::npos) {
      continue;
    }
    const std::string_view name = StripAsciiBlanks(part.substr(0, equals));
    std::string_view value = StripAsciiBlanks(part.substr(equals + 1));
    if (!value.empty() && value.front() == '+') {
      value.remove_prefix(1);
    }
    if (value.empty() || !std::all_of(value.begin(), value.end(), [](char c) {
          return c >= '0' && c <= '9';
        })) {
      continue;
    }
    std::int64_t n = 0;
    for (char c : value) {
      n = std::min<std::int64_t>(n * 10 + (c - '0'), kMost);
    }
    if (EqualsIgnoringCase(name, "INTERVAL")) {
      numbers.interval = n;
    } else if (EqualsIgnoringCase(name, "COUNT")) {
      numbers.count = n;
    }
  }
  return numbers;
}

// Whether libical keeps the numbers the rule writes.
bool KeepsNumbers(const icalrecurrencetype& r, const RuleNumbers& numbers) {
  return (!numbers.interval || *numbers.interval == r.interval) &&
         (!numbers.count || *numbers.count == r.count);
}

// A libical weekday (1 Sunday .. 7 Saturday) as orvo counts them.
std::int32_t WeekdayNumber(icalrecurrencetype_weekday weekday) {
  return static_cast<std::int32_t>(weekday) - 1;
}

// The rule's parts of days, or none for a rule of another calendar;
// of_times says it is a rule of times (HOURLY and faster, BYHOUR,
// BYMINUTE, BYSECOND), whose days alone the parts are.
std::optional<DayRule> DayRuleOf(const icalrecurrencetype& r, bool& of_times) {
  DayRule rule;
  of_times = false;
  switch (r.freq) {
    case ICAL_DAILY_RECURRENCE:
      rule.frequency = RuleFrequency::kDaily;
      break;
    case ICAL_WEEKLY_RECURRENCE:
      rule.frequency = RuleFrequency::kWeekly;
      break;
    case ICAL_MONTHLY_RECURRENCE:
      rule.frequency = RuleFrequency::kMonthly;
      break;
    case ICAL_YEARLY_RECURRENCE:
      rule.frequency = RuleFrequency::kYearly;
      break;
    case ICAL_HOURLY_RECURRENCE:
    case ICAL_MINUTELY_RECURRENCE:
    case ICAL_SECONDLY_RECURRENCE:
      rule.frequency = RuleFrequency::kDaily;  // days limited, not counted
      of_times = true;
      break;
    default:
      return std::nullopt;
  }
  if (r.rscale != nullptr) {
    return std::nullopt;
  }
  of_times = of_times || !Unused(r.by_second) || !Unused(r.by_minute) ||
             !Unused(r.by_hour);
  rule.interval = std::max(1, static_cast<int>(r.interval));
  rule.count = r.count;
  rule.week_start =
      r.week_start == ICAL_NO_WEEKDAY ? 1 : WeekdayNumber(r.week_start);
  rule.months = Parts(r.by_month);
  rule.week_numbers = Parts(r.by_week_no);
  rule.year_days = Parts(r.by_year_day);
  rule.month_days = Parts(r.by_month_day);
  rule.set_positions = Parts(r.by_set_pos);
  for (std::int32_t day : Parts(r.by_day)) {
    rule.weekdays.push_back(
        {WeekdayNumber(
             icalrecurrencetype_day_day_of_week(static_cast<short>(day))),
         icalrecurrencetype_day_position(static_cast<short>(day))});
  }
  return rule;
}

// The forms of whole days whose dates libical 3.0.16 gets wrong, measured
// against python3-dateutil on random rules: BYSETPOS (the set of a week
// or a day taken for the month's), BYWEEKNO and BYYEARDAY (days of other
// weekdays, or no iterator), a yearly BYMONTHDAY without BYMONTH (taken
// for DTSTART's month alone), and a weekly rule with an interval (its
// weeks counted from the first date it gives, not from DTSTART's week).
bool LibicalErrsOn(const DayRule& rule) {
  return !rule.set_positions.empty() || !rule.week_numbers.empty() ||
         !rule.year_days.empty() ||
         (rule.frequency == RuleFrequency::kYearly &&
          !rule.month_days.empty() && rule.months.empty()) ||
         (rule.frequency == RuleFrequency::kWeekly && rule.interval > 1);
}

bool In(const short* values, std::int32_t value, std::int32_t length) {
  if (Unused(values)) {
    return true;
  }
  for (std::size_t i = 0; values[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i) {
    if (values[i] == value ||
        (values[i] < 0 && length + 1 + values[i] == value)) {
      return true;
    }
  }
  return false;
}

// Whether a time libical gives for a rule of times has the parts the rule
// names: its month, day of the month, weekday, hour, minute and second,
// and for a rule of hours, minutes or seconds the interval's steps from
// DTSTART, on the wall clock as libical counts them.
bool TimeFits(const icalrecurrencetype& rule, const icaltimetype& start,
              const icaltimetype& t) {
  std::int64_t unit = 0;
  switch (rule.freq) {
    case ICAL_HOURLY_RECURRENCE:
      unit = 3600;
      break;
    case ICAL_MINUTELY_RECURRENCE:
      unit = 60;
      break;
    case ICAL_SECONDLY_RECURRENCE:
      unit = 1;
      break;
    default:
      break;
  }
  if (unit != 0 &&
      (WallSeconds(t) - WallSeconds(start)) %
              (unit * std::max(1, static_cast<int>(rule.interval))) !=
          0) {
    return false;
  }
  const std::int32_t weekday = icaltime_day_of_week(t) - 1;
  bool weekday_fits = Unused(rule.by_day);
  for (std::size_t i = 0;
       !weekday_fits && rule.by_day[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i) {
    weekday_fits =
        WeekdayNumber(icalrecurrencetype_day_day_of_week(rule.by_day[i])) ==
        weekday;
  }
  return weekday_fits && In(rule.by_month, t.month, 12) &&
         In(rule.by_month_day, t.day,
            icaltime_days_in_month(t.month, t.year)) &&
         In(rule.by_hour, t.hour, 24) && In(rule.by_minute, t.minute, 60) &&
         In(rule.by_second, t.second, 61);
}

bool IsChange(const Event& event) {
  return icalcomponent_get_first_property(
             event.component, ICAL_RECURRENCEID_PROPERTY) != nullptr;
}

// When a version was made, for telling versions apart: 0 where it does not
// say.
std::int64_t MomentOf(icalcomponent* component, icalproperty_kind kind) {
  icalproperty* p = icalcomponent_get_first_property(component, kind);
  if (p == nullptr) {
    return 0;
  }
  icaltimetype t = icalproperty_get_datetime_with_component(p, component);
  if (!IsValid(t)) {
    return 0;
  }
  const icaltimezone* zone =
      t.zone != nullptr ? t.zone : icaltimezone_get_utc_timezone();
  return static_cast<std::int64_t>(
      icaltime_as_timet_with_zone(t, const_cast<icaltimezone*>(zone)));
}

// Of two versions of one UID the greater is the newer: the higher
// SEQUENCE, then the later LAST-MODIFIED, then the later DTSTAMP, then the
// later in the file.
using Version = std::tuple<int, std::int64_t, std::int64_t, std::size_t>;

Version VersionOf(const Event& event, std::size_t index) {
  return {icalcomponent_get_sequence(event.component),
          MomentOf(event.component, ICAL_LASTMODIFIED_PROPERTY),
          MomentOf(event.component, ICAL_DTSTAMP_PROPERTY), index};
}

// The occurrence a RECURRENCE-ID names, in the notation of the series'
// DTSTART (of UTC without one), so that two changes of one occurrence meet.
Stamp ChangedOccurrence(const Event& change, const icaltimetype* start) {
  icalproperty* id = icalcomponent_get_first_property(
      change.component, ICAL_RECURRENCEID_PROPERTY);
  icaltimetype t =
      icalproperty_get_datetime_with_component(id, change.component);
  if (start != nullptr) {
    t = InNotationOf(t, *start);
    if (start->is_date) {
      t.is_date = 1;
    }
  } else if (!t.is_date && !IsFloating(t)) {
    icaltimetype utc =
        icaltime_from_timet_with_zone(0, 0, icaltimezone_get_utc_timezone());
    t = InNotationOf(t, utc);
  }
  return StampOf(t);
}

constexpr std::size_t kNoSeries = static_cast<std::size_t>(-1);

// For each UID: its newest version without RECURRENCE-ID is the series
// (series_of names it for its changes); the other versions, the changes
// with a lower SEQUENCE than it and all but the newest change of one
// occurrence are not newest.
void PickVersions(const std::vector<Event>& events,
                  std::vector<std::size_t>& series_of,
                  std::vector<bool>& newest) {
  std::map<std::string, std::vector<std::size_t>> versions;
  for (std::size_t i = 0; i < events.size(); ++i) {
    const char* uid = icalcomponent_get_uid(events[i].component);
    if (uid != nullptr && *uid != '\0') {
      versions[uid].push_back(i);
    }
  }
  for (const auto& [uid, members] : versions) {
    std::size_t series = kNoSeries;
    for (std::size_t i : members) {
      if (!IsChange(events[i]) &&
          (series == kNoSeries ||
           VersionOf(events[series], series) < VersionOf(events[i], i))) {
        series = i;
      }
    }
    icaltimetype start{};
    if (series != kNoSeries) {
      start = icalcomponent_get_dtstart(events[series].component);
    }
    std::map<Stamp, std::size_t> changes;
    for (std::size_t i : members) {
      if (!IsChange(events[i])) {
        newest[i] = i == series;
        continue;
      }
      series_of[i] = series;
      if (series != kNoSeries &&
          icalcomponent_get_sequence(events[i].component) <
              icalcomponent_get_sequence(events[series].component)) {
        newest[i] = false;
        continue;
      }
      auto [at, first] = changes.emplace(
          ChangedOccurrence(events[i], series == kNoSeries ? nullptr : &start),
          i);
      if (!first) {
        std::size_t& other = at->second;
        bool later = VersionOf(events[other], other) < VersionOf(events[i], i);
        newest[later ? other : i] = false;
        if (later) {
          other = i;
        }
      }
    }
  }
}

class Reader {
 public:
  Reader(CalendarResult& result, const std::string& file, CalendarSpan span)
      : result_(result), file_(file), span_(span) {}

  void ReadCalendar(icalcomponent* calendar) {
    std::string name = XValue(calendar, "X-WR-CALNAME");
    bool birthdays = SummaryIsBirthday(name);
    std::vector<Event> events;
    for (icalcomponent* c =
             icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT);
         c != nullptr; c = icalcomponent_get_next_component(
                           calendar, ICAL_VEVENT_COMPONENT)) {
      const char* summary = icalcomponent_get_summary(c);
      events.push_back({c, std::atoi(XValue(c, kLineProperty).c_str()),
                        TextLine(summary == nullptr ? "" : summary),
                        birthdays});
    }
    // The newest version of a UID is its series; a RECURRENCE-ID event
    // replaces one occurrence of it, and one without its series is an
    // event of its own.
    std::vector<std::size_t> series_of(events.size(), kNoSeries);
    std::vector<bool> newest(events.size(), true);
    PickVersions(events, series_of, newest);
    std::vector<std::vector<const Event*>> overrides(events.size());
    std::vector<const Event*> alone;
    for (std::size_t i = 0; i < events.size(); ++i) {
      if (!newest[i]) {
        Skip(events[i], "replaced by a newer version");
      } else if (IsChange(events[i])) {
        if (series_of[i] == kNoSeries) {
          alone.push_back(&events[i]);
        } else {
          overrides[series_of[i]].push_back(&events[i]);
        }
      }
    }
    for (std::size_t i = 0; i < events.size(); ++i) {
      if (newest[i] && !IsChange(events[i])) {
        ReadEvent(events[i], overrides[i]);
      }
    }
    for (const Event* event : alone) {
      ReadEvent(*event, {});
    }
  }

 private:
  void Skip(const Event& event, std::string reason, std::string detail = {}) {
    result_.skips.push_back({{file_, event.line},
                             std::move(reason),
                             event.summary,
                             std::move(detail)});
  }

  // Why the event cannot be read, or empty: a date or rule that libical
  // could not parse (it drops the property and says so), no start.
  std::string Fault(const Event& event, std::string& detail) {
    for (icalproperty* p = icalcomponent_get_first_property(
             event.component, ICAL_XLICERROR_PROPERTY);
         p != nullptr; p = icalcomponent_get_next_property(
                           event.component, ICAL_XLICERROR_PROPERTY)) {
      const char* text = icalproperty_get_xlicerror(p);
      std::string_view message = text == nullptr ? "" : text;
      for (const char* name : {"DTSTART", "DTEND", "DURATION", "RRULE", "RDATE",
                               "EXDATE", "RECURRENCE-ID"}) {
        if (message.find(std::string(" in ") + name + " property") !=
            std::string_view::npos) {
          detail = OnOneLine(message);
          return "unreadable date or rule";
        }
      }
    }
    if (icalcomponent_get_first_property(event.component,
                                         ICAL_DTSTART_PROPERTY) == nullptr) {
      return "event without a start";
    }
    if (!IsValid(icalcomponent_get_dtstart(event.component))) {
      return "unreadable date or rule";
    }
    return {};
  }

  // Skips an event that cannot be read (see Fault), and says so.
  bool SkipUnreadable(const Event& event) {
    std::string detail;
    std::string fault = Fault(event, detail);
    if (fault.empty()) {
      return false;
    }
    Skip(event, fault, detail);
    return true;
  }

  // The event's days for an all-day event: DTEND (exclusive) or DURATION.
  std::int32_t Days(icalcomponent* component, const icaltimetype& start) {
    if (!start.is_date) {
      return 1;
    }
    std::int32_t days = 1;
    if (icalcomponent_get_first_property(component, ICAL_DTEND_PROPERTY) !=
        nullptr) {
      icaltimetype end = icalcomponent_get_dtend(component);
      if (!icaltime_is_null_time(end)) {
        icaltimetype from = start;
        from.is_date = 1;
        end.is_date = 1;
        // Whole days between, counted by stepping, capped.
        std::int32_t count = 0;
        while (icaltime_compare_date_only(from, end) < 0 &&
               count <= kMaxSpanDays) {
          icaltime_adjust(&from, 1, 0, 0, 0);
          ++count;
        }
        days = std::max<std::int32_t>(1, count);
      }
    } else if (icalcomponent_get_first_property(
                   component, ICAL_DURATION_PROPERTY) != nullptr) {
      icaldurationtype duration = icalcomponent_get_duration(component);
      if (!duration.is_neg) {
        std::int64_t whole = static_cast<std::int64_t>(duration.weeks) * 7 +
                             static_cast<std::int64_t>(duration.days);
        days = static_cast<std::int32_t>(
            std::clamp<std::int64_t>(whole, 1, kMaxSpanDays + 1));
      }
    }
    return days;
  }

  // 'R' for a timed event, and for an all-day one with an alarm of its own
  // (its owner asked to be reminded) unless it is a plain yearly one, which
  // keeps its kind and its first year: a birthday keeps its age.
  char KindOf(const Event& event, const icaltimetype& start,
              bool plain_yearly) {
    if (!start.is_date) {
      return 'R';
    }
    if (!plain_yearly &&
        icalcomponent_get_first_component(event.component,
                                          ICAL_VALARM_COMPONENT) != nullptr) {
      return 'R';
    }
    bool birthday = event.birthday_calendar ||
                    HasBirthdayCategory(event.component) ||
                    SummaryIsBirthday(event.summary);
    return birthday ? 'B' : 'S';
  }

  // The text of an event's lines: a birthday's name, "(no title)" for an
  // event without a summary, which still holds a day its owner planned.
  static std::string TextOf(const Event& event, char kind) {
    if (event.summary.empty()) {
      return "(no title)";
    }
    return kind == 'B' ? BirthdayName(event.summary) : event.summary;
  }

  bool InSpan(std::int32_t year) const {
    return year >= span_.first_year && year <= span_.last_year;
  }

  // What an event's own properties say, read once: where it starts, how
  // many days it lasts, its rules and the kind and text of its lines.
  struct Properties {
    icaltimetype start{};
    std::int32_t days = 1;
    std::vector<icalrecurrencetype> rules;
    std::vector<RuleNumbers> numbers;  // of each rule, from its own text
    bool has_rdate = false;
    bool has_exdate = false;
    char kind = 'S';
    std::string text;
    bool yearly = false;  // every rule is a yearly one
  };

  // A change of this and all later occurrences (RANGE=THISANDFUTURE): each
  // later occurrence, up to the next such change, moves as its own one
  // moved and takes its length, kind and text; none stays where it is
  // cancelled.
  struct LaterChange {
    const Event* change;
    Stamp from;          // the occurrence it changes, in the series' notation
    icaltimetype id;     // the same as a time
    icaltimetype start;  // its DTSTART, in the series' notation
    std::int32_t days;
    char kind;
    std::string text;
    bool cancelled;
  };

  // The changes of all later occurrences that can be read, in the order of
  // the occurrences they change.
  std::vector<LaterChange> FindLaterChanges(
      const Properties& series, const std::vector<const Event*>& changed) {
    std::vector<LaterChange> later;
    for (const Event* change : changed) {
      icalproperty* id = icalcomponent_get_first_property(
          change->component, ICAL_RECURRENCEID_PROPERTY);
      icalparameter* range =
          icalproperty_get_first_parameter(id, ICAL_RANGE_PARAMETER);
      std::string detail;
      if (range == nullptr ||
          icalparameter_get_range(range) != ICAL_RANGE_THISANDFUTURE ||
          !Fault(*change, detail).empty()) {
        continue;
      }
      icaltimetype at = InNotationOf(
          icalproperty_get_datetime_with_component(id, change->component),
          series.start);
      if (series.start.is_date) {
        at.is_date = 1;
      }
      icaltimetype start = InNotationOf(
          icalcomponent_get_dtstart(change->component), series.start);
      const std::int32_t days = Days(change->component, start);
      if (!IsValid(at) || days > kMaxSpanDays) {
        continue;
      }
      const char kind = KindOf(*change, start, false);
      later.push_back({change, StampOf(at), at, start, days, kind,
                       TextOf(*change, kind),
                       icalcomponent_get_status(change->component) ==
                           ICAL_STATUS_CANCELLED});
    }
    std::stable_sort(later.begin(), later.end(),
                     [](const LaterChange& a, const LaterChange& b) {
                       return a.from < b.from;
                     });
    return later;
  }

  void ReadEvent(const Event& event, const std::vector<const Event*>& changed) {
    Properties properties;
    if (!ReadProperties(event, changed, properties)) {
      return;
    }
    if (IsEveryYear(properties, changed)) {
      WriteEveryYear(event, properties);
      return;
    }
    if (span_.first_year == 0) {
      Skip(event, properties.rules.empty() && !properties.has_rdate
                      ? "one year only"
                      : "recurring rule");
      return;
    }
    std::vector<LaterChange> later = FindLaterChanges(properties, changed);
    std::vector<icaltimetype> occurrences;
    if (!FindOccurrences(event, properties, later, changed, occurrences)) {
      return;
    }
    PlaceOccurrences(event, properties, later, occurrences, changed);
  }

  // Reads the properties, or skips the event and says false.
  bool ReadProperties(const Event& event,
                      const std::vector<const Event*>& changed,
                      Properties& properties) {
    if (SkipUnreadable(event)) {
      return false;
    }
    if (icalcomponent_get_status(event.component) == ICAL_STATUS_CANCELLED) {
      Skip(event, "cancelled");
      return false;
    }
    properties.start = icalcomponent_get_dtstart(event.component);
    properties.days = Days(event.component, properties.start);
    if (properties.days > kMaxSpanDays) {
      Skip(event, "longer than a year");
      return false;
    }
    for (icalproperty* p = icalcomponent_get_first_property(
             event.component, ICAL_RRULE_PROPERTY);
         p != nullptr; p = icalcomponent_get_next_property(
                           event.component, ICAL_RRULE_PROPERTY)) {
      properties.rules.push_back(icalproperty_get_rrule(p));
    }
    for (icalproperty* p =
             icalcomponent_get_first_property(event.component, ICAL_X_PROPERTY);
         p != nullptr; p = icalcomponent_get_next_property(event.component,
                                                           ICAL_X_PROPERTY)) {
      const char* name = icalproperty_get_x_name(p);
      const char* value = icalproperty_get_x(p);
      if (name != nullptr && std::strcmp(name, kRuleProperty) == 0) {
        properties.numbers.push_back(NumbersOf(value == nullptr ? "" : value));
      }
    }
    // The numbers as the rules' own, where libical kept every rule.
    properties.numbers.resize(properties.rules.size());
    properties.has_rdate = icalcomponent_get_first_property(
                               event.component, ICAL_RDATE_PROPERTY) != nullptr;
    properties.has_exdate =
        icalcomponent_get_first_property(event.component,
                                         ICAL_EXDATE_PROPERTY) != nullptr;
    properties.kind =
        KindOf(event, properties.start, IsPlainYearly(properties, changed));
    properties.text = TextOf(event, properties.kind);
    properties.yearly = !properties.rules.empty() &&
                        std::all_of(properties.rules.begin(),
                                    properties.rules.end(), [](const auto& r) {
                                      return r.freq == ICAL_YEARLY_RECURRENCE;
                                    });
    return true;
  }

  // Whether the event is one line for every year: a plain yearly one that
  // begins no later than the span.
  bool IsEveryYear(const Properties& properties,
                   const std::vector<const Event*>& changed) const {
    return IsPlainYearly(properties, changed) &&
           (span_.first_year == 0 || properties.start.year <= span_.first_year);
  }

  // Whether the event is an all-day one of one day that recurs every year
  // with nothing else to its rule.
  static bool IsPlainYearly(const Properties& properties,
                            const std::vector<const Event*>& changed) {
    const icaltimetype& start = properties.start;
    if (!start.is_date || properties.days != 1 ||
        properties.rules.size() != 1 || properties.has_rdate ||
        properties.has_exdate || !changed.empty()) {
      return false;
    }
    const icalrecurrencetype& r = properties.rules.front();
    return r.freq == ICAL_YEARLY_RECURRENCE && r.interval <= 1 &&
           KeepsNumbers(r, properties.numbers.front()) && r.count == 0 &&
           icaltime_is_null_time(r.until) && r.rscale == nullptr &&
           Unused(r.by_second) && Unused(r.by_minute) && Unused(r.by_hour) &&
           Unused(r.by_day) && Unused(r.by_year_day) && Unused(r.by_week_no) &&
           Unused(r.by_set_pos) &&
           (Unused(r.by_month) || Only(r.by_month, start.month)) &&
           // BYMONTHDAY without BYMONTH is that day of every month.
           (Unused(r.by_month_day) ||
            (Only(r.by_month_day, start.day) && !Unused(r.by_month)));
  }

  void WriteEveryYear(const Event& event, const Properties& properties) {
    ImportEntry entry;
    entry.rule = DateRule::kFixedDay;
    entry.kind = properties.kind;
    entry.year = properties.start.year;
    entry.month = properties.start.month;
    entry.day = properties.start.day;
    entry.text = properties.text;
    entry.source = {file_, event.line};
    result_.entries.push_back(std::move(entry));
  }

  // The occurrences around the span, in the DTSTART's notation, each once:
  // DTSTART, the rules' dates and the RDATEs, less the EXDATEs and the
  // occurrences that RECURRENCE-ID events replace. Skips the event and
  // says false where they cannot be found.
  bool FindOccurrences(const Event& event, const Properties& properties,
                       const std::vector<LaterChange>& later,
                       const std::vector<const Event*>& changed,
                       std::vector<icaltimetype>& occurrences) {
    std::vector<icaltimetype> found;
    // DTSTART is always the first occurrence, even where the rule would
    // not give it (the last day of each month from the 18th).
    found.push_back(properties.start);
    std::vector<icaltimetype> removed;
    if (!FollowRules(event, properties, later, found) ||
        !AddRecurrenceDates(event, properties.start, found)) {
      return false;
    }
    FindRemoved(event, properties.start, changed, removed);
    std::set<Stamp> seen;
    for (const icaltimetype& at : found) {
      Stamp stamp = StampOf(at);
      if (seen.count(stamp) != 0 || std::any_of(removed.begin(), removed.end(),
                                                [&](const icaltimetype& r) {
                                                  return Matches(r, stamp);
                                                })) {
        continue;
      }
      seen.insert(stamp);
      occurrences.push_back(at);
    }
    return true;
  }

  // The dates of the rules from the first day an occurrence can reach the
  // span from to the last.
  bool FollowRules(const Event& event, const Properties& properties,
                   const std::vector<LaterChange>& later,
                   std::vector<icaltimetype>& occurrences) {
    // An occurrence of several days reaches into the span from before it,
    // and a change of all later ones can move them into it from either
    // side.
    std::int32_t lead = kMarginDays + properties.days - 1;
    std::int32_t trail = kMarginDays;
    for (const LaterChange& change : later) {
      const std::int32_t shift = ShiftDays(change);
      lead = std::max(lead, kMarginDays + change.days + std::max(shift, 0));
      trail = std::max(trail, kMarginDays + 1 + std::max(-shift, 0));
    }
    // More distinct occurrences than days between the margins means more
    // than one a day: an hourly rule would bury every other entry of the
    // day. A daily one fits, however long it runs.
    std::size_t limit = static_cast<std::size_t>(lead + trail);
    for (std::int32_t year = span_.first_year; year <= span_.last_year;
         ++year) {
      limit += static_cast<std::size_t>(icaltime_days_in_year(year));
    }
    std::set<Stamp> followed;
    for (std::size_t i = 0; i < properties.rules.size(); ++i) {
      if (!FollowRule(event, properties.rules[i], properties.numbers[i],
                      properties.start, {lead, trail, limit}, followed,
                      occurrences)) {
        return false;
      }
    }
    return true;
  }

  // Where a rule is followed: from `lead` days before the span to `trail`
  // days after it, in the event's notation (with a day's margin for a UTC
  // time placed on a local date).
  struct Window {
    CivilDate first_day, last_day;
    Stamp first, last;
  };

  Window WindowOf(std::int32_t lead, std::int32_t trail) const {
    Window window;
    window.first_day = AddDays({span_.first_year, 1, 1}, -lead);
    window.last_day = AddDays({span_.last_year + 1, 1, 1}, trail - 1);
    window.first = {window.first_day.year,
                    window.first_day.month,
                    window.first_day.day,
                    0,
                    0,
                    0};
    window.last = {window.last_day.year,
                   window.last_day.month,
                   window.last_day.day,
                   23,
                   59,
                   60};
    return window;
  }

  // The days a rule is followed through around the span, and the most
  // occurrences it may have there.
  struct Reach {
    std::int32_t lead, trail;
    std::size_t limit;
  };

  // One rule's dates within the window. A rule of whole days in a form
  // libical gets wrong, with numbers libical does not keep, or with a
  // COUNT from a DTSTART the rule does not give, is followed by
  // rule_days; any other by libical, each date it gives checked against
  // the rule, and where one does not fit, a rule of whole days is followed
  // by rule_days after all and any other skipped.
  bool FollowRule(const Event& event, const icalrecurrencetype& rule,
                  const RuleNumbers& numbers, const icaltimetype& start,
                  const Reach& reach, std::set<Stamp>& followed,
                  std::vector<icaltimetype>& occurrences) {
    const Window window = WindowOf(reach.lead, reach.trail);
    bool of_times = false;
    std::optional<DayRule> days = DayRuleOf(rule, of_times);
    const bool kept = KeepsNumbers(rule, numbers);
    if ((!days || of_times) && !kept) {
      Skip(event, "rule libical follows wrongly", numbers.text);
      return false;
    }
    if (days && of_times) {
      // Times rule_days does not reckon: libical's, where it gets them
      // right.
      if (LibicalErrsOn(*days)) {
        SkipWrongRule(event, rule);
        return false;
      }
      days.reset();
    }
    bool own = days && (!kept || LibicalErrsOn(*days) ||
                        (days->count != 0 &&
                         !RuleGives(*days, {start.year, start.month, start.day},
                                    {start.year, start.month, start.day})));
    if (days && !kept) {
      // Any interval past the days of every year reckoned gives none.
      constexpr std::int64_t kMostDays = 4000000;
      days->interval = static_cast<std::int32_t>(
          std::clamp<std::int64_t>(numbers.interval.value_or(1), 1, kMostDays));
      days->count = static_cast<std::int32_t>(std::min<std::int64_t>(
          numbers.count.value_or(0), std::numeric_limits<std::int32_t>::max()));
    }
    std::unique_ptr<icalrecur_iterator, IteratorFree> iterator;
    if (!own) {
      iterator.reset(icalrecur_iterator_new(rule, start));
    }
    if (iterator == nullptr && !days) {
      Skip(event, "unreadable date or rule", "a rule libical cannot follow");
      return false;
    }
    std::vector<icaltimetype> dates;
    if (iterator != nullptr && !FollowLibical(event, rule, start, days, window,
                                              iterator.get(), dates)) {
      return false;
    }
    if (iterator == nullptr) {
      FollowOwn(*days, rule, start, window, dates);
    }
    for (const icaltimetype& next : dates) {
      occurrences.push_back(next);
      followed.insert(StampOf(next));
      if (followed.size() > reach.limit) {
        Skip(event, "recurs more often than daily");
        return false;
      }
    }
    return true;
  }

  // libical's dates; false with the event skipped where it cannot follow
  // the rule. A date that does not fit a rule of whole days brings
  // rule_days' dates instead.
  bool FollowLibical(const Event& event, const icalrecurrencetype& rule,
                     const icaltimetype& start,
                     const std::optional<DayRule>& days, const Window& window,
                     icalrecur_iterator* iterator,
                     std::vector<icaltimetype>& dates) {
    icaltimetype from = start;
    from.year = window.first_day.year;
    from.month = window.first_day.month;
    from.day = window.first_day.day;
    if (rule.count == 0 && icaltime_compare(start, from) < 0) {
      icalrecur_iterator_set_start(iterator, from);
    }
    const CivilDate first = {start.year, start.month, start.day};
    // libical's COUNT leaves out a DTSTART the rule does not give, which
    // is the first occurrence all the same and the first counted.
    const bool start_counted =
        rule.count != 0 && !days && !TimeFits(rule, start, start);
    std::int32_t counted = 1;
    std::int32_t steps = 0;
    for (;;) {
      icaltimetype next = icalrecur_iterator_next(iterator);
      if (icaltime_is_null_time(next) || window.last < StampOf(next)) {
        return true;
      }
      if (++steps > kMaxIteratorSteps) {
        Skip(event, "rule too slow to follow");
        return false;
      }
      if (start_counted && !Matches(next, StampOf(start)) &&
          ++counted > rule.count) {
        return true;
      }
      if (StampOf(next) < window.first) {
        continue;
      }
      if (days && !RuleGives(*days, first, {next.year, next.month, next.day})) {
        dates.clear();
        FollowOwn(*days, rule, start, window, dates);
        return true;
      }
      if (!days && !TimeFits(rule, start, next)) {
        SkipWrongRule(event, rule);
        return false;
      }
      dates.push_back(next);
    }
  }

  void SkipWrongRule(const Event& event, const icalrecurrencetype& rule) {
    icalrecurrencetype copy = rule;
    char* text = icalrecurrencetype_as_string_r(&copy);
    Skip(event, "rule libical follows wrongly", text == nullptr ? "" : text);
    std::free(text);
  }

  // rule_days' dates of a rule of whole days, at DTSTART's time of day.
  static void FollowOwn(const DayRule& days, const icalrecurrencetype& rule,
                        const icaltimetype& start, const Window& window,
                        std::vector<icaltimetype>& dates) {
    const bool until = !icaltime_is_null_time(rule.until);
    icaltimetype end = until ? InNotationOf(rule.until, start) : start;
    RuleDays following(days, {start.year, start.month, start.day});
    following.SkipTo(window.first_day);  // a rule with COUNT is not skipped
    while (std::optional<CivilDate> day = following.Next(window.last_day)) {
      icaltimetype next = start;
      next.year = day->year;
      next.month = day->month;
      next.day = day->day;
      const Stamp stamp = StampOf(next);
      if (until && (end.is_date || start.is_date
                        ? std::tie(next.year, next.month, next.day) >
                              std::tie(end.year, end.month, end.day)
                        : StampOf(end) < stamp)) {
        return;
      }
      if (!(stamp < window.first)) {
        dates.push_back(next);
      }
    }
  }

  // The RDATEs, in the DTSTART's notation.
  bool AddRecurrenceDates(const Event& event, const icaltimetype& start,
                          std::vector<icaltimetype>& occurrences) {
    for (icalproperty* p = icalcomponent_get_first_property(
             event.component, ICAL_RDATE_PROPERTY);
         p != nullptr; p = icalcomponent_get_next_property(
                           event.component, ICAL_RDATE_PROPERTY)) {
      icaldatetimeperiodtype rdate = icalproperty_get_rdate(p);
      icaltimetype t =
          icaltime_is_null_time(rdate.time) ? rdate.period.start : rdate.time;
      if (!IsValid(t)) {
        Skip(event, "unreadable date or rule", "an RDATE that names no day");
        return false;
      }
      if (t.zone == nullptr && !icaltime_is_utc(t) && !t.is_date) {
        icalparameter* tzid =
            icalproperty_get_first_parameter(p, ICAL_TZID_PARAMETER);
        if (tzid != nullptr && !icaltime_is_null_time(rdate.time)) {
          t = icalproperty_get_datetime_with_component(p, event.component);
        } else if (tzid != nullptr) {
          // A period's start keeps its TZID only as the parameter.
          t.zone = ZoneNamed(event.component, icalparameter_get_tzid(tzid));
        }
      }
      if (start.is_date) {
        t.is_date = 1;
      }
      occurrences.push_back(InNotationOf(t, start));
    }
    return true;
  }

  // The EXDATEs and the occurrences that RECURRENCE-ID events replace.
  void FindRemoved(const Event& event, const icaltimetype& start,
                   const std::vector<const Event*>& changed,
                   std::vector<icaltimetype>& removed) {
    for (icalproperty* p = icalcomponent_get_first_property(
             event.component, ICAL_EXDATE_PROPERTY);
         p != nullptr; p = icalcomponent_get_next_property(
                           event.component, ICAL_EXDATE_PROPERTY)) {
      removed.push_back(InNotationOf(
          icalproperty_get_datetime_with_component(p, event.component), start));
    }
    for (const Event* other : changed) {
      icalproperty* id = icalcomponent_get_first_property(
          other->component, ICAL_RECURRENCEID_PROPERTY);
      removed.push_back(InNotationOf(
          icalproperty_get_datetime_with_component(id, other->component),
          start));
    }
  }

  // Writes each occurrence and each RECURRENCE-ID event in its year.
  // An occurrence after a change of all later ones is as that change
  // makes it, or gone with a cancelled one.
  void PlaceOccurrences(const Event& event, const Properties& properties,
                        const std::vector<LaterChange>& later,
                        const std::vector<icaltimetype>& occurrences,
                        const std::vector<const Event*>& changed) {
    bool any = false;
    for (const icaltimetype& at : occurrences) {
      const Stamp stamp = StampOf(at);
      auto after = std::find_if(
          later.rbegin(), later.rend(),
          [&](const LaterChange& change) { return change.from < stamp; });
      if (after == later.rend()) {
        any |= Emit(event, at, properties.days, properties.kind,
                    properties.text, properties.start.year, properties.yearly);
      } else if (!after->cancelled) {
        any |=
            Emit(*after->change, Shifted(at, *after), after->days, after->kind,
                 after->text, properties.start.year, properties.yearly);
      }
    }
    for (const Event* other : changed) {
      any |= PlaceChange(*other, properties);
    }
    if (!any) {
      Skip(event, "no date within the years imported");
    }
  }

  // Whole days a change of all later occurrences moves them by, rounded
  // away from none.
  static std::int32_t ShiftDays(const LaterChange& change) {
    const std::int64_t seconds =
        WallSeconds(change.start) - WallSeconds(change.id);
    return static_cast<std::int32_t>((seconds + (seconds > 0   ? 86399
                                                 : seconds < 0 ? -86399
                                                               : 0)) /
                                     86400);
  }

  // An occurrence after a change of all later ones, moved as the change
  // moved its own: by the same wall-clock time, or, where a date is on
  // either side, by the same days to the change's time of day.
  static icaltimetype Shifted(icaltimetype at, const LaterChange& change) {
    if (!at.is_date && !change.id.is_date && !change.start.is_date) {
      const std::int64_t seconds =
          WallSeconds(change.start) - WallSeconds(change.id);
      icaltime_adjust(&at, static_cast<int>(seconds / 86400), 0, 0,
                      static_cast<int>(seconds % 86400));
      return at;
    }
    const CivilDate day = AddDays(
        {at.year, at.month, at.day},
        DayCount(change.start.year, change.start.month, change.start.day) -
            DayCount(change.id.year, change.id.month, change.id.day));
    icaltimetype moved = change.start;
    moved.year = day.year;
    moved.month = day.month;
    moved.day = day.day;
    return moved;
  }

  // Writes a RECURRENCE-ID event on its own dates, or skips it.
  bool PlaceChange(const Event& change, const Properties& series) {
    if (SkipUnreadable(change)) {
      return false;
    }
    if (icalcomponent_get_status(change.component) == ICAL_STATUS_CANCELLED) {
      return false;  // an occurrence called off: gone, as it should be
    }
    icaltimetype start = icalcomponent_get_dtstart(change.component);
    // A changed occurrence has alarms of its own, or none; the series it
    // belongs to is no plain yearly one.
    char kind = KindOf(change, start, false);
    std::string text = TextOf(change, kind);
    std::int32_t days = Days(change.component, start);
    if (days > kMaxSpanDays) {
      Skip(change, "longer than a year");
      return false;
    }
    return Emit(change, start, days, kind, text, series.start.year,
                series.yearly);
  }

  // Writes the days of one occurrence that fall within the span, each day
  // of a long one saying which it is, as agendas show them.
  bool Emit(const Event& event, icaltimetype at, std::int32_t days, char kind,
            const std::string& text, std::int32_t first_year, bool yearly) {
    bool any = false;
    for (std::int32_t i = 0; i < days; ++i) {
      const std::string day = days == 1
                                  ? std::string()
                                  : " (day " + std::to_string(i + 1) + " of " +
                                        std::to_string(days) + ")";
      Placed placed = Place(at);
      if (InSpan(placed.year)) {
        ImportEntry entry;
        entry.rule = DateRule::kOneYearOnly;
        entry.kind = kind;
        entry.date_year = placed.year;
        entry.month = placed.month;
        entry.day = placed.day;
        if (placed.minutes >= 0) {
          entry.time = TimeOfDay{placed.minutes / 60, placed.minutes % 60};
        }
        // A reminder's year field is the one year it shows in.
        entry.year = kind == 'R' ? placed.year : yearly ? first_year : 0;
        entry.text = text + day;
        entry.source = {file_, event.line};
        result_.entries.push_back(std::move(entry));
        any = true;
      }
      icaltime_adjust(&at, 1, 0, 0, 0);
    }
    return any;
  }

  CalendarResult& result_;
  const std::string& file_;
  CalendarSpan span_;
};

}  // namespace

bool SummaryIsBirthday(std::string_view summary) {
  constexpr std::string_view kWord = "birthday";
  for (std::size_t i = 0; i + kWord.size() <= summary.size(); ++i) {
    if ((i == 0 || !IsLetter(summary[i - 1])) &&
        StartsWithIgnoringCase(summary.substr(i), kWord)) {
      return true;
    }
  }
  return false;
}

std::string BirthdayName(std::string_view summary) {
  for (std::string_view suffix : {"'s birthday", "\xE2\x80\x99s birthday"}) {
    if (summary.size() > suffix.size() &&
        StartsWithIgnoringCase(summary.substr(summary.size() - suffix.size()),
                               suffix)) {
      return std::string(
          StripAsciiBlanks(summary.substr(0, summary.size() - suffix.size())));
    }
  }
  return std::string(summary);
}

CalendarResult ReadICalendar(std::string_view data, const std::string& file,
                             CalendarSpan span) {
  CalendarResult result;
  Prepared prepared = Prepare(SkipByteOrderMark(data));
  result.events = prepared.events;
  result.skips = std::move(prepared.skips);
  result.notes = std::move(prepared.notes);
  for (CalendarSkip& skip : result.skips) {
    skip.source.file = file;
  }
  for (CalendarNote& note : result.notes) {
    note.source.file = file;
  }
  if (span.first_year != 0 && span.last_year < span.first_year) {
    span.last_year = span.first_year;
  }
  CaughtStreams caught;
  icalerror_set_errors_are_fatal(0);
  icalerror_clear_errno();
  std::unique_ptr<icalcomponent, ComponentFree> root(
      icalparser_parse_string(prepared.text.c_str()));
  if (root != nullptr) {
    Reader reader(result, file, span);
    if (icalcomponent_isa(root.get()) == ICAL_VCALENDAR_COMPONENT) {
      reader.ReadCalendar(root.get());
    } else {
      for (icalcomponent* c = icalcomponent_get_first_component(
               root.get(), ICAL_VCALENDAR_COMPONENT);
           c != nullptr; c = icalcomponent_get_next_component(
                             root.get(), ICAL_VCALENDAR_COMPONENT)) {
        reader.ReadCalendar(c);
      }
    }
  }
  root.reset();
  icalerror_clear_errno();
  for (std::string& line : caught.Finish()) {
    result.notes.push_back({{file, 0}, "libical: " + line});
  }
  return result;
}

}  // namespace orvo
