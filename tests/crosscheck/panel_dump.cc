// Prints the calendar panel for every day of a span of Gregorian years, so a
// script can compare a few hundred thousand panels with another program's
// conversions without starting orvo once per day. Each panel is preceded by
// a line "@ year month day". The date's day values are set as a run sets
// them; only the Discordian, French Republican, Gregorian and Julian lines
// are shown.
//
//   orvo_panel_dump FIRST_YEAR LAST_YEAR
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "calendars/panel.h"
#include "dates/gregorian.h"
#include "dates/serial_day.h"
#include "settings/settings.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: orvo_panel_dump FIRST_YEAR LAST_YEAR\n");
    return 2;
  }
  const long first = std::strtol(argv[1], nullptr, 10);
  const long last = std::strtol(argv[2], nullptr, 10);
  if (first < -999999 || last > 9999999 || first > last) {
    std::fprintf(stderr, "orvo_panel_dump: years out of range\n");
    return 2;
  }
  using orvo::Settings;
  Settings = orvo::SettingsRecord{};
  Settings.ShowMoon = false;
  Settings.ShowGoddessLunar = false;
  Settings.ShowGreatEmpire = false;
  Settings.ShowJusanotoron = false;
  Settings.ShowIlluminati = false;
  Settings.ShowThelemic = false;
  for (long y = first; y <= last; ++y) {
    const auto year = static_cast<std::int32_t>(y);
    for (std::int32_t month = 1; month <= 12; ++month) {
      for (std::int32_t day = 1; day <= 31; ++day) {
        if (orvo::IsValidDate(year, month, day) == 0) {
          continue;
        }
        Settings.Year = year;
        Settings.Month = month;
        Settings.Day = day;
        Settings.DayOfYear = orvo::DayOfYear(year, month, day);
        Settings.Weekday = orvo::DayOfWeek(year, month, day);
        Settings.SerialDay = orvo::DateToSerialDay(year, month, day, 0);
        std::printf("@ %d %d %d\n", year, month, day);
        orvo::PrintCalendarPanel();
      }
    }
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}
