#include "ahead/ahead_report.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "dates/gregorian.h"
#include "events/database.h"
#include "events/dir_scan.h"
#include "events/discovery.h"
#include "events/report.h"
#include "lls/lls.h"
#include "settings/settings.h"
#include "text/visible.h"

namespace orvo {
namespace {

// Entries sit two columns in under their day's heading; the lines that
// continue an entry two further in, or under the text after a year.
constexpr std::int32_t kEntryIndent = 2;
constexpr std::int32_t kUndatedIndent = kEntryIndent + 2;

// Takes every record out of EventList, in list order, and empties it.
std::vector<DayEntry> TakeEvents() {
  std::vector<DayEntry> entries;
  if (ListFirst(EventList) != 0) {
    do {
      EventRecord record;
      ListGet(EventList, &record);
      entries.push_back(DayEntry{record.year, record.kind, record.text, false});
    } while (ListNext(EventList) != 0);
  }
  ClearEvents();
  return entries;
}

bool IsFolder(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_directory(path, error);
}

// The order of the report within a group: CompareEvents, which orvo sorts
// by, with records that compare equal in the reverse of their reading
// order, as orvo's sort leaves them.
void SortAsOrvoDoes(std::vector<DayEntry>& entries) {
  std::reverse(entries.begin(), entries.end());
  std::stable_sort(entries.begin(), entries.end(),
                   [](const DayEntry& a, const DayEntry& b) {
                     // CompareEvents reads the texts only.
                     const EventRecord listed{
                         a.year, a.kind, const_cast<char*>(a.text.c_str())};
                     const EventRecord incoming{
                         b.year, b.kind, const_cast<char*>(b.text.c_str())};
                     return CompareEvents(incoming, listed) < 0;
                   });
  // Birthdays, then reminders, then events, as orvo prints its groups.
  std::stable_sort(
      entries.begin(), entries.end(),
      [](const DayEntry& a, const DayEntry& b) { return a.kind > b.kind; });
}

// 29 February's birthdays of the plain libraries, for a day of a common
// year, less those that a year folder of that year already holds on 1 March.
std::vector<DayEntry> LeapDayBirthdays(
    const std::vector<AheadLibrary>& libraries, const CivilDate& d) {
  const std::int32_t weekday = WeekdayOf(d);
  std::vector<DayEntry> found;
  for (const AheadLibrary& library : libraries) {
    SearchLibrary(
        library.search.c_str(),
        SearchDay{kLeapLookupYear, 2, 29, weekday, true, false, false});
  }
  found = TakeEvents();
  if (found.empty()) {
    return found;
  }
  std::set<std::pair<std::int32_t, std::string>> copied;
  const CivilDate march_first{d.year, 3, 1};
  for (const AheadLibrary& library : libraries) {
    const std::string year_folder = YearFolder(library, d.year);
    if (year_folder.empty() || !IsFolder(year_folder)) {
      continue;
    }
    SearchLibrary(
        year_folder.c_str(),
        SearchDay{d.year, 3, 1, WeekdayOf(march_first), true, false, false});
    for (DayEntry& entry : TakeEvents()) {
      copied.emplace(entry.year, std::move(entry.text));
    }
  }
  std::erase_if(found, [&](const DayEntry& entry) {
    return copied.count({entry.year, entry.text}) != 0;
  });
  return found;
}

// Opens the days missed since the last run: since when, with its year, or
// that the days shown are only the last of them.
void PrintMissedHeading(const Missed& since) {
  if (!since.last) {
    return;
  }
  if (since.kind == Missed::Kind::kCut) {
    std::printf(
        "\nThe last run was on %s, more than %d days ago;\n"
        "shown are the last %d days.\n",
        DayHeading(*since.last).c_str(), kMaxMissedDays, kMaxMissedDays);
  } else {
    std::printf("\nSince your last run on %s:\n",
                DayHeading(*since.last).c_str());
  }
}

bool EndsInSeparator(const std::string& name) {
  const char last = name.back();
  return last == kHostPathStyle.separator ||
         (kHostPathStyle.has_drives && (last == '/' || last == ':'));
}

}  // namespace

std::optional<AheadLibrary> OpenLibrary(const std::string& name) {
  namespace fs = std::filesystem;
  std::error_code error;
  if (fs::is_directory(name, error)) {
    const std::string folder =
        EndsInSeparator(name) ? name : name + kHostPathStyle.separator;
    fs::directory_iterator listing(folder, error);
    if (error) {
      ReportError("cannot read %s: %s", ShownName(stderr, name).c_str(),
                  error.message().c_str());
      return std::nullopt;
    }
    return AheadLibrary{folder, folder};
  }
  const PathParts parts = SplitPath(name);
  const std::string last = parts.base_name + parts.extension;
  const bool pattern = last.find_first_of("*?") != std::string::npos;
  if (!pattern && !fs::exists(name, error)) {
    ReportError("no such library: %s", ShownName(stderr, name).c_str());
    return std::nullopt;
  }
  const std::string folder = parts.drive + parts.directory;
  fs::directory_iterator listing(folder.empty() ? std::string(".") : folder,
                                 error);
  if (error) {
    ReportError("cannot read %s: %s",
                ShownName(stderr, folder.empty() ? name : folder).c_str(),
                error.message().c_str());
    return std::nullopt;
  }
  return AheadLibrary{name, std::string()};
}

std::string YearFolder(const AheadLibrary& library, std::int32_t year) {
  if (library.folder.empty() || year < 1) {
    return std::string();
  }
  // Named as orvo-import --years names them: the year's digits.
  return library.folder + std::to_string(year) + kHostPathStyle.separator;
}

std::vector<DayEntry> EntriesOn(const std::vector<AheadLibrary>& libraries,
                                const CivilDate& d, LeapDay leap_day) {
  ClearEvents();
  const SearchDay day{d.year, d.month, d.day, WeekdayOf(d), true, true, true};
  for (const AheadLibrary& library : libraries) {
    SearchLibrary(library.search.c_str(), day);
    const std::string year_folder = YearFolder(library, d.year);
    if (!year_folder.empty() && IsFolder(year_folder)) {
      SearchLibrary(year_folder.c_str(), day);
    }
  }
  std::vector<DayEntry> entries = TakeEvents();
  if (ShowsLeapDayBirthdays(d, leap_day)) {
    for (DayEntry& entry : LeapDayBirthdays(libraries, d)) {
      entry.moved = true;
      entries.push_back(std::move(entry));
    }
  }
  SortAsOrvoDoes(entries);
  return entries;
}

EntryLine AheadLine(const DayEntry& entry, const CivilDate& d,
                    std::int32_t offset) {
  if (entry.kind == kReminderGroup) {
    return EntryLine{std::string(), JoinNote(entry.text, DaysNote(offset))};
  }
  if (entry.kind == kBirthdayGroup && entry.year != 0) {
    const std::string age = AgeNote(
        entry.year, d.year, offset < 0 ? Tense::kPast : Tense::kComing);
    if (!age.empty()) {
      return EntryLine{std::string(), JoinNote(entry.text, age)};
    }
  }
  if (entry.year == 0) {
    return EntryLine{std::string(), JoinNote(entry.text, "")};
  }
  // An event, or a birthday of someone not born yet on the day: its year, as
  // orvo shows it.
  char prefix[24];
  std::snprintf(prefix, sizeof prefix, "In %4i ", entry.year);
  return EntryLine{prefix, JoinNote(entry.text, "")};
}

void PrintDay(const CivilDate& d, std::int32_t offset,
              const std::vector<DayEntry>& entries) {
  std::printf("\n%s\n", DayHeading(d).c_str());
  for (const DayEntry& entry : entries) {
    EntryLine line = AheadLine(entry, d, offset);
    std::printf("%*s%s", kEntryIndent, "", line.prefix.c_str());
    const auto indent =
        line.prefix.empty()
            ? kUndatedIndent
            : kEntryIndent + static_cast<std::int32_t>(line.prefix.size());
    PrintWrapped(line.text.data(), indent);
    std::putchar('\n');
  }
}


void PrintSpan(const std::vector<AheadLibrary>& libraries,
               const CivilDate& today, const Span& span, LeapDay leap_day,
               const Missed& since) {
  CivilDate day = today;
  for (std::int32_t i = 0; i < span.back; ++i) {
    day = PreviousDay(day);
  }
  CivilDate shown_first{};
  CivilDate shown_last{};
  bool any_day = false;
  bool any_entry = false;
  bool missed_heading = span.missed == 0;
  for (std::int32_t offset = -span.back; offset <= span.ahead;
       ++offset, day = NextDay(day)) {
    std::vector<DayEntry> entries = EntriesOn(libraries, day, leap_day);
    if (!missed_heading && offset >= -span.missed && offset < 0 &&
        (!entries.empty() || since.kind == Missed::Kind::kCut)) {
      PrintMissedHeading(since);
      missed_heading = true;
    }
    if (offset == 0 && !span.with_today) {
      // What orvo shows today is left to it; a 29 February birthday that
      // moved to today it does not show.
      std::erase_if(entries, [](const DayEntry& entry) { return !entry.moved; });
    } else {
      if (!any_day) {
        shown_first = day;
        any_day = true;
      }
      shown_last = day;
    }
    if (!entries.empty()) {
      PrintDay(day, offset, entries);
      any_entry = true;
    }
  }
  if (any_day && !any_entry) {
    if (shown_first == shown_last) {
      std::printf("\nNothing found for %s.\n", DayHeading(shown_first).c_str());
    } else {
      std::printf("\nNothing found from %s to %s.\n",
                  DayHeading(shown_first).c_str(),
                  DayHeading(shown_last).c_str());
    }
  }
}

}  // namespace orvo
