#include "ahead/ahead_report.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "ahead/span_reading.h"
#include "dates/gregorian.h"
#include "events/database.h"
#include "events/dir_scan.h"
#include "events/discovery.h"
#include "events/report.h"
#include "files/host_names.h"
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
  // Room for all before any text changes hands: none is lost should the
  // memory not be had.
  std::vector<DayEntry> entries;
  entries.reserve(static_cast<std::size_t>(EventCount));
  std::vector<EventRecord> records;
  MoveEventsOut(records);
  for (const EventRecord& record : records) {
    entries.push_back(DayEntry{record.year, record.kind,
                               StoredText::Adopt(record.text), false});
  }
  return entries;
}

// Whether a comes before b in the report: birthdays, then reminders, then
// events, as orvo prints its groups, and within a group by CompareEvents,
// which orvo sorts by.
bool ReportsBefore(const DayEntry& a, const DayEntry& b) {
  if (a.kind != b.kind) {
    return a.kind > b.kind;
  }
  // CompareEvents reads the texts only.
  const EventRecord listed{a.year, a.kind, const_cast<char*>(a.text.c_str())};
  const EventRecord incoming{b.year, b.kind, const_cast<char*>(b.text.c_str())};
  return CompareEvents(incoming, listed) < 0;
}

// The order of the report, records that compare equal in the reverse of
// their reading order, as orvo's sort leaves them. An entry moves as cheaply
// as a pointer: its text is held, not copied.
void SortAsOrvoDoes(std::vector<DayEntry>& entries) {
  std::reverse(entries.begin(), entries.end());
  std::stable_sort(entries.begin(), entries.end(), ReportsBefore);
}

// 29 February's birthdays of the plain libraries, for a day of a common
// year, less those that a year folder of that year already holds on 1 March.
std::vector<DayEntry> LeapDayBirthdays(
    const std::vector<AheadLibrary>& libraries, const CivilDate& d,
    SpanReading& reading) {
  const std::int32_t weekday = WeekdayOf(d);
  std::vector<DayEntry> found;
  for (const AheadLibrary& library : libraries) {
    reading.Search(library.search, SearchDay{kLeapLookupYear, 2, 29, weekday,
                                             true, false, false});
  }
  found = TakeEvents();
  if (found.empty()) {
    return found;
  }
  std::set<std::pair<std::int32_t, std::string>> copied;
  const CivilDate march_first{d.year, 3, 1};
  for (const AheadLibrary& library : libraries) {
    const std::string year_folder = YearFolder(library, d.year);
    if (year_folder.empty() || !reading.IsFolder(year_folder)) {
      continue;
    }
    reading.Search(year_folder, SearchDay{d.year, 3, 1, WeekdayOf(march_first),
                                          true, false, false});
    for (DayEntry& entry : TakeEvents()) {
      copied.emplace(entry.year, entry.text.view());
    }
  }
  std::erase_if(found, [&](const DayEntry& entry) {
    return copied.count({entry.year, std::string(entry.text.view())}) != 0;
  });
  return found;
}

// The days of the month (month, day) that the search of day d asks a
// reading for: its own, and 29 February and 1 March where d shows 29
// February's birthdays (see LeapDayBirthdays), into days; how many.
struct MonthDay {
  std::int32_t month;
  std::int32_t day;
};
std::size_t DaysSearched(const CivilDate& d, LeapDay leap_day,
                         MonthDay (&days)[3]) {
  days[0] = MonthDay{d.month, d.day};
  if (!ShowsLeapDayBirthdays(d, leap_day)) {
    return 1;
  }
  days[1] = MonthDay{2, 29};
  days[2] = MonthDay{3, 1};
  return 3;
}

// For each day of the month, the last day of a span (counted from 0) whose
// search asks for it, so that the lines kept for it go once that day has
// its entries: a year's span need not hold the lines of every month at once.
class LastSearches {
 public:
  LastSearches(CivilDate first, std::int32_t days, LeapDay leap_day)
      : leap_day_(leap_day) {
    for (std::int32_t i = 0; i < days; ++i, first = NextDay(first)) {
      MonthDay searched[3];
      const std::size_t n = DaysSearched(first, leap_day, searched);
      for (std::size_t k = 0; k < n; ++k) {
        last_[KeyOf(searched[k])] = i;
      }
    }
  }

