#include "driver/screens.h"

#include <cstdio>
#include <cstdlib>

#if defined(__GLIBC__)
#include <gnu/libc-version.h>
#endif

#include "settings/settings.h"
#include "text/visible.h"

namespace orvo {
namespace {

// __DATE__ is "Mmm dd yyyy" with a blank before a one-digit day, the very
// form the banner and the information screen show.
constexpr const char* kBuildDate = __DATE__;
constexpr const char* kBuildTime = __TIME__;

// Turns a decimal number below 100 into the byte whose hexadecimal digits
// read as that number: 36 becomes 0x36.
std::uint32_t DecimalAsHexDigits(unsigned long n) {
  if (n > 99) {
    n = 99;
  }
  return static_cast<std::uint32_t>((n / 10) * 16 + n % 10);
}

}  // namespace

const char* RuntimeName() {
#if defined(__GLIBC__)
  return "glibc";
#elif defined(_UCRT)
  return "UCRT";
#elif defined(__MINGW32__)
  return "msvcrt";
#else
  return "the C library";
#endif
}

std::uint32_t RuntimeVersionWord() {
  unsigned long major = 0;
  unsigned long minor = 0;
#if defined(__GLIBC__)
  // The version the program runs on, not the one it was built against.
  const char* text = gnu_get_libc_version();
  char* end = nullptr;
  major = std::strtoul(text, &end, 10);
  if (end != nullptr && *end == '.') {
    minor = std::strtoul(end + 1, nullptr, 10);
  }
#elif defined(__MINGW32__)
  // The Windows runtime reports no version of its own; MinGW-w64's headers
  // name the one they are written for: 0x0700 for msvcrt.dll 7.0, which every
  // Windows since XP ships, 0x0E00 for the UCRT of version 14.0. The major
  // number is binary, the minor one already in decimal digits (0x0710: 7.10).
  major = __MSVCRT_VERSION__ >> 8;
  minor = ((__MSVCRT_VERSION__ >> 4) & 0xF) * 10 + (__MSVCRT_VERSION__ & 0xF);
#endif
  return DecimalAsHexDigits(major) << 24 | DecimalAsHexDigits(minor);
}

void PrintBanner() {
  std::printf("\nVelmora 95 version 1.15 -- %s\n", kBuildDate);
  std::printf("orvo, made by the orvo developers; free to use and share.\n");
}

void ShowUsage() {
  std::printf(
      "\n"
      "Usage:\n"
      "ORVO [{-|+}C[x]] [+d] [-Fdd[mm[yyyy]]] [-I] [{-|+}L] "
      "[-LIB=drive:\\dir\\]\n"
      "\n"
      "    c[x]:            toggle display of calendars\n"
      "    d:               debug\n"
      "    f[mm[yyyy]]:     force date\n"
      "    i:               information\n"
      "    l[x]:            toggle library support\n"
      "    lib=x:           library directory\n"
      "\n"
      "For further information, see the enclosed documentation.\n");
  CheckOutputWritten();
  std::exit(RunStatus());  // 1 when a search before it lost something
}

void ShowInformation() {
  const std::uint32_t version = RuntimeVersionWord();
  std::printf("\n");
  std::printf("Compiled on %s at %s using %s (runtime version %X.%02X).\n",
              kBuildDate, kBuildTime, RuntimeName(), version >> 24,
              version & 0xFFu);
  // The environment is the user's own, but what put it there may not be:
  // on a terminal its controls are shown, not obeyed.
  const char* tz = std::getenv("TZ");
  std::printf("Environment variable 'TZ' set to '%s'.\n",
              tz != nullptr ? ShownName(stdout, tz).c_str() : "(null)");
  std::printf(
      "\n"
      "Questions, bug reports and event databases are welcome: write to the\n"
      "orvo developers through the project's issue tracker, and say which\n"
      "version you run (the first line of this screen tells).\n");
  std::printf(
      "\n"
      "Day-number conversions after H. F. Fliegel and T. C. Van Flandern "
      "(1968).\n");
  std::printf("For further information, see the enclosed documentation.\n");
  CheckOutputWritten();
  std::exit(RunStatus());  // 1 when a search before it lost something
}

}  // namespace orvo
