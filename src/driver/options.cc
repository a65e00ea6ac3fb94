#include "driver/options.h"

#include <cstring>
#include <string_view>

#include "dates/gregorian.h"
#include "driver/screens.h"
#include "driver/today.h"
#include "events/discovery.h"
#include "events/entry_fields.h"
#include "settings/settings.h"

namespace orvo {
namespace {

// Only a to z fold: the option letters are ASCII and nothing else may change.
constexpr char FoldUpper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

void SetCalendarFlags(char letter, bool on) {
  switch (FoldUpper(letter)) {
    case 'D': Settings.ShowDiscordian = on; break;
    case 'E': Settings.ShowGreatEmpire = on; break;
    case 'F': Settings.ShowFrenchRepublican = on; break;
    case 'G': Settings.ShowGregorian = on; break;
    case 'I': Settings.ShowIlluminati = on; break;
    case 'J': Settings.ShowJulian = on; break;
    case 'L': Settings.ShowGoddessLunar = on; break;
    case 'M': Settings.ShowMoon = on; break;
    case 'T': Settings.ShowThelemic = on; break;
    case 'U': Settings.ShowJusanotoron = on; break;
    default:
      Settings.ShowDiscordian = on;
      Settings.ShowGreatEmpire = on;
      Settings.ShowFrenchRepublican = on;
      Settings.ShowGregorian = on;
      Settings.ShowIlluminati = on;
      Settings.ShowJulian = on;
      Settings.ShowGoddessLunar = on;
      Settings.ShowMoon = on;
      Settings.ShowThelemic = on;
      Settings.ShowJusanotoron = on;
      break;
  }
}

void SetLibraryFlags(char letter, bool on) {
  switch (FoldUpper(letter)) {
    case 'B': Settings.LibBirthdays = on; break;
    case 'E': Settings.LibEvents = on; break;
    case 'R': Settings.LibReminders = on; break;
    default:
      Settings.LibBirthdays = on;
      Settings.LibEvents = on;
      Settings.LibReminders = on;
      break;
  }
}

// Day from the first two characters, month from the next two when given,
// year from the fifth character on (at most seven) when there are seven or
// more. A field not given keeps its value; nothing is validated here.
// The fields of a forced date are read by the rule of a database line.
std::int32_t ReadDateField(std::string_view field) {
  return ReadField(field.data(), field.size());
}

void ForceDate(std::string_view text) {
  if (text.size() >= 7) {
    TodayNoLongerWanted();  // all three fields are replaced
  } else {
    TakeTodayIfWanted();  // the fields not given keep today's values
  }
  Settings.Day = ReadDateField(text.substr(0, 2));
  if (text.size() >= 4) {
    Settings.Month = ReadDateField(text.substr(2, 2));
  }
  if (text.size() >= 7) {
    Settings.Year = ReadDateField(text.substr(4, 7));
  }
}

void SearchLibraryNow(const char* directory) {
  TakeTodayIfWanted();
  Settings.Weekday = DayOfWeek(Settings.Year, Settings.Month, Settings.Day);
  SearchLibrary(directory);
}

}  // namespace

void ApplyOption(const char* argument) {
  const std::size_t length = strnlen(argument, kMaxArgumentLength + 1);
  if (length > kMaxArgumentLength) {
    ShowUsage();
  }
  const std::string_view arg(argument, length);
  if (arg.empty() || (arg[0] != '/' && arg[0] != '-' && arg[0] != '+')) {
    ShowUsage();
  }
  const bool on = arg[0] == '+';
  // Past the end the view reads as the terminator, which selects nothing.
  const auto at = [&arg](std::size_t i) { return i < arg.size() ? arg[i] : '\0'; };

  switch (FoldUpper(at(1))) {
    case 'C':
      SetCalendarFlags(at(2), on);
      break;
    case 'D':
      Settings.Debug = on ? 1 : 0;
      break;
    case 'F':
      ForceDate(arg.substr(2));
      break;
    case 'I':
      ShowInformation();
    case 'L':
      if (FoldUpper(at(2)) == 'I' && FoldUpper(at(3)) == 'B') {
        // The fifth character (normally '=') is not looked at.
        SearchLibraryNow(arg.size() > 5 ? argument + 5 : "");
      } else {
        SetLibraryFlags(at(2), on);
      }
      break;
    case 'S':
      Settings.Sorting = on;
      break;
    default:
      ShowUsage();
  }
}

}  // namespace orvo
