// The fixed texts of a run: the banner, the usage screen and the information
// screen. Both screens end the process with status 0.
#ifndef ORVO_DRIVER_SCREENS_H_
#define ORVO_DRIVER_SCREENS_H_

#include <cstdint>

namespace orvo {

void PrintBanner();
[[noreturn]] void ShowUsage();
[[noreturn]] void ShowInformation();

// The run-time environment's name and its version word: the major number in
// the top byte and the minor in the bottom byte, each encoded so that "%X"
// and "%02X" print its decimal digits ("2.36" for glibc 2.36).
const char* RuntimeName();
std::uint32_t RuntimeVersionWord();

}  // namespace orvo

#endif  // ORVO_DRIVER_SCREENS_H_
