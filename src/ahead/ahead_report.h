// One day of orvo-ahead's report: the entries that the events library's
// own search and matching find for that day in the libraries named, with
// each library's year folder of the day's year, and 29 February's birthdays
// in a common year; then printed under the day's heading, one entry a line,
// wrapped to 77 columns by the library's report; and the days of a span in
// turn. Uses EventList (cleared before and after each search) and nothing
// else of orvo's run.
#ifndef ORVO_AHEAD_AHEAD_REPORT_H_
#define ORVO_AHEAD_AHEAD_REPORT_H_

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ahead/ahead.h"

namespace orvo {

// A library as named on the command line.
struct AheadLibrary {
  std::string search;  // what SearchLibrary is given, as orvo's -LIB=
  // The folder, ending in a separator, when the name is one: its year
  // folders (folder + "2027" + separator) are searched too. Empty for a
  // name that is a pattern (a file, "dir/*.ALL").
  std::string folder;
};

// A library name as the user gave it: a folder (with or without its
// separator at the end), a database file, or a pattern with '*' or '?' in
// its last part, as orvo's -LIB= takes it. Nothing, after saying why, when
// there is no such folder or file, or the folder cannot be read.
std::optional<AheadLibrary> OpenLibrary(const std::string& name);

// The year folder of a library for a year, or empty: years BC have none.
std::string YearFolder(const AheadLibrary& library, std::int32_t year);

// A text in a block of std::malloc that it owns, as EventList stores its
// texts: a record's text is taken over as it is, not copied, on the way to
// the report. Copies (of a literal, of another text) are its own blocks.
class StoredText {
 public:
  StoredText() = default;
  StoredText(const char* text);  // NOLINT(google-explicit-constructor)
  StoredText(const StoredText& other);
  StoredText(StoredText&& other) noexcept : block_(other.block_) {
    other.block_ = nullptr;
  }
  StoredText& operator=(StoredText other) noexcept;
  ~StoredText();
  // Owns block from now on (NUL-terminated, or null for the empty text).
  static StoredText Adopt(char* block);

  const char* c_str() const { return block_ != nullptr ? block_ : ""; }
  std::string_view view() const { return c_str(); }
  operator std::string_view() const {  // NOLINT(google-explicit-constructor)
    return view();
  }
  bool operator==(const StoredText& other) const {
    return view() == other.view();
  }

 private:
  char* block_ = nullptr;
};

// An entry as stored, taken out of EventList.
struct DayEntry {
  std::int32_t year;
  std::int32_t kind;  // kEventGroup, kReminderGroup, kBirthdayGroup
  StoredText text;    // with its line feeds
  // A 29 February birthday shown on another day of a common year: orvo
  // does not show it there.
  bool moved = false;
  bool operator==(const DayEntry&) const = default;
};

// The entries of day d: each library searched as orvo searches it
// (`orvo -F... -LIB=lib -LIB=lib/YYYY/` for every library in turn), then,
// in a common year on the day `leap_day` picks, the 29 February birthdays of
// the plain libraries, less those that the year folder already shows on 1
// March. Sorted as orvo sorts them; in the order birthdays, reminders,
// events.
std::vector<DayEntry> EntriesOn(const std::vector<AheadLibrary>& libraries,
                                const CivilDate& d, LeapDay leap_day);
// The same through a reading of the whole span, which keeps what each file
// held for the days it was told to want (WantSpan): the same entries, with
// each file read once.
class SpanReading;
std::vector<DayEntry> EntriesOn(const std::vector<AheadLibrary>& libraries,
                                const CivilDate& d, LeapDay leap_day,
                                SpanReading& reading);
// Tells the reading the days from first on, and those that 29 February's
// birthdays are looked up on when one of them shows them.
void WantSpan(SpanReading& reading, CivilDate first, std::int32_t days,
              LeapDay leap_day);

// Prints "\n", the day's heading and its entries; offset: days after today
// (negative before), for what a reminder says.
void PrintDay(const CivilDate& d, std::int32_t offset,
              const std::vector<DayEntry>& entries);

// One entry's line, unwrapped: the text with what orvo-ahead adds, and the
// prefix it follows ("In 1969 " for an event of a year, else empty).
struct EntryLine {
  std::string prefix;
  std::string text;
};
EntryLine AheadLine(const DayEntry& entry, const CivilDate& d,
                    std::int32_t offset);
// The same into `line`, whose memory is used again from entry to entry.
void AheadLine(const DayEntry& entry, const CivilDate& d, std::int32_t offset,
               EntryLine& line);

// Standard output, where it is no terminal, in blocks larger than stdio's
// own: a long span writes many lines. Before anything is written.
void WriteInLargeBlocks();

// The report of a span of days around today: each day that has entries
// under its heading, or one line saying that none has. The days missed
// since the last run (`since`, of which the span's last `missed` days
// before today are) stand under a heading of their own, before the first
// of them that has entries (before the first of them when they are cut).
// Days before today speak in the past. Today, when the span leaves it out,
// shows only the 29 February birthdays that moved to it, which orvo does
// not show. header, when given, is called before the first day with
// whether each day of the span (the first at index 0) has entries to show:
// a view put above the days (the month's grid). A span whose back is
// negative starts after today.
using SpanHeader = std::function<void(const std::vector<bool>& with_entries)>;
void PrintSpan(const std::vector<AheadLibrary>& libraries,
               const CivilDate& today, const Span& span, LeapDay leap_day,
               const Missed& since, const SpanHeader& header = nullptr);

}  // namespace orvo

#endif  // ORVO_AHEAD_AHEAD_REPORT_H_
