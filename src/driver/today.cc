#include "driver/today.h"

#include <ctime>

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

void TodayNoLongerWanted() { today_wanted = false; }

}  // namespace orvo
