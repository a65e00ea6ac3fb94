#include "events/discovery.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "dates/names.h"
#include "events/database.h"
#include "settings/settings.h"
#include "text/ascii.h"
#include "text/visible.h"

namespace orvo {

namespace {

// ".Jan" to ".Dec" for the month in force, or empty when the month is outside
// 1..12 (an invalid date forced before the library option): then no monthly
// file fits, and MonthNames is never indexed with it.
std::string MonthlyExtension(std::int32_t month) {
  if (month < 1 || month > 12) {
    return std::string();
  }
  std::string extension(1, '.');
  extension.append(MonthNames[month - 1], 3);
  return extension;
}

}  // namespace

bool IsDatabaseFileName(std::string_view name, std::int32_t month) {
  // A name that begins with a dot has no extension: ".", ".." and a file
  // called ".ALL" are all passed over.
  const std::size_t dot = name.rfind('.');
  if (name.empty() || name[0] == '.' || dot == std::string_view::npos) {
    return false;
  }
  const std::string_view extension = name.substr(dot);
  const std::string monthly = MonthlyExtension(month);
  return EqualsIgnoringCase(extension, ".ALL") ||
         EqualsIgnoringCase(extension, ".OWN") ||
         (!monthly.empty() && EqualsIgnoringCase(extension, monthly));
}

PathParts SplitPath(std::string_view path, PathStyle style) {
  PathParts parts;
  if (style.has_drives && path.size() >= 2 && path[1] == ':') {
    parts.drive = std::string(path.substr(0, 2));
    path.remove_prefix(2);
  }
  const char separators[] = {style.separator, style.other_separator};
  const std::size_t last_separator =
      path.find_last_of(std::string_view(separators, 2));
  if (last_separator == std::string_view::npos && !path.empty() &&
      path[0] == '.') {
    // "." and ".." name directories, not files with an empty base name.
    const std::size_t dots = path.find_first_not_of('.');
    parts.directory = std::string(path.substr(0, dots));
    parts.directory += style.separator;
    return parts;
  }
  std::string_view last = path;
  if (last_separator != std::string_view::npos) {
    parts.directory = std::string(path.substr(0, last_separator + 1));
    last = path.substr(last_separator + 1);
  }
  const std::size_t dot = last.rfind('.');
  parts.base_name = std::string(last.substr(0, dot));
  if (dot != std::string_view::npos) {
    parts.extension = std::string(last.substr(dot));
  }
  return parts;
}

std::string BuildPath(std::string_view drive, std::string_view directory,
                      std::string_view base_name, std::string_view extension,
                      PathStyle style) {
  std::string path(drive);
  path += directory;
  if (!path.empty() && !style.IsSeparator(path.back()) &&
      !(style.has_drives && path.back() == ':')) {
    path += style.separator;
  }
  if (!base_name.empty()) {
    path += base_name;
    if (!extension.empty() && extension[0] != '.') {
      path += '.';
    }
    path += extension;
  }
  return path;
}

std::string SearchPattern(std::string_view path, PathStyle style) {
  PathParts parts = SplitPath(path, style);
  if (parts.base_name.empty() || parts.base_name[0] == '.') {
    parts.base_name.assign(1, '*');
  }
  if (parts.extension.empty()) {
    parts.extension.assign(".*", 2);
  }
  return BuildPath(parts.drive, parts.directory, parts.base_name,
                   parts.extension, style);
}

namespace {

// Hands the full path and name of every entry of the listing for path that
// `wanted` takes to `found`, in listing order, then says so when the
// listing was cut short.
template <class Wanted, class Found>
void WalkLibrary(const char* path, Wanted wanted, Found found) {
  const std::string pattern = SearchPattern(path);
  // The entries' paths take the pattern's drive and directory.
  const PathParts parts = SplitPath(pattern);

  DirScan scan;
  if (scan.First(pattern.c_str())) {
    do {
      const std::string_view name = scan.Name();
      if (!wanted(name)) {
        continue;
      }
      const std::size_t dot = name.rfind('.');
      const std::string full_path = BuildPath(
          parts.drive, parts.directory, name.substr(0, dot), name.substr(dot));
      found(full_path, name);
    } while (scan.Next());
  }
  // A listing cut short is no end of the library: the databases it did not
  // deliver are missing from the report, which the run must not pass off as
  // whole. What was read stays; the run goes on and ends with status 1.
  if (scan.Error() != 0) {
    const std::string listed = parts.drive.empty() && parts.directory.empty()
                                   ? std::string(".")
                                   : parts.drive + parts.directory;
    ReportError("error listing %s: %s", ShownName(stderr, listed).c_str(),
                std::strerror(scan.Error()));
  }
}

}  // namespace

void SearchLibrary(const char* path) { SearchLibrary(path, DayInForce()); }

void SearchLibrary(const char* path, const SearchDay& day) {
  WalkLibrary(
      path,
      [&](std::string_view name) {
        return IsDatabaseFileName(name, day.month);
      },
      [&](const std::string& full_path, std::string_view) {
        SearchDatabase(full_path.c_str(), day);
      });
}

std::vector<LibraryFile> ListLibrary(const char* path) {
  std::vector<LibraryFile> files;
  WalkLibrary(
      path,
      [](std::string_view name) {
        for (std::int32_t month = 1; month <= 12; ++month) {
          if (IsDatabaseFileName(name, month)) {
            return true;
          }
        }
        return false;
      },
      [&](const std::string& full_path, std::string_view name) {
        LibraryFile file{full_path, {}};
        for (std::int32_t month = 1; month <= 12; ++month) {
          file.months[month - 1] = IsDatabaseFileName(name, month);
        }
        files.push_back(std::move(file));
      });
  return files;
}

}  // namespace orvo
