// Wildcard matching of one file name, for platforms whose directory listing
// does not match names itself: '*' stands for any run of characters (none
// included), '?' for exactly one, every other character for itself, the
// letters A-Z and a-z without regard to case. Other bytes compare as they are.
#ifndef ORVO_EVENTS_WILDCARD_H_
#define ORVO_EVENTS_WILDCARD_H_

#include <string_view>

namespace orvo {

bool WildcardMatch(std::string_view pattern, std::string_view name);

// ASCII letters folded to lower case; every other byte as it is.
constexpr char AsciiToLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b);

}  // namespace orvo

#endif  // ORVO_EVENTS_WILDCARD_H_
