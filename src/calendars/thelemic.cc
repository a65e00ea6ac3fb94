#include "calendars/thelemic.h"

#include <cstdio>
#include <cstring>
#include <iterator>

namespace orvo {

namespace {

struct RomanRow {
  std::int32_t value;
  const char* numeral;
  std::int32_t subtractive_value;
  const char* subtractive_numeral;
};

// The last row repeats I as its subtractive form; the loop before it has
// taken every unit by then, so it never applies.
constexpr RomanRow RomanNumeralTable[] = {
    {1000, "M", 900, "CM"}, {500, "D", 400, "CD"}, {100, "C", 90, "XC"},
    {50, "L", 40, "XL"},    {10, "X", 9, "IX"},    {5, "V", 4, "IV"},
    {1, "I", 1, "I"},
};
static_assert(std::size(RomanNumeralTable) == 7);

constexpr std::int32_t kLargestRoman = 3999;
constexpr std::int32_t kFirstYear = 1904;
constexpr std::int64_t kYearsPerCycle = 22;

// Appends numeral at *length; false, with the text cut back to empty, when
// it and the terminator would not fit in size bytes.
bool AppendNumeral(const char* numeral, char* buffer, std::size_t size,
                   std::size_t* length) {
  const std::size_t n = std::strlen(numeral);
  if (*length + n >= size) {
    buffer[0] = '\0';
    return false;
  }
  std::memcpy(buffer + *length, numeral, n);
  *length += n;
  buffer[*length] = '\0';
  return true;
}

char LowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

char* FormatRoman(std::int32_t n, char* buffer, std::size_t size) {
  if (n > kLargestRoman || size == 0) {
    return nullptr;
  }
  buffer[0] = '\0';
  std::size_t length = 0;
  for (const RomanRow& row : RomanNumeralTable) {
    if (n <= 0) {
      break;
    }
    while (row.value <= n) {
      if (!AppendNumeral(row.numeral, buffer, size, &length)) {
        return nullptr;
      }
      n -= row.value;
    }
    if (row.subtractive_value <= n) {
      if (!AppendNumeral(row.subtractive_numeral, buffer, size, &length)) {
        return nullptr;
      }
      n -= row.subtractive_value;
    }
  }
  return buffer;
}

ThelemicYearTexts ThelemicYearText(std::int32_t year) {
  ThelemicYearTexts texts{};
  // 64 bits and a floored quotient: years before 1904 fall into the cycles
  // -1, -2, ... of 22 years each, and the remainder keeps its range, so the
  // year within a cycle reads the same on both sides of 1904. Years BC count
  // astronomically (1 BC is year 0), so no year is missing from a cycle.
  const std::int64_t astronomical = year < 0 ? std::int64_t{year} + 1 : year;
  const std::int64_t d = astronomical - kFirstYear;
  std::int64_t cycle = d / kYearsPerCycle;
  if (d % kYearsPerCycle < 0) {
    --cycle;
  }
  const std::int64_t remainder = d - kYearsPerCycle * cycle;  // [0, 21]
  const auto r = static_cast<std::int32_t>(remainder - 1);    // [-1, 20]

  texts.era_prefix = cycle <= 0 ? "Ante " : "";

  // |cycle| stays below 10^8 for any int32 year.
  const auto cycle_magnitude =
      static_cast<std::int32_t>(cycle < 0 ? -cycle : cycle);
  if (FormatRoman(cycle_magnitude, texts.cycle, sizeof texts.cycle) ==
      nullptr) {
    // Above MMMCMXCIX there is no numeral; digits say the same thing.
    std::snprintf(texts.cycle, sizeof texts.cycle, "%d", cycle_magnitude);
  }

  // The remainder minus one, as its absolute value: the remainders 0, 1, 2
  // give ":i", nothing, ":i".
  const std::int32_t shown = r < 0 ? -r : r;
  if (shown != 0) {
    texts.year_in_cycle[0] = ':';
    // At most ":xviii" (18): the numeral always fits the rest of the field.
    if (FormatRoman(shown, texts.year_in_cycle + 1,
                    sizeof texts.year_in_cycle - 1) == nullptr) {
      texts.year_in_cycle[0] = '\0';
    }
    for (char* c = texts.year_in_cycle; *c != '\0'; ++c) {
      *c = LowerAscii(*c);
    }
  }
  return texts;
}

}  // namespace orvo
