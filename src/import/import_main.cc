// orvo-import [-o LIBRARY_DIR [--years FROM-TO]] [-n NAME] [-I DIR]... [-v]
// [--force] [--keep-going] FILE...: converts BSD calendar(1) files, vCard
// address books and iCalendar files into orvo databases. Without -o one database goes to standard output; with -o
// the directory receives NAME.JAN .. NAME.DEC, so that a run of orvo reads
// only the month in force, and with --years each year's dates of what moves
// (Easter, Sunday rules, ...) in LIBRARY_DIR/YYYY/. What orvo cannot
// express is skipped and counted by reason on standard error, never written
// wrongly. Exit status 0, 1 when an
// input or include could not be read, a comment was left open or an output
// not written, 2 for wrong arguments.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <map>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "bsd/bsd_reader.h"
#include "entries/import_entry.h"
#include "files/import_files.h"
#include "import/contacts_input.h"
#include "text/visible.h"
#include "writer/db_writer.h"

namespace {

namespace fs = std::filesystem;

constexpr const char kUsage[] =
    "usage: orvo-import [-o LIBRARY_DIR [--years FROM-TO]] [-n NAME] [-I "
    "DIR]...\n"
    "                   [-v] [--force] [--keep-going] FILE...\n"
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
    "  FILE          a BSD calendar file, a vCard file (.vcf) or an iCalendar\n"
    "                file (.ics), told by its content; - reads standard input\n";

// A file name as it goes into a message on standard error.
std::string Shown(std::string_view name) {
  return orvo::ShownName(stderr, name);
}

// Standard input is recorded as "-", or "- (vCard)" and "- (iCalendar)"
// for an address book or calendar file read from it, so that a calendar
// piped in is not taken for the contacts piped in before it.
constexpr const char kStandardInputOf[] = "- (";

// An input as a message names it.
std::string ShownSource(const std::string& source) {
  if (source.rfind(kStandardInputOf, 0) == 0 && source.back() == ')') {
    return "(standard input, " + source.substr(3, source.size() - 4) + ")";
  }
  return source == "-" ? std::string("(standard input)") : Shown(source);
}

// FILE:LINE as messages name a line of an input.
std::string Where(const orvo::ImportSource& source) {
  return (source.file == "-" ? std::string("(standard input)")
                             : Shown(source.file)) +
         ':' + std::to_string(source.line);
}

// The name of the files an import writes, from its first input:
// calendar.history gives HISTORY, history.txt HISTORY, calendar.judaic.2024
// JUDAIC_2024.
std::string DefaultName(const std::string& input) {
  std::string name = input == "-" ? std::string("IMPORT")
                                  : fs::path(input).filename().string();
  if (name.compare(0, 9, "calendar.") == 0 && name.size() > 9) {
    name.erase(0, 9);
  } else if (const std::size_t dot = name.find('.');
             dot != std::string::npos && dot > 0) {
    name.erase(dot);
  }
  for (char& c : name) {
    if (c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 'a' + 'A');
    } else if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                 c == '_')) {
      c = '_';
    }
  }
  return name.empty() ? std::string("IMPORT") : name;
}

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

struct Options {
  std::string output_dir;
  std::int32_t first_year = 0;  // --years; 0 when not given
  std::int32_t last_year = 0;
  std::string name;
  std::vector<std::string> system_dirs;
  std::vector<std::string> files;
  bool verbose = false;
  bool force = false;
  bool keep_going = false;
};

// One run: what the readers hand on goes to the writer, and what neither
// could take is told on standard error and counted for the summary. A file
// the user names is an address book or a calendar file by its content
// (BEGIN:VCARD, BEGIN:VCALENDAR), else a BSD calendar file.
class ImportRun final : public orvo::BsdSink, public orvo::ContactsSink {
 public:
  explicit ImportRun(const Options& options)
      : options_(options),
        reader_(options.system_dirs, *this),
        writer_(options.name) {
    if (options.first_year != 0) {
      writer_.SetYears(options.first_year, options.last_year);
    }
  }

