// ASCII character tests, case changes, blank trimming and a text brought onto
// one line, none of which depends on the locale: a database line or an export
// means the same bytes whatever LC_CTYPE says, so <cctype> is no help. Only the
// letters A-Z and a-z change case; bytes above 0x7F (UTF-8, Latin-1) are never
// letters, digits or blanks here and pass through as they are.
#ifndef ORVO_TEXT_ASCII_H_
#define ORVO_TEXT_ASCII_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace orvo {

// A blank: a space or a tab, what separates the words of one line.
constexpr bool IsAsciiBlank(char c) { return c == ' ' || c == '\t'; }

constexpr bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

constexpr bool IsAsciiLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

constexpr char AsciiToLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr char AsciiToUpper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

inline std::string AsciiStrToLower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    c = AsciiToLower(c);
  }
  return out;
}

inline std::string AsciiStrToUpper(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    c = AsciiToUpper(c);
  }
  return out;
}

constexpr bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiToLower(a[i]) != AsciiToLower(b[i])) {
      return false;
    }
  }
  return true;
}

constexpr bool StartsWithIgnoringCase(std::string_view text,
                                      std::string_view prefix) {
  return text.size() >= prefix.size() &&
         EqualsIgnoringCase(text.substr(0, prefix.size()), prefix);
}

// The text without the blanks at its front.
constexpr std::string_view StripLeadingAsciiBlanks(std::string_view text) {
  while (!text.empty() && IsAsciiBlank(text.front())) {
    text.remove_prefix(1);
  }
  return text;
}

// The text without the blanks at either end; other white space (CR, form
// feed, line feed) stays.
constexpr std::string_view StripAsciiBlanks(std::string_view text) {
  text = StripLeadingAsciiBlanks(text);
  while (!text.empty() && IsAsciiBlank(text.back())) {
    text.remove_suffix(1);
  }
  return text;
}

// The text as one line: every ASCII control (tab, line ends and DEL
// included) a blank, each run of blanks one, none at either end.
inline std::string OnOneLine(std::string_view text) {
  std::string out;
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F || c == ' ') {
      if (!out.empty() && out.back() != ' ') {
        out.push_back(' ');
      }
    } else {
      out.push_back(c);
    }
  }
  while (!out.empty() && out.back() == ' ') {
    out.pop_back();
  }
  return out;
}

}  // namespace orvo

#endif  // ORVO_TEXT_ASCII_H_
