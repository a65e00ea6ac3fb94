// The Thelemic year: years counted from 1904 in cycles of 22, the cycle in
// upper-case Roman numerals and the year within it, shown as the remainder
// minus one without its sign, in lower case after a colon. Also the Roman
// numeral writer. No state; the texts live in the caller's record.
#ifndef ORVO_CALENDARS_THELEMIC_H_
#define ORVO_CALENDARS_THELEMIC_H_

#include <cstddef>
#include <cstdint>

namespace orvo {

// The numeral of n (subtractive forms, upper case) in buffer, which is also
// the result. n of 0 or below gives the empty text. The value is refused,
// with the result nullptr, above 3999 (the buffer left as it was) and when
// the numeral and its terminator need more than size bytes (an empty text
// then, when size allows one). Writes only buffer[0 .. size).
char* FormatRoman(std::int32_t n, char* buffer, std::size_t size);

struct ThelemicYearTexts {
  const char* era_prefix;  // "Ante " for the cycles 0 and before, else ""
  // The cycle numeral; in decimal digits for a cycle above 3999, which has
  // no Roman numeral. 16 bytes hold the longest numeral, MMMDCCCLXXXVIII.
  char cycle[16];
  char year_in_cycle[10];  // ":" and the numeral in lower case, or ""
};

// Years before 1904 count backwards in cycles of 22 years, so 1882 to 1903
// are cycle I before the era ("Ante Anno I:i" .. "Ante Anno I:xx"); every
// year of the int32 range gets a complete text.
ThelemicYearTexts ThelemicYearText(std::int32_t year);

}  // namespace orvo

#endif  // ORVO_CALENDARS_THELEMIC_H_
