#include "import/import_run.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <string_view>

#include "bsd/bsd_reader.h"
#include "entries/import_entry.h"
#include "files/import_files.h"
#include "import/contacts_input.h"
#include "import/input_names.h"
#include "text/visible.h"
#include "writer/db_writer.h"

namespace orvo {

namespace {

// A file name as it goes into a message on standard error.
std::string Shown(std::string_view name) { return ShownName(stderr, name); }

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
std::string Where(const ImportSource& source) {
  return (source.file == "-" ? std::string("(standard input)")
                             : Shown(source.file)) +
         ':' + std::to_string(source.line);
}

// One run: what the readers hand on goes to the writer, and what neither
// could take is told on standard error and counted for the summary. A file
// the user names is an address book or a calendar file by its content
// (BEGIN:VCARD, BEGIN:VCALENDAR), else a BSD calendar file.
class ImportRun final : public BsdSink, public ContactsSink {
 public:
  explicit ImportRun(const ImportOptions& options)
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
      if (IsFolder(file)) {
        // Not read whole, as its calendar.all includes the other files:
        // what is to be named instead.
        const InputHint hint = FolderHint(options_, file);
        std::fprintf(stderr, "orvo-import: a folder is read through %s: %s\n",
                     hint.what.c_str(), Shown(hint.command).c_str());
      }
    } else if (const std::string shown = ShownSource(file);
               std::find(inputs_read_.begin(), inputs_read_.end(), shown) ==
               inputs_read_.end()) {
      inputs_read_.push_back(shown);
    }
    // Every input named, read or not, so that a run that could not read one
    // (--keep-going) still knows the files as its own the next time.
    sources_.push_back(file == "-" ? file + standard_input_kind_
                                   : RealPath(file));
  }

  // The inputs read, as the written files record them.
  void RecordSources() { writer_.set_sources(sources_); }

