/*
 * Holds the process-wide settings, event-list and run-status variables and prints error messages.
 * ReportError and FatalError both print through SayError; the first then marks the run incomplete
 * and returns, the second exits with status 1.
 */
#include "settings/settings.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace orvo {

SettingsRecord Settings;
std::int32_t EventList = -1;
std::int32_t EventCount = 0;
bool RunIncomplete = false;
const char* ProgramName = "orvo";

namespace {

[[gnu::format(printf, 1, 0)]] void SayError(const char* format, va_list args) {
  std::fflush(stdout);  // what the run printed so far comes first
  std::fputs(ProgramName, stderr);
  std::fputs(": ", stderr);
  std::vfprintf(stderr, format, args);
  std::fputc('\n', stderr);
}

}  // namespace

void ReportError(const char* format, ...) {
  va_list args;
  va_start(args, format);
  SayError(format, args);
  va_end(args);
  RunIncomplete = true;
}

int RunStatus() { return RunIncomplete ? 1 : 0; }

void FatalError(const char* format, ...) {
  va_list args;
  va_start(args, format);
  SayError(format, args);
  va_end(args);
  std::exit(1);
}

void CheckOutputWritten() {
  if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
    // Saved before later calls can change it. It may be 0 when the stream error dates from an
    // earlier write, and EIO then supplies the message.
    const int error = errno;
    std::clearerr(stdout);
    FatalError("unable to write to standard output: %s",
               std::strerror(error != 0 ? error : EIO));
  }
}

}  // namespace orvo
