// orvo-ahead [options] DIR...: the birthdays, reminders and events of the
// days around today, one line an entry under each day, read from orvo
// libraries with orvo's own search and matching. Exit status 0 after a
// complete run, 1 when something could not be read or written, 2 for wrong
// arguments.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "ahead/ahead.h"
#include "ahead/ahead_report.h"
#include "dates/local_today.h"
#include "events/database.h"
#include "events/dir_scan.h"
#include "events/discovery.h"
#include "files/import_files.h"
#include "lls/lls.h"
#include "settings/settings.h"
#include "text/visible.h"

namespace {

using orvo::CivilDate;

constexpr const char kUsage[] =
    "usage: orvo-ahead [-A N] [-B N] [-t YYYYMMDD] [--no-today] "
    "[--since-last]\n"
    "                  [--leap-day=feb28|mar1|skip] DIR...\n"
    "Lists the birthdays, reminders and events of the orvo libraries DIR...\n"
    "for today and tomorrow, on a Friday through Monday.\n"
    "  -A N          today and the N days after it\n"
    "  -B N          today and the N days before it\n"
    "  -t YYYYMMDD   take that date as today\n"
    "  --no-today    leave today out (orvo shows it)\n"
    "  --since-last  also the days since the last run with --since-last\n"
    "  --leap-day=   where 29 February birthdays go in other years\n"
    "                (default mar1)\n"
    "Exit status: 0 done, 1 something could not be read or written,\n"
    "2 wrong arguments.\n";

struct Options {
  std::optional<std::int32_t> ahead;
  std::optional<std::int32_t> back;
  std::optional<CivilDate> today;
  bool without_today = false;
  bool since_last = false;
  orvo::LeapDay leap_day = orvo::LeapDay::kMar1;
  std::vector<std::string> libraries;
};

// Says what is wrong with the arguments, then how to write them.
int Usage(const std::string& message) {
  std::fprintf(stderr, "orvo-ahead: %s\n%s", message.c_str(), kUsage);
  return 2;
}

std::string Shown(const std::string& argument) {
  return orvo::ShownName(stderr, argument);
}

// A number of days for -A or -B, 0 to kMaxSpanDays.
std::optional<std::int32_t> ParseDays(std::string_view text) {
  if (text.empty() || text.size() > 4) {
    return std::nullopt;
  }
  std::int32_t days = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') {
      return std::nullopt;
    }
    days = days * 10 + (c - '0');
  }
  if (days > orvo::kMaxSpanDays) {
    return std::nullopt;
  }
  return days;
}

// Reads the arguments into options; the exit status when the run is to
// end here (2 for wrong arguments, 0 after --help), or nothing.
std::optional<int> ParseArguments(int argc, char** argv, Options& options) {
  bool options_done = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (options_done || arg.size() < 2 || arg[0] != '-') {
      if (arg.empty()) {
        return Usage("empty library name");
      }
      options.libraries.push_back(arg);
      continue;
    }
    if (arg == "--") {
      options_done = true;
    } else if (arg == "-h" || arg == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (arg == "--no-today") {
      options.without_today = true;
    } else if (arg == "--since-last") {
      options.since_last = true;
    } else if (arg.rfind("--leap-day=", 0) == 0) {
      const std::string_view value{arg.c_str() + 11, arg.size() - 11};
      const std::optional<orvo::LeapDay> rule = orvo::ParseLeapDay(value);
      if (!rule) {
        return Usage("--leap-day takes feb28, mar1 or skip: " + Shown(arg));
      }
      options.leap_day = *rule;
    } else if (arg[1] == 'A' || arg[1] == 'B' || arg[1] == 't') {
      std::string value = arg.substr(2);
      if (value.empty()) {
        if (i + 1 == argc) {
          return Usage(Shown(arg) + " wants a value");
        }
        value = argv[++i];
      }
      if (arg[1] == 't') {
        options.today = orvo::ParseTodayOption(value);
        if (!options.today) {
          return Usage("-t takes a date YYYYMMDD (a '-' before it for BC): " +
                       Shown(value));
        }
      } else {
        const std::optional<std::int32_t> days = ParseDays(value);
        if (!days) {
          return Usage(
              std::string(arg, 0, 2) + " takes a number of days from 0 to " +
              std::to_string(orvo::kMaxSpanDays) + ": " + Shown(value));
        }
        (arg[1] == 'A' ? options.ahead : options.back) = *days;
      }
    } else {
      return Usage("unknown option " + Shown(arg));
    }
  }
  if (options.libraries.empty()) {
    return Usage("no library named");
  }
  return std::nullopt;
}

// Today in local time, as orvo takes it from the clock.
std::optional<CivilDate> Today() {
  CivilDate today{};
  if (!orvo::LocalToday(today.year, today.month, today.day)) {
    return std::nullopt;
  }
  return today;
}

