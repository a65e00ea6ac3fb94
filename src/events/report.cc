#include "events/report.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "events/database.h"
#include "lls/lls.h"
#include "settings/settings.h"
#include "text/utf8.h"
#include "text/visible.h"

namespace orvo {
namespace {

// A line holds 78 columns less its indent, and at most one column less than
// that is ever filled: 77 columns in all.
constexpr std::int32_t kLineColumns = 78;
constexpr std::int32_t kDatedIndent = 8;  // "In %4i " is 8 columns wide
constexpr std::int32_t kUndatedIndent = 2;

// Said when no memory is left for sorting; the report then comes in
// reading order, which the last line owns up to.
constexpr char kOutOfMemoryVerse[] =
    "\n"
    "      The heap ran dry, the blocks are spent,\n"
    "      no room to put the day in line;\n"
    "      it prints the way the pages went.\n"
    "\n";

constexpr std::int32_t ToLowerByte(unsigned char c) {
  return static_cast<unsigned>(c - 'A') < 26u ? c - 'A' + 'a' : c;
}

// The characters that separate words; each counts one column.
constexpr bool IsBlankRunChar(char c) {
  return c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' ||
         c == ' ';
}

// The bytes that end a word, by value: a blank-run character or the end of
// the text. A table, since the report runs every byte of every text past it.
constexpr std::array<bool, 256> MakeEndsWord() {
  std::array<bool, 256> ends{};
  for (std::size_t c = 0; c < ends.size(); ++c) {
    ends[c] = c == 0 || IsBlankRunChar(static_cast<char>(c));
  }
  return ends;
}
constexpr std::array<bool, 256> kEndsWord = MakeEndsWord();

// The word bytes that are one character of one column: printable ASCII,
// and, where controls go out as they are, the other ASCII bytes too.
constexpr std::array<bool, 256> MakePlain(bool shown) {
  std::array<bool, 256> plain{};
  for (std::size_t c = 0; c < 0x80; ++c) {
    plain[c] = !kEndsWord[c] && (!shown || (c >= 0x20 && c < 0x7F));
  }
  return plain;
}
constexpr std::array<bool, 256> kPlainRaw = MakePlain(false);
constexpr std::array<bool, 256> kPlainShown = MakePlain(true);

// A text is NUL-terminated: a UTF-8 sequence is read up to the NUL at most,
// which is no continuation byte.
constexpr std::size_t kToTheEnd = SIZE_MAX;

// The character at p as the report lays it out. An ASCII byte that prints
// as itself takes one column: the common case, without a call.
inline TextChar CharAt(const char* p, bool shown) {
  const auto c = static_cast<unsigned char>(*p);
  if ((c >= 0x20u && c < 0x7Fu) || c == '\t' || c == '\n') {
    return {1, 1};
  }
  return MeasureTextChar(p, kToTheEnd, shown);
}

// Bytes and columns of a stretch of text.
struct Measure {
  std::size_t bytes;
  std::size_t columns;
};

// Goes on measuring the word of p from m on, character by character.
[[gnu::noinline]] Measure MeasureRestOfWord(const char* p, Measure m,
                                            bool shown) {
  while (!kEndsWord[static_cast<unsigned char>(p[m.bytes])]) {
    const TextChar c = CharAt(p + m.bytes, shown);
    m.bytes += c.bytes;
    m.columns += c.columns;
  }
  return m;
}

// The blank run and the word that start at p; {0, 0} at the end of the
// text. Tabs and line feeds of the blank run become blanks.
Measure MeasurePiece(char* p, bool shown) {
  Measure m{0, 0};
  for (;; ++m.bytes) {
    const char c = p[m.bytes];
    if (c == ' ') {
      ++m.columns;
    } else if (c == '\t' || c == '\n') {
      p[m.bytes] = ' ';
      ++m.columns;
    } else if (IsBlankRunChar(c)) {
      m.columns += shown ? 2 : 1;  // ^K, ^L, ^M on a terminal
    } else {
      break;
    }
  }
  // Most words are ASCII, one column a byte: they are run over by a table,
  // and a word with other characters is measured on by MeasureRestOfWord.
  const std::array<bool, 256>& plain = shown ? kPlainShown : kPlainRaw;
  const std::size_t word_start = m.bytes;
  while (plain[static_cast<unsigned char>(p[m.bytes])]) {
    ++m.bytes;
  }
  m.columns += m.bytes - word_start;
  if (kEndsWord[static_cast<unsigned char>(p[m.bytes])]) {
    return m;
  }
  return MeasureRestOfWord(p, m, shown);
}

// The first line of a piece too wide for a line of `width` columns: the
// characters that fill at most width - 1 columns, cut before the character
// that would pass them and never inside one. It takes at least one
// character that fills a column, so that every cut makes progress.
Measure Cut(const char* line, std::size_t width, bool shown) {
  const std::size_t keep = width > 1 ? width - 1 : 1;
  Measure m{0, 0};
  for (;;) {
    const TextChar c = CharAt(line + m.bytes, shown);
    if (m.columns + c.columns > keep && m.columns > 0) {
      return m;
    }
    m.bytes += c.bytes;
    m.columns += c.columns;
  }
}

void ReportSortMemoryError() {
  std::fflush(stdout);  // the report so far comes before the warning
  std::fputs(kOutOfMemoryVerse, stderr);
  std::fputs(
      "warning: unable to initilize linked list for sorting (memory error)\n",
      stderr);
}

// A hint to fetch the memory at `p` ahead of its use. The texts lie all over
// the heap, and on a busy day they no longer fit in the cache: a sorted
// walk would otherwise wait for memory at nearly every text.
inline void PrefetchText(const char* p) {
#if defined(__GNUC__)
  __builtin_prefetch(p);
#else
  static_cast<void>(p);
#endif
}

// How many records ahead a merge prefetches the texts it will compare.
constexpr std::size_t kPrefetchAhead = 4;

// Of two records that compare equal, the earlier in the array stays first.
bool SortsBefore(const EventRecord& record, const EventRecord& other) {
  return CompareEvents(other, record) < 0;
}

// The merge's scratch space, as a share of the records: 1 / kScratchShare.
constexpr std::size_t kScratchShare = 8;

// Runs this short are sorted by insertion: cheaper than merging them.
constexpr std::size_t kInsertionRun = 12;

void InsertionSortRecords(EventRecord* records, std::size_t n) {
  for (std::size_t i = 1; i < n; ++i) {
    const EventRecord record = records[i];
    std::size_t j = i;
    for (; j > 0 && SortsBefore(record, records[j - 1]); --j) {
      records[j] = records[j - 1];
    }
    records[j] = record;
  }
}

// Merges runs a and b (n_a and n_b records) that lie one after the other,
// the left run moved aside into `scratch` first. The output is written from
// the left while b is read from the same array: it never overtakes the
// reading.
void MergeForward(EventRecord* a, std::size_t n_a, std::size_t n_b,
                  EventRecord* scratch) {
  std::memcpy(scratch, a, n_a * sizeof(EventRecord));
  const EventRecord* b = a + n_a;
  std::size_t left = 0;
  std::size_t right = 0;
  std::size_t out = 0;
  while (left < n_a && right < n_b) {
    if (left + kPrefetchAhead < n_a) {
      PrefetchText(scratch[left + kPrefetchAhead].text);
    }
    if (right + kPrefetchAhead < n_b) {
      PrefetchText(b[right + kPrefetchAhead].text);
    }
    // The right record goes first only when it sorts strictly before. The
    // choice is made without a branch: it is a coin toss to predict.
    const bool right_first = SortsBefore(b[right], scratch[left]);
    const EventRecord* first = right_first ? &b[right] : &scratch[left];
    a[out++] = *first;
    right += right_first ? 1 : 0;
    left += right_first ? 0 : 1;
  }
  while (left < n_a) {
    a[out++] = scratch[left++];
  }
}

// The same with the right run moved aside, merging from the back.
void MergeBackward(EventRecord* a, std::size_t n_a, std::size_t n_b,
                   EventRecord* scratch) {
  EventRecord* b = a + n_a;
  std::memcpy(scratch, b, n_b * sizeof(EventRecord));
  std::size_t left = n_a;
  std::size_t right = n_b;
  std::size_t out = n_a + n_b;
  while (left > 0 && right > 0) {
    if (left > kPrefetchAhead) {
      PrefetchText(a[left - 1 - kPrefetchAhead].text);
    }
    if (right > kPrefetchAhead) {
      PrefetchText(scratch[right - 1 - kPrefetchAhead].text);
    }
    // From the back, the left record goes last only when the right one
    // sorts strictly before it: of equal records the left stays first.
    const bool left_last = SortsBefore(scratch[right - 1], a[left - 1]);
    const EventRecord* last = left_last ? &a[left - 1] : &scratch[right - 1];
    a[--out] = *last;
    left -= left_last ? 1 : 0;
    right -= left_last ? 0 : 1;
  }
  while (right > 0) {
    a[--out] = scratch[--right];
  }
}

// The first of n records that `record` does not sort after: every record
// before it sorts strictly before `record`.
std::size_t FirstNotBefore(const EventRecord* records, std::size_t n,
                           const EventRecord& record) {
  std::size_t low = 0;
  while (n > 0) {
    const std::size_t step = n / 2;
    if (SortsBefore(records[low + step], record)) {
      low += step + 1;
      n -= step + 1;
    } else {
      n = step;
    }
  }
  return low;
}

// The first of n records that `record` sorts strictly before.
std::size_t FirstAfter(const EventRecord* records, std::size_t n,
                       const EventRecord& record) {
  std::size_t low = 0;
  while (n > 0) {
    const std::size_t step = n / 2;
    if (!SortsBefore(record, records[low + step])) {
      low += step + 1;
      n -= step + 1;
    } else {
      n = step;
    }
  }
  return low;
}

// Merges the sorted runs a (n_a records) and the n_b that follow it, with
// room for `room` records in `scratch`. When neither run fits, the longer
// one is cut in the middle, the other where that middle record belongs, and
// the two inner pieces swap places: two smaller merges remain, and equal
// records never change sides.
void MergeRuns(EventRecord* a, std::size_t n_a, std::size_t n_b,
               EventRecord* scratch, std::size_t room) {
  if (n_a == 0 || n_b == 0 || !SortsBefore(a[n_a], a[n_a - 1])) {
    return;  // in order already
  }
  if (n_a <= room) {
    MergeForward(a, n_a, n_b, scratch);
    return;
  }
  if (n_b <= room) {
    MergeBackward(a, n_a, n_b, scratch);
    return;
  }
  EventRecord* b = a + n_a;
  std::size_t cut_a = 0;
  std::size_t cut_b = 0;
  if (n_a > n_b) {
    cut_a = n_a / 2;
    cut_b = FirstNotBefore(b, n_b, a[cut_a]);
  } else {
    cut_b = n_b / 2;
    cut_a = FirstAfter(a, n_a, b[cut_b]);
  }
  std::rotate(a + cut_a, b, b + cut_b);
  MergeRuns(a, cut_a, cut_b, scratch, room);
  MergeRuns(a + cut_a + cut_b, n_a - cut_a, n_b - cut_b, scratch, room);
}

// Stable merge sort of n records in place, with scratch space for `room`
// records. Room for half of them lets every merge move its left run aside;
// less room costs some moving of records, not comparisons of texts.
void MergeSortRecords(EventRecord* records, std::size_t n, EventRecord* scratch,
                      std::size_t room) {
  if (n <= kInsertionRun) {
    InsertionSortRecords(records, n);
    return;
  }
  const std::size_t half = n / 2;
  MergeSortRecords(records, half, scratch, room);
  MergeSortRecords(records + half, n - half, scratch, room);
  MergeRuns(records, half, n - half, scratch, room);
}

// A line feed and `indent` blanks (0 to kLineColumns), and "In %4i " below,
// written out as they stand: printf would parse its format for every line
// of a busy day's report, at several times the cost of the writing.
void PrintIndentedLineBreak(std::int32_t indent) {
  static constexpr char kBreak[] =
      "\n                                        "
      "                                        ";
  static_assert(sizeof kBreak - 2 >= kLineColumns);
  std::fwrite(kBreak, 1, 1 + static_cast<std::size_t>(indent), stdout);
}

// "In %4i ": the year right-aligned in four columns, a '-' before it when
// it is negative.
void PrintYearPrefix(std::int32_t year) {
  char text[20];
  char* const end = text + sizeof text;
  char* p = end;
  *--p = ' ';
  std::uint32_t magnitude = year < 0 ? 0U - static_cast<std::uint32_t>(year)
                                     : static_cast<std::uint32_t>(year);
  do {
    *--p = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (year < 0) {
    *--p = '-';
  }
  while (end - p < 5) {
    *--p = ' ';
  }
  p -= 3;
  std::memcpy(p, "In ", 3);
  std::fwrite(p, 1, static_cast<std::size_t>(end - p), stdout);
}

}  // namespace

std::int32_t CompareEvents(const EventRecord& incoming,
                           const EventRecord& listed) {
  // Years compare by sign alone: a difference of two arbitrary int32 values
  // could overflow.
  if (listed.year != incoming.year) {
    return listed.year < incoming.year ? -1 : 1;
  }
  // Most bytes compared are equal as they are; only a pair that differs is
  // lowered, and only then can the texts turn out to differ.
  const auto* a = reinterpret_cast<const unsigned char*>(listed.text);
  const auto* b = reinterpret_cast<const unsigned char*>(incoming.text);
  for (;; ++a, ++b) {
    if (*a == *b) {
      if (*a == '\0') {
        return 0;
      }
      continue;
    }
    const std::int32_t la = ToLowerByte(*a);
    const std::int32_t lb = ToLowerByte(*b);
    if (la != lb) {
      return la - lb;
    }
  }
}

std::int32_t SortEvents() {
  if (ListFirst(EventList) == 0) {
    std::fflush(stdout);
    std::fputs("warning: unable to initilize linked list for sorting\n",
               stderr);
    return 0;
  }
  std::size_t count = 1;
  while (ListNext(EventList) != 0) {
    ++count;
  }
  // One block: the records, then the merge's scratch space for an eighth of
  // them, which keeps a busy day's peak memory low at little cost in time.
  // It is the sort's only allocation: once it is had, nothing can fail, and
  // when it cannot be had EventList is untouched.
  const std::size_t room = count / kScratchShare + 1;
  const std::size_t slots = count + room;
  EventRecord* records = nullptr;
  if (count <= SIZE_MAX / 2 / sizeof(EventRecord)) {
    records =
        static_cast<EventRecord*>(std::malloc(slots * sizeof(EventRecord)));
  }
  if (records == nullptr) {
    ReportSortMemoryError();
    return 0;
  }
  // Read in reverse, so that the stable merge leaves records that compare
  // equal in the reverse of their reading order: each record read goes in
  // front of the equal ones read before it.
  ListFirst(EventList);
  for (std::size_t i = count; i-- > 0;) {
    ListGet(EventList, &records[i]);
    ListNext(EventList);
  }
  MergeSortRecords(records, count, records + count, room);

  // The nodes are reused, not replaced: no node is made or freed, and each
  // text still has exactly one record that owns it.
  ListFirst(EventList);
  for (std::size_t i = 0; i < count; ++i) {
    ListPut(EventList, &records[i]);
    ListNext(EventList);
  }
  std::free(records);
  return 1;
}

bool HasEventGroup(std::int32_t kind) {
  if (ListFirst(EventList) == 0) {
    return false;
  }
  do {
    EventRecord record;
    ListGet(EventList, &record);
    if (record.kind == kind) {
      return true;
    }
  } while (ListNext(EventList) != 0);
  return false;
}

void PrintEventGroup(std::int32_t kind) {
  if (ListFirst(EventList) == 0) {
    return;
  }
  bool heading_printed = false;
  EventRecord record;
  ListGet(EventList, &record);
  bool more = true;
  while (more) {
    // One record ahead, so that its text is on its way while this one is
    // wrapped and printed.
    EventRecord next{};
    more = ListNext(EventList) != 0;
    if (more) {
      ListGet(EventList, &next);
      if (next.kind == kind) {
        PrefetchText(next.text);
      }
    }
    if (record.kind == kind) {
      if (!heading_printed) {
        if (kind == kEventGroup) {
          std::fputs("\nOn this day...\n", stdout);
        } else if (kind == kReminderGroup) {
          std::fputs("\nDon't forget...\n", stdout);
        } else if (kind == kBirthdayGroup) {
          std::fputs("\nHappy Birthday to...\n", stdout);
        }
        heading_printed = true;
      }
      if (record.year != 0) {
        PrintYearPrefix(record.year);
        PrintWrapped(record.text, kDatedIndent);
      } else {
        PrintWrapped(record.text, kUndatedIndent);
      }
      std::putchar('\n');
    }
    record = next;
  }
}

void PrintWrapped(char* text, std::int32_t indent) {
  if (indent < 0) {
    indent = 0;
  } else if (indent > kLineColumns - 2) {
    indent = kLineColumns - 2;  // a line keeps room for one character
  }
  const auto width = static_cast<std::size_t>(kLineColumns - indent);
  WrapText(text, width);
  const bool shown = ShowsControls(stdout);

  const char* line = text;
  bool first_line = true;
  for (;;) {
    const char* line_feed = std::strchr(line, '\n');
    const char* end =
        line_feed != nullptr ? line_feed : line + std::strlen(line);
    // A line wider than the width can only be one whose word was too long
    // for a line of its own; it is cut exactly where WrapText measured it.
    std::size_t columns = 0;
    // Where no escapes are shown, no character takes more columns than it
    // has bytes: a line of fewer bytes than the width needs no count.
    if (shown || static_cast<std::size_t>(end - line) >= width) {
      for (const char* p = line; p < end;) {
        const TextChar c = CharAt(p, shown);
        columns += c.columns;
        p += c.bytes;
      }
    }
    while (columns >= width) {
      const Measure cut = Cut(line, width, shown);
      if (!first_line) {
        PrintIndentedLineBreak(indent);
      }
      first_line = false;
      WriteShown(stdout, line, cut.bytes);
      line += cut.bytes;
      columns -= cut.columns;
    }
    if (!first_line) {
      PrintIndentedLineBreak(indent);
    }
    first_line = false;
    WriteShown(stdout, line, static_cast<std::size_t>(end - line));
    if (line_feed == nullptr) {
      return;
    }
    line = line_feed + 1;
  }
}

char* WrapText(char* text, std::size_t width) {
  if (width < 2) {
    width = 2;  // every line takes at least one character
  }
  const bool shown = ShowsControls(stdout);
  std::size_t at = 0;    // where the next piece begins
  std::size_t used = 0;  // columns filled on the current line
  for (;;) {
    char* piece = text + at;
    const Measure measure = MeasurePiece(piece, shown);
    if (measure.bytes == 0) {
      return text;
    }
    if (used + measure.columns < width) {
      used += measure.columns;
      at += measure.bytes;
    } else if (used > 0) {
      // The piece begins with a blank (it follows a word): the break goes
      // there, and the rest of the piece starts the next line.
      *piece = '\n';
      at += 1;
      used = 0;
    } else {
      // Too wide even for a line of its own: there is no blank to break
      // at, so the line stays in one piece here and PrintWrapped cuts it.
      // The rest of the piece is the start of the next line.
      const char* rest = piece;
      std::size_t rest_columns = measure.columns;
      while (rest_columns >= width) {
        const Measure cut = Cut(rest, width, shown);
        rest += cut.bytes;
        rest_columns -= cut.columns;
      }
      used = rest_columns;
      at += measure.bytes;
    }
  }
}

std::size_t MeasureWord(char* p) {
  return MeasurePiece(p, ShowsControls(stdout)).columns;
}

std::size_t CutLength(const char* line, std::size_t width) {
  return Cut(line, width, ShowsControls(stdout)).bytes;
}

}  // namespace orvo
