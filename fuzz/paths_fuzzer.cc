// Library paths and file names: SplitPath, BuildPath, SearchPattern and
// IsDatabaseFileName on arbitrary texts in both path notations, and the
// wildcard matcher against a plain dynamic-programming matcher written here.
// Input: one control byte (notation, month), then the text; for the matcher
// the text is cut at its first NUL into pattern and name.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "events/dir_scan.h"
#include "events/discovery.h"
#include "events/wildcard.h"
#include "fuzz/fuzz_support.h"
#include "text/ascii.h"

namespace orvo::fuzzing {
namespace {

// Folds only A to Z, whatever the locale, so bytes from 0x80 up must match exactly.
char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

// match[i][j]: the first i pattern characters match the first j name
// characters.
bool ReferenceMatch(std::string_view pattern, std::string_view name) {
  // Two rows of m + 1 cells stand for the whole table, since a row depends only on the one above
  // it. The starting row is the empty pattern, which matches the empty name alone.
  const std::size_t m = name.size();
  std::vector<char> previous(m + 1, 0);
  std::vector<char> current(m + 1, 0);
  previous[0] = 1;
  for (const char p : pattern) {
    // Set again for each pattern character, because the swap leaves an older row here. The empty
    // name matches only while the pattern so far is all stars.
    current[0] = p == '*' && previous[0];
    for (std::size_t j = 1; j <= m; ++j) {
      if (p == '*') {
        // The star either takes nothing (the cell above) or one more character (the cell to the
        // left), so j must run upwards. For "a*" against "abc" the row after 'a' is 0 1 0 0 and
        // the star turns it into 0 1 1 1.
        current[j] = previous[j] || current[j - 1];
      } else {
        current[j] =
            previous[j - 1] && (p == '?' || Lower(p) == Lower(name[j - 1]));
      }
    }
    previous.swap(current);
  }
  // After the last swap the finished row is in previous; with an empty pattern it is still the
  // starting row.
  return previous[m] != 0;
}

// Only the text from the last dot counts: "a.jan.all" is taken in every month through ".all",
// while ".all" itself is refused for its leading dot.
bool ReferenceIsDatabase(std::string_view name, std::int32_t month) {
  static const char* const kMonths[] = {".jan", ".feb", ".mar", ".apr",
                                        ".may", ".jun", ".jul", ".aug",
                                        ".sep", ".oct", ".nov", ".dec"};
  const std::size_t dot = name.rfind('.');
  if (name.empty() || name[0] == '.' || dot == std::string_view::npos) {
    return false;
  }
  std::string extension;
  for (const char c : name.substr(dot)) {
    extension += Lower(c);
  }
  // The range test must come before the table lookup, as month can be anything from -32 to 95
  // here. Outside 1..12 only the two extensions that need no month are left.
  return extension == ".all" || extension == ".own" ||
         (month >= 1 && month <= 12 && extension == kMonths[month - 1]);
}

void CheckPath(std::string_view path, PathStyle style) {
  const char sep = style.separator;
  const PathParts parts = SplitPath(path, style);
  Check(parts.drive.empty() || (style.has_drives && parts.drive.size() == 2 &&
                                parts.drive[1] == ':'),
        "drive");
  const std::string separators = {sep, style.other_separator};
  Check(parts.directory.empty() || style.IsSeparator(parts.directory.back()),
        "directory ends in a separator");
  Check(parts.base_name.find_first_of(separators) == std::string::npos &&
            parts.extension.find_first_of(separators) == std::string::npos,
        "separator in the last part");
  Check(parts.extension.empty() ||
            (parts.extension[0] == '.' &&
             parts.extension.find('.', 1) == std::string::npos),
        "extension is one dot and what follows it");
  Check(parts.base_name.size() + parts.extension.size() <= path.size(),
        "parts longer than the path");

  const std::string_view rest =
      path.substr(parts.drive.size());  // after the drive
  const bool dot_run =
      rest.find_first_of(separators) == std::string_view::npos &&
      !rest.empty() && rest[0] == '.';
  // This case loses text, so it cannot be put together again: with '/' as separator, "..foo" must
  // give the directory "../" and nothing else. For a name of dots alone, dots is npos and substr
  // takes them all.
  if (dot_run) {
    const std::size_t dots = rest.find_first_not_of('.');
    Check(parts.directory == std::string(rest.substr(0, dots)) + sep &&
              parts.base_name.empty() && parts.extension.empty(),
          "a dot-led name without separator is a directory of dots");
  } else {
    Check(parts.drive + parts.directory + parts.base_name + parts.extension ==
              path,
          "the parts put together are the path");
    // BuildPath leaves the extension out when there is no base name.
    if (!parts.base_name.empty() || parts.extension.empty()) {
      Check(BuildPath(parts.drive, parts.directory, parts.base_name,
                      parts.extension, style) == path,
            "BuildPath(SplitPath(path)) is the path");
    }
  }

  // Compared with the parts rather than the path's own text, so that it also holds for a run of
  // dots, whose directory has gained a separator.
  const std::string pattern = SearchPattern(path, style);
  const PathParts pattern_parts = SplitPath(pattern, style);
  Check(pattern_parts.drive == parts.drive &&
            pattern_parts.directory == parts.directory,
        "the pattern keeps drive and directory");
  Check(!pattern_parts.base_name.empty() && pattern_parts.base_name[0] != '.' &&
            !pattern_parts.extension.empty(),
        "the pattern has a name part and an extension");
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
  const std::uint8_t control = data[0];
  // The view carries its length, so NUL bytes inside the text reach the path checks too.
  const std::string_view text(reinterpret_cast<const char*>(data) + 1,
                              size - 1);
  const PathStyle style =
      (control & 1) != 0 ? kWindowsPathStyle : kPosixPathStyle;
  CheckPath(text, style);

  // Months outside 1..12 come from an invalid date forced before the search.
  const std::int32_t month = static_cast<std::int32_t>(control >> 1) - 32;
  Check(IsDatabaseFileName(text, month) == ReferenceIsDatabase(text, month),
        "IsDatabaseFileName");

  // Without a NUL the whole text is the pattern and the name is empty. Any later NUL stays in the
  // name as an ordinary character.
  const std::size_t nul = text.find('\0');
  const std::string_view pattern = text.substr(0, nul);
  const std::string_view name =
      nul == std::string_view::npos ? std::string_view() : text.substr(nul + 1);
  // The reference matcher fills a cell for each pair of characters, so the limit keeps one input
  // to at most 512 * 512 = 262144 cells.
  if (pattern.size() <= 512 && name.size() <= 512) {
    Check(WildcardMatch(pattern, name) == ReferenceMatch(pattern, name),
          "WildcardMatch");
    // Texts of different length start out unequal, which also keeps the loop from indexing past
    // the shorter one.
    bool equal = pattern.size() == name.size();
    for (std::size_t i = 0; equal && i < name.size(); ++i) {
      equal = Lower(pattern[i]) == Lower(name[i]);
    }
    Check(EqualsIgnoringCase(pattern, name) == equal, "EqualsIgnoringCase");
  }
  return 0;
}