bool EndsInSeparator(const std::string& name) {
  const char last = name.back();
  return last == orvo::kHostPathStyle.separator ||
         (orvo::kHostPathStyle.has_drives && (last == '/' || last == ':'));
}

// A library name as the user gave it: a folder (with or without its
// separator at the end), a database file, or a pattern with '*' or '?' in
// its last part, as orvo's -LIB= takes it. Nothing, after saying why, when
// there is no such folder or file, or the folder cannot be read.
std::optional<orvo::AheadLibrary> OpenLibrary(const std::string& name) {
  namespace fs = std::filesystem;
  std::error_code error;
  if (fs::is_directory(name, error)) {
    const std::string folder =
        EndsInSeparator(name) ? name : name + orvo::kHostPathStyle.separator;
    fs::directory_iterator listing(folder, error);
    if (error) {
      orvo::ReportError("cannot read %s: %s",
                        orvo::ShownName(stderr, name).c_str(),
                        error.message().c_str());
      return std::nullopt;
    }
    return orvo::AheadLibrary{folder, folder};
  }
  const orvo::PathParts parts = orvo::SplitPath(name);
  const std::string last = parts.base_name + parts.extension;
  const bool pattern = last.find_first_of("*?") != std::string::npos;
  if (!pattern && !fs::exists(name, error)) {
    orvo::ReportError("no such library: %s",
                      orvo::ShownName(stderr, name).c_str());
    return std::nullopt;
  }
  const std::string folder = parts.drive + parts.directory;
  fs::directory_iterator listing(folder.empty() ? std::string(".") : folder,
                                 error);
  if (error) {
    orvo::ReportError(
        "cannot read %s: %s",
        orvo::ShownName(stderr, folder.empty() ? name : folder).c_str(),
        error.message().c_str());
    return std::nullopt;
  }
  return orvo::AheadLibrary{name, std::string()};
}

// Says something that does not make the run fail.
void Note(const std::string& message) {
  std::fflush(stdout);
  std::fprintf(stderr, "orvo-ahead: %s\n", message.c_str());
}

// The state file of --since-last, and what it held.
struct LastRun {
  std::string path;  // empty: nowhere to keep it
  std::optional<std::string> stamp;
};

LastRun ReadLastRun() {
  const orvo::StateEnvironment env{std::getenv("XDG_STATE_HOME"),
                                   std::getenv("HOME"),
                                   std::getenv("LOCALAPPDATA")};
  const bool windows = orvo::kHostPathStyle.has_drives;
  const std::string folder = orvo::StateFolder(env, windows);
  LastRun last;
  if (folder.empty()) {
    orvo::ReportError(windows ? "--since-last: LOCALAPPDATA is not set, so "
                                "there is no place to keep the last run"
                              : "--since-last: neither XDG_STATE_HOME nor HOME "
                                "is set, so there is no place to keep the "
                                "last run");
    return last;
  }
  last.path = folder + orvo::kStateFileName;
  std::FILE* file = std::fopen(last.path.c_str(), "rb");
  if (file == nullptr) {
    // No file, or a file where a folder on the way should be: no stamp yet,
    // and writing one says what is wrong.
    if (errno != ENOENT && errno != ENOTDIR) {
      orvo::ReportError("cannot read %s: %s",
                        orvo::ShownName(stderr, last.path).c_str(),
                        std::strerror(errno));
    }
    return last;
  }
  // A stamp is a few bytes; more than this is damage, not a date.
  char buffer[64];
  const std::size_t n = std::fread(buffer, 1, sizeof buffer, file);
  if (std::ferror(file) != 0) {
    orvo::ReportError("cannot read %s: %s",
                      orvo::ShownName(stderr, last.path).c_str(),
                      std::strerror(errno));
  } else {
    last.stamp = std::string(buffer, n);
  }
  std::fclose(file);
  return last;
}

// Makes the folders of path that are missing, readable by their owner
// alone: what is kept there is nobody else's business.
bool MakeFolders(const std::string& path, std::string& reason) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path folder = fs::path(path).parent_path();
  // From the root on: a drive ("C:") alone is no folder to make.
  fs::path made = folder.root_path();
  for (const fs::path& part : folder.relative_path()) {
    made /= part;
    if (fs::is_directory(made, error)) {
      continue;
    }
    if (!fs::create_directory(made, error) && error) {
      reason = error.message();
      return false;
    }
    fs::permissions(made, fs::perms::owner_all, fs::perm_options::replace,
                    error);
  }
  return true;
}

void WriteLastRun(const std::string& path, const CivilDate& today) {
  std::string reason;
  std::string temporary;
  if (!MakeFolders(path, reason) ||
      // For its owner alone, as the folder is.
      !orvo::WriteTemporary(path, orvo::FormatStamp(today), 0600, temporary,
                            reason) ||
      !orvo::CommitTemporary(temporary, path, reason)) {
    orvo::DiscardTemporary(temporary);
    orvo::ReportError("cannot keep the date of this run in %s: %s",
                      orvo::ShownName(stderr, path).c_str(), reason.c_str());
  }
}

