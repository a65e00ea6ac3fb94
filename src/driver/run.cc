#include "driver/run.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "calendars/panel.h"
#include "dates/gregorian.h"
#include "dates/serial_day.h"
#include "driver/options.h"
#include "driver/screens.h"
#include "driver/settings.h"
#include "events/database.h"
#include "events/report.h"
#include "lls/lls.h"

namespace orvo {
namespace {

void TakeTodayFromClock() {
  tzset();
  const std::time_t now = std::time(nullptr);
  std::tm local{};
#if defined(_WIN32)
  // The Windows C runtime has the reentrant form under another name and
  // with its arguments the other way round.
  if (localtime_s(&local, &now) != 0) {
#else
  if (localtime_r(&now, &local) == nullptr) {
#endif
    return;  // The date stays 0 and the validation reports it.
  }
  Settings.Year = local.tm_year + 1900;
  Settings.Month = local.tm_mon + 1;
  Settings.Day = local.tm_mday;
}

void PrintEventReport() {
  if (!Settings.LibEvents && !Settings.LibBirthdays) {
    return;
  }
  if (EventCount == 0) {
    std::printf("\nNo birthdays or other events found for today.\n");
    return;
  }
  if (Settings.Sorting) {
    if (Settings.Debug != 0) {
      std::printf("debug: sorting\n");
    }
    // On failure the sort has said why; the list prints in reading order.
    SortEvents();
  }
  if (Settings.LibBirthdays) {
    PrintEventGroup(kBirthdayGroup);
  }
  if (Settings.LibEvents) {
    PrintEventGroup(kEventGroup);
  }
  if (Settings.Debug != 0) {
    std::printf("\ndebug: %i total events\n", EventCount);
  }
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

  TakeTodayFromClock();

  for (int i = 1; i < argc; ++i) {
    ApplyOption(argv[i]);
  }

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
  return 0;
}

}  // namespace orvo
