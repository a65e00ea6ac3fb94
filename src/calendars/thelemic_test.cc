#include "calendars/thelemic.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace orvo {
namespace {

TEST(FormatRomanTest, Table) {
  const struct {
    std::int32_t value;
    std::size_t size;
    const char* numeral;  // nullptr: refused
  } kCases[] = {
      {4, 10, "IV"},
      {9, 10, "IX"},
      {14, 10, "XIV"},
      {40, 10, "XL"},
      {90, 10, "XC"},
      {400, 10, "CD"},
      {1999, 10, "MCMXCIX"},
      {8, 10, "VIII"},
      {49, 10, "XLIX"},
      {0, 10, ""},
      {-5, 10, ""},
      {3999, 10, "MMMCMXCIX"},  // 9 characters: the longest a 10-byte
                                // buffer takes
      {288, 10, nullptr},       // CCLXXXVIII: 10 characters
      {288, 11, "CCLXXXVIII"},
      {3888, 10, nullptr},  // MMMDCCCLXXXVIII: 15 characters
      {3888, 16, "MMMDCCCLXXXVIII"},
      {4000, 10, nullptr},
      {4000, 100, nullptr},  // no numeral above 3999 at any size
      {1, 1, nullptr},
      {1, 2, "I"},
      {0, 1, ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.value << " in " << c.size);
    char area[128];
    std::memset(area, '#', sizeof area);
    char* buffer = area + 8;
    const char* text = FormatRoman(c.value, buffer, c.size);
    if (c.numeral == nullptr) {
      EXPECT_EQ(text, nullptr);
    } else {
      ASSERT_EQ(text, buffer);
      EXPECT_STREQ(text, c.numeral);
    }
    for (std::size_t i = 0; i < sizeof area; ++i) {
      if (i < 8 || i >= 8 + c.size) {
        ASSERT_EQ(area[i], '#') << "byte " << i;
      }
    }
  }
}

TEST(FormatRomanTest, ValueAbove3999LeavesTheBufferAsItWas) {
  char buffer[10] = "keep";
  EXPECT_EQ(FormatRoman(4000, buffer, sizeof buffer), nullptr);
  EXPECT_STREQ(buffer, "keep");
}

std::string YearPart(std::int32_t year) {
  const ThelemicYearTexts t = ThelemicYearText(year);
  return std::string(t.era_prefix) + "Anno " + t.cycle + t.year_in_cycle;
}

TEST(ThelemicYearTextTest, Table) {
  const struct {
    std::int32_t year;
    const char* text;
  } kCases[] = {
      {1999, "Anno IV:vi"},
      {2000, "Anno IV:vii"},
      {2024, "Anno V:ix"},
      // The year within the cycle is the remainder minus one, unsigned:
      {1926, "Anno I:i"},
      {1927, "Anno I"},
      {1928, "Anno I:i"},
      {1947, "Anno I:xx"},
      {1948, "Anno II:i"},
      // Cycle 0 is "Ante" and has the empty numeral.
      {1904, "Ante Anno :i"},
      {1905, "Ante Anno "},
      {1925, "Ante Anno :xx"},
      {9999, "Anno CCCLXVII:xx"},
      {89903, "Anno MMMCMXCIX:xx"},
      // Cycle 288 needs ten letters; its numeral is written in full.
      {8239, "Anno CCLXXXVII:xx"},
      {8240, "Anno CCLXXXVIII:i"},
      {8261, "Anno CCLXXXVIII:xx"},
      {8262, "Anno CCLXXXIX:i"},
      // No numeral above 3999: the cycle in digits.
      {89904, "Anno 4000:i"},
      {9999999, "Anno 454458:xviii"},
      // Before 1904 the cycles of 22 years run backwards, "Ante" with the
      // cycle's absolute number and the year within it as after 1904.
      {1903, "Ante Anno I:xx"},
      {1883, "Ante Anno I"},
      {1882, "Ante Anno I:i"},
      {1881, "Ante Anno II:xx"},
      // 1 BC directly precedes AD 1: 1904 - 1 = 1903 years before, ...
      {1, "Ante Anno LXXXVII:x"},
      {-1, "Ante Anno LXXXVII:ix"},
      {-999999, "Ante Anno 45541:i"},  // 1001902 = 22 * 45541 years before
      {INT32_MIN, "Ante Anno 97612980:viii"},
      {INT32_MAX, "Anno 97612806:x"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.year);
    EXPECT_EQ(YearPart(c.year), c.text);
  }
}

TEST(ThelemicYearTextTest, EveryYearHasACompleteText) {
  // Each year of a wide span: the era prefix is one of the two, the cycle
  // is a numeral or digits, and the year within it a colon and a numeral.
  for (std::int32_t year = -120000; year <= 120000; ++year) {
    const ThelemicYearTexts t = ThelemicYearText(year);
    const std::string prefix = t.era_prefix;
    ASSERT_TRUE(prefix == "" || prefix == "Ante ") << year;
    const std::string cycle = t.cycle;
    ASSERT_EQ(cycle.find_first_not_of("MDCLXVI0123456789"), std::string::npos)
        << year;
    ASSERT_TRUE(!cycle.empty() || (year >= 1904 && year <= 1925)) << year;
    const std::string in_cycle = t.year_in_cycle;
    if (!in_cycle.empty()) {
      ASSERT_EQ(in_cycle[0], ':') << year;
      ASSERT_EQ(in_cycle.find_first_not_of("xvi", 1), std::string::npos)
          << year;
    }
  }
}

}  // namespace
}  // namespace orvo
