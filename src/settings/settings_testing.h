// Resets the process-wide records of settings.h to their start values, so
// each test begins from the state a new run begins from.
#ifndef ORVO_SETTINGS_SETTINGS_TESTING_H_
#define ORVO_SETTINGS_SETTINGS_TESTING_H_

#include "settings/settings.h"

namespace orvo {

inline void ResetSettingsForTesting() {
  Settings = SettingsRecord{};
  EventList = -1;
  EventCount = 0;
  RunIncomplete = false;
}

}  // namespace orvo

#endif  // ORVO_SETTINGS_SETTINGS_TESTING_H_
