#include "testing/file_hook.h"

#include <sys/types.h>
#include <time.h>

#include <cerrno>
#include <cstddef>
#include <utility>

// Provided by the linker under -Wl,--wrap: the functions the binary would
// have called (libc's, or the sanitizer's interceptors).
extern "C" ssize_t __real_read(int fd, void* buffer, std::size_t size);
extern "C" ssize_t __wrap_read(int fd, void* buffer, std::size_t size);
extern "C" int __real_munmap(void* address, std::size_t length);
extern "C" int __wrap_munmap(void* address, std::size_t length);
extern "C" int __real_nanosleep(const timespec* pause, timespec* left);
extern "C" int __wrap_nanosleep(const timespec* pause, timespec* left);

namespace orvo::testing {
namespace {

FileCall armed_call = FileCall::kRead;
long countdown = 0;   // 0: disarmed; 1: the next call of armed_call
bool before = false;  // the action runs before the call, not after it
bool ran = false;
std::function<void()>& Action() {
  static std::function<void()> action;
  return action;
}

// Counts one call, before it is made (at_start) or once it has returned;
// runs the action when it is the armed one at the armed time.
void AtCall(FileCall call, bool at_start) {
  if (countdown > 0 && call == armed_call && at_start == before &&
      --countdown == 0) {
    // Disarmed before it runs: the action may read or unmap itself.
    std::function<void()> action = std::move(Action());
    Action() = nullptr;
    ran = true;
    if (action) {
      const int saved = errno;  // what the call said, for its caller
      action();
      errno = saved;
    }
  }
}

void Arm(FileCall call, long n, bool at_start, std::function<void()> action) {
  armed_call = call;
  countdown = n > 0 ? n : 0;
  before = at_start;
  ran = false;
  Action() = countdown > 0 ? std::move(action) : nullptr;
}

}  // namespace

void RunAfterFileCall(FileCall call, long n, std::function<void()> action) {
  Arm(call, n, false, std::move(action));
}

void RunBeforeFileCall(FileCall call, long n, std::function<void()> action) {
  Arm(call, n, true, std::move(action));
}

bool FileHookRan() { return ran; }

}  // namespace orvo::testing

extern "C" ssize_t __wrap_read(int fd, void* buffer, std::size_t size) {
  orvo::testing::AtCall(orvo::testing::FileCall::kRead, true);
  const ssize_t n = __real_read(fd, buffer, size);
  orvo::testing::AtCall(orvo::testing::FileCall::kRead, false);
  return n;
}

extern "C" int __wrap_munmap(void* address, std::size_t length) {
  orvo::testing::AtCall(orvo::testing::FileCall::kUnmap, true);
  const int result = __real_munmap(address, length);
  orvo::testing::AtCall(orvo::testing::FileCall::kUnmap, false);
  return result;
}

extern "C" int __wrap_nanosleep(const timespec* pause, timespec* left) {
  orvo::testing::AtCall(orvo::testing::FileCall::kPause, true);
  const int result = __real_nanosleep(pause, left);
  orvo::testing::AtCall(orvo::testing::FileCall::kPause, false);
  return result;
}
