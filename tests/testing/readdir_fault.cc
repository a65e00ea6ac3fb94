// A directory listing that fails part-way, for the end-to-end tests of what
// a program does with the entries it was given before the failure. Loaded
// with LD_PRELOAD into the programs as they are built:
//
//   LD_PRELOAD=.../liborvo_readdir_fault.so ORVO_READDIR_FAIL_AFTER=3 orvo ...
//
// readdir then hands out 3 entries other than "." and ".." (counted over the
// whole process, in the order the file system lists them) and from then on
// returns null with errno EIO, as a disk or network error in mid-listing
// does. Unset or negative: readdir is the C library's own. "." and ".." are
// not counted, so that a test can tell which entries came from the order
// any other listing of the folder shows (os.listdir leaves them out too).
// Under AddressSanitizer the library comes before the sanitizer's runtime:
// run with ASAN_OPTIONS=verify_asan_link_order=0.
#include <dirent.h>
#include <dlfcn.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

// Entries still to hand out; -1: never fail.
long remaining = -2;  // -2: not read from the environment yet

long& Remaining() {
  if (remaining == -2) {
    const char* after = std::getenv("ORVO_READDIR_FAIL_AFTER");
    remaining = after != nullptr && *after != '\0' ? std::atol(after) : -1;
    if (remaining < 0) {
      remaining = -1;
    }
  }
  return remaining;
}

bool IsDotEntry(const char* name) {
  return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0;
}

// One entry from the real function, or the failure once the count is used
// up.
template <typename Entry>
Entry* Next(Entry* (*real)(DIR*), DIR* dir) {
  long& left = Remaining();
  if (left == 0) {
    errno = EIO;
    return nullptr;
  }
  Entry* entry = real(dir);
  if (entry != nullptr && left > 0 && !IsDotEntry(entry->d_name)) {
    --left;
  }
  return entry;
}

template <typename Function>
Function* Real(const char* name) {
  return reinterpret_cast<Function*>(dlsym(RTLD_NEXT, name));
}

}  // namespace

// The C library's own declarations name the parameter __dirp, a name
// reserved to it.
// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name)
extern "C" dirent* readdir(DIR* dir) {
  static auto* const real = Real<dirent*(DIR*)>("readdir");
  return Next(real, dir);
}

// Where a program is built with 64-bit file offsets on a 32-bit system, its
// calls go here instead.
// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name)
extern "C" dirent64* readdir64(DIR* dir) {
  static auto* const real = Real<dirent64*(DIR*)>("readdir64");
  return Next(real, dir);
}
