// The state file of --since-last: the stamp of the last run read from where
// StateFolder says it is kept, what it says of the days missed, and the
// date of this run written in its place, whole or not at all.
#ifndef ORVO_AHEAD_AHEAD_STATE_H_
#define ORVO_AHEAD_AHEAD_STATE_H_

#include <cstdint>
#include <optional>
#include <string>

#include "ahead/ahead.h"

namespace orvo {

// The state file, and what it held.
struct LastRun {
  std::string path;  // empty: nowhere to keep it
  std::optional<std::string> stamp;  // nothing: no file, or it was unreadable
};

// Reads the state file of the folder that env names; says why when the
// environment names none or the file is there but cannot be read (the run
// then fails, but goes on).
LastRun ReadLastRun(const StateEnvironment& env, bool windows);

// Keeps today's stamp in path, making the folders on the way for their
// owner alone; says why when it cannot (the run then fails).
void WriteLastRun(const std::string& path, const CivilDate& today);

// The days missed since the last run, after saying on standard error what
// was wrong with its stamp.
Missed DaysMissed(const LastRun& last, const CivilDate& today);

}  // namespace orvo

#endif  // ORVO_AHEAD_AHEAD_STATE_H_
