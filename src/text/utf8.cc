#include "text/utf8.h"

#include <cstddef>
#include <cstdint>

#include "text/visible.h"

namespace orvo {
namespace {

constexpr bool IsContinuation(unsigned char c) { return (c & 0xC0u) == 0x80u; }

// A byte taken alone: one column, or its escape's where shown. TAB and LF of
// a text are shown as they are.
TextChar MeasureByte(const char* p, bool shown) {
  const auto first = static_cast<unsigned char>(p[0]);
  if (!shown || first == '\t' || first == '\n') {
    return {1, 1};
  }
  const std::size_t escape = EscapeColumns(p, 1);
  return {1, escape != 0 ? escape : 1};
}

// The columns of the two-byte characters (U+0080 to U+07FF: the letters of
// Latin, Greek, Cyrillic, Hebrew, Arabic scripts, most of what is not ASCII
// in a text), each asked of CodePointColumns once, then looked up: a report
// measures every character of every text. 0xFF: not asked yet.
constexpr char32_t kTwoByteEnd = 0x800;
std::uint8_t two_byte_columns[kTwoByteEnd];
bool two_byte_columns_set = false;

std::size_t TwoByteColumns(char32_t code_point) {
  if (!two_byte_columns_set) {
    for (std::uint8_t& columns : two_byte_columns) {
      columns = 0xFFu;
    }
    two_byte_columns_set = true;
  }
  std::uint8_t& columns = two_byte_columns[code_point];
  if (columns == 0xFFu) {
    columns = static_cast<std::uint8_t>(CodePointColumns(code_point));
  }
  return columns;
}

}  // namespace

Utf8Char DecodeUtf8(const char* p, std::size_t n) {
  const auto lead = static_cast<unsigned char>(p[0]);
  Utf8Char result;
  result.code_point = lead;
  if (lead < 0x80u) {
    return result;
  }
  std::size_t needed = 0;
  char32_t value = 0;
  if (lead >= 0xC0u && lead < 0xE0u) {
    needed = 1;
    value = lead & 0x1Fu;
  } else if (lead >= 0xE0u && lead < 0xF0u) {
    needed = 2;
    value = lead & 0x0Fu;
  } else if (lead >= 0xF0u && lead < 0xF8u) {
    needed = 3;
    value = lead & 0x07u;
  } else {
    result.fault = Utf8Fault::kStrayByte;  // a continuation byte, or 0xF8+
    return result;
  }
  std::size_t have = 0;
  while (have < needed && 1 + have < n &&
         IsContinuation(static_cast<unsigned char>(p[1 + have]))) {
    value = (value << 6) | (static_cast<unsigned char>(p[1 + have]) & 0x3Fu);
    ++have;
  }
  if (have < needed) {
    // A lone lead byte is most likely a character of a one-byte encoding
    // (é in Latin-1 is 0xE9); one with some of its continuation bytes is a
    // sequence cut short.
    result.fault = have == 0 ? Utf8Fault::kStrayByte : Utf8Fault::kCutOff;
    result.length = 1 + have;
    return result;
  }
  result.length = 1 + needed;
  constexpr char32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
  if (value < kLeast[needed]) {
    result.fault = Utf8Fault::kOverlong;
  } else if (value >= 0xD800 && value <= 0xDFFF) {
    result.fault = Utf8Fault::kSurrogate;
  } else if (value > 0x10FFFF) {
    result.fault = Utf8Fault::kBeyondUnicode;
  } else {
    result.code_point = value;
  }
  return result;
}

TextChar MeasureByteColumnsChar(const char* p, std::size_t n, bool shown) {
  if (static_cast<unsigned char>(p[0]) < 0x80u) {
    return MeasureByte(p, shown);
  }
  // The bytes 0x80..0xFF are characters of the code page and go out as
  // they are; only a whole sequence is taken together.
  const Utf8Char c = DecodeUtf8(p, n);
  return c.fault == Utf8Fault::kNone ? TextChar{c.length, c.length}
                                     : TextChar{1, 1};
}

TextChar MeasureTextChar(const char* p, std::size_t n, bool shown) {
  if (TextColumnsAreBytes()) {
    return MeasureByteColumnsChar(p, n, shown);
  }
  const auto lead = static_cast<unsigned char>(p[0]);
  if (lead < 0x80u) {
    return MeasureByte(p, shown);
  }
  // A well-formed two-byte sequence (no overlong lead C0 or C1); where
  // controls are shown, the C1 controls (C2 80 to C2 9F) take their escapes'
  // columns below.
  if (lead >= 0xC2u && lead < 0xE0u && n >= 2 &&
      IsContinuation(static_cast<unsigned char>(p[1])) &&
      (!shown || lead != 0xC2u ||
       static_cast<unsigned char>(p[1]) >= 0xA0u)) {
    const char32_t code_point =
        (char32_t{lead} & 0x1Fu) << 6 |
        (char32_t{static_cast<unsigned char>(p[1])} & 0x3Fu);
    return {2, TwoByteColumns(code_point)};
  }
  const Utf8Char c = DecodeUtf8(p, n);
  if (c.fault != Utf8Fault::kNone) {
    const std::size_t escape = shown ? EscapeColumns(p, 1) : 0;
    return {1, escape != 0 ? escape : 1};
  }
  if (shown) {
    const std::size_t escape = EscapeColumns(p, c.length);
    if (escape != 0) {
      return {c.length, escape};
    }
  }
  return {c.length, CodePointColumns(c.code_point)};
}

}  // namespace orvo
