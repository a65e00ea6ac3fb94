#include "bsd/bsd_import.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvo {
namespace {

TEST(ParseBsdDate, DateForms) {
  BsdAliases aliases;
  aliases.easter.insert("ostern");
  aliases.paskha.insert(FoldWord("\xd0\x9f\xd0\xb0\xd1\x81\xd1\x85\xd0\xb0"));
  const BsdLanguage en = nullptr;
  const BsdLanguage de = LanguageOf("de_DE.UTF-8");
  const BsdLanguage fr = LanguageOf("fr_FR.UTF-8");
  const BsdLanguage nl = LanguageOf("nl");
  const BsdLanguage ru = LanguageOf("ru_RU.UTF-8");
  const BsdLanguage uk = LanguageOf("uk_UA.UTF-8");
  const BsdLanguage hu = LanguageOf("hu_HU");
  const BsdLanguage hr = LanguageOf("hr_HR");
  const BsdLanguage pt = LanguageOf("pt_BR");
  const auto F = BsdDateForm::kFixed;
  const auto W = BsdDateForm::kWeekdayRule;
  const auto S = BsdDateForm::kSkipped;
  const struct {
    const char* date;
    BsdLanguage language;
    BsdDateForm form;
    std::int32_t month, day, weekday, nth;
    const char* reason;
  } kCases[] = {
      {"07/20", en, F, 7, 20, 0, 0, ""},
      {"7/4", en, F, 7, 4, 0, 0, ""},
      {"Jul 20", en, F, 7, 20, 0, 0, ""},
      {"Jul. 20", en, F, 7, 20, 0, 0, ""},
      {"July 20", en, F, 7, 20, 0, 0, ""},
      {"JULY 20", en, F, 7, 20, 0, 0, ""},
      {"20 Jul", en, F, 7, 20, 0, 0, ""},
      {"Jun  5", en, F, 6, 5, 0, 0, ""},
      {"sept 9", en, F, 9, 9, 0, 0, ""},
      {"02/29", en, F, 2, 29, 0, 0, ""},
      // A month alone is its first day; a day with a star every month.
      {"Apr", en, F, 4, 1, 0, 0, ""},
      {"06", en, F, 6, 1, 0, 0, ""},
      {"15 *", en, F, 0, 15, 0, 0, ""},
      {"* 14", en, F, 0, 14, 0, 0, ""},
      {"32 *", en, S, 0, 0, 0, 0, "invalid date"},
      // Names of the file's language count only in it.
      {"20. Juli", de, F, 7, 20, 0, 0, ""},
      {"3 M\xc3\xa4rz", de, F, 3, 3, 0, 0, ""},
      {"3 M\xe4rz", de, F, 3, 3, 0, 0, ""},  // Latin-1
      {"3 Maerz", de, F, 3, 3, 0, 0, ""},
      {"Okt 3", de, F, 10, 3, 0, 0, ""},
      {"Okt 3", en, S, 0, 0, 0, 0, "unrecognised date"},
      {"14 juillet", fr, F, 7, 14, 0, 0, ""},
      {"1 ao\xc3\xbbt", fr, F, 8, 1, 0, 0, ""},
      {"1 AO\xc3\x9bT", fr, F, 8, 1, 0, 0, ""},
      {"jui 4", fr, S, 0, 0, 0, 0, "unrecognised date"},  // juin, juillet
      {"mei/05", nl, F, 5, 5, 0, 0, ""},
      {"okt/04", nl, F, 10, 4, 0, 0, ""},
      {"mrt/08", nl, F, 3, 8, 0, 0, ""},
      {"mei/05", en, S, 0, 0, 0, 0, "unrecognised date"},
      // Russian: abbreviated with a dot, genitive, any case.
      {"1 \xd1\x8f\xd0\xbd\xd0\xb2.", ru, F, 1, 1, 0, 0, ""},
      {" 8 \xd1\x84\xd0\xb5\xd0\xb2\xd1\x80.", ru, F, 2, 8, 0, 0, ""},
      {"1 \xd0\xbc\xd0\xb0\xd1\x80\xd1\x82\xd0\xb0", ru, F, 3, 1, 0, 0, ""},
      {"9 \xd0\xbc\xd0\xb0\xd1\x8f", ru, F, 5, 9, 0, 0, ""},
      {"9 \xd0\x9c\xd0\x90\xd0\xaf", ru, F, 5, 9, 0, 0, ""},
      {"1 \xd1\x81\xd0\xb5\xd0\xbd\xd1\x82.", ru, F, 9, 1, 0, 0, ""},
      {"1 \xd1\x8f\xd0\xbd\xd0\xb2.", en, S, 0, 0, 0, 0, "unrecognised date"},
      // Ukrainian, Hungarian, Croatian, Portuguese.
      {"24 \xd1\x81\xd0\xb5\xd1\x80\xd0\xbf\xd0\xbd\xd1\x8f", uk, F, 8, 24, 0,
       0, ""},
      {"m\xc3\xa1rc. 15", hu, F, 3, 15, 0, 0, ""},
      {"25 prosinca", hr, F, 12, 25, 0, 0, ""},
      {"7 setembro", pt, F, 9, 7, 0, 0, ""},
      // Two letters are no month in any language.
      {"Fe 14", en, S, 0, 0, 0, 0, "unrecognised date"},
      {"De 24", de, S, 0, 0, 0, 0, "unrecognised date"},
      // Weekday rules in every spelling, month first or last.
      {"Jul MonSecond", en, W, 7, 0, 1, 2, ""},
      {"Nov ThuFourth", en, W, 11, 0, 4, 4, ""},
      {"May Mon+2", en, W, 5, 0, 1, 2, ""},
      {"May MonLast", en, W, 5, 0, 1, -1, ""},
      {"Oct Sat-2", en, W, 10, 0, 6, -2, ""},
      {"01/Mon+3", en, W, 1, 0, 1, 3, ""},
      {"10/LastSat", en, W, 10, 0, 6, -1, ""},
      {"Sat-1 Oct", en, W, 10, 0, 6, -1, ""},
      {"MonSecond Oct", en, W, 10, 0, 1, 2, ""},
      {"06/SatLast", en, W, 6, 0, 6, -1, ""},
      {"Aug Friday", en, W, 8, 0, 5, 0, ""},
      {"Thursday", en, W, 0, 0, 4, 0, ""},
      {"MonSecond", en, W, 0, 0, 1, 2, ""},
      {"Apr Mon+5", en, W, 4, 0, 1, 5, ""},
      {"03/MontagLast", de, W, 3, 0, 1, -1, ""},
      // Rules that no line of every year holds are still read as rules:
      // the writer puts them into year folders.
      {"Sep Sat-5", en, W, 9, 0, 6, -5, ""},
      {"Sep Sat+6", en, W, 9, 0, 6, 1, ""},          // calendar shows the first
      {"Oct/SatSecond-2", en, W, 10, 0, 6, -2, ""},  // the count after a sign
      {"May Sun+2", en, W, 5, 0, 0, 2, ""},
      {"Oct SunLast", en, W, 10, 0, 0, -1, ""},
      {"SunThird Jun", en, W, 6, 0, 0, 3, ""},
      {"03/SundayLast", en, W, 3, 0, 0, -1, ""},
      {"10/NedjeljaLast", hr, W, 10, 0, 0, -1, ""},
      {"Feb MonLast", en, W, 2, 0, 1, -1, ""},
      {"MonLast", en, W, 0, 0, 1, -1, ""},
      {"037MonSecond", en, S, 0, 0, 0, 0, "invalid date"},
      // A star after a date: one that moves, shown where it stands.
      {"05/25*", en, F, 5, 25, 0, 0, ""},
      {"Jan 15*", en, F, 1, 15, 0, 0, ""},
      {"07/*", en, S, 0, 0, 0, 0, "wildcard"},
      {"07/20/69", en, S, 0, 0, 0, 0, "one year only"},
      {"04/31", en, S, 0, 0, 0, 0, "invalid date"},
      {"13/01", en, S, 0, 0, 0, 0, "invalid date"},
      // Month 00 is no month, not every month.
      {"00/15", en, S, 0, 0, 0, 0, "invalid date"},
      {"00", en, S, 0, 0, 0, 0, "invalid date"},
      {"Jan 00", en, S, 0, 0, 0, 0, "invalid date"},
      {"NewMoon", en, S, 0, 0, 0, 0, "sun or moon rule"},
      {"(July) 20", en, S, 0, 0, 0, 0, "unrecognised date"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.date);
    const BsdDate date = ParseBsdDate(c.date, c.language, aliases);
    EXPECT_EQ(date.form, c.form);
    EXPECT_EQ(date.reason, c.reason);
    if (c.form != BsdDateForm::kSkipped) {
      EXPECT_EQ(date.month, c.month);
      EXPECT_EQ(date.day, c.day);
      EXPECT_EQ(date.weekday, c.weekday);
      EXPECT_EQ(date.nth, c.nth);
    }
  }
}

TEST(ParseBsdDate, FeastsAndDaysOfOneYear) {
  BsdAliases aliases;
  aliases.easter.insert("ostern");
  aliases.paskha.insert(FoldWord("\xd0\x9f\xd0\xb0\xd1\x81\xd1\x85\xd0\xb0"));
  const BsdLanguage en = nullptr;
  const auto E = BsdDateForm::kEaster;
  const auto P = BsdDateForm::kPaskha;
  const auto Y = BsdDateForm::kOneYear;
  const auto S = BsdDateForm::kSkipped;
  const struct {
    const char* date;
    BsdDateForm form;
    std::int32_t offset, month, day, year;
    const char* reason;
  } kCases[] = {
      {"Easter", E, 0, 0, 0, 0, ""},
      {"Easter  ", E, 0, 0, 0, 0, ""},
      {"Easter+0", E, 0, 0, 0, 0, ""},
      {"Easter-2", E, -2, 0, 0, 0, ""},
      {"Easter+49", E, 49, 0, 0, 0, ""},
      {"Easter-47*", E, -47, 0, 0, 0, ""},
      {"EASTER+1", E, 1, 0, 0, 0, ""},
      {"Ostern+1", E, 1, 0, 0, 0, ""},
      {"Paskha", P, 0, 0, 0, 0, ""},
      {"\xd0\x9f\xd0\xb0\xd1\x81\xd1\x85\xd0\xb0-48", P, -48, 0, 0, 0, ""},
      {"Easter+400", S, 0, 0, 0, 0, "easter-relative"},  // beyond a year
      {"Easter 2", S, 0, 0, 0, 0, "easter-relative"},
      {"Sun Easter", S, 0, 0, 0, 0, "easter-relative"},
      {"Paskha+1+1", S, 0, 0, 0, 0, "paskha-relative"},
      {"07/20/1969", Y, 0, 7, 20, 1969, ""},
      {"1969/07/20", Y, 0, 7, 20, 1969, ""},
      {"Jul 20 2027", Y, 0, 7, 20, 2027, ""},
      {"02/29/2028", Y, 0, 2, 29, 2028, ""},
      {"02/29/2027", S, 0, 0, 0, 0, "invalid date"},
      {"07/20/0969", S, 0, 0, 0, 0, "one year only"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.date);
    const BsdDate date = ParseBsdDate(c.date, en, aliases);
    EXPECT_EQ(date.form, c.form);
    EXPECT_EQ(date.reason, c.reason);
    EXPECT_EQ(date.offset, c.offset);
    if (c.form == Y) {
      EXPECT_EQ(date.month, c.month);
      EXPECT_EQ(date.day, c.day);
      EXPECT_EQ(date.year, c.year);
    }
  }
}

TEST(BsdLanguages, ALocaleNameOrTheFilesPlaceChoosesTheLanguage) {
  EXPECT_EQ(LanguageOf("UTF-8"), nullptr);
  EXPECT_EQ(LanguageOf("C"), nullptr);
  EXPECT_STREQ(LanguageOf("ru_RU.UTF-8")->code, "ru");
  EXPECT_STREQ(
      LanguageOfPath("/usr/share/calendar/de_DE/calendar.kirche")->code, "de");
  EXPECT_STREQ(LanguageOfPath("cal/fr_FR.UTF-8/calendar.fetes")->code, "fr");
  EXPECT_STREQ(LanguageOfPath("/usr/share/calendar/calendar.dutch")->code,
               "nl");
  EXPECT_EQ(LanguageOfPath("/usr/share/calendar/calendar.history"), nullptr);
  EXPECT_EQ(LanguageOfPath("calendar"), nullptr);
}

TEST(TakeTrailingYear, MovesOnlyAYearThatPlainlyDatesTheEntry) {
  const struct {
    const char* text;
    std::int32_t year;
    const char* rest;
  } kCases[] = {
      {"Apollo 11 lands on the Moon, 1969", 1969,
       "Apollo 11 lands on the Moon"},
      {"Apollo 11 lands on the Moon, 1969.", 1969,
       "Apollo 11 lands on the Moon."},
      {"Viking 1 lands on Mars (1976)", 1976, "Viking 1 lands on Mars"},
      {"Viking 1 lands on Mars (1976).", 1976, "Viking 1 lands on Mars."},
      {"Alexander the Great born, 356 BC", -356, "Alexander the Great born"},
      {"Rome is founded 753 B.C.", -753, "Rome is founded"},
      {"Caesar crosses the Rubicon (49 BCE)", -49,
       "Caesar crosses the Rubicon"},
      {"Vesuvius buries Pompeii, AD 79", 79, "Vesuvius buries Pompeii"},
      {"Vesuvius buries Pompeii, 79 A.D.", 79, "Vesuvius buries Pompeii"},
      {"Trailing blanks after it, 1900   ", 1900, "Trailing blanks after it"},
      // Left as they are.
      {"The town clock is wound for the first time in 1969.", 0, nullptr},
      {"A survivor of the ship that sank in 1912", 0, nullptr},
      {"Founded in 753 BC", 0, nullptr},   // a preposition ties it to a clause
      {"Route 66 opens, 66", 0, nullptr},  // no era: only four digits count
      {"Boeing 747 flies 1969", 0, nullptr},  // no comma, no era
      {"Switzerland's day (since 1291)", 0, nullptr},
      {"The pyramid is finished, 2560 BC", 0, nullptr},  // beyond -999
      {"The last that fits, 999 BC", -999, "The last that fits"},
      {"One too many, 1000 BC", 0, nullptr},
      // A leading zero makes no year.
      {"A number, 0969", 0, nullptr},
      {"A number (0969)", 0, nullptr},
      {"A number, 079 AD", 0, nullptr},
      {"Viking 1 lands on Mars(1976)", 0, nullptr},  // glued to the word
      {"Landing,1969", 0, nullptr},
      {"Year zero, 0", 0, nullptr},
      {", 1969", 0, nullptr},  // nothing would be left
      {"Released as 1969", 0, nullptr},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    std::string text = c.text;
    EXPECT_EQ(TakeTrailingYear(text), c.year);
    EXPECT_EQ(text, c.rest != nullptr ? c.rest : c.text);
  }
}

TEST(IsBirth, TheWordBornOnItsOwn) {
  EXPECT_TRUE(IsBirth("Edmund Hillary born"));
  EXPECT_TRUE(IsBirth("Born: Ada Lovelace"));
  EXPECT_TRUE(IsBirth("Goethe geboren"));
  EXPECT_FALSE(IsBirth("The first-born son is crowned"));
  EXPECT_FALSE(IsBirth("A reborn city"));
  EXPECT_FALSE(IsBirth("Queen's official birthday"));
}

}  // namespace
}  // namespace orvo
