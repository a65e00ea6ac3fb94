#include "driver/screens.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#if defined(__GLIBC__)
#include <gnu/libc-version.h>
#endif

namespace orvo {
namespace {

// The digits the information screen prints for the version word, in its
// own format: the major number with "%X", the minor one with "%02X".
std::string ScreenDigits(std::uint32_t word) {
  char text[16];
  std::snprintf(text, sizeof text, "%X.%02X", word >> 24, word & 0xFFu);
  return text;
}

TEST(RuntimeVersionTest, TheScreenShowsTheRunningCLibrary) {
#if defined(__GLIBC__)
  EXPECT_STREQ(RuntimeName(), "glibc");
  // The version read back from the library itself: glibc 2.36 must show as
  // "2.36", not as the hexadecimal digits of 36 ("2.24").
  unsigned major = 0;
  unsigned minor = 0;
  ASSERT_EQ(std::sscanf(gnu_get_libc_version(), "%u.%u", &major, &minor), 2)
      << gnu_get_libc_version();
  char expected[16];
  std::snprintf(expected, sizeof expected, "%u.%02u", major, minor);
  EXPECT_EQ(ScreenDigits(RuntimeVersionWord()), expected);
#else
  GTEST_SKIP() << "no version to read back from this C library";
#endif
}

}  // namespace
}  // namespace orvo
