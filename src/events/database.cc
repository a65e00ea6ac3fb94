#include "events/database.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

#include "dates/gregorian.h"
#include "events/dir_scan.h"
#include "events/entry_fields.h"
#include "events/line_reader.h"
#include "lls/lls.h"
#include "settings/settings.h"
#include "text/visible.h"

namespace orvo {

namespace {

// What is read at once where a file is not mapped; small files (the usual
// library) are read in one call.
constexpr std::size_t kReadBlockSize = std::size_t{64} << 10;
// Files from a read block on are looked at through mapped windows of this
// size, one at a time: the memory in use is one window, whatever the size of
// the file.
constexpr std::uint64_t kMapWindow = std::uint64_t{2} << 20;
// What a list node of List storage asks for: its link and one record.
constexpr std::size_t kNodeBytes = sizeof(void*) + sizeof(EventRecord);

// The block a file is read into, one for the whole run: at 64 KiB it does
// not belong on the stack, which may be small (a tight stack limit, a thread
// of an embedding program).
char read_block[kReadBlockSize];

// The group a line of this kind letter is stored in, 0 when it is not wanted.
std::int32_t KindOf(char letter, const SearchDay& day) {
  if (letter == kBirthdayLetter && day.birthdays) {
    return kBirthdayGroup;
  }
  if (letter == kEventLetter && day.events) {
    return kEventGroup;
  }
  if (letter == kReminderLetter && day.reminders) {
    return kReminderGroup;
  }
  return 0;
}

// The entry is lost: the run goes on, and ends with status 1.
void ReportMemoryFull(std::size_t bytes) {
  std::fflush(stdout);  // what the run printed so far comes first
  std::fprintf(stderr, "error: memory full; unable to allocate %zu bytes\n",
               bytes);
  RunIncomplete = true;
}

// The text block of the record stored last, and how much of it is in use, so
// that a continuation line is added at its end. The block is grown
// geometrically, so an entry of many continuation lines costs time in
// proportion to its length, not to its length times its lines.
struct LastText {
  const char* text = nullptr;  // null: nothing known about the last record
  std::size_t length = 0;      // terminator not counted
  std::size_t capacity = 0;    // bytes of the block
};
LastText last_text;

std::int32_t StoreEntry(std::int32_t year, std::int32_t kind,
                        const char* text) {
  const std::size_t length = std::strlen(text);
  auto* copy = static_cast<char*>(std::malloc(length + 1));
  if (copy == nullptr) {
    ReportMemoryFull(length + 1);
    return 0;
  }
  std::memcpy(copy, text, length + 1);
  const EventRecord record{year, kind, copy};
  if (ListAppend(EventList, &record) != 0) {
    std::free(copy);
    ReportMemoryFull(kNodeBytes);
    return 0;
  }
  // The cursor on the last record keeps the next append from walking the
  // whole list.
  ListLast(EventList);
  ++EventCount;
  last_text = LastText{copy, length, length + 1};
  return 1;
}

// Replaces the last record (current after ListLast) in place by one with this
// line's year and kind and a text that is its own followed by this line's.
// When no memory can be had the old record stays as it was.
std::int32_t JoinLastEntry(std::int32_t year, std::int32_t kind,
                           const char* text) {
  EventRecord previous;
  ListGet(EventList, &previous);
  std::size_t previous_length = 0;
  std::size_t capacity = 0;
  if (previous.text == last_text.text &&
      previous.text[last_text.length] == '\0') {
    previous_length = last_text.length;
    capacity = last_text.capacity;
  } else {
    previous_length = std::strlen(previous.text);
    capacity = previous_length + 1;
  }
  const std::size_t length = std::strlen(text);
  const std::size_t needed = previous_length + length + 1;
  char* joined = previous.text;
  if (needed > capacity) {
    std::size_t grown = capacity <= SIZE_MAX / 2 && 2 * capacity > needed
                            ? 2 * capacity
                            : needed;
    joined = static_cast<char*>(std::malloc(grown));
    if (joined == nullptr && grown > needed) {
      grown = needed;  // no room to spare: the exact size may still be had
      joined = static_cast<char*>(std::malloc(grown));
    }
    if (joined == nullptr) {
      ReportMemoryFull(needed);
      return 0;
    }
    std::memcpy(joined, previous.text, previous_length);
    capacity = grown;
  }
  // No separator: the previous text's own line feed stands between the parts.
  std::memcpy(joined + previous_length, text, length + 1);
  const EventRecord record{year, kind, joined};
  ListPut(EventList, &record);
  if (joined != previous.text) {
    std::free(previous.text);
  }
  last_text = LastText{joined, previous_length + length, capacity};
  return 1;
}

// False for a line MatchEventLine would not store, judged on the characters
// of the date alone, before anything is copied: most lines of a database are
// for other days. All positions looked at lie within the first 13.
bool MayMatch(const RawLine& line, const SearchDay& day) {
  if (line.length() < kMinEntryLength || KindOf(line.chars[0], day) == 0) {
    return false;
  }
  const std::int32_t weekday = MarkerWeekday(line.chars[9]);
  return (weekday == 0 || weekday == day.weekday) &&
         ReadField(line.chars + 1, 2) == day.month &&
         ReadField(line.chars + 3, 2) == day.day;
}

// Stores the line if it falls on the SearchDay that context points to; the
// sieve hands out every line that might.
void JudgeLine(void* context, const RawLine& raw) {
  const SearchDay& day = *static_cast<const SearchDay*>(context);
  if (!MayMatch(raw, day)) {
    return;
  }
  char text[kEntryTextSize];
  if (EntryText(raw, text) != 0) {
    MatchEventLine(text, text + kTextAt, text[kMarkerAt], day);
  }
}

// How the reading of a file ended.
enum class FileEnd {
  kWhole,
  kReadError,  // a read failed; ReadError tells why
  kChanged,    // the file was cut or rewritten while it was read
};

// Hands the file from `from` on to its size at open to the siever, in blocks
// filled as far as read allows, so that only the last one comes short. What
// the file gained since it was opened was added at its end, after what was
// there; it is no part of this reading and is not handed out. The lines
// read whole before a failed read, or before the end of a file that came
// short of its size at open, are handed out; the line such an end cut short
// is not.
FileEnd FeedByReading(ReadOnlyFile& file, std::uint64_t from,
                      LineSiever& siever, std::span<char> block) {
  const std::uint64_t end = file.SizeAtOpen();
  std::uint64_t total = from;
  for (;;) {
    // At least one read per block, even where the size at open leaves
    // nothing to read: a failing file says so at its first read.
    std::size_t filled = 0;
    for (;;) {
      const std::size_t n =
          file.Read(block.data() + filled, block.size() - filled);
      filled += n;
      if (n == 0 || filled == block.size() || total + filled >= end) {
        break;
      }
    }
    if (file.ReadError() != 0) {
      siever.Feed(std::span<const char>(block.data(), filled), false);
      return FileEnd::kReadError;
    }
    if (total + filled >= end) {
      const auto wanted = static_cast<std::size_t>(end - total);
      siever.Feed(std::span<const char>(block.data(), wanted), true);
      break;
    }
    const std::span<const char> bytes(block.data(), filled);
    if (filled < block.size()) {
      siever.Feed(bytes, false);
      return FileEnd::kChanged;  // it came short of its size at open
    }
    total += filled;
    siever.Feed(bytes, false);
  }
  // Even one read is no snapshot: a writer may cut and rewrite the file
  // while the kernel copies it out.
  return file.Changed() ? FileEnd::kChanged : FileEnd::kWhole;
}

void FeedWindow(void* siever, const char* bytes, std::size_t size, bool last) {
  static_cast<LineSiever*>(siever)->Feed(std::span<const char>(bytes, size),
                                         last);
}

// A file of at least a block is sieved through windows of it mapped into
// memory, so that its bytes are looked at where the page cache holds them
// instead of being copied out first: on a quiet machine a third quicker than
// reading 128 KiB blocks on a library of 1e7 lines, though under load the two
// come close and reading may win. The windows are 2 MiB at multiples of 2 MiB, where
// the kernel can map the large pages it may keep the file in. Where the
// platform maps no files, or a window cannot be had, the rest is read.
FileEnd SieveFile(ReadOnlyFile& file, LineSiever& siever,
                  std::span<char> block) {
  std::uint64_t done = 0;
  if (file.SizeAtOpen() >= block.size()) {
    // The siever touches the windows' bytes only in Feed and in the sink,
    // which copies a line out before anything is stored: a window abandoned
    // halfway leaves nothing half done.
    const ReadOnlyFile::MappedReading mapped =
        file.VisitMapped(kMapWindow, &FeedWindow, &siever);
    if (mapped.changed) {
      return FileEnd::kChanged;
    }
    done = mapped.done;
    if (done == file.SizeAtOpen()) {
      return FileEnd::kWhole;
    }
    if (done > 0 && !file.SeekTo(done)) {
      return FileEnd::kReadError;
    }
  }
  return FeedByReading(file, done, siever, block);
}

// Opens a database to read it, or ends the run: a file that was listed
// and cannot be opened is no library orvo can report on.
void OpenOrEnd(ReadOnlyFile& file, const char* path) {
  if (!file.Open(path)) {
    FatalError("unable to open %s for reading\n",
               ShownName(stderr, path).c_str());
  }
}

// Hands the lines of an open file that pass the sieve to sink, and says so
// when the file could not be read to its end.
void SieveOpenFile(ReadOnlyFile& file, const char* path, const LineSieve& sieve,
                   LineSink sink, void* context) {
  LineSiever siever(sieve, sink, context);
  // What was stored before a file ended early stays; the run goes on and
  // ends with status 1.
  switch (SieveFile(file, siever, read_block)) {
    case FileEnd::kWhole:
      break;
    case FileEnd::kReadError:
      ReportError("error reading %s: %s", ShownName(stderr, path).c_str(),
                  std::strerror(file.ReadError()));
      break;
    case FileEnd::kChanged:
      ReportError("%s changed while it was read",
                  ShownName(stderr, path).c_str());
      break;
  }
}

// Set while the entry that a continuation line would extend is not whole in
// EventList: its first line, or one of its continuations, could not be
// stored for want of memory (and was reported). Its further continuation
// lines are dropped with it; joined to the record stored last they would
// change another entry's text, or leave a gap inside this one.
bool continued_entry_lost = false;

// After the list is emptied, the next search starts as the first of a run.
void ForgetEvents() {
  EventCount = 0;
  last_text = LastText{};
  continued_entry_lost = false;
}

}  // namespace

SearchDay DayInForce() {
  return SearchDay{Settings.Year,         Settings.Month,
                   Settings.Day,          Settings.Weekday,
                   Settings.LibBirthdays, Settings.LibEvents,
                   Settings.LibReminders};
}

std::int32_t MatchEventLine(const char* line, const char* text, char marker) {
  return MatchEventLine(line, text, marker, DayInForce());
}

std::int32_t MatchEventLine(const char* line, const char* text, char marker,
                            const SearchDay& day) {
  const std::int32_t kind = KindOf(line[0], day);
  if (kind == 0) {
    return 0;
  }
  const std::int32_t weekday = MarkerWeekday(marker);
  if (weekday != 0 && weekday != day.weekday) {
    return 0;
  }
  // The fields stop at the line's end, should a caller hand in less than the
  // nine characters of kind and date.
  std::size_t present = 0;
  while (present < 9 && line[present] != '\0') {
    ++present;
  }
  const auto field = [&](std::size_t at, std::size_t width) {
    return at >= present
               ? 0
               : ReadField(line + at,
                           present - at < width ? present - at : width);
  };
  if (field(1, 2) != day.month || field(3, 2) != day.day) {
    return 0;
  }
  std::int32_t year = field(5, 4);
  if (kind == kReminderGroup) {
    // A reminder falls in the year it names, or every year; it is stored
    // without a year, so that it prints and sorts by its text alone.
    if (!IsReminderYear(year, day.year)) {
      return 0;
    }
    year = 0;
  }
  if (marker == kContinuationMarker && continued_entry_lost) {
    return 0;
  }
  // A continuation with nothing stored before it is kept as an entry of its
  // own rather than lost.
  const std::int32_t stored =
      marker == kContinuationMarker && ListLast(EventList) == 1
          ? JoinLastEntry(year, kind, text)
          : StoreEntry(year, kind, text);
  continued_entry_lost = stored == 0;
  return stored;
}

void SearchDatabase(const char* path) { SearchDatabase(path, DayInForce()); }

void SearchDatabase(const char* path, const SearchDay& day) {
  if (Settings.Debug) {
    std::printf("debug: searching database %s...\n",
                ShownName(stdout, path).c_str());
  }
  ReadOnlyFile file;
  OpenOrEnd(file, path);
  // An entry falls only on a date that exists: with day 0 or 31 February in
  // force (a forced date that a later option may still mend) nothing is
  // stored, and the file need not be read.
  if (IsValidDate(day.year, day.month, day.day) == 0) {
    return;
  }
  const LineSieve sieve{SieveForField(day.month), SieveForField(day.day)};
  if (PassesNothing(sieve) ||
      (!day.birthdays && !day.events && !day.reminders)) {
    return;  // no line of the file could be stored
  }
  SearchDay wanted = day;  // what JudgeLine is handed, for this file only
  SieveOpenFile(file, path, sieve, &JudgeLine, &wanted);
}

void SieveDatabase(const char* path, const LineSieve& sieve, LineSink sink,
                   void* context) {
  ReadOnlyFile file;
  OpenOrEnd(file, path);
  SieveOpenFile(file, path, sieve, sink, context);
}

std::size_t EntryText(const RawLine& raw, char* text) {
  const RawLine line = CutAtNul(raw);
  if (line.length() < kMinEntryLength) {
    return 0;
  }
  std::memcpy(text, line.chars, line.size);
  std::size_t size = line.size;
  if (line.line_feed) {
    text[size++] = '\n';
  }
  text[size] = '\0';
  return size;
}

void ClearEvents() {
  while (ListFirst(EventList) != 0) {
    EventRecord record;
    ListGet(EventList, &record);
    std::free(record.text);
    ListDeleteCurrent(EventList);
  }
  ForgetEvents();
}

void MoveEventsOut(std::vector<EventRecord>& records) {
  records.reserve(records.size() + static_cast<std::size_t>(EventCount));
  while (ListFirst(EventList) != 0) {
    EventRecord record;
    ListGet(EventList, &record);
    records.push_back(record);
    ListDeleteCurrent(EventList);
  }
  ForgetEvents();
}

}  // namespace orvo
