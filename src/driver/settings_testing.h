// Resets the process-wide records of settings.h to their start values, so
// each test begins from the state a new run begins from.
#ifndef ORVO_DRIVER_SETTINGS_TESTING_H_
#define ORVO_DRIVER_SETTINGS_TESTING_H_

#include "driver/settings.h"

namespace orvo {

inline void ResetSettingsForTesting() {
  Settings = SettingsRecord{};
  EventList = -1;
  EventCount = 0;
}

}  // namespace orvo

#endif  // ORVO_DRIVER_SETTINGS_TESTING_H_
