// The command line grammar: each argument changes Settings, starts a library
// search, or ends the run with a screen. Applied one at a time, in order,
// after today's date is in Settings and before it is validated.
#ifndef ORVO_DRIVER_OPTIONS_H_
#define ORVO_DRIVER_OPTIONS_H_

#include <cstddef>

namespace orvo {

// The longest argument that fits the working copy; a longer one is refused
// with the usage screen rather than cut, since a cut library path would
// silently search another directory.
inline constexpr std::size_t kMaxArgumentLength = 99;

void ApplyOption(const char* argument);

}  // namespace orvo

#endif  // ORVO_DRIVER_OPTIONS_H_
