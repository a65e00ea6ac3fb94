// Turning a library option's value into a directory search, and handing each
// database file of the month searched for to SearchDatabase. No state between
// calls. Paths are written in the host's notation (kHostPathStyle); the
// Windows notation with drive and backslash is what SplitPath and BuildPath
// were first written for and stays available through their style argument.
#ifndef ORVO_EVENTS_DISCOVERY_H_
#define ORVO_EVENTS_DISCOVERY_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "events/database.h"
#include "events/dir_scan.h"

namespace orvo {

// Searches the library named by path (possibly empty) for day: every entry
// that fits the pattern made from it and whose extension is .ALL, .OWN or
// that of day's month (".May"), letter case aside, is read by SearchDatabase.
void SearchLibrary(const char* path, const SearchDay& day);
// The same for the date in force (DayInForce).
void SearchLibrary(const char* path);

// A database file of a library, and the months (0 = January) in which
// SearchLibrary reads it.
struct LibraryFile {
  std::string path;
  bool months[12];
};
// The database files SearchLibrary reads for path in some month, in the
// order of the listing, which is made once; a listing cut short is said as
// SearchLibrary says it. For a program that reads each file once for many
// days.
std::vector<LibraryFile> ListLibrary(const char* path);

// Whether SearchLibrary reads a directory entry called name while month
// (1..12; any other value allows no monthly file) is in force: a name that
// has something before its last dot, and whose extension from that dot on is
// .ALL, .OWN or the month's three letters, letter case aside.
bool IsDatabaseFileName(std::string_view name, std::int32_t month);

struct PathParts {
  std::string drive;      // "C:" or empty; always empty without drives
  std::string directory;  // up to and including the last separator
  std::string base_name;  // last part up to its last dot
  std::string extension;  // last part from its last dot on, dot included
};

// A rest (after the drive) without separator that begins with a dot gives its
// run of dots, followed by a separator, as the directory ("." gives "./")
// and an empty base name and extension.
PathParts SplitPath(std::string_view path, PathStyle style = kHostPathStyle);

// The drive, the directory, a separator unless that is empty or already ends
// in one (or in the drive's colon), then the base name and the extension (a
// dot put before an extension without one); nothing after the directory when
// the base name is empty.
std::string BuildPath(std::string_view drive, std::string_view directory,
                      std::string_view base_name, std::string_view extension,
                      PathStyle style = kHostPathStyle);

// The directory search pattern SearchLibrary lists for path: a missing or
// dot-led base name becomes "*", a missing extension ".*".
std::string SearchPattern(std::string_view path,
                          PathStyle style = kHostPathStyle);

}  // namespace orvo

#endif  // ORVO_EVENTS_DISCOVERY_H_
