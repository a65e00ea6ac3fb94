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
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ahead/ahead.h"
#include "ahead/ahead_report.h"
#include "ahead/ahead_state.h"
#include "ahead/month_grid.h"
#include "dates/local_today.h"
#include "events/database.h"
#include "events/dir_scan.h"
#include "lls/lls.h"
#include "settings/settings.h"
#include "text/visible.h"

namespace {

using orvo::CivilDate;

constexpr const char kUsage[] =
    "usage: orvo-ahead [-A N] [-B N] [-t YYYYMMDD] [--no-today] "
    "[--since-last]\n"
    "                  [--leap-day=feb28|mar1|skip] DIR...\n"
    "       orvo-ahead --month[=YYYY-MM] [--monday|--sunday] [-t YYYYMMDD]\n"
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
    "  --month       the month of today as cal shows it, then its days;\n"
    "                =YYYY-MM another month, 1583-01 to 9999-12\n"
    "  --monday, --sunday  the grid's weeks begin on Monday or Sunday\n"
    "                (default: as the locale's weeks do)\n"
    "Exit status: 0 done, 1 something could not be read or written,\n"
    "2 wrong arguments.\n";

struct Options {
  std::optional<std::int32_t> ahead;
  std::optional<std::int32_t> back;
  bool back_above_zero = false;  // some -B N with N above 0, even if not last
  std::optional<CivilDate> today;
  bool without_today = false;
  bool since_last = false;
  orvo::LeapDay leap_day = orvo::LeapDay::kMar1;
  bool month = false;
  std::optional<orvo::GridMonth> month_named;  // --month=YYYY-MM
  std::optional<std::int32_t> first_weekday;   // --monday, --sunday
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

constexpr const char kMonthRange[] =
    "--month takes a month YYYY-MM from 1583-01 to 9999-12";

// The options that say which days to show, which the month decides.
std::optional<int> MonthConflict(const Options& options) {
  const char* other = options.ahead           ? "-A"
                      : options.back          ? "-B"
                      : options.since_last    ? "--since-last"
                      : options.without_today ? "--no-today"
                                              : nullptr;
  if (other == nullptr) {
    return std::nullopt;
  }
  return Usage("--month shows every day of its month, today too: it takes no " +
               std::string(other));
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
    } else if (arg == "--month" || arg.rfind("--month=", 0) == 0) {
      options.month = true;
      options.month_named.reset();
      if (arg.size() > 7) {
        options.month_named =
            orvo::ParseGridMonth(std::string_view{arg}.substr(8));
        if (!options.month_named || !orvo::IsGridMonth(*options.month_named)) {
          return Usage(std::string(kMonthRange) + ": " + Shown(arg));
        }
      }
    } else if (arg == "--monday" || arg == "--sunday") {
      options.first_weekday = arg == "--monday" ? 1 : 0;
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
        options.back_above_zero |= arg[1] == 'B' && *days > 0;
      }
    } else {
      return Usage("unknown option " + Shown(arg));
    }
  }
  if (options.libraries.empty()) {
    return Usage("no library named");
  }
  if (options.first_weekday && !options.month) {
    return Usage("--monday and --sunday start the weeks of --month's grid");
  }
  return options.month ? MonthConflict(options) : std::nullopt;
}

// Today in local time, as orvo takes it from the clock.
std::optional<CivilDate> Today() {
  CivilDate today{};
  if (!orvo::LocalToday(today.year, today.month, today.day)) {
    return std::nullopt;
  }
  return today;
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
  orvo::WriteInLargeBlocks();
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
    if (std::optional<orvo::AheadLibrary> library = orvo::OpenLibrary(name)) {
      libraries.push_back(*library);
    }
  }

  if (libraries.empty()) {
    return 1;  // each has been said why
  }

  std::optional<orvo::GridMonth> month;
  if (options.month) {
    month = options.month_named.value_or(
        orvo::GridMonth{today->year, today->month});
    if (!orvo::IsGridMonth(*month)) {
      return Usage(std::string(kMonthRange) + "; today's is " +
                   orvo::FormatGridMonth(*month));
    }
  }
  orvo::LastRun last;
  orvo::Missed missed{orvo::Missed::Kind::kNone, 0, std::nullopt};
  if (options.since_last) {
    last = orvo::ReadLastRun(
        orvo::StateEnvironment{std::getenv("XDG_STATE_HOME"),
                               std::getenv("HOME"),
                               std::getenv("LOCALAPPDATA")},
        orvo::kHostPathStyle.has_drives);
    if (!last.path.empty()) {
      missed = orvo::DaysMissed(last, *today);
    }
  }

  orvo::ListInit(2);
  orvo::EventList =
      orvo::ListCreate(static_cast<std::int32_t>(sizeof(orvo::EventRecord)));
  if (orvo::EventList == -1) {
    orvo::FatalError("unable to initilize primary linked list (memory error)");
  }

  if (month) {
    orvo::PrintMonth(libraries, *today, *month,
                     options.first_weekday.value_or(orvo::LocaleFirstWeekday()),
                     options.leap_day);
  } else {
    const orvo::Span span = orvo::PlanSpan(orvo::SpanRequest{
        *today, options.ahead, options.back, options.without_today,
        missed.days, options.back_above_zero});
    orvo::PrintSpan(libraries, *today, span, options.leap_day, missed);
  }
  if (!OutputWritten()) {
    return 1;
  }
  // The stamp moves only after a whole report: what could not be read or
  // shown is missed still, and the next run shows those days again.
  if (options.since_last && !last.path.empty() && orvo::RunStatus() == 0) {
    orvo::WriteLastRun(last.path, *today);
  }
  return Finish(orvo::RunStatus());
}
