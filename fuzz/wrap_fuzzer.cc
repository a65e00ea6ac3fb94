// Word wrapping on arbitrary texts: WrapText and PrintWrapped (what the
// report prints of each entry). Input: one byte for the indent (-2 to 77, so
// that the clamping at both ends is reached), then the text up to its first
// NUL. Properties: wrapping only turns blanks, tabs and line feeds into one
// another (the printed text, line breaks and indents taken out, is the
// wrapped text without its line feeds, and every other byte is where it
// was); no printed line fills more than 77 display columns (a UTF-8
// character its display width, any other byte one column), and a first
// line no more than the width less one; a text that was valid UTF-8 prints
// as lines that are each valid UTF-8: no character is ever cut.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "events/report.h"
#include "fuzz/fuzz_support.h"
#include "text/utf8.h"
#include "text/visible.h"

namespace orvo::fuzzing {
namespace {

bool IsBlankRun(char c) {
  return c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' ||
         c == ' ';
}

// Well-formed UTF-8 (no overlong forms, no surrogates, at most U+10FFFF).
bool IsValidUtf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t n = 0;
    std::uint32_t cp = 0;
    if (c < 0x80) {
      ++i;
      continue;
    } else if (c >= 0xC2 && c <= 0xDF) {
      n = 1;
      cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      n = 2;
      cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      n = 3;
      cp = c & 0x07;
    } else {
      return false;
    }
    for (std::size_t k = 1; k <= n; ++k) {
      if (i + k >= s.size()) {
        return false;
      }
      const auto d = static_cast<unsigned char>(s[i + k]);
      if ((d & 0xC0) != 0x80) {
        return false;
      }
      cp = (cp << 6) | (d & 0x3F);
    }
    if ((n == 2 && cp < 0x800) || (n == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF)) {
      return false;
    }
    i += n + 1;
  }
  return true;
}

// Display columns of a printed line, as a terminal fills them.
std::size_t Columns(std::string_view s) {
  std::size_t columns = 0;
  for (std::size_t i = 0; i < s.size();) {
    const TextChar c = MeasureTextChar(s.data() + i, s.size() - i, false);
    columns += c.columns;
    i += c.bytes;
  }
  return columns;
}

}  // namespace
}  // namespace orvo::fuzzing

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  using namespace orvo;
  using namespace orvo::fuzzing;
  if (size == 0) {
    return 0;
  }
  SetShowsControls(stdout, false);  // captured output is no terminal
  const std::int32_t raw_indent = static_cast<std::int32_t>(data[0] % 80) - 2;
  const std::int32_t indent =
      raw_indent < 0 ? 0 : (raw_indent > 76 ? 76 : raw_indent);
  const std::size_t width = static_cast<std::size_t>(78 - indent);
  std::string_view original(reinterpret_cast<const char*>(data) + 1, size - 1);
  original = original.substr(0, original.find('\0'));

  // WrapText alone: only blank-run characters change, and only as wrapping
  // may change them.
  std::vector<char> wrapped(original.begin(), original.end());
  wrapped.push_back('\0');
  Check(WrapText(wrapped.data(), width) == wrapped.data(), "WrapText result");
  Check(std::strlen(wrapped.data()) == original.size(), "length changed");
  for (std::size_t i = 0; i < original.size(); ++i) {
    const char before = original[i];
    const char after = wrapped[i];
    if (!IsBlankRun(before)) {
      Check(after == before, "a byte of a word changed");
    } else if (before == '\t' || before == '\n' || before == ' ') {
      Check(after == ' ' || after == '\n', "tab, line feed or blank");
    } else {
      Check(after == before || after == '\n', "vertical tab, form feed, CR");
    }
  }

  std::vector<char> text(original.begin(), original.end());
  text.push_back('\0');
  const std::string printed =
      CaptureStdout([&] { PrintWrapped(text.data(), raw_indent); });
  Check(std::strcmp(text.data(), wrapped.data()) == 0,
        "PrintWrapped leaves the text wrapped as WrapText does");

  // Take the printed text apart at its line breaks.
  const bool utf8 = IsValidUtf8(original);
  std::string joined;
  std::size_t at = 0;
  for (bool first = true;; first = false) {
    const std::size_t line_feed = printed.find('\n', at);
    std::string_view line(
        printed.data() + at,
        (line_feed == std::string::npos ? printed.size() : line_feed) - at);
    if (!first) {
      Check(line.size() >= static_cast<std::size_t>(indent) &&
                line.substr(0, static_cast<std::size_t>(indent))
                        .find_first_not_of(' ') == std::string_view::npos,
            "a further line begins with the indent");
    }
    const std::size_t limit = first ? width - 1 : 77;
    // A character is at most two columns wide: from an indent of 76 on, a
    // line of one column holds a wide character all the same.
    if (indent <= 75) {
      Check(Columns(line) <= limit, "printed line wider than allowed");
    }
    if (!first) {
      line.remove_prefix(static_cast<std::size_t>(indent));
    }
    if (utf8) {
      Check(IsValidUtf8(line), "a UTF-8 sequence was split");
    }
    joined.append(line);
    if (line_feed == std::string::npos) {
      break;
    }
    at = line_feed + 1;
  }
  std::string expected(wrapped.data());
  std::erase(expected, '\n');
  Check(joined == expected,
        "printed text without its breaks is the wrapped text");
  return 0;
}
