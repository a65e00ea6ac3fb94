/*
 * Two functions are checked here: the conversion of a Gregorian year and day of year to a
 * Jusanotoron year and day number, and the base-26 text of a number. Both run through tables, and
 * the text cases also place the buffer inside a larger marked area, so that a write outside the
 * given size shows up. Padding and a size of zero have tests of their own, because the text table
 * reads only from the returned pointer on and expects it to lie in the buffer.
 */
#include "calendars/jusanotoron.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace orvo {
namespace {

TEST(JusanotoronDateTest, Table) {
  const struct {
    const char* name;
    std::int32_t year;
    std::int32_t day_of_year;
    std::int32_t jusanotoron_year;
    std::int32_t day_number;
  } kCases[] = {
      {"8 April 1999", 1999, 98, 2583, 267},
      {"1 June 1999", 1999, 152, 2584, 5},
      {"1 January 1999", 1999, 1, 2583, 364},
      {"27 May 1999, day 147", 1999, 147, 2583, 218},
      {"28 May 1999, day 148", 1999, 148, 2584, 1},
      {"31 December 1999", 1999, 365, 2584, 218},
      {"1 January 2000", 2000, 1, 2584, 365},
      {"26 May 2000, day 147", 2000, 147, 2584, 219},
      {"31 December 2000", 2000, 366, 2585, 219},
      // 2^32 - 1000 is divisible by 4 and not by 100: a leap year. The
      // year is counted from the astronomical year -999.
      {"1 January of -1000", -1000, 1, -415, 365},
      // Through 1 BC (astronomical year 0) the year changes on day 148 only.
      {"day 147 of 2 BC", -2, 147, 583, 218},
      {"day 148 of 2 BC", -2, 148, 584, 1},
      {"1 January 1 BC", -1, 1, 584, 364},
      {"day 147 of 1 BC", -1, 147, 584, 218},
      {"day 148 of 1 BC", -1, 148, 585, 1},
      {"31 December 1 BC", -1, 365, 585, 218},
      {"1 January AD 1", 1, 1, 585, 364},
      {"day 147 of AD 1", 1, 147, 585, 218},
      {"day 148 of AD 1", 1, 148, 586, 1},
      {"1 January AD 2", 2, 1, 586, 364},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // No row expects -7, so an output that the call leaves unwritten fails the comparison.
    std::int32_t year = -7;
    std::int32_t day_number = -7;
    JusanotoronDate(c.year, c.day_of_year, year, day_number);
    EXPECT_EQ(year, c.jusanotoron_year);
    EXPECT_EQ(day_number, c.day_number);
  }
}

// size counts the terminator; text is what the returned pointer must show, not the buffer from its
// start.
struct Base26Case {
  std::int32_t value;
  std::size_t size;
  const char* text;
};

// 2583 is 3 * 676 + 21 * 26 + 9, hence the letters C, U, I.
TEST(FormatBase26Test, Table) {
  const Base26Case kCases[] = {
      {1, 10, " A"},
      {25, 10, " Y"},
      {26, 10, " A@"},  // '@' is the digit 0; 'Z' never occurs
      {27, 10, " AA"},
      {676, 10, " A@@"},
      {0, 10, " "},
      {2583, 10, " CUI"},
      {2584, 10, " CUJ"},
      {INT32_MAX, 10, " FXSHRXW"},
      // Negative: the space, the sign, then the letters of the magnitude.
      {-2583, 10, " -CUI"},
      {-1, 10, " -A"},
      {INT32_MIN, 10, " -FXSHRXX"},  // 2^31 has no int32 magnitude
      // Small buffers: the whole text or none of it.
      {27, 4, " AA"},
      {27, 3, ""},
      {-27, 5, " -AA"},
      {-27, 4, ""},
      {0, 2, " "},
      {1, 2, ""},
      {0, 1, ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.value << " in " << c.size);
    char area[32];
    std::memset(area, '#', sizeof area);
    // Eight marked bytes lie in front of the buffer; a row's size may be at most 24 to stay inside
    // area.
    char* buffer = area + 8;
    const char* text = FormatBase26(c.value, buffer, c.size);
    EXPECT_STREQ(text, c.text);
    EXPECT_GE(text, buffer);
    EXPECT_LT(text, buffer + c.size);
    for (std::size_t i = 0; i < sizeof area; ++i) {
      if (i < 8 || i >= 8 + c.size) {
        ASSERT_EQ(area[i], '#') << "byte " << i;
      }
    }
  }
}

// The nine characters are read from the buffer's start: six spaces before three letters, five once
// the sign takes a place.
TEST(FormatBase26Test, LettersRightAlignedInASpaceFilledField) {
  char buffer[10];
  FormatBase26(2583, buffer, sizeof buffer);
  EXPECT_EQ(std::string(buffer), "      CUI");
  FormatBase26(-2583, buffer, sizeof buffer);
  EXPECT_EQ(std::string(buffer), "     -CUI");
}

TEST(FormatBase26Test, SizeZeroWritesNothing) {
  char byte = '#';
  EXPECT_STREQ(FormatBase26(5, &byte, 0), "");
  EXPECT_EQ(byte, '#');
}

}  // namespace
}  // namespace orvo
