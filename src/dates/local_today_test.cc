#include "dates/local_today.h"

#include <gtest/gtest.h>

namespace orvo {
namespace {

TEST(IsRuntimeTimeZoneRule, TellsTheRuntimesOwnFormFromTheRest) {
  const struct {
    const char* tz;
    bool runtime_form;
  } kCases[] = {
      // Three letters, an offset, an optional daylight name.
      {"UTC0", true},
      {"EST5", true},
      {"EST5EDT", true},
      {"PST8PDT", true},
      {"JST-9", true},
      {"CET-1CEST", true},  // the daylight name is only a label
      {"AES-10AEDT", true},
      {"abc+05", true},
      {"IST-5:30", true},
      {"XYZ-5:30:15", true},
      {"XYZ-5:30:15ABC", true},
      {"NZT-12NZD", true},
      {"LIN-14", true},
      {"ABC24", true},
      {"ABC0:59:59", true},
      // Anything else the runtime would misread.
      {"", false},
      {"UTC", true},  // the runtime takes 0 hours where none are given,
      {"GMT", true},  // which is right for these two
      {"utc", false},
      {"EST", false},  // and for no other
      {"UTCDST", false},
      {"LINT-14", false},
      {"Asia/Tokyo", false},
      {"America/Los_Angeles", false},
      {"America/New_York", false},
      {"Pacific/Kiritimati", false},
      {":Europe/Paris", false},
      {"<+14>-14", false},
      {"EST5EDT,M3.2.0,M11.1.0", false},
      {"CET-1CEST,M3.5.0,M10.5.0/3", false},
      {"ABC25", false},
      {"ABC123", false},
      {"ABC-", false},
      {"ABC+", false},
      {"ABC5:", false},
      {"ABC5:60", false},
      {"ABC5:30:60", false},
      {"ABC5:30:15:10", false},
      {"AB5", false},
      {"A1C5", false},
      {"ABC5DE", false},
      {"ABC5DEF1", false},
      {"ABC5DEFG", true},
      {"ABC5 ", false},
      {" ABC5", false},
      {"ABC--5", false},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(IsRuntimeTimeZoneRule(c.tz), c.runtime_form) << c.tz;
  }
}

}  // namespace
}  // namespace orvo
