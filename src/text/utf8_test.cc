#include "text/utf8.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

namespace orvo {
namespace {

struct DecodeCase {
  const char* bytes;
  std::size_t length;
  char32_t code_point;
  Utf8Fault fault;
};

TEST(DecodeUtf8, TellsCharactersFromEachKindOfFault) {
  const DecodeCase cases[] = {
      {"A", 1, 0x41, Utf8Fault::kNone},
      {"\xC3\xA9t", 2, 0xE9, Utf8Fault::kNone},            // é
      {"\xD0\x96", 2, 0x416, Utf8Fault::kNone},            // Ж
      {"\xE4\xB8\xAD", 3, 0x4E2D, Utf8Fault::kNone},       // 中
      {"\xF0\x9F\x98\x80", 4, 0x1F600, Utf8Fault::kNone},  // emoji
      {"\xF4\x8F\xBF\xBF", 4, 0x10FFFF, Utf8Fault::kNone},
      {"\xE9t", 1, 0xE9, Utf8Fault::kStrayByte},  // é in Latin-1
      {"\xA9", 1, 0xA9, Utf8Fault::kStrayByte},   // lone continuation
      {"\xFF", 1, 0xFF, Utf8Fault::kStrayByte},
      {"\xE4\xB8", 2, 0xE4, Utf8Fault::kCutOff},  // end of text
      {"\xE4\xB8x", 2, 0xE4, Utf8Fault::kCutOff},
      {"\xF0\x9F\x98 ", 3, 0xF0, Utf8Fault::kCutOff},
      {"\xC0\xAF", 2, 0xC0, Utf8Fault::kOverlong},  // '/'
      {"\xE0\x80\xAF", 3, 0xE0, Utf8Fault::kOverlong},
      {"\xF0\x80\x80\xAF", 4, 0xF0, Utf8Fault::kOverlong},
      // Each length's first character is its shortest form; the character
      // before it is not.
      {"\xC2\x80", 2, 0x80, Utf8Fault::kNone},
      {"\xC1\xBF", 2, 0xC1, Utf8Fault::kOverlong},  // U+007F
      {"\xE0\xA0\x80", 3, 0x800, Utf8Fault::kNone},
      {"\xE0\x9F\xBF", 3, 0xE0, Utf8Fault::kOverlong},  // U+07FF
      {"\xF0\x90\x80\x80", 4, 0x10000, Utf8Fault::kNone},
      {"\xF0\x8F\xBF\xBF", 4, 0xF0, Utf8Fault::kOverlong},  // U+FFFF
      {"\xED\xA0\x80", 3, 0xED, Utf8Fault::kSurrogate},
      {"\xED\xBF\xBF", 3, 0xED, Utf8Fault::kSurrogate},
      {"\xF4\x90\x80\x80", 4, 0xF4, Utf8Fault::kBeyondUnicode},
  };
  for (const DecodeCase& c : cases) {
    const std::string bytes(c.bytes);
    const Utf8Char got = DecodeUtf8(bytes.data(), bytes.size());
    EXPECT_EQ(got.length, c.length) << bytes;
    EXPECT_EQ(got.code_point, c.code_point) << bytes;
    EXPECT_EQ(got.fault, c.fault) << bytes;
  }
}

TEST(DecodeUtf8, NeverReadsPastTheBytesGiven) {
  // Only the lead byte is given: the continuation bytes after it are not
  // the text's.
  const char bytes[] = "\xC3\xA9";
  const Utf8Char got = DecodeUtf8(bytes, 1);
  EXPECT_EQ(got.length, 1u);
  EXPECT_EQ(got.fault, Utf8Fault::kStrayByte);
}

struct ColumnsCase {
  const char* bytes;
  std::size_t bytes_taken;
  std::size_t columns;
  std::size_t shown_columns;
};

TEST(MeasureTextChar, CountsDisplayColumns) {
  if (TextColumnsAreBytes()) {
    GTEST_SKIP() << "this build counts one column a byte";
  }
  const ColumnsCase cases[] = {
      {"a", 1, 1, 1},
      {"\t", 1, 1, 1},
      {"\n", 1, 1, 1},
      {"\x1B", 1, 1, 2},            // ^[
      {"\x7F", 1, 1, 2},            // ^?
      {"\xC3\xA9", 2, 1, 1},        // é
      {"\xCC\x81", 2, 0, 0},        // combining acute accent
      {"\xE4\xB8\xAD", 3, 2, 2},    // 中
      {"\xEF\xBC\xA1", 3, 2, 2},    // fullwidth A
      {"\xE2\x80\x8B", 3, 0, 0},    // zero width space
      {"\xC2\x9B", 2, 1, 4},        // C1 CSI: \x9B
      {"\xC2\xA0", 2, 1, 1},        // no-break space
      {"\xE9", 1, 1, 1},            // Latin-1 é
      {"\x9B", 1, 1, 4},            // raw CSI byte: \x9B
      {"\xE4\xB8", 1, 1, 1},        // cut short: byte by byte
      {"\xC0\xAF", 1, 1, 1},        // overlong: byte by byte
  };
  for (const ColumnsCase& c : cases) {
    const std::string bytes(c.bytes);
    const TextChar plain = MeasureTextChar(bytes.data(), bytes.size(), false);
    const TextChar shown = MeasureTextChar(bytes.data(), bytes.size(), true);
    EXPECT_EQ(plain.bytes, c.bytes_taken) << bytes;
    EXPECT_EQ(plain.columns, c.columns) << bytes;
    EXPECT_EQ(shown.bytes, c.bytes_taken) << bytes;
    EXPECT_EQ(shown.columns, c.shown_columns) << bytes;
  }
}

TEST(TextLine, BlanksC1ControlsAsOnOneLineDoesAsciiOnes) {
  const struct {
    std::string_view text;
    std::string_view line;
  } cases[] = {
      {"\tAda\r\nExample \x7F", "Ada Example"},
      {"\xC2\x80" "a\xC2\x9B[2Jb\xC2\x9F", "a [2Jb"},
      {"a\xC2\x85\x1B" "b", "a b"},
      {"caf\xC3\xA9\xC2\xA0\xC2\xBD", "caf\xC3\xA9\xC2\xA0\xC2\xBD"},
      {"\x9B" "a\xC2", "\x9B" "a\xC2"},  // stray bytes are not C1 here
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TextLine(c.text), c.line) << c.text;
  }
}

TEST(MeasureByteColumnsChar, KeepsWellFormedSequencesWhole) {
  // One column a byte, as the Windows console counts them; only a
  // well-formed sequence is taken whole, so that a cut never splits it.
  const ColumnsCase cases[] = {
      {"a", 1, 1, 1},
      {"\t", 1, 1, 1},
      {"\x1B", 1, 1, 2},              // ^[
      {"\x7F", 1, 1, 2},              // ^?
      {"\xC3\xA9", 2, 2, 2},          // é
      {"\xE4\xB8\xAD", 3, 3, 3},      // 中
      {"\xF0\x9F\x98\x80", 4, 4, 4},  // emoji
      {"\xC2\x9B", 2, 2, 2},          // U+009B: bytes of the code page
      {"\x9B", 1, 1, 1},              // so is a raw 0x9B
      {"\xE9", 1, 1, 1},              // Latin-1 é
      {"\xE4\xB8", 1, 1, 1},          // cut short: byte by byte
      {"\xE4\xB8x", 1, 1, 1},
      {"\xC0\xAF", 1, 1, 1},          // overlong
      {"\xED\xA0\x80", 1, 1, 1},      // surrogate
      {"\xF4\x90\x80\x80", 1, 1, 1},  // beyond U+10FFFF
  };
  for (const ColumnsCase& c : cases) {
    const std::string bytes(c.bytes);
    const TextChar plain =
        MeasureByteColumnsChar(bytes.data(), bytes.size(), false);
    const TextChar shown =
        MeasureByteColumnsChar(bytes.data(), bytes.size(), true);
    EXPECT_EQ(plain.bytes, c.bytes_taken) << bytes;
    EXPECT_EQ(plain.columns, c.columns) << bytes;
    EXPECT_EQ(shown.bytes, c.bytes_taken) << bytes;
    EXPECT_EQ(shown.columns, c.shown_columns) << bytes;
  }
}

}  // namespace
}  // namespace orvo
