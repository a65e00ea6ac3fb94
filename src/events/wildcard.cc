#include "events/wildcard.h"

#include <cstddef>

#include "text/ascii.h"

namespace orvo {

bool WildcardMatch(std::string_view pattern, std::string_view name) {
  // Greedy, with a return to the last '*' on a mismatch: that '*' then takes
  // one more character. Earlier stars never need to be revisited, so the
  // work stays within pattern length times name length.
  std::size_t p = 0;
  std::size_t n = 0;
  std::size_t star = std::string_view::npos;  // position of the last '*'
  std::size_t star_n = 0;                     // where its run ends now
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      star_n = n;
    } else if (p < pattern.size() &&
               (pattern[p] == '?' ||
                AsciiToLower(pattern[p]) == AsciiToLower(name[n]))) {
      ++p;
      ++n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++star_n;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') {
    ++p;
  }
  return p == pattern.size();
}

}  // namespace orvo
