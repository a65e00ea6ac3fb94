/*
 * Checks the escapes in both escape sets, the agreement of EscapeColumns with the escapes
 * produced, and the choice between escaped and plain names. The expected C1 results depend on
 * TextColumnsAreBytes, so one table serves both kinds of build. The last test overrides the answer
 * for stdout, which makes it independent of where the output goes, and leaves the override at
 * false.
 */
#include "text/visible.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "text/utf8.h"

namespace orvo {
namespace {

struct VisibleCase {
  std::string text;
  std::string as_text;
  std::string as_name;
};

TEST(Visible, ShowsEveryControlAsAnEscape) {
  const bool utf8 = !TextColumnsAreBytes();
  const VisibleCase cases[] = {
      {"plain text", "plain text", "plain text"},
      {"a\tb\nc", "a\tb\nc", "a^Ib^Jc"},
      {"\x1B]0;title\x07", "^[]0;title^G", "^[]0;title^G"},
      {"\x1B[2J", "^[[2J", "^[[2J"},
      {"abc\rxyz", "abc^Mxyz", "abc^Mxyz"},
      {"bs\b", "bs^H", "bs^H"},
      {std::string("nul\0x", 5), "nul^@x", "nul^@x"},
      {"\x7F\x1F", "^?^_", "^?^_"},
      {"caf\xC3\xA9 \xD0\x96 \xE4\xB8\xAD", "caf\xC3\xA9 \xD0\x96 \xE4\xB8\xAD",
       "caf\xC3\xA9 \xD0\x96 \xE4\xB8\xAD"},
      {"x\xC2\x9By", utf8 ? "x\\x9By" : "x\xC2\x9By",
       utf8 ? "x\\x9By" : "x\xC2\x9By"},
      {"x\x9B[2J", utf8 ? "x\\x9B[2J" : "x\x9B[2J",
       utf8 ? "x\\x9B[2J" : "x\x9B[2J"},
      // A cut-off sequence is looked at byte by byte: its C1 byte shows.
      {"\xE2\x9B!", utf8 ? "\xE2\\x9B!" : "\xE2\x9B!",
       utf8 ? "\xE2\\x9B!" : "\xE2\x9B!"},
      {"caf\xE9", "caf\xE9", "caf\xE9"},  // Latin-1 é is no control
  };
  for (const VisibleCase& c : cases) {
    EXPECT_EQ(Visible(c.text, EscapeSet::kText), c.as_text) << c.text;
    EXPECT_EQ(Visible(c.text, EscapeSet::kName), c.as_name) << c.text;
  }
}

TEST(Visible, EscapeColumnsMatchTheEscapes) {
  for (int byte = 0; byte < 256; ++byte) {
    const char c = static_cast<char>(byte);
    // TAB and LF would not match: EscapeColumns counts two columns for them, while kText keeps
    // them as they are.
    if (c == '\t' || c == '\n') {
      continue;
    }
    const std::string shown = Visible(std::string(1, c), EscapeSet::kText);
    const std::size_t columns = EscapeColumns(&c, 1);
    if (columns == 0) {
      EXPECT_EQ(shown, std::string(1, c)) << byte;
    } else {
      // Escapes are pure ASCII, so their size in bytes is their width: ^[ has 2 and \x9B has 4.
      EXPECT_EQ(shown.size(), columns) << byte;
    }
  }
}

TEST(ShownName, EscapesOnlyWhereTheStreamShowsControls) {
  SetShowsControls(stdout, true);
  EXPECT_EQ(ShownName(stdout, "lib/a\nb.ALL"), "lib/a^Jb.ALL");
  SetShowsControls(stdout, false);
  EXPECT_EQ(ShownName(stdout, "lib/a\nb.ALL"), "lib/a\nb.ALL");
}

}  // namespace
}  // namespace orvo
