// The pieces of orvo-import that turn one event of a BSD calendar(1) file
// into orvo database lines: reading its date, recovering the year that ends
// its text, choosing its kind, and laying it out as lines that orvo reads
// back exactly (checked through orvo's own LineReader and field rules). Pure
// functions; the file walk (includes, comments, LANG=) lives in the importer.
#ifndef ORVO_TOOLS_BSD_IMPORT_H_
#define ORVO_TOOLS_BSD_IMPORT_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "tools/bsd_languages.h"

namespace orvo {

enum class BsdDateForm {
  kFixed,        // one day of every year: month, day
  kWeekdayRule,  // a weekday of a month: month, weekday, nth
  kSkipped,      // nothing orvo can express: reason
};

struct BsdDate {
  BsdDateForm form = BsdDateForm::kSkipped;
  std::int32_t month = 0;    // 1..12, 0 for every month
  std::int32_t day = 0;      // kFixed: 1..29/30/31
  std::int32_t weekday = 0;  // kWeekdayRule: 1 Monday .. 6 Saturday
  // kWeekdayRule: 1..5 for the first to the fifth, -1..-5 counted from the
  // end of the month (-1 the last), 0 for every such weekday of the month.
  std::int32_t nth = 0;
  std::string reason;  // kSkipped: why, as counted in the summary
};

// Local names files gave Easter and Paskha ("Ostern" after Easter=Ostern),
// case-folded by FoldWord.
struct BsdAliases {
  std::unordered_set<std::string> easter;
  std::unordered_set<std::string> paskha;
};

// Reads the date part of an event line (everything before its first tab).
BsdDate ParseBsdDate(std::string_view date, BsdLanguage language,
                     const BsdAliases& aliases);

// The days of month on which a weekday rule can fall, first to last; empty
// when the rule cannot be expressed by days of the month (counted from the
// end of February, whose length changes, or reaching before its first day).
std::vector<std::int32_t> RuleDays(std::int32_t month, std::int32_t nth);

// When text ends with a year that is plainly the event's own (", 1969",
// "(1969)", ", 356 BC", "753 B.C."), removes it and returns the year (BC
// years negative); else returns 0 and leaves text as it is. Only years that
// fit orvo's four-character year field, -999..9999, are taken.
std::int32_t TakeTrailingYear(std::string& text);

// Whether the entry is a birth: the word "born" (or "geboren", "naissance"),
// as a word of its own in any letter case.
bool IsBirth(std::string_view text);

// An entry ready to be written: its kind letter, date, year (0 for none),
// the weekday marker (0 for none) and its text parts (the event's first line
// and its continuation lines).
struct OrvoEntry {
  char kind;
  std::int32_t month;
  std::int32_t day;
  std::int32_t year;
  std::int32_t weekday;
  std::vector<std::string> parts;
};

// The lines of the entry, each ending in a line feed, shorter than 512 and
// at least 13 characters: the first part on the entry line, each further
// part on a continuation line, any part too long for a line cut at a blank
// so that orvo's join gives the same text back. A weekday-restricted entry
// cannot be continued (a continuation line has no weekday of its own), so
// its parts go on one line, joined by the blank orvo would print between
// them. Returns false with a reason when the text cannot be laid out so.
bool LayOutEntry(const OrvoEntry& entry, std::vector<std::string>& lines,
                 std::string& reason);

}  // namespace orvo

#endif  // ORVO_TOOLS_BSD_IMPORT_H_
