#include "driver/run.h"

#include <cstdio>
#include <cstdlib>

#include "calendars/panel.h"
#include "dates/gregorian.h"
#include "dates/serial_day.h"
#include "driver/options.h"
#include "driver/screens.h"
#include "driver/today.h"
#include "events/database.h"
#include "events/report.h"
#include "lls/lls.h"
#include "settings/settings.h"

namespace orvo {
namespace {

void SortIfWanted() {
  if (Settings.Sorting) {
    if (Settings.Debug != 0) {
      std::printf("debug: sorting\n");
    }
    // On failure the sort has said why; the list prints in reading order.
    SortEvents();
  }
}

void PrintEventCount() {
  if (Settings.Debug != 0) {
    std::printf("\ndebug: %i total events\n", EventCount);
  }
}

// The groups print in the order birthdays, reminders, events. Birthdays and
// events keep their rule: when either is on, a day without any entry says so.
// With both off, the reminders print alone, and only when there are some.
void PrintEventReport() {
  if (!Settings.LibEvents && !Settings.LibBirthdays) {
    if (Settings.LibReminders && HasEventGroup(kReminderGroup)) {
      SortIfWanted();
      PrintEventGroup(kReminderGroup);
      PrintEventCount();
    }
    return;
  }
  if (EventCount == 0) {
    std::printf("\nNo birthdays or other events found for today.\n");
    return;
  }
  SortIfWanted();
  if (Settings.LibBirthdays) {
    PrintEventGroup(kBirthdayGroup);
  }
  if (Settings.LibReminders) {
    PrintEventGroup(kReminderGroup);
  }
  if (Settings.LibEvents) {
    PrintEventGroup(kEventGroup);
  }
  PrintEventCount();
}

}  // namespace

void ReleaseEvents() {
  if (EventCount == 0) {
    return;  // The list may not exist yet.
  }
  if (ListFirst(EventList) != 0) {
    EventRecord record;
    do {
      ListGet(EventList, &record);
      std::free(record.text);
    } while (ListNext(EventList) != 0);
  }
  EventCount = 0;
}

int RunOrvo(int argc, char** argv) {
  PrintBanner();
  std::atexit(ReleaseEvents);

  // Two slots: the event list, and room for one more list beside it.
  ListInit(2);
  EventList = ListCreate(static_cast<std::int32_t>(sizeof(EventRecord)));
  if (EventList == -1) {
    FatalError("unable to initilize primary linked list (memory error)\n");
  }

  // Today's date is taken from the clock when an option first needs it, or
  // here after the options, unless a forced date has replaced it whole.
  for (int i = 1; i < argc; ++i) {
    ApplyOption(argv[i]);
  }
  TakeTodayIfWanted();

  if (IsValidDate(Settings.Year, Settings.Month, Settings.Day) == 0) {
    FatalError("\ninvalid date:\n day=%d\n month=%d\n year=%d", Settings.Day,
               Settings.Month, Settings.Year);
  }
  Settings.DayOfYear = DayOfYear(Settings.Year, Settings.Month, Settings.Day);
  Settings.Weekday = DayOfWeek(Settings.Year, Settings.Month, Settings.Day);
  Settings.SerialDay =
      DateToSerialDay(Settings.Year, Settings.Month, Settings.Day, 0);

  PrintCalendarPanel();
  PrintEventReport();

  std::printf("\nThat's all for today.\n");
  CheckOutputWritten();
  return RunStatus();
}

}  // namespace orvo