  void ReadTopLevel(const std::string& file) {
    std::string error;
    if (!reader_.Read(file, error)) {
      std::fprintf(stderr, "orvo-import: cannot read %s: %s\n",
                   Shown(file).c_str(), error.c_str());
      unreadable_ = true;
    } else {
      ++inputs_read_;
    }
    // Every input named, read or not, so that a run that could not read one
    // (--keep-going) still knows the files as its own the next time.
    sources_.push_back(file == "-" ? file + standard_input_kind_
                                   : orvo::RealPath(file));
  }

  // The inputs read, as the written files record them.
  void RecordSources() { writer_.set_sources(sources_); }

  // Whether what was read may be written: not when nothing could be read,
  // nor, unless asked to go on, when an input or an include was missing.
  bool MayWrite() const {
    if (inputs_read_ == 0) {
      std::fputs("orvo-import: nothing written: no input could be read\n",
                 stderr);
      return false;
    }
    if ((unreadable_ || reader_.missed_include()) && !options_.keep_going) {
      std::fputs(
          "orvo-import: nothing written: not every input could be read "
          "(--keep-going writes what was)\n",
          stderr);
      return false;
    }
    return true;
  }

  bool WriteStandardOutput() const {
    const std::string out = writer_.Database();
    // On a terminal the texts' control characters are shown as escapes;
    // to a pipe or a file they go out as they are.
    return orvo::WriteShown(stdout, out.data(), out.size()) == out.size() &&
           std::fflush(stdout) == 0;
  }

  orvo::DbWriteResult WriteLibrary() const {
    std::vector<orvo::DbProblem> problems;
    const orvo::DbWriteResult result =
        writer_.WriteLibrary(options_.output_dir, options_.force, problems);
    bool other_source = false;
    bool device = false;
    for (const orvo::DbProblem& problem : problems) {
      const std::string path = Shown(problem.path);
      switch (problem.kind) {
        case orvo::DbProblemKind::kCannotMakeFolder:
          std::fprintf(stderr, "orvo-import: cannot make the folder %s: %s\n",
                       path.c_str(),
                       problem.reason.empty() ? "a file has its name"
                                              : problem.reason.c_str());
          break;
        case orvo::DbProblemKind::kNotWrittenByUs:
        case orvo::DbProblemKind::kNotAPlainFile:
          std::fprintf(stderr,
                       "orvo-import: %s %s; not replaced (--force replaces "
                       "it)\n",
                       path.c_str(),
                       problem.kind == orvo::DbProblemKind::kNotWrittenByUs
                           ? "was not written by orvo-import"
                           : "is not a plain file");
          break;
        case orvo::DbProblemKind::kFromOtherSource: {
          std::string sources;
          for (const std::string& source : problem.sources) {
            sources += (sources.empty() ? "" : ", ") + ShownSource(source);
          }
          std::fprintf(stderr,
                       "orvo-import: %s was imported from %s; not replaced\n",
                       path.c_str(), sources.c_str());
          other_source = true;
          break;
        }
        case orvo::DbProblemKind::kIsADevice:
          std::fprintf(stderr,
                       "orvo-import: %s names a device; nothing can be "
                       "written there\n",
                       path.c_str());
          device = true;
          break;
        case orvo::DbProblemKind::kCannotWrite:
          std::fprintf(stderr, "orvo-import: cannot write %s: %s\n",
                       path.c_str(), problem.reason.c_str());
          break;
        case orvo::DbProblemKind::kCannotKeepOld:
          std::fprintf(stderr,
                       "orvo-import: cannot write %s: the old file cannot be "
                       "kept to be put back: %s\n",
                       path.c_str(), problem.reason.c_str());
          break;
        case orvo::DbProblemKind::kNotPutBack:
          std::fprintf(stderr,
                       "orvo-import: %s holds the new import: the old file "
                       "could not be put back (%s) and is %s\n",
                       path.c_str(), problem.reason.c_str(),
                       Shown(problem.kept).c_str());
          break;
      }
    }
    if (other_source || device) {
      const std::string free_name = FreeName();
      if (!free_name.empty()) {
        std::fprintf(stderr, "orvo-import: -n %s writes beside them%s\n",
                     Shown(free_name).c_str(),
                     device ? "" : ", --force replaces them");
      }
    }
    if (result == orvo::DbWriteResult::kNothingWritten) {
      std::fputs("orvo-import: nothing written\n", stderr);
    } else if (result == orvo::DbWriteResult::kNotAllWritten) {
      std::fputs(
          "orvo-import: written in part: the files named above hold the new "
          "import, the others the old one\n",
          stderr);
    }
    return result;
  }

