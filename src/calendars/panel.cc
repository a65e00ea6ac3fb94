#include "calendars/panel.h"

#include <cstdio>
#include <cstdlib>
#include <span>

#include "calendars/discordian.h"
#include "calendars/era.h"
#include "calendars/goddess.h"
#include "calendars/jusanotoron.h"
#include "calendars/moon.h"
#include "calendars/names.h"
#include "calendars/thelemic.h"
#include "dates/gregorian.h"
#include "dates/serial_day.h"
#include "settings/settings.h"

namespace orvo {

namespace {

// Every index below comes from an operation that promises its range; the
// check keeps a broken promise from reading outside a table.
const char* NameAt(std::span<const char* const> table, std::int32_t index) {
  if (index < 0 || static_cast<std::size_t>(index) >= table.size()) {
    return "?";
  }
  return table[static_cast<std::size_t>(index)];
}

// The text buffers of the panel: nine visible characters and a terminator.
constexpr std::size_t kTextBufferSize = 10;

constexpr std::int32_t kFullMoon = 4;

bool AnyCalendarShown() {
  return Settings.ShowDiscordian || Settings.ShowFrenchRepublican ||
         Settings.ShowGoddessLunar || Settings.ShowGreatEmpire ||
         Settings.ShowGregorian || Settings.ShowIlluminati ||
         Settings.ShowJulian || Settings.ShowJusanotoron || Settings.ShowMoon ||
         Settings.ShowThelemic;
}

void PrintLabel(const char* label) { std::printf("%-15s", label); }

bool IsStTibsDay() { return Settings.DayOfYear == 60 && Settings.Month == 2; }

// Years come from the clock or from -F's seven characters, -999999 ..
// 9999999, so the year sums of these lines stay far inside int32.

// The Discordian, Illuminati and Great Empire years are offsets from the
// astronomical year, so that they run on through 1 BC without a gap: 1 BC is
// yC 1166, AL 4000 and 1027 years from 1027, and AD 1 the next of each.
std::int32_t DiscordianYear() { return AstronomicalYear(Settings.Year) + 1166; }
std::int32_t IlluminatiYear() { return AstronomicalYear(Settings.Year) + 4000; }

void PrintDiscordian() {
  PrintLabel("Discordian:");
  if (IsStTibsDay()) {
    std::printf("St. Tib's Day, yC %i\n", DiscordianYear());
    return;
  }
  const std::int32_t n = Settings.DayOfYear;
  const std::int32_t day = DiscordianDayOfSeason(n, Settings.Year);
  std::printf("%s, %s %i%s, yC %i\n",
              NameAt(DiscordianWeekdayNames, DiscordianWeekday(n)),
              NameAt(DiscordianSeasonNames, DiscordianSeason(n, Settings.Year)),
              day, OrdinalSuffix(day), DiscordianYear());
}

void PrintFrenchRepublican() {
  std::int32_t year = 0;
  std::int32_t month = 0;
  std::int32_t day = 0;
  SerialDayToFrench(Settings.SerialDay, year, month, day);
  if (year == 0) {
    return;  // outside the years the calendar was in use: no line at all
  }
  PrintLabel("French Rep.:");
  std::printf("%s %i%s, FR %i\n", NameAt(FrenchMonthNames, month), day,
              OrdinalSuffix(day), year);
}

void PrintGoddessLunar() {
  if (Settings.Year > 0 && Settings.SerialDay <= 0) {
    // From 5874898 on the day's number no longer fits and has wrapped
    // negative: the date it would give belongs to another day, so the line
    // is left out, as the Julian one is.
    return;
  }
  GoddessDate date{};
  date.serial_day = Settings.SerialDay;
  GoddessLunarDate(date);
  PrintLabel("Goddess Lunar:");
  std::printf("%s %d%s, %d\n", NameAt(GoddessMonthNames, date.month - 1),
              date.day, OrdinalSuffix(date.day), date.year);
}

void PrintGreatEmpire() {
  PrintLabel("Great Empire:");
  // The distance from 1027, without sign: 1000 and 1054 are both 27. Before
  // Christ from the astronomical year, so 1 BC is 1027 and AD 1 is 1026.
  std::printf("%s, %s %i%s, %i\n", NameAt(EmpireWeekdayNames, Settings.Weekday),
              NameAt(EmpireMonthNames, Settings.Month - 1), Settings.Day,
              OrdinalSuffix(Settings.Day),
              std::abs(AstronomicalYear(Settings.Year) - 1027));
}

void PrintGregorian() {
  PrintLabel("Gregorian:");
  const bool before_christ = Settings.Year < 0;
  std::printf("%s, %s %i%s, %s%i%s (day #%i, week #%i)\n",
              NameAt(WeekdayNames, Settings.Weekday),
              NameAt(MonthNames, Settings.Month - 1), Settings.Day,
              OrdinalSuffix(Settings.Day), before_christ ? "" : "AD ",
              std::abs(Settings.Year), before_christ ? " BC" : "",
              Settings.DayOfYear,
              WeekOfYear(Settings.Year, Settings.Month, Settings.Day));
}

void PrintIlluminati() {
  PrintLabel("Illuminati:");
  if (IsStTibsDay()) {
    std::printf("Heiligefliegendekindersheissetag, AL %i\n", IlluminatiYear());
    return;
  }
  const std::int32_t n = Settings.DayOfYear;
  const std::int32_t day = DiscordianDayOfSeason(n, Settings.Year);
  std::printf("%s %i%s, AL %i\n",
              NameAt(IlluminatiSeasonNames, DiscordianSeason(n, Settings.Year)),
              day, OrdinalSuffix(day), IlluminatiYear());
}

void PrintJulian() {
  std::int32_t year = 0;
  std::int32_t month = 0;
  std::int32_t day = 0;
  SerialDayToJulian(Settings.SerialDay, year, month, day);
  if (year == 0) {
    // Serial day numbers of 0 and below (dates before 2 January 4713 BC of
    // the Julian calendar, or from a day of 5874898 on, whose number no longer
    // fits) have no Julian date to show: no line, as for the French one.
    return;
  }
  char number[kTextBufferSize];
  FormatGroupedNumber(number, sizeof number, Settings.SerialDay);
  PrintLabel("Julian:");
  std::printf("%s %i%s, %i (JDN %s)\n", NameAt(MonthNames, month - 1), day,
              OrdinalSuffix(day), year, number);
}

void PrintJusanotoron() {
  std::int32_t year = 0;
  std::int32_t day_number = 0;
  JusanotoronDate(Settings.Year, Settings.DayOfYear, year, day_number);
  // The season of the Jusanotoron day number, by the Gregorian leap year.
  const std::int32_t day = DiscordianDayOfSeason(day_number, Settings.Year);
  char letters[kTextBufferSize];
  PrintLabel("Jusanotoron:");
  // The letter text brings its own leading space.
  std::printf("%s %i%s, %s\n",
              NameAt(DiscordianSeasonNames,
                     DiscordianSeason(day_number, Settings.Year)),
              day, OrdinalSuffix(day),
              FormatBase26(year, letters, sizeof letters));
}

void PrintMoon() {
  const std::int32_t phase = MoonPhase(Settings.Year, Settings.DayOfYear);
  PrintLabel("Moon:");
  if (phase == kFullMoon) {
    std::printf("%s (%s)\n", NameAt(PhaseNames, phase),
                NameAt(MoonNames, Settings.Month - 1));
  } else {
    std::printf("%s\n", NameAt(PhaseNames, phase));
  }
}

void PrintThelemic() {
  const ThelemicYearTexts texts = ThelemicYearText(Settings.Year);
  PrintLabel("Thelemic:");
  std::printf("%s %i%s, %sAnno %s%s\n", NameAt(MonthNames, Settings.Month - 1),
              Settings.Day, OrdinalSuffix(Settings.Day), texts.era_prefix,
              texts.cycle, texts.year_in_cycle);
}

}  // namespace

void PrintCalendarPanel() {
  if (!AnyCalendarShown()) {
    return;
  }
  std::printf("\n");
  // Alphabetical by calendar name.
  if (Settings.ShowDiscordian) {
    PrintDiscordian();
  }
  if (Settings.ShowFrenchRepublican) {
    PrintFrenchRepublican();
  }
  if (Settings.ShowGoddessLunar) {
    PrintGoddessLunar();
  }
  if (Settings.ShowGreatEmpire) {
    PrintGreatEmpire();
  }
  if (Settings.ShowGregorian) {
    PrintGregorian();
  }
  if (Settings.ShowIlluminati) {
    PrintIlluminati();
  }
  if (Settings.ShowJulian) {
    PrintJulian();
  }
  if (Settings.ShowJusanotoron) {
    PrintJusanotoron();
  }
  if (Settings.ShowMoon) {
    PrintMoon();
  }
  if (Settings.ShowThelemic) {
    PrintThelemic();
  }
}

const char* OrdinalSuffix(std::int32_t n) {
  // 11th, 12th, 13th, and 111th .. 113th: the teens always take "th".
  const std::int32_t r = n % 100;
  if (r >= 10 && r <= 19) {
    return OrdinalSuffixes[0];
  }
  switch (r % 10) {
    case 1:
      return OrdinalSuffixes[1];
    case 2:
      return OrdinalSuffixes[2];
    case 3:
      return OrdinalSuffixes[3];
    default:
      return OrdinalSuffixes[0];
  }
}

}  // namespace orvo
