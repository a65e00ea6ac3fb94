// orvo-import [-o LIBRARY_DIR [--years FROM-TO]] [-n NAME] [-I DIR]... [-v]
// [--force] [--keep-going] [--allow-empty] FILE...: converts BSD calendar(1)
// files, vCard address books and iCalendar files into orvo databases. Without
// -o one database goes to standard output; with -o the directory receives
// NAME.JAN .. NAME.DEC, so that a run of orvo reads only the month in force,
// and with
// --years each year's dates of what moves (Easter, Sunday rules, ...) in
// LIBRARY_DIR/YYYY/. What orvo cannot express is skipped and counted by reason
// on standard error, never written wrongly. Exit status 0, 1 when an input or
// include could not be read, a comment was left open, the inputs gave no date
// (unless --allow-empty) or an output was not written, 2 for wrong arguments.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "files/import_files.h"
#include "import/import_run.h"
#include "import/input_names.h"
#include "text/visible.h"
#include "writer/db_writer.h"

namespace {

constexpr const char kUsage[] =
    "usage: orvo-import [-o LIBRARY_DIR [--years FROM-TO]] [-n NAME] [-I "
    "DIR]...\n"
    "                   [-v] [--force] [--keep-going] [--allow-empty] "
    "FILE...\n"
    "Converts BSD calendar files, address books (vCard) and calendar files\n"
    "(iCalendar) into orvo event databases.\n"
    "  -o DIR        write NAME.JAN .. NAME.DEC into DIR (made if missing)\n"
    "                instead of one database on standard output\n"
    "  --years FROM-TO\n"
    "                also write each year's dates of Easter, Sunday rules and\n"
    "                the other dates that move into DIR/YYYY/, for orvo\n"
    "                -LIB=DIR/YYYY/ (FROM and TO 1583..9999, at most 100 "
    "years)\n"
    "  -n NAME       the name of those files; by default the first FILE's\n"
    "                name without \"calendar.\", in capitals\n"
    "  -I DIR        a calendar directory for #include, searched after the\n"
    "                including file's directory, ~/.calendar, /etc/calendar\n"
    "                and /usr/share/calendar\n"
    "  -v            name every skipped line and its reason on standard error\n"
    "  --force       replace files that orvo-import did not write\n"
    "  --keep-going  write what was read although an input could not be\n"
    "  --allow-empty write the files although the inputs gave no date\n"
    "  FILE          a BSD calendar file, a vCard file (.vcf) or an iCalendar\n"
    "                file (.ics), told by its content; - reads standard "
    "input\n";

// Years in order as runs: "2019, 2027..2028".
std::string YearList(const std::vector<std::int32_t>& years) {
  std::string out;
  for (std::size_t i = 0; i < years.size(); ++i) {
    std::size_t last = i;
    while (last + 1 < years.size() && years[last + 1] == years[last] + 1) {
      ++last;
    }
    out += (out.empty() ? "" : ", ") + std::to_string(years[i]);
    if (last != i) {
      out += ".." + std::to_string(years[last]);
    }
    i = last;
  }
  return out;
}

using orvo::ImportOptions;

// The summary line of what was converted and the counts of what was
// skipped, by reason.
void PrintSummary(const ImportOptions& options,
                  const orvo::ImportOutcome& outcome) {
  const orvo::ImportCounts& counts = outcome.counts;
  if (outcome.nothing_written && counts.entries == 0) {
    std::fputs("orvo-import: read no entries, wrote nothing\n", stderr);
  } else if (outcome.nothing_written) {
    std::fprintf(stderr,
                 "orvo-import: read %d entr%s (%d with a year), wrote "
                 "nothing\n",
                 counts.entries, counts.entries == 1 ? "y" : "ies",
                 counts.with_year);
  } else {
    std::fprintf(stderr,
                 "orvo-import: converted %d entr%s (%d with a year) into "
                 "%zu line%s",
                 counts.entries, counts.entries == 1 ? "y" : "ies",
                 counts.with_year, counts.lines, counts.lines == 1 ? "" : "s");
    if (options.first_year != 0) {
      std::fprintf(stderr, ", %zu of them in %zu year folder%s (%s)",
                   counts.year_lines, counts.years.size(),
                   counts.years.size() == 1 ? "" : "s",
                   YearList(counts.years).c_str());
    }
    std::fputc('\n', stderr);
    if (!options.output_dir.empty() && options.files.size() > 1 &&
        !options.name_given) {
      const std::string name = orvo::ShownName(stderr, options.name);
      std::fprintf(stderr,
                   "orvo-import: the %zu inputs went into %s.JAN .. %s.DEC, "
                   "named after the first (-n NAME names them)\n",
                   options.files.size(), name.c_str(), name.c_str());
    }
  }
  if (counts.skipped_total == 0) {
    return;
  }
  std::fprintf(stderr, "orvo-import: skipped %d line%s:", counts.skipped_total,
               counts.skipped_total == 1 ? "" : "s");
  const char* separator = " ";
  for (const auto& [reason, count] : counts.skipped) {
    std::fprintf(stderr, "%s%s (%d)", separator, reason.c_str(), count);
    separator = ", ";
  }
  std::fputc('\n', stderr);
}

int Usage(const char* problem, const char* argument) {
  if (problem != nullptr) {
    std::fprintf(stderr, "orvo-import: %s%s\n", problem,
                 argument != nullptr ? argument : "");
  }
  std::fputs(kUsage, stderr);
  return 2;
}

// "2027-2028", or "2027" for one year: 1583..9999, at most 100 years.
bool ParseYears(std::string_view text, ImportOptions& options) {
  const auto read = [](std::string_view digits, std::int32_t& year) {
    if (digits.size() != 4) {
      return false;
    }
    year = 0;
    for (const char c : digits) {
      if (c < '0' || c > '9') {
        return false;
      }
      year = year * 10 + (c - '0');
    }
    return year >= 1583;
  };
  const std::size_t dash = text.find('-');
  std::int32_t first = 0;
  std::int32_t last = 0;
  if (!read(text.substr(0, dash), first) ||
      !read(dash == std::string_view::npos ? text.substr(0, dash)
                                           : text.substr(dash + 1),
            last) ||
      last < first || last - first >= 100) {
    return false;
  }
  options.first_year = first;
  options.last_year = last;
  return true;
}

int Run(int argc, char** argv) {
  ImportOptions options;
  bool options_done = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (options_done || arg.empty() || arg == "-" || arg[0] != '-') {
      if (arg.empty()) {
        return Usage("empty file name", nullptr);
      }
      options.files.emplace_back(arg);
    } else if (arg == "--") {
      options_done = true;
    } else if (arg == "-h" || arg == "--help") {
      std::fputs(kUsage, stdout);
      return std::fflush(stdout) == 0 ? 0 : 1;
    } else if (arg == "-v") {
      options.verbose = true;
    } else if (arg == "--force") {
      options.force = true;
    } else if (arg == "--keep-going") {
      options.keep_going = true;
    } else if (arg == "--allow-empty") {
      options.allow_empty = true;
    } else if (arg == "--years" || arg.substr(0, 8) == "--years=") {
      const bool joined = arg.size() > 7;
      if (!joined && i + 1 >= argc) {
        return Usage("--years needs FROM-TO", nullptr);
      }
      const char* value = joined ? argv[i] + 8 : argv[++i];
      if (!ParseYears(value, options)) {
        return Usage(
            "--years wants FROM-TO, years 1583..9999, at most 100 of them: ",
            value);
      }
    } else if ((arg == "-o" || arg == "-I" || arg == "-n") && i + 1 < argc &&
               argv[i + 1][0] != '\0') {
      const std::string value = argv[++i];
      if (arg == "-o") {
        options.output_dir = value;
      } else if (arg == "-I") {
        options.system_dirs.push_back(value);
      } else if (value.find_first_of("/\\") != std::string::npos ||
                 value == "." || value == "..") {
        return Usage("a name without a folder for -n: ", value.c_str());
      } else if (std::string reason;
                 !orvo::DbWriter::IsNameOrvoReads(value, reason)) {
        std::fprintf(stderr, "orvo-import: -n %s: %s\n",
                     orvo::ShownName(stderr, value).c_str(), reason.c_str());
        return 2;
      } else {
        options.name = value;
        options.name_given = true;
      }
    } else {
      return Usage("wrong argument ", argv[i]);
    }
  }
  if (options.files.empty()) {
    return Usage(nullptr, nullptr);
  }
  if (options.first_year != 0 && options.output_dir.empty()) {
    return Usage(
        "--years needs -o: the year folders are written into the library "
        "folder",
        nullptr);
  }
  if (options.name.empty()) {
    options.name = orvo::DefaultImportName(options.files.front());
  }
  orvo::PrepareForWriting();
  orvo::ImportOutcome outcome = orvo::RunImport(options);
  if (std::fclose(stdout) != 0 && outcome.written) {
    std::fprintf(stderr, "orvo-import: cannot write to standard output: %s\n",
                 std::strerror(errno));
    outcome.written = false;
  }
  PrintSummary(options, outcome);
  return outcome.written && !outcome.failed ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const std::bad_alloc&) {
    std::fputs("orvo-import: out of memory\n", stderr);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "orvo-import: %s\n", error.what());
  }
  return 1;
}