  // nothing_written: no file was written, nor anything to standard output.
  void PrintSummary(bool nothing_written) const {
    const std::size_t lines = writer_.line_count();
    if (nothing_written && entries_ == 0) {
      std::fputs("orvo-import: read no entries, wrote nothing\n", stderr);
    } else if (nothing_written) {
      std::fprintf(stderr,
                   "orvo-import: read %d entr%s (%d with a year), wrote "
                   "nothing\n",
                   entries_, entries_ == 1 ? "y" : "ies", with_year_);
    } else {
      std::fprintf(stderr,
                   "orvo-import: converted %d entr%s (%d with a year) into "
                   "%zu line%s",
                   entries_, entries_ == 1 ? "y" : "ies", with_year_, lines,
                   lines == 1 ? "" : "s");
      if (options_.first_year != 0) {
        const std::vector<std::int32_t> years = writer_.Years();
        std::fprintf(stderr, ", %zu of them in %zu year folder%s (%s)",
                     writer_.year_line_count(), years.size(),
                     years.size() == 1 ? "" : "s", YearList(years).c_str());
      }
      std::fputc('\n', stderr);
    }
    if (skipped_total_ == 0) {
      return;
    }
    std::vector<std::pair<std::string, int>> reasons(skipped_.begin(),
                                                     skipped_.end());
    std::stable_sort(
        reasons.begin(), reasons.end(),
        [](const auto& a, const auto& b) { return a.second > b.second; });
    std::fprintf(stderr, "orvo-import: skipped %d line%s:", skipped_total_,
                 skipped_total_ == 1 ? "" : "s");
    const char* separator = " ";
    for (const auto& [reason, count] : reasons) {
      std::fprintf(stderr, "%s%s (%d)", separator, reason.c_str(), count);
      separator = ", ";
    }
    std::fputc('\n', stderr);
  }

  // A name of files that this import may write in the output folder, for
  // when its own name is taken: NAME_2, NAME_3, ...
  std::string FreeName() const {
    for (int n = 2; n < 100; ++n) {
      const std::string name = options_.name + "_" + std::to_string(n);
      if (writer_.MayWriteAs(options_.output_dir, name)) {
        return name;
      }
    }
    return std::string();
  }

  bool failed() const {
    return unreadable_ || reader_.missed_include() ||
           reader_.left_comment_open();
  }

  void Entry(orvo::ImportEntry entry) override {
    std::string reason;
    if (!writer_.Add(entry, reason)) {
      Skip({entry.source, reason, entry.source_lines, false});
      return;
    }
    ++entries_;
    with_year_ += entry.year != 0 ? 1 : 0;
  }

  void Skip(const orvo::ImportSkip& skip) override {
    skipped_[skip.reason] += skip.lines;
    skipped_total_ += skip.lines;
    if (options_.verbose && !skip.reported) {
      std::fprintf(stderr, "%s: skipped (%s)%s\n", Where(skip.source).c_str(),
                   skip.reason.c_str(),
                   skip.lines > 1 ? " with its continuation lines" : "");
    }
  }

  bool TakeOtherFormat(const std::string& path, std::string& bytes) override {
    if (const std::string wide = orvo::ConvertWideText(bytes); !wide.empty()) {
      std::fprintf(stderr, "orvo-import: %s: %s\n", ShownSource(path).c_str(),
                   wide.c_str());
      unreadable_ = true;
      return true;
    }
    switch (orvo::FormatOf(bytes)) {
      case orvo::InputFormat::kBsdCalendar:
        return false;
      case orvo::InputFormat::kVcard:
        if (path == "-") {
          standard_input_kind_ = " (vCard)";
        }
        orvo::ImportVcards(bytes, path, *this);
        return true;
      case orvo::InputFormat::kICalendar: {
        if (path == "-") {
          standard_input_kind_ = " (iCalendar)";
        }
        std::string error;
        if (!orvo::ImportICalendar(bytes, path,
                                   {options_.first_year, options_.last_year},
                                   *this, error)) {
          std::fprintf(stderr, "orvo-import: %s: %s\n",
                       Shown(path == "-" ? "(standard input)" : path).c_str(),
                       error.c_str());
          unreadable_ = true;
        }
        return true;
      }
    }
    return false;
  }