  // Tells the reading to forget what day i of the span (date d) was the last
  // to ask for.
  void After(SpanReading& reading, const CivilDate& d, std::int32_t i) const {
    MonthDay searched[3];
    const std::size_t n = DaysSearched(d, leap_day_, searched);
    for (std::size_t k = 0; k < n; ++k) {
      if (last_[KeyOf(searched[k])] == i) {
        reading.Forget(searched[k].month, searched[k].day);
      }
    }
  }

 private:
  static std::size_t KeyOf(const MonthDay& d) {
    return static_cast<std::size_t>(d.month) * 32 +
           static_cast<std::size_t>(d.day);
  }
  LeapDay leap_day_;
  std::int32_t last_[13 * 32] = {};
};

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

StoredText::StoredText(const char* text) {
  const std::size_t size = std::strlen(text) + 1;
  block_ = static_cast<char*>(std::malloc(size));
  if (block_ == nullptr) {
    throw std::bad_alloc();
  }
  std::memcpy(block_, text, size);
}

StoredText::StoredText(const StoredText& other) : StoredText(other.c_str()) {}

StoredText& StoredText::operator=(StoredText other) noexcept {
  std::swap(block_, other.block_);
  return *this;
}

StoredText::~StoredText() { std::free(block_); }

StoredText StoredText::Adopt(char* block) {
  StoredText text;
  text.block_ = block;
  return text;
}

