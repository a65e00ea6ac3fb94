#include "driver/today.h"

#include "dates/local_today.h"
#include "settings/settings.h"

namespace orvo {
namespace {

// Set until the clock has been read or a forced date made it unneeded.
bool today_wanted = true;

}  // namespace

void TakeTodayIfWanted() {
  if (!today_wanted) {
    return;
  }
  today_wanted = false;
  // When the clock cannot be read the date stays 0 and the validation
  // reports it.
  LocalToday(Settings.Year, Settings.Month, Settings.Day);
}

void TodayNoLongerWanted() { today_wanted = false; }

}  // namespace orvo
