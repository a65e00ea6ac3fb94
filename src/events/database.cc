#include "events/database.h"

#include <climits>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>

#include "driver/settings.h"
#include "events/dir_scan.h"
#include "events/entry_fields.h"
#include "events/line_reader.h"
#include "lls/lls.h"

namespace orvo {

namespace {

// Large enough that reading costs little more than the read calls of `cat`;
// the file itself is never held whole.
constexpr std::size_t kReadBlockSize = std::size_t{1} << 20;
// What a list node of List storage asks for: its link and one record.
constexpr std::size_t kNodeBytes = sizeof(void*) + sizeof(EventRecord);

std::int32_t KindOf(char letter) {
  if (letter == kBirthdayLetter && Settings.LibBirthdays) {
    return kBirthdayGroup;
  }
  if (letter == kEventLetter && Settings.LibEvents) {
    return kEventGroup;
  }
  return 0;
}

void ReportMemoryFull(std::size_t bytes) {
  std::fprintf(stderr, "error: memory full; unable to allocate %i bytes\n",
               bytes > INT_MAX ? INT_MAX : static_cast<int>(bytes));
}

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
  return 1;
}

// Replaces the last record (current after ListLast) by one whose text is its
// own followed by this line's text. The joined record goes in before the old
// one comes out, so that when List storage has no memory for it the old
// record is still there, unchanged.
std::int32_t JoinLastEntry(std::int32_t year, std::int32_t kind,
                           const char* text) {
  EventRecord previous;
  ListGet(EventList, &previous);
  const std::size_t previous_length = std::strlen(previous.text);
  const std::size_t length = std::strlen(text);
  const std::size_t bytes = previous_length + length + 2;
  auto* joined = static_cast<char*>(std::malloc(bytes));
  if (joined == nullptr) {
    ReportMemoryFull(bytes);
    return 0;
  }
  // No separator: the previous text's own line feed stands between the parts.
  std::memcpy(joined, previous.text, previous_length);
  std::memcpy(joined + previous_length, text, length + 1);
  const EventRecord record{year, kind, joined};
  if (ListAppend(EventList, &record) != 0) {
    std::free(joined);
    ReportMemoryFull(kNodeBytes);
    return 0;
  }
  ListDeleteCurrent(EventList);  // the joined record, last, becomes current
  std::free(previous.text);
  return 1;
}

// False for a line MatchEventLine would not store, judged on the characters
// of the date alone, before anything is copied: most lines of a database are
// for other days. All positions looked at lie within the first 13.
bool MayMatch(const RawLine& line) {
  if (line.length() < kMinEntryLength || KindOf(line.chars[0]) == 0) {
    return false;
  }
  const std::int32_t weekday = MarkerWeekday(line.chars[9]);
  return (weekday == 0 || weekday == Settings.Weekday) &&
         ReadField(line.chars + 1, 2) == Settings.Month &&
         ReadField(line.chars + 3, 2) == Settings.Day;
}

std::size_t ReadFromFile(void* file, char* buffer, std::size_t size) {
  return static_cast<ReadOnlyFile*>(file)->Read(buffer, size);
}

// Set while the entry that a continuation line would extend is not whole in
// EventList: its first line, or one of its continuations, could not be
// stored for want of memory (and was reported). Its further continuation
// lines are dropped with it; joined to the record stored last they would
// change another entry's text, or leave a gap inside this one.
bool continued_entry_lost = false;

}  // namespace

std::int32_t MatchEventLine(const char* line, const char* text, char marker) {
  const std::int32_t kind = KindOf(line[0]);
  if (kind == 0) {
    return 0;
  }
  const std::int32_t weekday = MarkerWeekday(marker);
  if (weekday != 0 && weekday != Settings.Weekday) {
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
  if (field(1, 2) != Settings.Month || field(3, 2) != Settings.Day) {
    return 0;
  }
  const std::int32_t year = field(5, 4);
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

void SearchDatabase(const char* path) {
  if (Settings.Debug) {
    std::printf("debug: searching database %s...\n", path);
  }
  ReadOnlyFile file;
  if (!file.Open(path)) {
    FatalError("unable to open %s for reading\n", path);
  }
  // Short of memory for the large block, a small one reads the same lines,
  // only with more read calls.
  char small_block[4096];
  auto* block = static_cast<char*>(std::malloc(kReadBlockSize));
  const std::span<char> buffer = block != nullptr
                                     ? std::span<char>(block, kReadBlockSize)
                                     : std::span<char>(small_block);
  LineReader reader(buffer, &ReadFromFile, &file);
  RawLine raw;
  while (reader.Next(raw)) {
    if (!MayMatch(raw)) {
      continue;
    }
    const RawLine line = CutAtNul(raw);
    if (line.length() < kMinEntryLength) {
      continue;
    }
    char text[kMaxLineLength + 1];
    std::memcpy(text, line.chars, line.size);
    std::size_t size = line.size;
    if (line.line_feed) {
      text[size++] = '\n';
    }
    text[size] = '\0';
    MatchEventLine(text, text + 10, text[9]);
  }
  std::free(block);
}

}  // namespace orvo