std::optional<AheadLibrary> OpenLibrary(const std::string& name) {
  namespace fs = std::filesystem;
  std::error_code error;
  if (fs::is_directory(HostPath(name), error)) {
    const std::string folder =
        EndsInSeparator(name) ? name : name + kHostPathStyle.separator;
    fs::directory_iterator listing(HostPath(folder), error);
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
  if (!pattern && !fs::exists(HostPath(name), error)) {
    ReportError("no such library: %s", ShownName(stderr, name).c_str());
    return std::nullopt;
  }
  const std::string folder = parts.drive + parts.directory;
  fs::directory_iterator listing(
      HostPath(folder.empty() ? std::string(".") : folder), error);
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
  SpanReading each_day;  // wants no day: every search reads on its own
  return EntriesOn(libraries, d, leap_day, each_day);
}

std::vector<DayEntry> EntriesOn(const std::vector<AheadLibrary>& libraries,
                                const CivilDate& d, LeapDay leap_day,
                                SpanReading& reading) {
  ClearEvents();
  const SearchDay day{d.year, d.month, d.day, WeekdayOf(d), true, true, true};
  for (const AheadLibrary& library : libraries) {
    reading.Search(library.search, day);
    const std::string year_folder = YearFolder(library, d.year);
    if (!year_folder.empty() && reading.IsFolder(year_folder)) {
      reading.Search(year_folder, day);
    }
  }
  std::vector<DayEntry> entries = TakeEvents();
  if (ShowsLeapDayBirthdays(d, leap_day)) {
    for (DayEntry& entry : LeapDayBirthdays(libraries, d, reading)) {
      entry.moved = true;
      entries.push_back(std::move(entry));
    }
  }
  SortAsOrvoDoes(entries);
  return entries;
}

EntryLine AheadLine(const DayEntry& entry, const CivilDate& d,
                    std::int32_t offset) {
  EntryLine line;
  AheadLine(entry, d, offset, line);
  return line;
}

void AheadLine(const DayEntry& entry, const CivilDate& d, std::int32_t offset,
               EntryLine& line) {
  line.prefix.clear();
  if (entry.kind == kReminderGroup) {
    JoinNote(entry.text, DaysNote(offset), line.text);
    return;
  }
  if (entry.kind == kBirthdayGroup && entry.year != 0) {
    const std::string age = AgeNote(
        entry.year, d.year, offset < 0 ? Tense::kPast : Tense::kComing);
    if (!age.empty()) {
      JoinNote(entry.text, age, line.text);
      return;
    }
  }
  JoinNote(entry.text, "", line.text);
  if (entry.year == 0) {
    return;
  }
  // An event, or a birthday of someone not born yet on the day: its year, as
  // orvo shows it.
  // "In %4i ", without printf's cost: a year a line of a long span.
  char digits[16];
  const auto end =
      std::to_chars(digits, digits + sizeof digits, entry.year).ptr;
  const auto size = static_cast<std::size_t>(end - digits);
  line.prefix = "In ";
  line.prefix.append(size < 4 ? 4 - size : 0, ' ');
  line.prefix.append(digits, size);
  line.prefix += ' ';
}

void PrintDay(const CivilDate& d, std::int32_t offset,
              const std::vector<DayEntry>& entries) {
  std::putchar('\n');
  std::fputs(DayHeading(d).c_str(), stdout);
  std::putchar('\n');
  EntryLine line;
  std::string lead;  // the indent and the prefix, written at once
  for (const DayEntry& entry : entries) {
    AheadLine(entry, d, offset, line);
    lead.assign(kEntryIndent, ' ');
    lead += line.prefix;
    std::fwrite(lead.data(), 1, lead.size(), stdout);
    const auto indent =
        line.prefix.empty()
            ? kUndatedIndent
            : kEntryIndent + static_cast<std::int32_t>(line.prefix.size());
    PrintWrapped(line.text.data(), indent);
    std::putchar('\n');
  }
}

void WriteInLargeBlocks() {
  static char block[std::size_t{1} << 15];
  if (!ShowsControls(stdout)) {
    std::setvbuf(stdout, block, _IOFBF, sizeof block);
  }
}

void WantSpan(SpanReading& reading, CivilDate first, std::int32_t days,
              LeapDay leap_day) {
  bool leap_lookups = false;
  for (std::int32_t i = 0; i < days; ++i, first = NextDay(first)) {
    reading.Want(first.month, first.day);
    leap_lookups = leap_lookups || ShowsLeapDayBirthdays(first, leap_day);
  }
  if (leap_lookups) {
    reading.Want(2, 29);  // the plain libraries' 29 February
    reading.Want(3, 1);   // and what a year folder holds of it
  }
}

void PrintSpan(const std::vector<AheadLibrary>& libraries,
               const CivilDate& today, const Span& span, LeapDay leap_day,
               const Missed& since, const SpanHeader& header) {
  // The first day: span.back days before today, or after it for a span
  // that starts later (a month ahead).
  CivilDate first = today;
  for (std::int32_t i = 0; i < span.back; ++i) {
    first = PreviousDay(first);
  }
  for (std::int32_t i = 0; i > span.back; --i) {
    first = NextDay(first);
  }
  SpanReading reading;
  WantSpan(reading, first, span.back + span.ahead + 1, leap_day);
  const LastSearches last_searches(first, span.back + span.ahead + 1,
                                   leap_day);
  const auto entries_on = [&](const CivilDate& day, std::int32_t offset) {
    std::vector<DayEntry> entries =
        EntriesOn(libraries, day, leap_day, reading);
    last_searches.After(reading, day, offset + span.back);
    if (offset == 0 && !span.with_today) {
      // What orvo shows today is left to it; a 29 February birthday that
      // moved to today it does not show.
      std::erase_if(entries,
                    [](const DayEntry& entry) { return !entry.moved; });
    }
    return entries;
  };
  // A header needs to know every day's entries before the first is shown.
  std::vector<std::vector<DayEntry>> held;
  if (header) {
    std::vector<bool> with_entries;
    CivilDate day = first;
    for (std::int32_t offset = -span.back; offset <= span.ahead;
         ++offset, day = NextDay(day)) {
      held.push_back(entries_on(day, offset));
      with_entries.push_back(!held.back().empty());
    }
    header(with_entries);
  }
  CivilDate day = first;
  CivilDate shown_first{};
  CivilDate shown_last{};
  bool any_day = false;
  bool any_entry = false;
  bool missed_heading = span.missed == 0;
  // Printed only after the missed days' heading, which it closes.
  bool ahead_heading = span.missed == 0;
  for (std::int32_t offset = -span.back; offset <= span.ahead;
       ++offset, day = NextDay(day)) {
    const std::vector<DayEntry> entries =
        header ? std::move(held[static_cast<std::size_t>(offset + span.back)])
               : entries_on(day, offset);
    if (!missed_heading && offset >= -span.missed && offset < 0 &&
        (!entries.empty() || since.kind == Missed::Kind::kCut)) {
      PrintMissedHeading(since);
      missed_heading = true;
    }
    if (missed_heading && !ahead_heading && offset >= 0 && !entries.empty()) {
      // The missed days end here: what follows is not among them.
      std::printf("\nFrom today on:\n");
      ahead_heading = true;
    }
    if (offset != 0 || span.with_today) {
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
