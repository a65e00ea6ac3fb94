#include "events/report.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "driver/settings.h"
#include "events/database.h"
#include "lls/lls.h"

namespace orvo {
namespace {

constexpr std::int32_t kRecordSize =
    static_cast<std::int32_t>(sizeof(EventRecord));

// A line holds 78 columns less its indent, and at most one column less than
// that is ever filled: 77 columns in all.
constexpr std::int32_t kLineColumns = 78;
constexpr std::int32_t kDatedIndent = 8;  // "In %4i " is 8 columns wide
constexpr std::int32_t kUndatedIndent = 2;

// Said when no memory is left for the sorted list; the report then comes in
// reading order, which the last line owns up to.
constexpr char kOutOfMemoryVerse[] =
    "\n"
    "      The heap ran dry, the blocks are spent,\n"
    "      no room to put the day in line;\n"
    "      it prints the way the pages went.\n"
    "\n";

constexpr char ToLowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The characters that separate words; each counts one column.
constexpr bool IsBlankRunChar(char c) {
  return c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' ||
         c == ' ';
}

constexpr bool IsUtf8Continuation(char c) {
  return (static_cast<unsigned char>(c) & 0xC0u) == 0x80u;
}

constexpr bool IsUtf8Lead(char c) {
  return static_cast<unsigned char>(c) >= 0xC0u;
}

void ReportSortMemoryError() {
  std::fflush(stdout);  // the report so far comes before the warning
  std::fputs(kOutOfMemoryVerse, stderr);
  std::fputs(
      "warning: unable to initilize linked list for sorting (memory error)\n",
      stderr);
}

// Bottom-up merge sort of n records, ping-ponging between `records` and
// `scratch`; returns whichever of the two holds the result. Stable: of two
// records that compare equal, the left one stays first.
EventRecord* MergeSortRecords(EventRecord* records, EventRecord* scratch,
                              std::size_t n) {
  EventRecord* from = records;
  EventRecord* to = scratch;
  for (std::size_t run = 1; run < n; run *= 2) {
    for (std::size_t low = 0; low < n; low += 2 * run) {
      const std::size_t middle = low + run < n ? low + run : n;
      const std::size_t high = middle + run < n ? middle + run : n;
      std::size_t left = low;
      std::size_t right = middle;
      std::size_t out = low;
      while (left < middle && right < high) {
        // The right record goes first only when it sorts strictly before.
        to[out++] = CompareEvents(from[left], from[right]) < 0 ? from[right++]
                                                               : from[left++];
      }
      while (left < middle) {
        to[out++] = from[left++];
      }
      while (right < high) {
        to[out++] = from[right++];
      }
    }
    std::swap(from, to);
  }
  return from;
}

void PrintIndentedLineBreak(std::int32_t indent) {
  std::printf("\n%*s", indent, "");
}

}  // namespace

std::int32_t CompareEvents(const EventRecord& incoming,
                           const EventRecord& listed) {
  // Years compare by sign alone: a difference of two arbitrary int32 values
  // could overflow.
  if (listed.year != incoming.year) {
    return listed.year < incoming.year ? -1 : 1;
  }
  const char* a = listed.text;
  const char* b = incoming.text;
  while (ToLowerAscii(*a) == ToLowerAscii(*b) && *a != '\0') {
    ++a;
    ++b;
  }
  return static_cast<std::int32_t>(
             static_cast<unsigned char>(ToLowerAscii(*a))) -
         static_cast<std::int32_t>(
             static_cast<unsigned char>(ToLowerAscii(*b)));
}

std::int32_t SortEvents() {
  // The sorted list is created first so that its failure is told as it
  // always was, before anything else is looked at.
  const std::int32_t sorted = ListCreate(kRecordSize);
  if (sorted == -1) {
    ReportSortMemoryError();
    return 0;
  }
  if (ListFirst(EventList) == 0) {
    ListDelete(sorted);
    std::fflush(stdout);
    std::fputs("warning: unable to initilize linked list for sorting\n",
               stderr);
    return 0;
  }

  std::size_t count = 1;
  while (ListNext(EventList) != 0) {
    ++count;
  }
  // One block for the records and the merge's scratch space. Whatever fails
  // from here on leaves EventList untouched: it still owns every record.
  EventRecord* records = nullptr;
  if (count <= SIZE_MAX / (2 * sizeof(EventRecord))) {
    records =
        static_cast<EventRecord*>(std::malloc(2 * count * sizeof(EventRecord)));
  }
  if (records == nullptr) {
    ListDelete(sorted);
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
  const EventRecord* in_order =
      MergeSortRecords(records, records + count, count);

  // Inserting after the current item, which is always the last one, keeps
  // each step O(1); ListAppend would walk from the cursor.
  for (std::size_t i = 0; i < count; ++i) {
    if (ListInsertAfter(sorted, &in_order[i]) == -1) {
      ListDelete(sorted);  // its nodes only; the texts stay with EventList
      std::free(records);
      ReportSortMemoryError();
      return 0;
    }
  }
  std::free(records);

  // Taking the old list down frees its nodes, not the texts: these now
  // belong to the records of the sorted list.
  ListDelete(EventList);
  EventList = sorted;
  return 1;
}

void PrintEventGroup(std::int32_t kind) {
  if (ListFirst(EventList) == 0) {
    return;
  }
  bool heading_printed = false;
  EventRecord record;
  do {
    ListGet(EventList, &record);
    if (record.kind != kind) {
      continue;
    }
    if (!heading_printed) {
      if (kind == kEventGroup) {
        std::fputs("\nOn this day...\n", stdout);
      } else if (kind == kBirthdayGroup) {
        std::fputs("\nHappy Birthday to...\n", stdout);
      }
      heading_printed = true;
    }
    if (record.year != 0) {
      std::printf("In %4i ", record.year);
      PrintWrapped(record.text, kDatedIndent);
    } else {
      PrintWrapped(record.text, kUndatedIndent);
    }
    std::putchar('\n');
  } while (ListNext(EventList) != 0);
}

void PrintWrapped(char* text, std::int32_t indent) {
  if (indent < 0) {
    indent = 0;
  } else if (indent > kLineColumns - 2) {
    indent = kLineColumns - 2;  // a line keeps room for one character
  }
  const auto width = static_cast<std::size_t>(kLineColumns - indent);
  WrapText(text, width);

  const char* line = text;
  bool first_line = true;
  for (;;) {
    const char* line_feed = std::strchr(line, '\n');
    const char* end =
        line_feed != nullptr ? line_feed : line + std::strlen(line);
    // A line longer than the width can only be one whose word was too long
    // for a line of its own; it is cut exactly where WrapText measured it.
    while (static_cast<std::size_t>(end - line) >= width) {
      const std::size_t cut = CutLength(line, width);
      if (!first_line) {
        PrintIndentedLineBreak(indent);
      }
      first_line = false;
      std::fwrite(line, 1, cut, stdout);
      line += cut;
    }
    if (!first_line) {
      PrintIndentedLineBreak(indent);
    }
    first_line = false;
    std::fwrite(line, 1, static_cast<std::size_t>(end - line), stdout);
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
  std::size_t line_start = 0;
  std::size_t used = 0;
  for (;;) {
    char* piece = text + line_start + used;
    const std::size_t measure = MeasureWord(piece);
    if (measure == 0) {
      return text;
    }
    if (used + measure < width) {
      used += measure;
    } else if (used > 0) {
      // The piece begins with a blank (it follows a word): the break goes
      // there, and the rest of the piece starts the next line.
      *piece = '\n';
      line_start += used + 1;
      used = 0;
    } else {
      // Too long even for a line of its own: there is no blank to break at,
      // so the line stays in one piece here and PrintWrapped cuts it. The
      // rest of the piece is the start of the next line.
      std::size_t rest = measure;
      while (rest >= width) {
        const std::size_t cut = CutLength(text + line_start, width);
        line_start += cut;
        rest -= cut;
      }
      used = rest;
    }
  }
}

std::size_t MeasureWord(char* p) {
  std::size_t n = 0;
  for (; IsBlankRunChar(p[n]); ++n) {
    if (p[n] == '\t' || p[n] == '\n') {
      p[n] = ' ';
    }
  }
  while (p[n] != '\0' && !IsBlankRunChar(p[n])) {
    ++n;  // bytes 0x80 to 0xFF count as word characters
  }
  return n;
}

std::size_t CutLength(const char* line, std::size_t width) {
  std::size_t keep = width > 1 ? width - 1 : 1;
  // A UTF-8 sequence is at most four bytes: at most three continuation
  // bytes stand between the cut and the lead byte.
  std::size_t lead = keep;
  while (keep - lead < 3 && lead > 0 && IsUtf8Continuation(line[lead])) {
    --lead;
  }
  if (lead == keep || !IsUtf8Lead(line[lead])) {
    return keep;  // not inside a sequence, or not UTF-8 at all
  }
  if (lead > 0) {
    return lead;
  }
  // The sequence opens the line (a line of a very few columns): keep it
  // whole rather than split it.
  while (IsUtf8Continuation(line[keep])) {
    ++keep;
  }
  return keep;
}

}  // namespace orvo
