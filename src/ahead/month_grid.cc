#include "ahead/month_grid.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ahead/ahead.h"
#include "dates/moving_days.h"
#include "dates/names.h"
#include "text/visible.h"

namespace orvo {
namespace {

// cal's grid is seven columns of two characters with one blank between.
constexpr std::size_t kGridWidth = 7 * 3 - 1;

constexpr const char* kWeekdayHeads[] = {"Su", "Mo", "Tu", "We",
                                         "Th", "Fr", "Sa"};

// The SGR sequences: bold for a day with entries, reverse video for today
// as cal shows it, each switched off on its own.
constexpr const char kBold[] = "\x1b[1m";
constexpr const char kBoldOff[] = "\x1b[22m";
constexpr const char kReverse[] = "\x1b[7m";
constexpr const char kReverseOff[] = "\x1b[27m";

void TrimBlanks(std::string& line) {
  while (!line.empty() && line.back() == ' ') {
    line.pop_back();
  }
}

}  // namespace

std::string FormatGridMonth(const GridMonth& m) {
  char text[24];
  std::snprintf(text, sizeof text, "%s%04d-%02d", m.year < 0 ? "-" : "",
                m.year < 0 ? -m.year : m.year, m.month);
  return text;
}

std::optional<GridMonth> ParseGridMonth(std::string_view text) {
  if (text.size() != 7 || text[4] != '-') {
    return std::nullopt;
  }
  std::int32_t values[2] = {0, 0};
  std::size_t at = 0;
  for (std::int32_t& value : values) {
    const std::size_t end = at == 0 ? 4 : 7;
    for (; at < end; ++at) {
      if (text[at] < '0' || text[at] > '9') {
        return std::nullopt;
      }
      value = value * 10 + (text[at] - '0');
    }
    ++at;  // the '-'
  }
  if (values[1] < 1 || values[1] > 12) {
    return std::nullopt;
  }
  return GridMonth{values[0], values[1]};
}

bool IsGridMonth(const GridMonth& m) {
  return m.year >= kFirstGridYear && m.year <= kLastGridYear && m.month >= 1 &&
         m.month <= 12;
}

std::vector<std::string> MonthGridLines(const GridMonth& m,
                                        std::int32_t first_weekday,
                                        const GridMarks& marks) {
  std::vector<std::string> lines;
  const std::string title =
      std::string(MonthNames[m.month - 1]) + " " + std::to_string(m.year);
  lines.push_back(std::string((kGridWidth - title.size()) / 2, ' ') + title);
  std::string header;
  for (std::int32_t i = 0; i < 7; ++i) {
    header += kWeekdayHeads[(first_weekday + i) % 7];
    header += ' ';
  }
  TrimBlanks(header);
  lines.push_back(header);

  const std::int32_t length = MonthLength(m.year, m.month);
  const std::int32_t lead =
      (WeekdayOf(CivilDate{m.year, m.month, 1}) - first_weekday + 7) % 7;
  std::string row(static_cast<std::size_t>(lead) * 3, ' ');
  for (std::int32_t day = 1; day <= length; ++day) {
    const bool bold =
        marks.escapes &&
        static_cast<std::size_t>(day) <= marks.with_entries.size() &&
        marks.with_entries[static_cast<std::size_t>(day - 1)];
    const bool reverse = marks.escapes && day == marks.today;
    const char cell[3] = {day < 10 ? ' ' : static_cast<char>('0' + day / 10),
                          static_cast<char>('0' + day % 10), '\0'};
    row += bold ? kBold : "";
    row += reverse ? kReverse : "";
    row += cell;
    row += reverse ? kReverseOff : "";
    row += bold ? kBoldOff : "";
    row += ' ';
    if ((lead + day) % 7 == 0 || day == length) {
      TrimBlanks(row);
      lines.push_back(row);
      row.clear();
    }
  }
  return lines;
}

Span MonthSpan(const GridMonth& m, const CivilDate& today) {
  // Counted a day at a time, by orvo's own rules also for the days before
  // the grid's years that -t may take as today.
  const auto days_between = [](CivilDate from, const CivilDate& to) {
    std::int32_t days = 0;
    for (; IsBefore(from, to); from = NextDay(from)) {
      ++days;
    }
    return days;
  };
  const CivilDate first{m.year, m.month, 1};
  Span span{0, 0, true};
  span.back = IsBefore(today, first) ? -days_between(today, first)
                                     : days_between(first, today);
  // The offset of the month's last day.
  span.ahead = MonthLength(m.year, m.month) - 1 - span.back;
  return span;
}

void PrintMonth(const std::vector<AheadLibrary>& libraries,
                const CivilDate& today, const GridMonth& m,
                std::int32_t first_weekday, LeapDay leap_day) {
  const char* const no_color = std::getenv("NO_COLOR");
  GridMarks marks;
  marks.escapes =
      TakesTextAttributes(stdout) &&
      (no_color == nullptr || no_color[0] == '\0');
  marks.today = today.year == m.year && today.month == m.month ? today.day : 0;
  PrintSpan(libraries, today, MonthSpan(m, today), leap_day,
            Missed{Missed::Kind::kNone, 0, std::nullopt},
            [&](const std::vector<bool>& with_entries) {
              marks.with_entries = with_entries;
              for (const std::string& line :
                   MonthGridLines(m, first_weekday, marks)) {
                std::fputs(line.c_str(), stdout);
                std::putchar('\n');
              }
            });
}

}  // namespace orvo
