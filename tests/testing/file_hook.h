// Runs a test's own code at a chosen point of a file's reading, so that a
// change to the file (an append, a rewrite, a new link) lands exactly
// between two reads, or between two mapped windows, instead of by a race.
//
// How it works: linking orvo_file_hook adds -Wl,--wrap=read,
// -Wl,--wrap=munmap and -Wl,--wrap=nanosleep to the test binary's link, so
// every such call from code linked statically into that binary (our module
// libraries, the test itself) goes through a wrapper that counts it and,
// once the armed call has returned, runs the action. Calls made inside
// shared libraries are not seen. A mapped window is given back with munmap
// before the next one is mapped, so "after the n-th munmap" is "after the
// n-th window"; a pause lets a test act while the code waits for a writer.
//
// Use:
//   target_link_libraries(my_test PRIVATE orvo_file_hook ...)
//
//   #include "testing/file_hook.h"
//   {
//     orvo::testing::ScopedFileHook hook(orvo::testing::FileCall::kRead, 1,
//                                        [&] { Append(path, "more\n"); });
//     SearchDatabase(path.c_str());
//     EXPECT_TRUE(hook.Ran());
//   }  // disarmed here
//
// The state is process-wide and unguarded, for one thread.
#ifndef ORVO_TESTS_TESTING_FILE_HOOK_H_
#define ORVO_TESTS_TESTING_FILE_HOOK_H_

#include <functional>

namespace orvo::testing {

enum class FileCall {
  kRead,   // read(2)
  kUnmap,  // munmap(2)
  kPause,  // nanosleep(2)
};

// After the n-th call of `call` from now (1 = the next) has returned, runs
// action once. n <= 0 disarms.
void RunAfterFileCall(FileCall call, long n, std::function<void()> action);

// The same, but just before the n-th call is made: a change lands between
// the open and the first read.
void RunBeforeFileCall(FileCall call, long n, std::function<void()> action);

// True once the armed action has run.
bool FileHookRan();

// Arms RunAfterFileCall and disarms when it goes out of scope, so a test
// that stops early leaves no trap for the next one.
enum class HookTime { kAfter, kBefore };
class ScopedFileHook {
 public:
  ScopedFileHook(FileCall call, long n, std::function<void()> action,
                 HookTime when = HookTime::kAfter) {
    if (when == HookTime::kBefore) {
      RunBeforeFileCall(call, n, std::move(action));
    } else {
      RunAfterFileCall(call, n, std::move(action));
    }
  }
  ~ScopedFileHook() { RunAfterFileCall(FileCall::kRead, 0, nullptr); }
  ScopedFileHook(const ScopedFileHook&) = delete;
  ScopedFileHook& operator=(const ScopedFileHook&) = delete;

  bool Ran() const { return FileHookRan(); }
};

}  // namespace orvo::testing

#endif  // ORVO_TESTS_TESTING_FILE_HOOK_H_
