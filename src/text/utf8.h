// UTF-8 characters of a text and the columns they take on a display.
// Texts are bytes: a valid UTF-8 sequence is one character, and every byte
// that is not part of one is a character of its own, one column wide, so
// that text in another encoding is shown and measured byte by byte.
#ifndef ORVO_TEXT_UTF8_H_
#define ORVO_TEXT_UTF8_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "text/ascii.h"

namespace orvo {

// What is wrong with the bytes at a position that hold no UTF-8 character.
enum class Utf8Fault : std::uint8_t {
  kNone,
  kStrayByte,      // a byte of 0x80..0xFF that starts no sequence here
                   // (Latin-1 text, a lone continuation byte, 0xF8..0xFF)
  kCutOff,         // a lead byte followed by too few continuation bytes
  kOverlong,       // a longer form than the character needs
  kSurrogate,      // U+D800..U+DFFF, which UTF-8 does not encode
  kBeyondUnicode,  // above U+10FFFF
};

struct Utf8Char {
  std::size_t length = 1;  // bytes the character or the fault takes
  char32_t code_point = 0;  // the character; for a fault, its first byte
  Utf8Fault fault = Utf8Fault::kNone;
};

// The character that starts at p, of the n >= 1 bytes there. A fault takes
// its lead byte with the continuation bytes that belong to it, so that a
// reader who reports each fault reports each bad sequence once; a byte that
// starts no sequence (nor a cut-off one) is taken alone.
Utf8Char DecodeUtf8(const char* p, std::size_t n);

// A character of a text as it is laid out: the bytes it takes and the
// columns it fills.
struct TextChar {
  std::size_t bytes;
  std::size_t columns;
};

// The character at p, of the n >= 1 bytes there. ASCII bytes take one
// column each; a valid UTF-8 sequence takes its character's display width
// (0 for a combining mark, 2 for a wide East Asian character, else 1; a
// C1 control 1); any other byte is a character of one column. Where
// `shown` is true, a control character takes the columns of its visible
// escape (see visible.h). On Windows every byte counts one column, as
// MeasureByteColumnsChar measures.
TextChar MeasureTextChar(const char* p, std::size_t n, bool shown);

// The character at p where every byte fills one column, as on a console that
// shows the bytes of its code page: a well-formed UTF-8 sequence is still
// one character, of as many columns as it has bytes, so that no line is cut
// inside it; any other byte is a character of one column (an ASCII control
// its escape's columns where `shown`; the bytes 0x80..0xFF are never
// escaped).
TextChar MeasureByteColumnsChar(const char* p, std::size_t n, bool shown);

// The display width of one code point, as MeasureTextChar counts it for a
// valid sequence.
std::size_t CodePointColumns(char32_t code_point);

// True where MeasureTextChar counts bytes (the Windows build).
bool TextColumnsAreBytes();

// The text without the UTF-8 byte order mark that some exporters write at
// its start; a text without one is returned as it is.
inline std::string_view SkipByteOrderMark(std::string_view text) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") {
    text.remove_prefix(3);
  }
  return text;
}

// An imported text as one line: every control a blank, as OnOneLine makes
// the ASCII ones, and so the C1 controls (U+0080..U+009F, UTF-8 C2 80..C2
// 9F), which no exporter means as text and a terminal may take as
// commands. Inline, as the iCalendar module (a shared object) takes no
// more of this library than its headers.
inline std::string TextLine(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (static_cast<unsigned char>(text[i]) == 0xC2 && i + 1 < text.size() &&
        static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
        static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
      out.push_back(' ');
      ++i;
    } else {
      out.push_back(text[i]);
    }
  }
  return OnOneLine(out);
}

}  // namespace orvo

#endif  // ORVO_TEXT_UTF8_H_
