// How one event of a BSD calendar(1) file is read: its date, the year that
// ends its text, and its kind. Pure functions; the file walk (includes,
// comments, LANG=) is bsd_reader's, the laying out as orvo lines db_writer's.
#ifndef ORVO_BSD_BSD_IMPORT_H_
#define ORVO_BSD_BSD_IMPORT_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>

#include "bsd/bsd_languages.h"

namespace orvo {

enum class BsdDateForm {
  kFixed,        // one day of every year: month, day
  kWeekdayRule,  // a weekday of a month: month, weekday, nth
  kEaster,       // offset days after Easter Sunday (before it, negative)
  kPaskha,       // the same from Orthodox Easter
  kOneYear,      // month, day of year alone
  kSkipped,      // nothing orvo can express: reason
};

struct BsdDate {
  BsdDateForm form = BsdDateForm::kSkipped;
  std::int32_t month = 0;    // 1..12, 0 for every month
  std::int32_t day = 0;      // kFixed, kOneYear: 1..29/30/31
  std::int32_t weekday = 0;  // kWeekdayRule: 0 Sunday .. 6 Saturday
  // kWeekdayRule: 1..5 for the first to the fifth, -1..-5 counted from the
  // end of the month (-1 the last), 0 for every such weekday of the month.
  std::int32_t nth = 0;
  std::int32_t offset = 0;  // kEaster, kPaskha
  std::int32_t year = 0;    // kOneYear
  std::string reason;       // kSkipped: why, as counted in the summary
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

// When text ends with a year that is plainly the event's own (", 1969",
// "(1969)", ", 356 BC", "753 B.C."), removes it and returns the year (BC
// years negative); else returns 0 and leaves text as it is. Only years that
// fit orvo's four-character year field, -999..9999, are taken.
std::int32_t TakeTrailingYear(std::string& text);

// Whether the entry is a birth: the word "born" (or "geboren", "naissance"),
// as a word of its own in any letter case.
bool IsBirth(std::string_view text);

}  // namespace orvo

#endif  // ORVO_BSD_BSD_IMPORT_H_
