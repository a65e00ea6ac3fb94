// The process-wide state every subsystem reads: the option flags and the
// date in force (`Settings`), the handle and size of the day's event list
// (`EventList`, `EventCount`), and `FatalError`, the one way a run ends on an
// error. The driver writes the date fields and the day values; the options
// write the flags; the library search appends to the event list. One thread,
// unguarded.
#ifndef ORVO_SETTINGS_SETTINGS_H_
#define ORVO_SETTINGS_SETTINGS_H_

#include <cstdint>

namespace orvo {

static_assert(sizeof(int) == 4, "%d and %i print an int32_t");

struct SettingsRecord {
  // One bit each, in this order.
  bool Sorting : 1 = true;
  bool ShowMoon : 1 = true;
  bool ShowDiscordian : 1 = true;
  bool ShowFrenchRepublican : 1 = true;
  bool ShowGoddessLunar : 1 = true;
  bool ShowGreatEmpire : 1 = true;
  bool ShowGregorian : 1 = true;
  bool ShowJusanotoron : 1 = true;
  bool ShowJulian : 1 = true;
  bool ShowIlluminati : 1 = true;
  bool ShowThelemic : 1 = false;
  bool LibEvents : 1 = true;
  bool LibBirthdays : 1 = true;
  bool LibReminders : 1 = true;

  std::int32_t Debug = 0;

  // The date in force: today's from the clock, or forced by `-F`.
  std::int32_t Day = 0;
  std::int32_t Month = 0;  // 1 = January
  std::int32_t Year = 0;   // -n is n BC; never 0 once validated

  // Derived by the driver after validation (Weekday also before each search).
  std::int32_t DayOfYear = 0;  // 1 = 1 January
  std::int32_t Weekday = 0;    // 0 = Sunday .. 6 = Saturday
  std::int32_t SerialDay = 0;  // Julian Day Number of the Gregorian date
};

extern SettingsRecord Settings;

// Handle of the list of the day's EventRecords; created by the driver,
// appended to by the library search, replaced by the sort.
extern std::int32_t EventList;
// Number of entries stored in EventList; a continuation leaves it unchanged.
extern std::int32_t EventCount;

// Set once the run has lost something it should have shown: an entry that
// found no memory, a file that could not be read to its end. The run still
// prints all it has, then ends with status 1 instead of 0.
extern bool RunIncomplete;

// The name that opens the messages of ReportError and FatalError: "orvo",
// or the companion program's own, set first thing in its main.
extern const char* ProgramName;

// Writes "orvo: ", the formatted message and a line end to standard error,
// sets RunIncomplete, and returns: the run goes on.
[[gnu::format(printf, 1, 2)]] void ReportError(const char* format, ...);

// The status a run ends with when nothing fatal happened: 0, or 1 once
// RunIncomplete is set.
int RunStatus();

// Writes "orvo: ", the formatted message and a line end to standard error and
// exits with status 1 (exit-time routines run).
[[noreturn]] [[gnu::format(printf, 1, 2)]] void FatalError(const char* format,
                                                           ...);

// Ends the run through FatalError when what was printed on standard output
// could not all be written (a full disk, a closed output): a report that
// never arrived must not end with status 0.
void CheckOutputWritten();

}  // namespace orvo

#endif  // ORVO_SETTINGS_SETTINGS_H_
