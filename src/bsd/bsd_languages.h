// The month and weekday names that calendar(1) files write in their own
// languages, one table per language, and the rules by which a date word is
// taken for one of them. Words are compared case-folded (ASCII, Latin-1,
// Latin Extended-A, Cyrillic) in UTF-8; a word in Latin-1 is read as the
// UTF-8 it stands for.
#ifndef ORVO_BSD_BSD_LANGUAGES_H_
#define ORVO_BSD_BSD_LANGUAGES_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace orvo {

struct BsdLanguageNames {
  const char* code;  // "de": the first letters of a locale name
  const char* name;  // "german": as in calendar.german
  // Indexed by month - 1 and by weekday (0 = Sunday): the spellings of each
  // name in lower case, separated by '|', full names first.
  const char* months[12];
  const char* weekdays[7];
};

// nullptr stands for English alone, which every file may use.
using BsdLanguage = const BsdLanguageNames*;

// The language a locale name gives ("de_DE.UTF-8", "ru"), nullptr for one
// that names none of the tables ("C", "UTF-8").
BsdLanguage LanguageOf(std::string_view locale_name);

// The language a file's place in a collection gives: the nearest folder
// named like a locale (de_DE/calendar.feiertag), else a file name that is
// calendar. and a language's English name (calendar.dutch); nullptr when
// neither says.
BsdLanguage LanguageOfPath(std::string_view path);

// The word case-folded, Latin-1 read as UTF-8 first.
std::string FoldWord(std::string_view word);

// The month (1..12) that a case-folded word names in English or in the
// language: a word of at least three letters that begins a spelling, or
// that begins with a spelling of at least three letters; 0 when it names
// none or more than one month.
std::int32_t MonthOfWord(std::string_view folded, BsdLanguage language);

// The weekday (0 = Sunday .. 6) a case-folded word of at least three letters
// names; -1 when none or more than one.
std::int32_t WeekdayOfWord(std::string_view folded, BsdLanguage language);

}  // namespace orvo

#endif  // ORVO_BSD_BSD_LANGUAGES_H_
