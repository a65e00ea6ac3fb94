#include "tools/check.h"

#include <gtest/gtest.h>

namespace orvo {
namespace {

TEST(MonthsReadIn, TheRuleOrvoUsesForNames) {
  const struct {
    const char* name;
    std::int32_t months;
  } kCases[] = {
      {"HISTORY.ALL", kEveryMonth}, {"mine.own", kEveryMonth},
      {"TRIP.JUL", 7},              {"trip.dec", 12},
      {"TRIP.JUNE", 0},             {".ALL", 0},
      {"HISTORY.ALL.txt", 0},       {"README", 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MonthsReadIn(c.name), c.months);
  }
}

// The first eight names are slips of a readable extension: a letter missing (AL), two swapped
// (JNU), one foreign (OKT), or something added behind (JUNE, MAYBE, ALL~, ALL.txt). HISTORY.ALL is
// no near miss because orvo does read it.
TEST(NearMissReason, NamesThatLookMeantToBeRead) {
  // Closeness in letters alone must not be enough: DOC is one letter from DEC and tar one from
  // MAR, yet both are common extensions and have to stay silent, while OKT, also one letter off,
  // is reported. Loosening the rule for near misses is most likely to break these two rows.
  const struct {
    const char* name;
    bool near_miss;
  } kCases[] = {
      {"TRIP.JUNE", true},       {"HISTORY.ALL.txt", true},
      {"NOTES.AL", true},        {"DAYS.JNU", true},
      {".ALL", true},            {"DIARY.OKT", true},
      {"PLANS.MAYBE", true},     {"BACKUP.ALL~", true},
      {"SOURCES.md", false},     {"README", false},
      {"NOTES.DOC", false},      {"photo.jpg", false},
      {"HISTORY.ALL", false},    {"archive.tar", false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(!NearMissReason(c.name).empty(), c.near_miss);
  }
}

}  // namespace
}  // namespace orvo
