// orvo-check [-v] PATH...: reports every line of the given database files and
// library folders that orvo will never show, or will show otherwise than its
// author probably meant; -v also describes how orvo reads each folder. Exit
// status 0 when nothing was found, 1 when something was, 2 when a path could
// not be read or the arguments are wrong.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "check/check.h"
#include "dates/local_today.h"

namespace {

constexpr const char kUsage[] =
    "usage: orvo-check [-v] PATH...\n"
    "Checks orvo event databases: each PATH is a database file or a library\n"
    "folder. Prints FILE:LINE: message for every line that orvo will never\n"
    "show or will show otherwise than meant, and ends with a summary.\n"
    "  -v  also say which files of a folder are read in which months, which\n"
    "      folders are year folders, and which reminders have passed\n"
    "Exit status: 0 nothing found, 1 something found, 2 a path could not be\n"
    "read or the arguments are wrong.\n";

const char* Plural(long long n) { return n == 1 ? "" : "s"; }

// The status to end with once standard output is flushed and closed: a
// report that did not reach its reader is a failure, whatever it said.
int Finish(int status) {
  const bool failed_before = std::ferror(stdout) != 0;
  int error = failed_before ? errno : 0;
  if (std::fflush(stdout) != 0 && error == 0) {
    error = errno;
  }
  const bool failed = failed_before || std::ferror(stdout) != 0;
  if (std::fclose(stdout) != 0 && !failed && error == 0) {
    error = errno;
  }
  if (failed || error != 0) {
    if (error != 0) {
      std::fprintf(stderr, "orvo-check: error writing standard output: %s\n",
                   std::strerror(error));
    } else {
      std::fputs("orvo-check: error writing standard output\n", stderr);
    }
    return 1;
  }
  return status;
}

// One line: what was read, what was found, and how much more -v would say.
void PrintSummary(const orvo::CheckReport& report) {
  std::printf("orvo-check: %d file%s, %d folder%s, %lld line%s: ",
              report.files, Plural(report.files), report.folders,
              Plural(report.folders), static_cast<long long>(report.lines),
              Plural(report.lines));
  if (report.problems == 0) {
    std::printf("no problems");
  } else {
    std::printf("%d problem%s", report.problems, Plural(report.problems));
  }
  if (report.notes > 0) {
    std::printf(", %d note%s", report.notes, Plural(report.notes));
  }
  if (report.unreadable > 0) {
    std::printf(", %d path%s not read", report.unreadable,
                Plural(report.unreadable));
  }
  if (report.hidden > 0) {
    std::printf("; -v shows %lld more line%s",
                static_cast<long long>(report.hidden), Plural(report.hidden));
  }
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> paths;
  bool verbose = false;
  bool options_done = false;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (!options_done && std::strcmp(arg, "--") == 0) {
      options_done = true;
    } else if (!options_done && (std::strcmp(arg, "--help") == 0 ||
                                 std::strcmp(arg, "-h") == 0)) {
      std::fputs(kUsage, stdout);
      return Finish(0);
    } else if (!options_done && std::strcmp(arg, "-v") == 0) {
      verbose = true;
    } else if (!options_done && arg[0] == '-' && arg[1] != '\0') {
      std::fprintf(stderr, "orvo-check: unknown option %s\n%s", arg, kUsage);
      return 2;
    } else if (arg[0] == '\0') {
      std::fprintf(stderr, "orvo-check: empty path\n%s", kUsage);
      return 2;
    } else {
      paths.emplace_back(arg);
    }
  }
  if (paths.empty()) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  orvo::CheckReport report{stdout};
  report.verbose = verbose;
  // Today in local time, as orvo takes it, for the reminders whose day has
  // passed; a clock that cannot be read leaves them unjudged.
  std::int32_t year = 0;
  std::int32_t month = 0;
  std::int32_t day = 0;
  if (orvo::LocalToday(year, month, day)) {
    report.today_year = year;
    report.today_month = month;
    report.today_day = day;
  }
  for (const std::string& path : paths) {
    orvo::CheckPath(path, report);
  }
  PrintSummary(report);
  if (report.unreadable > 0) {
    return Finish(2);
  }
  return Finish(report.problems > 0 ? 1 : 0);
}