  // Whether what was read may be written: not when nothing could be read,
  // nor, unless asked to go on, when an input or an include was missing,
  // nor, unless asked to, when it gave no date at all.
  bool MayWrite() const {
    if (inputs_read_.empty()) {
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
    if (writer_.line_count() == 0 && !options_.allow_empty) {
      // An export cut short or the wrong file saved under its name: an
      // earlier import is not replaced by nothing.
      std::string names;
      for (const std::string& name : inputs_read_) {
        names += (names.empty() ? "" : ", ") + name;
      }
      std::fprintf(stderr, "orvo-import: %s: no dates found; nothing written\n",
                   names.c_str());
      return false;
    }
    return true;
  }

  bool WriteStandardOutput() const {
    const std::string out = writer_.Database();
    // On a terminal the texts' control characters are shown as escapes;
    // to a pipe or a file they go out as they are.
    return WriteShown(stdout, out.data(), out.size()) == out.size() &&
           std::fflush(stdout) == 0;
  }

  DbWriteResult WriteLibrary() const {
    std::vector<DbProblem> problems;
    const DbWriteResult result =
        writer_.WriteLibrary(options_.output_dir, options_.force, problems);
    bool other_source = false;
    bool device = false;
    for (const DbProblem& problem : problems) {
      const std::string path = Shown(problem.path);
      switch (problem.kind) {
        case DbProblemKind::kCannotMakeFolder:
          std::fprintf(stderr, "orvo-import: cannot make the folder %s: %s\n",
                       path.c_str(),
                       problem.reason.empty() ? "a file has its name"
                                              : problem.reason.c_str());
          break;
        case DbProblemKind::kNotWrittenByUs:
        case DbProblemKind::kNotAPlainFile:
          std::fprintf(stderr,
                       "orvo-import: %s %s; not replaced (--force replaces "
                       "it)\n",
                       path.c_str(),
                       problem.kind == DbProblemKind::kNotWrittenByUs
                           ? "was not written by orvo-import"
                           : "is not a plain file");
          break;
        case DbProblemKind::kFromOtherSource: {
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
        case DbProblemKind::kIsADevice:
          std::fprintf(stderr,
                       "orvo-import: %s names a device; nothing can be "
                       "written there\n",
                       path.c_str());
          device = true;
          break;
        case DbProblemKind::kCannotWrite:
          std::fprintf(stderr, "orvo-import: cannot write %s: %s\n",
                       path.c_str(), problem.reason.c_str());
          break;
        case DbProblemKind::kCannotKeepOld:
          std::fprintf(stderr,
                       "orvo-import: cannot write %s: the old file cannot be "
                       "kept to be put back: %s\n",
                       path.c_str(), problem.reason.c_str());
          break;
        case DbProblemKind::kNotPutBack:
          std::fprintf(stderr,
                       "orvo-import: %s holds the new import: the old file "
                       "could not be put back (%s) and is %s\n",
                       path.c_str(), problem.reason.c_str(),
                       Shown(problem.kept).c_str());
          break;
        case DbProblemKind::kOldFileKept:
          std::fprintf(stderr,
                       "orvo-import: %s is an old file kept by an import "
                       "that was ended; left as it is, as the file it was "
                       "kept for is not in place whole (remove it when it "
                       "is not needed)\n",
                       path.c_str());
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
    if (result == DbWriteResult::kNothingWritten) {
      std::fputs("orvo-import: nothing written\n", stderr);
    } else if (result == DbWriteResult::kNotAllWritten) {
      std::fputs(
          "orvo-import: written in part: the files named above hold the new "
          "import, the others the old one\n",
          stderr);
    }
    return result;
  }

  ImportCounts Counts() const {
    ImportCounts counts;
    counts.entries = entries_;
    counts.with_year = with_year_;
    counts.lines = writer_.line_count();
    counts.year_lines = writer_.year_line_count();
    counts.years = writer_.Years();
    counts.skipped_total = skipped_total_;
    counts.skipped.assign(skipped_.begin(), skipped_.end());
    std::stable_sort(
        counts.skipped.begin(), counts.skipped.end(),
        [](const auto& a, const auto& b) { return a.second > b.second; });
    return counts;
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

  void Entry(ImportEntry entry) override {
    std::string reason;
    if (!writer_.Add(entry, reason)) {
      Skip({entry.source, reason, entry.source_lines, false});
      return;
    }
    ++entries_;
    with_year_ += entry.year != 0 ? 1 : 0;
  }

  void Skip(const ImportSkip& skip) override {
    skipped_[skip.reason] += skip.lines;
    skipped_total_ += skip.lines;
    if (options_.verbose && !skip.reported) {
      std::fprintf(stderr, "%s: skipped (%s)%s\n", Where(skip.source).c_str(),
                   skip.reason.c_str(),
                   skip.lines > 1 ? " with its continuation lines" : "");
    }
  }

  bool TakeOtherFormat(const std::string& path, std::string& bytes) override {
    if (const std::string wide = ConvertWideText(bytes); !wide.empty()) {
      std::fprintf(stderr, "orvo-import: %s: %s\n", ShownSource(path).c_str(),
                   wide.c_str());
      unreadable_ = true;
      return true;
    }
    switch (FormatOf(bytes)) {
      case InputFormat::kBsdCalendar:
        return false;
      case InputFormat::kVcard:
        if (path == "-") {
          standard_input_kind_ = " (vCard)";
        }
        ImportVcards(bytes, path, *this);
        return true;
      case InputFormat::kICalendar: {
        if (path == "-") {
          standard_input_kind_ = " (iCalendar)";
        }
        std::string error;
        if (!ImportICalendar(bytes, path,
                             {options_.first_year, options_.last_year}, *this,
                             error)) {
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

  void Message(const ImportSource& at, const std::string& message) override {
    const std::string where =
        at.line == 0 ? Where(at).substr(0, Where(at).rfind(':')) : Where(at);
    std::fprintf(stderr, "orvo-import: %s: %s\n", where.c_str(),
                 Shown(message).c_str());
  }

  void Problem(const BsdProblem& problem) override {
    const std::string at = Where(problem.at);
    switch (problem.kind) {
      case BsdProblemKind::kIncludeNotFound:
        std::fprintf(stderr, "orvo-import: %s: cannot find include %s\n",
                     at.c_str(), Shown(problem.name).c_str());
        break;
      case BsdProblemKind::kIncludeTooDeep:
        std::fprintf(stderr, "orvo-import: %s: includes nested too deeply\n",
                     at.c_str());
        break;
      case BsdProblemKind::kIncludeUnreadable:
        std::fprintf(stderr, "orvo-import: %s: cannot read %s: %s\n",
                     at.c_str(), Shown(problem.name).c_str(),
                     problem.reason.c_str());
        break;
      case BsdProblemKind::kIncludeCycle:
        std::fprintf(stderr,
                     "orvo-import: %s: include cycle: %s is already being "
                     "read; not followed\n",
                     at.c_str(), Shown(problem.name).c_str());
        break;
      case BsdProblemKind::kCommentNotClosed:
        std::fprintf(stderr,
                     "orvo-import: %s: comment not closed; the %d line%s "
                     "after it skipped\n",
                     at.c_str(), problem.lines, problem.lines == 1 ? "" : "s");
        break;
    }
  }

 private:
  const ImportOptions& options_;
  BsdReader reader_;
  DbWriter writer_;
  bool unreadable_ = false;  // an input named by the user could not be read
  std::vector<std::string> inputs_read_;  // as messages name them
  std::vector<std::string> sources_;
  std::string standard_input_kind_;  // what standard input held, after "-"
  std::map<std::string, int> skipped_;
  int skipped_total_ = 0;
  int entries_ = 0;
  int with_year_ = 0;
};

}  // namespace

ImportOutcome RunImport(const ImportOptions& options) {
  ImportRun import_run(options);
  for (const std::string& file : options.files) {
    import_run.ReadTopLevel(file);
  }
  if (const std::optional<InputHint> hint = FilesBesideFoldersHint(options)) {
    std::fprintf(stderr, "orvo-import: %s: %s\n", hint->what.c_str(),
                 Shown(hint->command).c_str());
  }
  import_run.RecordSources();
  ImportOutcome outcome;
  outcome.written = import_run.MayWrite();
  outcome.nothing_written = !outcome.written;
  if (outcome.written) {
    if (options.output_dir.empty()) {
      outcome.written = import_run.WriteStandardOutput();
      if (!outcome.written) {
        std::fprintf(stderr,
                     "orvo-import: cannot write to standard output: %s\n",
                     std::strerror(errno));
      }
    } else {
      const DbWriteResult result = import_run.WriteLibrary();
      outcome.written = result == DbWriteResult::kWritten;
      outcome.nothing_written = result == DbWriteResult::kNothingWritten;
    }
  }
  outcome.failed = import_run.failed();
  outcome.counts = import_run.Counts();
  return outcome;
}

}  // namespace orvo
