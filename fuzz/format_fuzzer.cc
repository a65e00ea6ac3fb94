// The text formatters that write into a caller's buffer: FormatGroupedNumber,
// FormatBase26 and FormatRoman, on arbitrary values and buffer sizes. The
// buffer lies between guard bytes that must stay untouched, and each result
// is held to its definition: the grouped number reads back as the value, or
// is empty exactly when it does not fit; the base-26 text reads back, right
// aligned behind blanks; the numeral is the canonical one and reads back.
// Input: a selector byte, a size byte (0 to 63) and four bytes of value.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "calendars/jusanotoron.h"
#include "calendars/thelemic.h"
#include "dates/serial_day.h"
#include "fuzz/fuzz_support.h"

namespace orvo::fuzzing {
namespace {

// One input leads to one formatter call: the entry point takes a selector, a buffer size and a
// value from the bytes, and the selector's remainder by three picks the checker. The checker lays
// out a GuardedBuffer, lets the formatter write into it and looks at the guards before it judges
// the text. The expected length or numeral is worked out here from the value alone, so the
// formatter is never compared with itself.
constexpr std::size_t kGuard = 32;
// 0x5A is 'Z', one past the highest base-26 digit 'Y', and is in none of the texts expected here,
// so correct output written too far still changes a guard.
constexpr char kGuardByte = 0x5A;
// Not NUL, so a formatter that forgets its terminator leaves no accidental one behind.
constexpr char kFreshByte = static_cast<char>(0xA5);

// A single block holds guard, buffer and guard, so a write up to 32 bytes off either end lands in
// memory owned here and is reported by CheckGuards. With size 0, data() points at the rear guard,
// and even a lone terminator shows up there.
class GuardedBuffer {
 public:
  explicit GuardedBuffer(std::size_t size)
      : size_(size), bytes_(kGuard + size + kGuard, kGuardByte) {
    std::memset(data(), kFreshByte, size);
  }
  char* data() { return bytes_.data() + kGuard; }
  std::size_t size() const { return size_; }
  // The end is exclusive: a pointer to the rear guard does not count, and with size 0 no pointer
  // does.
  bool Contains(const char* p) const {
    return p >= bytes_.data() + kGuard && p < bytes_.data() + kGuard + size_;
  }
  void CheckGuards() const {
    for (std::size_t i = 0; i < kGuard; ++i) {
      Check(bytes_[i] == kGuardByte, "wrote before the buffer");
      Check(bytes_[kGuard + size_ + i] == kGuardByte, "wrote after the buffer");
    }
  }
  // True for size 0 whatever happened, as there is nothing to compare; CheckGuards has to catch a
  // write in that case.
  bool Untouched() const {
    for (std::size_t i = 0; i < size_; ++i) {
      if (bytes_[kGuard + i] != kFreshByte) {
        return false;
      }
    }
    return true;
  }

