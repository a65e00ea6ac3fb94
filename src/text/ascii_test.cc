/*
 * Checks the ASCII-only character and string helpers against expected results. The first test runs
 * through all 256 byte values and derives each answer from plain comparisons; the others walk a
 * table and stream the input into the failure message. Across the tables stand bytes above 0x7F,
 * control bytes and embedded NULs, which the helpers have to treat as ordinary data rather than as
 * letters, blanks or the end of a text.
 */
#include "text/ascii.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace orvo {
namespace {

TEST(Ascii, ClassifiesEveryByteByAsciiAlone) {
  for (int byte = 0; byte < 256; ++byte) {
    // Where char is signed, the bytes 128 to 255 turn negative here, so the helpers meet negative
    // values too. The expectations use the int, which stays in 0..255.
    const char c = static_cast<char>(byte);
    SCOPED_TRACE(byte);
    EXPECT_EQ(IsAsciiBlank(c), byte == ' ' || byte == '\t');
    EXPECT_EQ(IsAsciiDigit(c), byte >= '0' && byte <= '9');
    const bool upper = byte >= 'A' && byte <= 'Z';
    const bool lower = byte >= 'a' && byte <= 'z';
    EXPECT_EQ(IsAsciiLetter(c), upper || lower);
    // The cases lie 32 apart: 'A' is 65 and 'a' is 97. A byte that is no capital must come back
    // unchanged, such as '[' (91), right after 'Z'.
    EXPECT_EQ(AsciiToLower(c), upper ? static_cast<char>(byte + 32) : c);
    EXPECT_EQ(AsciiToUpper(c), lower ? static_cast<char>(byte - 32) : c);
  }
}

struct CaseCase {
  std::string text;
  std::string lower;
  std::string upper;
};

TEST(Ascii, ChangesTheCaseOfAsciiLettersOnly) {
  // The literals with \xDF are split because a hex escape takes in all hex digits that follow, and
  // 'e' is one. The NUL case passes its length, since a std::string built from a bare literal
  // would end at the NUL.
  const CaseCase cases[] = {
      {"", "", ""},
      {"BEGIN:VCard", "begin:vcard", "BEGIN:VCARD"},
      {"[@`{", "[@`{", "[@`{"},  // the neighbours of A-Z and a-z
      {"caf\xC3\xA9 \xC3\x89T\xC3\x89", "caf\xC3\xA9 \xC3\x89t\xC3\x89",
       "CAF\xC3\xA9 \xC3\x89T\xC3\x89"},
      {"Stra\xDF"
       "e",
       "stra\xDF"
       "e",
       "STRA\xDF"
       "E"},  // Latin-1
      {std::string("a\0B", 3), std::string("a\0b", 3), std::string("A\0B", 3)},
  };
  for (const CaseCase& c : cases) {
    EXPECT_EQ(AsciiStrToLower(c.text), c.lower) << c.text;
    EXPECT_EQ(AsciiStrToUpper(c.text), c.upper) << c.text;
  }
}

struct CompareCase {
  std::string_view a;
  std::string_view b;
  bool equal;
  bool starts;  // a starts with b
};

TEST(Ascii, ComparesIgnoringTheCaseOfAsciiLetters) {
  const CompareCase cases[] = {
      {"", "", true, true},
      {".all", ".ALL", true, true},
      {"Begin:VCard", "BEGIN:", false, true},
      {"BEGIN", "BEGIN:", false, false},
      {"\xC3\xA9", "\xC3\x89", false, false},  // é and É are other bytes
      {"[", "{", false, false},                // 0x5B and 0x7B: no letters
      {"@", "`", false, false},
  };
  for (const CompareCase& c : cases) {
    EXPECT_EQ(EqualsIgnoringCase(c.a, c.b), c.equal) << c.a << " " << c.b;
    // Equality must hold both ways round. The prefix test has a direction: "Begin:VCard" starts
    // with "BEGIN:", not the reverse.
    EXPECT_EQ(EqualsIgnoringCase(c.b, c.a), c.equal) << c.b << " " << c.a;
    EXPECT_EQ(StartsWithIgnoringCase(c.a, c.b), c.starts) << c.a << " " << c.b;
  }
}

struct StripCase {
  std::string_view text;
  std::string_view leading;
  std::string_view both;
};

TEST(Ascii, StripsSpacesAndTabsOnly) {
  const StripCase cases[] = {
      {"", "", ""},
      {" \t ", "", ""},
      {"\t a b \t", "a b \t", "a b"},
      {"a", "a", "a"},
      {"\r a \r", "\r a \r", "\r a \r"},  // CR is no blank
      {"\v\fa\n", "\v\fa\n", "\v\fa\n"},
      {"\xA0x\xA0", "\xA0x\xA0", "\xA0x\xA0"},  // nor a Latin-1 no-break space
  };
  for (const StripCase& c : cases) {
    EXPECT_EQ(StripLeadingAsciiBlanks(c.text), c.leading) << c.text;
    EXPECT_EQ(StripAsciiBlanks(c.text), c.both) << c.text;
  }
}

// A run of blanks and controls becomes one space, or nothing at either end of the text. In
// "a\x1B[2Jb" just the ESC is replaced; "[2J" is printable and stays.
TEST(Ascii, BringsATextOntoOneLine) {
  const struct {
    std::string_view text;
    std::string_view line;
  } cases[] = {
      {"", ""},
      {" \t\r\n", ""},
      {"Ada  Example", "Ada Example"},
      {"\tAda\r\nExample \x7F", "Ada Example"},
      {"a\x1B[2Jb", "a [2Jb"},
      {std::string_view("a\0b", 3), "a b"},
      {"caf\xC3\xA9\xC2\x9B", "caf\xC3\xA9\xC2\x9B"},  // C1 bytes stay
  };
  for (const auto& c : cases) {
    EXPECT_EQ(OnOneLine(c.text), c.line) << c.text;
  }
}

}  // namespace
}  // namespace orvo
