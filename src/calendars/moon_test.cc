#include "calendars/moon.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace orvo {
namespace {

constexpr std::int32_t kNew = 0;
constexpr std::int32_t kFirstQuarter = 2;
constexpr std::int32_t kFull = 4;
constexpr std::int32_t kThirdQuarter = 6;
constexpr std::int32_t kWaningCrescent = 7;

TEST(MoonEpactTest, Table) {
  const struct {
    std::int32_t year;
    std::int32_t epact;
  } kCases[] = {
      {1999, 13},
      {2000, 24},
      // 1900..2199: the century terms add up to -1, so a year divisible by
      // 19 gives -1, returned as it is.
      {1900, -1},
      {1995, -1},
      {2014, -1},
      {2033, -1},
      {1, 19},  // g 1, century 1: 11 + 8
      // Exactly 30 stays 30: only a number above 30 is reduced.
      {2, 30},
      {21, 30},
      {-2698, 30},  // astronomical -2697: place 1, century -26
      // Below year 1 the cycle runs on backwards, 1 BC counted as year 0:
      {-1, 8},   // 11 below AD 1
      {-2, 26},  // place 18 of the cycle, like AD 18
      {18, 26},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.year);
    EXPECT_EQ(MoonEpact(c.year), c.epact);
  }
}

TEST(MoonPhaseTest, Table) {
  const struct {
    std::int32_t year;
    std::int32_t day_of_year;
    std::int32_t phase;
  } kCases[] = {
      {1999, 98, kThirdQuarter},     // 8 April 1999: t 146
      {2000, 6, kNew},               // t 14
      {2000, 14, kFirstQuarter},     // t 62
      {2000, 21, kFull},             // t 104
      {2000, 28, kThirdQuarter},     // t 146
      {2000, 33, kNew},              // t 176 gives q 8, whose low bits are 0
      {2014, 1, kNew},               // E -1: t 11
      {2014, 16, kFull},             // t 101
      {1999, 365, kWaningCrescent},  // t 155
      // An epact of 30, kept: t 221 mod 177 = 44. Reduced to 0 it would be
      // t 41, a waxing crescent.
      {2, 5, kFirstQuarter},
      {-2698, 5, kFirstQuarter},  // -F0501-2698
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.year << " day " << c.day_of_year);
    EXPECT_EQ(MoonPhase(c.year, c.day_of_year), c.phase);
  }
}

TEST(MoonPhaseTest, AlwaysAPhase) {
  // Far from the present the epact grows large or negative; the phase still
  // indexes the eight names.
  for (const std::int32_t year :
       {INT32_MIN, -999999, -44, -1, 1, 9999999, 5879611, INT32_MAX}) {
    for (std::int32_t n = 1; n <= 366; ++n) {
      const std::int32_t phase = MoonPhase(year, n);
      ASSERT_GE(phase, 0) << year << " " << n;
      ASSERT_LE(phase, 7) << year << " " << n;
    }
  }
}

}  // namespace
}  // namespace orvo