// The days missed since the last run, after saying what was wrong with its
// stamp.
std::int32_t DaysMissed(const LastRun& last, const CivilDate& today) {
  const orvo::Missed missed = orvo::MissedSince(last.stamp, today);
  const std::string shown = orvo::ShownName(stderr, last.path);
  switch (missed.kind) {
    case orvo::Missed::Kind::kNone:
    case orvo::Missed::Kind::kDays:
      break;
    case orvo::Missed::Kind::kDamaged:
      Note(shown + " does not hold the date of a run; it is replaced");
      break;
    case orvo::Missed::Kind::kFuture:
      Note("the last run, on " + orvo::DayHeading(*missed.last) +
           ", lies after today; the date in " + shown + " is replaced");
      break;
    case orvo::Missed::Kind::kCut:
      std::printf(
          "\nThe last run was on %s, more than %d days ago;\n"
          "shown are the last %d days.\n",
          orvo::DayHeading(*missed.last).c_str(), orvo::kMaxMissedDays,
          orvo::kMaxMissedDays);
      break;
  }
  return missed.days;
}

// The status to end with once standard output is closed: a report that did
// not reach its reader is a failure, whatever it said.
int Finish(int status) {
  if (std::fclose(stdout) != 0 && status == 0) {
    std::fprintf(stderr, "orvo-ahead: error writing standard output: %s\n",
                 std::strerror(errno));
    return 1;
  }
  return status;
}

// Whether everything printed so far went out; says so when not.
bool OutputWritten() {
  if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0) {
    return true;
  }
  const int error = errno != 0 ? errno : EIO;
  std::fprintf(stderr, "orvo-ahead: error writing standard output: %s\n",
               std::strerror(error));
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  orvo::ProgramName = "orvo-ahead";
  Options options;
  if (const std::optional<int> status = ParseArguments(argc, argv, options)) {
    return *status == 0 ? Finish(0) : *status;
  }
  std::optional<CivilDate> today = options.today;
  if (!today) {
    today = Today();
    if (!today) {
      std::fputs("orvo-ahead: the clock cannot be read\n", stderr);
      return 1;
    }
  }

  std::vector<orvo::AheadLibrary> libraries;
  for (const std::string& name : options.libraries) {
    if (std::optional<orvo::AheadLibrary> library = OpenLibrary(name)) {
      libraries.push_back(*library);
    }
  }

  if (libraries.empty()) {
    return 1;  // each has been said why
  }

  LastRun last;
  std::int32_t missed = 0;
  if (options.since_last) {
    last = ReadLastRun();
    if (!last.path.empty()) {
      missed = DaysMissed(last, *today);
    }
  }

  orvo::ListInit(2);
  orvo::EventList =
      orvo::ListCreate(static_cast<std::int32_t>(sizeof(orvo::EventRecord)));
  if (orvo::EventList == -1) {
    orvo::FatalError("unable to initilize primary linked list (memory error)");
  }

  const orvo::Span span = orvo::PlanSpan(orvo::SpanRequest{
      *today, options.ahead, options.back, options.without_today, missed});
  CivilDate day = *today;
  for (std::int32_t i = 0; i < span.back; ++i) {
    day = orvo::PreviousDay(day);
  }
  CivilDate shown_first{};
  CivilDate shown_last{};
  bool any_day = false;
  bool any_entry = false;
  for (std::int32_t offset = -span.back; offset <= span.ahead;
       ++offset, day = orvo::NextDay(day)) {
    std::vector<orvo::DayEntry> entries =
        orvo::EntriesOn(libraries, day, options.leap_day);
    if (offset == 0 && !span.with_today) {
      // What orvo shows today is left to it; a 29 February birthday that
      // moved to today it does not show.
      std::erase_if(entries,
                    [](const orvo::DayEntry& entry) { return !entry.moved; });
    } else {
      if (!any_day) {
        shown_first = day;
        any_day = true;
      }
      shown_last = day;
    }
    if (!entries.empty()) {
      orvo::PrintDay(day, offset, entries);
      any_entry = true;
    }
  }
  if (any_day && !any_entry) {
    if (shown_first == shown_last) {
      std::printf("\nNothing found for %s.\n",
                  orvo::DayHeading(shown_first).c_str());
    } else {
      std::printf("\nNothing found from %s to %s.\n",
                  orvo::DayHeading(shown_first).c_str(),
                  orvo::DayHeading(shown_last).c_str());
    }
  }
  if (!OutputWritten()) {
    return 1;
  }
  // The stamp moves only after a whole report: what could not be read or
  // shown is missed still, and the next run shows those days again.
  if (options.since_last && !last.path.empty() && orvo::RunStatus() == 0) {
    WriteLastRun(last.path, *today);
  }
  return Finish(orvo::RunStatus());
}