 private:
  std::size_t size_;
  std::vector<char> bytes_;
};

// Widens before negating, because 2147483648, the magnitude of the lowest 32-bit value, does not
// fit in 32 bits.
std::int64_t Magnitude(std::int32_t v) {
  return v < 0 ? -static_cast<std::int64_t>(v) : v;
}

// Reads "-1,234,567" back, insisting on groups of exactly three digits after
// a first group of one to three.
bool ReadGrouped(const std::string& text, std::int64_t& value) {
  std::size_t i = 0;
  const bool negative = !text.empty() && text[0] == '-';
  i = negative ? 1 : 0;
  value = 0;
  std::size_t group = 0;
  bool first_group = true;
  for (; i < text.size(); ++i) {
    if (text[i] == ',') {
      // Refuses ",123" (empty group), "1234,567" (first group too long) and "1,23,456" (later
      // group too short).
      if (group == 0 || (!first_group && group != 3) || group > 3) {
        return false;
      }
      first_group = false;
      group = 0;
    } else if (text[i] >= '0' && text[i] <= '9') {
      value = value * 10 + (text[i] - '0');
      ++group;
    } else {
      return false;
    }
  }
  // No comma follows the last group, so it is tested here; this also refuses an empty text and a
  // lone "-".
  if (group == 0 || group > 3 || (!first_group && group != 3)) {
    return false;
  }
  value = negative ? -value : value;
  return true;
}

void CheckGroupedNumber(std::int32_t v, std::size_t size) {
  GuardedBuffer buffer(size);
  const std::int32_t length = FormatGroupedNumber(buffer.data(), size, v);
  buffer.CheckGuards();
  std::string digits = std::to_string(Magnitude(v));
  // Digits, commas, sign and terminator: -1234567 needs 7 + 2 + 1 + 1 = 11 bytes.
  std::size_t needed = digits.size() + (digits.size() - 1) / 3 + (v < 0) + 1;
  if (size == 0) {
    Check(length == 0 && buffer.Untouched(), "size 0 writes nothing");
    return;
  }
  // The bounded length keeps an unterminated text from running into the guard; it comes out as
  // long as the buffer and fails the next check.
  const std::string text(buffer.data(), strnlen(buffer.data(), size));
  Check(text.size() < size, "grouped number not terminated in the buffer");
  Check(static_cast<std::size_t>(length) == text.size(), "returned length");
  if (needed > size) {
    Check(text.empty(), "a grouped number that does not fit must be empty");
    return;
  }
  std::int64_t back = 0;
  Check(ReadGrouped(text, back) && back == v,
        "the grouped number reads back as the value");
}

void CheckBase26(std::int32_t v, std::size_t size) {
  GuardedBuffer buffer(size);
  const char* result = FormatBase26(v, buffer.data(), size);
  buffer.CheckGuards();
  Check(result != nullptr, "FormatBase26 gives a text");
  if (size == 0) {
    // Even without a buffer the result must lead to an empty string, so it has to point somewhere
    // other than data(), where a guard byte stands.
    Check(*result == '\0' && buffer.Untouched(), "size 0 writes nothing");
    return;
  }
  Check(buffer.Contains(result), "the result points into the buffer");
  const std::size_t offset = static_cast<std::size_t>(result - buffer.data());
  const std::string text(result, strnlen(result, size - offset));
  Check(offset + text.size() < size, "base-26 text not terminated");
  std::size_t letters = 0;
  for (std::int64_t m = Magnitude(v); m != 0; m /= 26) {
    ++letters;
  }
  // Blank, sign, digits and terminator. Zero has no digits and needs 2 bytes; -27 is " -AA" and
  // needs 5.
  const std::size_t needed = 1 + (v < 0) + letters + 1;
  if (needed > size) {
    Check(text.empty(), "a base-26 text that does not fit must be empty");
    return;
  }
  // The terminator must take the last byte: in 10 bytes " -AA" starts at offset 5, and 5 + 4 = 9.
  Check(offset + text.size() == size - 1, "right aligned in the field");
  for (std::size_t i = 0; i < offset; ++i) {
    Check(buffer.data()[i] == ' ', "the field is filled with blanks");
  }
  Check(text.size() >= 1 && text[0] == ' ', "a blank before the digits");
  std::size_t i = 1;
  const bool negative = text.size() > 1 && text[1] == '-';
  Check(negative == (v < 0), "the sign");
  i += negative ? 1 : 0;
  std::int64_t back = 0;
  for (; i < text.size(); ++i) {
    Check(text[i] >= '@' && text[i] <= 'Y', "a base-26 digit");
    // '@' counts as 0 and 'A' to 'Y' as 1 to 25, so "AA" gives 1 * 26 + 1 = 27.
    back = back * 26 + (text[i] - '@');
  }
  Check((negative ? -back : back) == v, "the base-26 text reads back");
}

std::int32_t RomanDigit(char c) {
  switch (c) {
    case 'I':
      return 1;
    case 'V':
      return 5;
    case 'X':
      return 10;
    case 'L':
      return 50;
    case 'C':
      return 100;
    case 'D':
      return 500;
    case 'M':
      return 1000;
    default:
      return 0;
  }
}

// Needs n from 0 to 3999, or the table indexes go out of range; CheckRoman returns early for other
// values. 1994 gives "M" + "CM" + "XC" + "IV".
std::string CanonicalRoman(std::int32_t n) {
  static const char* const kThousands[] = {"", "M", "MM", "MMM"};
  static const char* const kHundreds[] = {"",  "C",  "CC",  "CCC",  "CD",
                                          "D", "DC", "DCC", "DCCC", "CM"};
  static const char* const kTens[] = {"",  "X",  "XX",  "XXX",  "XL",
                                      "L", "LX", "LXX", "LXXX", "XC"};
  static const char* const kOnes[] = {"",  "I",  "II",  "III",  "IV",
                                      "V", "VI", "VII", "VIII", "IX"};
  return std::string(kThousands[n / 1000]) + kHundreds[n / 100 % 10] +
         kTens[n / 10 % 10] + kOnes[n % 10];
}

void CheckRoman(std::int32_t n, std::size_t size) {
  GuardedBuffer buffer(size);
  char* result = FormatRoman(n, buffer.data(), size);
  buffer.CheckGuards();
  // The order of these cases matters: a value above 3999 is refused at any size, and size 0 is
  // refused even for 0 and below, which otherwise give an empty text.
  if (n > 3999) {
    Check(result == nullptr && buffer.Untouched(),
          "above 3999: refused, buffer as it was");
    return;
  }
  if (size == 0) {
    Check(result == nullptr && buffer.Untouched(), "size 0: refused");
    return;
  }
  const std::string text(buffer.data(), strnlen(buffer.data(), size));
  Check(text.size() < size, "numeral not terminated in the buffer");
  if (n <= 0) {
    Check(result == buffer.data() && text.empty(), "0 and below: empty");
    return;
  }
  const std::string numeral = CanonicalRoman(n);
  // 3888 has the longest numeral, 15 letters, and needs 16 bytes. Unlike a value above 3999, a
  // numeral that is too long must leave a terminator at the start of the buffer.
  if (numeral.size() + 1 > size) {
    Check(result == nullptr && text.empty(),
          "a numeral that does not fit: refused, empty text");
    return;
  }
  Check(result == buffer.data() && text == numeral, "the canonical numeral");
  std::int32_t back = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::int32_t d = RomanDigit(text[i]);
    const std::int32_t next = i + 1 < text.size() ? RomanDigit(text[i + 1]) : 0;
    // A smaller digit before a larger one is subtracted: "XIV" gives 10 - 1 + 5 = 14.
    back += d < next ? -d : d;
  }
  Check(back == n, "the numeral reads back");
}

}  // namespace
}  // namespace orvo::fuzzing

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  using namespace orvo::fuzzing;
  if (size < 6) {
    return 0;
  }
  const std::size_t buffer_size = data[1] % 64;
  std::uint32_t bits = 0;
  // Copied because data + 2 need not be aligned for a 32-bit read; the value therefore follows the
  // machine's byte order.
  std::memcpy(&bits, data + 2, sizeof bits);
  auto value = static_cast<std::int32_t>(bits);
  if ((data[0] & 0x80) != 0) {
    // The remainder keeps the sign, so values run from -4999 to 4999 and still reach the refused
    // and the empty cases.
    value %= 5000;  // the Roman range and its edges, more often
  }
  switch (data[0] % 3) {
    case 0:
      CheckGroupedNumber(value, buffer_size);
      break;
    case 1:
      CheckBase26(value, buffer_size);
      break;
    default:
      CheckRoman(value, buffer_size);
      break;
  }
  return 0;
}