  void Message(const orvo::ImportSource& at,
               const std::string& message) override {
    const std::string where =
        at.line == 0 ? Where(at).substr(0, Where(at).rfind(':')) : Where(at);
    std::fprintf(stderr, "orvo-import: %s: %s\n", where.c_str(),
                 Shown(message).c_str());
  }

  void Problem(const orvo::BsdProblem& problem) override {
    const std::string at = Where(problem.at);
    switch (problem.kind) {
      case orvo::BsdProblemKind::kIncludeNotFound:
        std::fprintf(stderr, "orvo-import: %s: cannot find include %s\n",
                     at.c_str(), Shown(problem.name).c_str());
        break;
      case orvo::BsdProblemKind::kIncludeTooDeep:
        std::fprintf(stderr, "orvo-import: %s: includes nested too deeply\n",
                     at.c_str());
        break;
      case orvo::BsdProblemKind::kIncludeUnreadable:
        std::fprintf(stderr, "orvo-import: %s: cannot read %s: %s\n",
                     at.c_str(), Shown(problem.name).c_str(),
                     problem.reason.c_str());
        break;
      case orvo::BsdProblemKind::kIncludeCycle:
        std::fprintf(stderr,
                     "orvo-import: %s: include cycle: %s is already being "
                     "read; not followed\n",
                     at.c_str(), Shown(problem.name).c_str());
        break;
      case orvo::BsdProblemKind::kCommentNotClosed:
        std::fprintf(stderr,
                     "orvo-import: %s: comment not closed; the %d line%s "
                     "after it skipped\n",
                     at.c_str(), problem.lines, problem.lines == 1 ? "" : "s");
        break;
    }
  }

 private:
  const Options& options_;
  orvo::BsdReader reader_;
  orvo::DbWriter writer_;
  bool unreadable_ = false;  // an input named by the user could not be read
  int inputs_read_ = 0;
  std::vector<std::string> sources_;
  std::string standard_input_kind_;  // what standard input held, after "-"
  std::map<std::string, int> skipped_;
  int skipped_total_ = 0;
  int entries_ = 0;
  int with_year_ = 0;
};

int Usage(const char* problem, const char* argument) {
  if (problem != nullptr) {
    std::fprintf(stderr, "orvo-import: %s%s\n", problem,
                 argument != nullptr ? argument : "");
  }
  std::fputs(kUsage, stderr);
  return 2;
}

// "2027-2028", or "2027" for one year: 1583..9999, at most 100 years.
bool ParseYears(std::string_view text, Options& options) {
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
  Options options;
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
        std::fprintf(stderr, "orvo-import: -n %s: %s\n", Shown(value).c_str(),
                     reason.c_str());
        return 2;
      } else {
        options.name = value;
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
    options.name = DefaultName(options.files.front());
  }
  orvo::PrepareForWriting();
  ImportRun import_run(options);
  for (const std::string& file : options.files) {
    import_run.ReadTopLevel(file);
  }
  import_run.RecordSources();
  bool written = import_run.MayWrite();
  bool nothing_written = !written;
  if (written) {
    if (options.output_dir.empty()) {
      written = import_run.WriteStandardOutput();
      if (!written) {
        std::fprintf(stderr,
                     "orvo-import: cannot write to standard output: %s\n",
                     std::strerror(errno));
      }
    } else {
      const orvo::DbWriteResult result = import_run.WriteLibrary();
      written = result == orvo::DbWriteResult::kWritten;
      nothing_written = result == orvo::DbWriteResult::kNothingWritten;
    }
  }
  if (std::fclose(stdout) != 0 && written) {
    std::fprintf(stderr, "orvo-import: cannot write to standard output: %s\n",
                 std::strerror(errno));
    written = false;
  }
  import_run.PrintSummary(nothing_written);
  return written && !import_run.failed() ? 0 : 1;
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
