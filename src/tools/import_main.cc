// orvo-import [-o LIBRARY_DIR] [-n NAME] [-I DIR]... [-v] [--force]
// [--keep-going] FILE...: converts BSD calendar(1) files into orvo
// databases. Without -o one database goes to standard output; with -o the
// directory receives NAME.JAN .. NAME.DEC, so that a run of orvo reads only
// the month in force. What orvo cannot express is skipped and counted by
// reason on standard error, never written wrongly. Exit status 0, 1 when an
// input or include could not be read, a comment was left open or an output
// not written, 2 for wrong arguments.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <map>
#include <new>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "dates/gregorian.h"
#include "dates/names.h"
#include "text/visible.h"
#include "tools/bsd_import.h"
#include "tools/import_files.h"

namespace {

namespace fs = std::filesystem;

constexpr const char kUsage[] =
    "usage: orvo-import [-o LIBRARY_DIR] [-n NAME] [-I DIR]... [-v] [--force]\n"
    "                   [--keep-going] FILE...\n"
    "Converts BSD calendar files into orvo event databases.\n"
    "  -o DIR        write NAME.JAN .. NAME.DEC into DIR (made if missing)\n"
    "                instead of one database on standard output\n"
    "  -n NAME       the name of those files; by default the first FILE's\n"
    "                name without \"calendar.\", in capitals\n"
    "  -I DIR        a calendar directory for #include, searched after the\n"
    "                including file's directory, ~/.calendar, /etc/calendar\n"
    "                and /usr/share/calendar\n"
    "  -v            name every skipped line and its reason on standard error\n"
    "  --force       replace files that orvo-import did not write\n"
    "  --keep-going  write what was read although an input could not be\n"
    "  FILE          a calendar file; - reads standard input\n";

// Deeper than any sensible nesting; stops an include chain that loops
// through different spellings of one path.
constexpr int kMaxIncludeDepth = 32;

// The first line of every file written: how a later run knows the file as
// one it may replace.
constexpr const char kWrittenBy[] = "imported by orvo-import";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimFront(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) {
    text.remove_prefix(1);
  }
  return text;
}

std::string_view Trim(std::string_view text) {
  text = TrimFront(text);
  while (!text.empty() && IsBlank(text.back())) {
    text.remove_suffix(1);
  }
  return text;
}

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return out;
}

// A file name as it goes into a message on standard error.
std::string Shown(std::string_view name) {
  return orvo::ShownName(stderr, name);
}

// Removes comments from one line as the C preprocessor that calendar(1)
// runs its files through does: "/*" opens a comment anywhere but inside a
// quotation ('...' or "...", which ends at the end of the line at the
// latest), and the comment may end on a later line. "//" is no comment to
// it; only a line that starts with it is passed over, which calendar never
// shows either.
std::string StripComments(std::string_view line, bool& in_comment,
                          bool& had_comment) {
  std::string out;
  std::size_t i = 0;
  char quote = 0;
  if (!in_comment && TrimFront(line).substr(0, 2) == "//") {
    had_comment = true;
    return out;
  }
  while (i < line.size()) {
    if (in_comment) {
      const std::size_t close = line.find("*/", i);
      if (close == std::string_view::npos) {
        return out;
      }
      in_comment = false;
      i = close + 2;
      continue;
    }
    const char c = line[i];
    if (quote != 0) {
      if (c == quote) {
        quote = 0;
      }
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (line.compare(i, 2, "/*") == 0) {
      in_comment = true;
      had_comment = true;
      i += 2;
      continue;
    }
    out += c;
    ++i;
  }
  return out;
}

// The name of the files an import writes, from its first input:
// calendar.history gives HISTORY, history.txt HISTORY, calendar.judaic.2024
// JUDAIC_2024.
std::string DefaultName(const std::string& input) {
  // A bare "calendar." is too short for the first branch and is cut at its dot, giving CALENDAR. A
  // leading dot is not a cut point, so ".history" becomes _HISTORY. Each byte outside A-Z, 0-9,
  // '-' and '_' turns into '_', so one non-ASCII character may leave several. A path ending in a
  // slash has no file name and gives IMPORT.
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

struct Pending {
  bool active = false;
  orvo::BsdDate date;
  std::vector<std::string> parts;
  std::string where;  // FILE:LINE of the event line
  int continuations = 0;
};

struct Options {
  std::string output_dir;
  // Empty until -n sets it or Run derives it from the first file.
  std::string name;
  std::vector<std::string> system_dirs;
  std::vector<std::string> files;
  bool verbose = false;
  bool force = false;
  bool keep_going = false;
};

class Importer {
 public:
  explicit Importer(const Options& options) : options_(options) {}

  void ImportTopLevel(const std::string& file) {
    std::string error;
    if (!ImportFile(file, 0, error)) {
      std::fprintf(stderr, "orvo-import: cannot read %s: %s\n",
                   Shown(file).c_str(), error.c_str());
      failed_ = true;
    } else {
      ++inputs_read_;
    }
  }

  // Whether what was read may be written: not when nothing could be read,
  // nor, unless asked to go on, when an input or an include was missing.
  bool MayWrite() const {
    if (inputs_read_ == 0) {
      std::fputs("orvo-import: nothing written: no input could be read\n",
                 stderr);
      return false;
    }
    if (failed_ && !options_.keep_going) {
      std::fputs(
          "orvo-import: nothing written: not every input could be read "
          "(--keep-going writes what was)\n",
          stderr);
      return false;
    }
    return true;
  }

  bool WriteStandardOutput() const {
    std::string out = "*  Imported by orvo-import from BSD calendar files.\n";
    for (const Line& line : lines_) {
      out += line.text;
    }
    // On a terminal the texts' control characters are shown as escapes;
    // to a pipe or a file they go out as they are.
    const bool ok =
        orvo::WriteShown(stdout, out.data(), out.size()) == out.size() &&
        std::fflush(stdout) == 0;
    return ok;
  }

  bool WriteLibrary() const {
    const std::string& directory = options_.output_dir;
    std::error_code error;
    fs::create_directories(directory, error);
    if (error || !fs::is_directory(directory, error)) {
      std::fprintf(stderr, "orvo-import: cannot make the folder %s: %s\n",
                   Shown(directory).c_str(),
                   error ? error.message().c_str() : "a file has its name");
      std::fputs("orvo-import: nothing written\n", stderr);
      return false;
    }
    std::vector<std::string> paths;
    bool refused = false;
    for (std::int32_t month = 1; month <= 12; ++month) {
      const std::string path = (fs::path(directory) / FileName(month)).string();
      std::string first_line;
      const orvo::OutputState state = orvo::InspectOutput(path, first_line);
      const bool ours =
          state == orvo::OutputState::kMissing ||
          (state == orvo::OutputState::kRegular &&
           Lower(first_line).find(kWrittenBy) != std::string::npos);
      if (!ours && !options_.force) {
        std::fprintf(stderr,
                     "orvo-import: %s %s; not replaced (--force replaces "
                     "it)\n",
                     Shown(path).c_str(),
                     state == orvo::OutputState::kRegular
                         ? "was not written by orvo-import"
                         : "is not a plain file");
        refused = true;
      }
      paths.push_back(path);
    }
    if (refused) {
      std::fputs("orvo-import: nothing written\n", stderr);
      return false;
    }
    // Every file is written whole beside its place before any is put in
    // place: a failure leaves the old import as it was.
    std::vector<std::string> temporaries;
    for (std::int32_t month = 1; month <= 12; ++month) {
      std::string content = "*  " + FileName(month) + ": " + kWrittenBy +
                            "; orvo reads it in " +
                            orvo::MonthNames[month - 1] + " only.\n";
      for (const Line& line : lines_) {
        if (line.month == month) {
          content += line.text;
        }
      }
      std::string temporary;
      std::string reason;
      const std::string& path = paths[static_cast<std::size_t>(month - 1)];
      if (!orvo::WriteTemporary(path, content, temporary, reason)) {
        std::fprintf(stderr, "orvo-import: cannot write %s: %s\n",
                     Shown(path).c_str(), reason.c_str());
        for (const std::string& written : temporaries) {
          orvo::DiscardTemporary(written);
        }
        std::fputs("orvo-import: nothing written\n", stderr);
        return false;
      }
      temporaries.push_back(temporary);
    }
    bool ok = true;
    for (std::size_t i = 0; i < temporaries.size(); ++i) {
      std::string reason;
      if (!orvo::CommitTemporary(temporaries[i], paths[i], reason)) {
        std::fprintf(stderr, "orvo-import: cannot write %s: %s\n",
                     Shown(paths[i]).c_str(), reason.c_str());
        orvo::DiscardTemporary(temporaries[i]);
        ok = false;
      }
    }
    return ok;
  }

  void PrintSummary() const {
    std::fprintf(stderr,
                 "orvo-import: converted %d entr%s (%d with a year) into %zu "
                 "line%s\n",
                 entries_, entries_ == 1 ? "y" : "ies", with_year_,
                 lines_.size(), lines_.size() == 1 ? "" : "s");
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

  bool failed() const { return failed_ || broken_; }

 private:
  struct Line {
    std::int32_t month;
    std::string text;
  };

  std::string FileName(std::int32_t month) const {
    std::string extension(orvo::MonthNames[month - 1], 3);
    for (char& c : extension) {
      if (c >= 'a' && c <= 'z') {
        c = static_cast<char>(c - 'a' + 'A');
      }
    }
    return options_.name + "." + extension;
  }

  void Count(const std::string& reason, int lines) {
    skipped_[reason] += lines;
    skipped_total_ += lines;
  }

  void Skip(const std::string& where, const std::string& reason, int lines) {
    Count(reason, lines);
    if (options_.verbose) {
      std::fprintf(stderr, "%s: skipped (%s)%s\n", where.c_str(),
                   reason.c_str(),
                   lines > 1 ? " with its continuation lines" : "");
    }
  }

  // Lays out one entry for each day it stands for; false (and nothing
  // stored) when one of them cannot be laid out.
  bool Store(const Pending& pending, const std::vector<std::string>& parts,
             std::vector<Line>& out, std::string& reason, bool& with_year) {
    const orvo::BsdDate& date = pending.date;
    std::vector<std::string> lines;
    const std::int32_t first = date.month == 0 ? 1 : date.month;
    const std::int32_t last = date.month == 0 ? 12 : date.month;
    std::string all;
    for (const std::string& part : parts) {
      all += part;
      all += ' ';
    }
    const char kind = orvo::IsBirth(all) ? 'B' : 'S';
    for (std::int32_t month = first; month <= last; ++month) {
      if (date.form == orvo::BsdDateForm::kFixed) {
        if (date.day > orvo::LongestMonthLength(month)) {
          continue;  // "31 *" in a month of 30 days
        }
        orvo::OrvoEntry entry{kind, month, date.day, 0, 0, parts};
        entry.year = orvo::TakeTrailingYear(entry.parts.back());
        with_year = entry.year != 0;
        if (!orvo::LayOutEntry(entry, lines, reason)) {
          return false;
        }
        for (std::string& line : lines) {
          out.push_back({month, std::move(line)});
        }
        continue;
      }
      // A rule is an event of the calendar, never a birth of one year: no
      // year is taken from its text.
      for (const std::int32_t day : orvo::RuleDays(month, date.nth)) {
        const orvo::OrvoEntry entry{'S', month, day, 0, date.weekday, parts};
        if (!orvo::LayOutEntry(entry, lines, reason)) {
          return false;
        }
        for (std::string& line : lines) {
          out.push_back({month, std::move(line)});
        }
      }
    }
    return true;
  }

  void Finish(Pending& pending) {
    if (!pending.active) {
      return;
    }
    pending.active = false;
    const int source_lines = 1 + pending.continuations;
    if (pending.date.form == orvo::BsdDateForm::kSkipped) {
      Skip(pending.where, pending.date.reason, source_lines);
      return;
    }
    std::vector<std::string> parts;
    for (std::string& part : pending.parts) {
      if (!Trim(part).empty()) {
        parts.push_back(std::move(part));
      }
    }
    if (parts.empty()) {
      Skip(pending.where, "empty text", source_lines);
      return;
    }
    std::vector<Line> out;
    std::string reason;
    bool with_year = false;
    if (!Store(pending, parts, out, reason, with_year)) {
      Skip(pending.where, reason, source_lines);
      return;
    }
    for (Line& line : out) {
      lines_.push_back(std::move(line));
    }
    ++entries_;
    with_year_ += with_year ? 1 : 0;
  }

  // The file an include names: beside the including file (and, for a name
  // with a folder in it, such as <de_DE/calendar.feiertag>, in the calendar
  // root above a locale folder the including file lies in), then in
  // ~/.calendar, /etc/calendar, /usr/share/calendar and the -I directories.
  bool ResolveInclude(const std::string& including, const std::string& name,
                      fs::path& found) const {
    std::vector<fs::path> candidates;
    const fs::path wanted(name);
    if (wanted.is_absolute()) {
      candidates.push_back(wanted);
    } else {
      const fs::path folder =
          including == "-" ? fs::path(".") : fs::path(including).parent_path();
      candidates.push_back(folder / wanted);
      for (fs::path up = folder;
           up.has_relative_path() || up.has_root_path();) {
        const std::string leaf = up.filename().string();
        const fs::path parent = up.parent_path();
        if (leaf.size() >= 5 && leaf[2] == '_') {
          candidates.push_back(parent / wanted);
        }
        if (parent == up || parent.empty()) {
          break;
        }
        up = parent;
      }
      if (const char* home = std::getenv("HOME"); home != nullptr && *home) {
        candidates.push_back(fs::path(home) / ".calendar" / wanted);
      }
      candidates.push_back(fs::path("/etc/calendar") / wanted);
      candidates.push_back(fs::path("/usr/share/calendar") / wanted);
      for (const std::string& dir : options_.system_dirs) {
        candidates.push_back(fs::path(dir) / wanted);
      }
    }
    for (const fs::path& candidate : candidates) {
      std::error_code error;
      if (fs::exists(candidate, error) && !fs::is_directory(candidate, error)) {
        found = candidate;
        return true;
      }
    }
    return false;
  }

  void Include(const std::string& including, const std::string& where,
               std::string_view rest, int depth) {
    rest = Trim(rest);
    if (rest.size() < 2 || !((rest.front() == '<' && rest.back() == '>') ||
                             (rest.front() == '"' && rest.back() == '"'))) {
      Skip(where, "malformed include", 1);
      return;
    }
    const std::string name(rest.substr(1, rest.size() - 2));
    fs::path found;
    if (!ResolveInclude(including, name, found)) {
      std::fprintf(stderr, "orvo-import: %s: cannot find include %s\n",
                   where.c_str(), Shown(rest).c_str());
      failed_ = true;
      return;
    }
    if (depth + 1 > kMaxIncludeDepth) {
      std::fprintf(stderr, "orvo-import: %s: includes nested too deeply\n",
                   where.c_str());
      failed_ = true;
      return;
    }
    std::string error;
    if (!ImportFile(found.string(), depth + 1, error, where)) {
      std::fprintf(stderr, "orvo-import: %s: cannot read %s: %s\n",
                   where.c_str(), Shown(found.string()).c_str(), error.c_str());
      failed_ = true;
    }
  }

  // False when the file cannot be read. A file already read (through
  // another include, or named twice) is not read again, which is what the
  // #ifndef guards of calendar files achieve; one that includes itself,
  // directly or through others, is reported and not followed. Both are
  // known by the file's identity before it is read.
  bool ImportFile(const std::string& path, int depth, std::string& error,
                  const std::string& included_at = std::string()) {
    orvo::InputFile input;
    const bool standard_input = path == "-";
    if (standard_input) {
      input.OpenStandardInput();
    } else {
      if (!input.Open(path, error)) {
        return false;
      }
      const orvo::FileIdentity& id = input.identity();
      if (std::find(reading_.begin(), reading_.end(), id) != reading_.end()) {
        std::fprintf(stderr,
                     "orvo-import: %s: include cycle: %s is already being "
                     "read; not followed\n",
                     included_at.c_str(), Shown(path).c_str());
        Count("include cycle", 1);
        return true;
      }
      if (!seen_.insert(id).second) {
        return true;
      }
    }
    std::string bytes;
    if (!input.ReadAll(bytes, error)) {
      return false;
    }
    if (!standard_input) {
      reading_.push_back(input.identity());
    }
    const std::string shown_path =
        standard_input ? std::string("(standard input)") : Shown(path);
    const orvo::BsdLanguage own_language =
        standard_input ? nullptr : orvo::LanguageOfPath(path);
    orvo::BsdLanguage language = own_language;
    Pending pending;
    bool in_comment = false;
    std::string comment_where;
    int comment_lines = 0;
    std::size_t begin = 0;
    int number = 0;
    std::string where;
    while (begin < bytes.size()) {
      std::size_t end = bytes.find('\n', begin);
      if (end == std::string::npos) {
        end = bytes.size();
      }
      std::string_view raw(bytes.data() + begin, end - begin);
      begin = end + 1;
      ++number;
      if (!raw.empty() && raw.back() == '\r') {
        raw.remove_suffix(1);
      }
      where.assign(shown_path);
      where += ':';
      where += std::to_string(number);
      bool had_comment = false;
      const bool was_in_comment = in_comment;
      std::string code = StripComments(raw, in_comment, had_comment);
      if (in_comment) {
        if (!was_in_comment) {
          comment_where = where;
          comment_lines = 0;
        }
        ++comment_lines;
      }
      // What stood before a comment keeps no blanks at its end.
      while (had_comment && !code.empty() && IsBlank(code.back())) {
        code.pop_back();
      }
      if (Trim(code).empty()) {
        continue;
      }
      const std::string_view stripped = TrimFront(code);
      if (stripped.front() == '#') {
        // A directive, also with blanks after the '#' or before it.
        Finish(pending);
        const std::string_view directive = TrimFront(stripped.substr(1));
        std::size_t word_end = 0;
        while (word_end < directive.size() && !IsBlank(directive[word_end]) &&
               directive[word_end] != '<' && directive[word_end] != '"') {
          ++word_end;
        }
        const std::string_view word = directive.substr(0, word_end);
        if (word == "include") {
          Include(path, where, directive.substr(word_end), depth);
        } else {
          static constexpr const char* kIgnored[] = {
              "define", "undef", "ifndef", "ifdef", "if",
              "elif",   "else",  "endif",  "pragma"};
          bool known = false;
          for (const char* ignored : kIgnored) {
            known = known || word == ignored;
          }
          if (!known) {
            Skip(where, "unknown directive", 1);
          }
        }
        continue;
      }
      if (code[0] == '\t') {
        if (!pending.active) {
          Skip(where, "continuation without an event", 1);
          continue;
        }
        ++pending.continuations;
        pending.parts.emplace_back(TrimFront(code));
        continue;
      }
      const std::size_t tab = code.find('\t');
      if (tab == std::string::npos) {
        const std::size_t equals = code.find('=');
        const std::string_view name =
            equals == std::string::npos
                ? std::string_view()
                : Trim(std::string_view{code}.substr(0, equals));
        const bool is_setting =
            !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
              return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                     (c >= '0' && c <= '9') || c == '_';
            });
        Finish(pending);
        if (is_setting) {
          const std::string key = Lower(name);
          const std::string_view value =
              Trim(std::string_view{code}.substr(equals + 1));
          if (key == "lang") {
            // "UTF-8" and "C" name no language of their own: the file's
            // place still says which it writes.
            const orvo::BsdLanguage named = orvo::LanguageOf(value);
            language = named != nullptr ? named : own_language;
          } else if (key == "easter" && !value.empty()) {
            aliases_.easter.insert(orvo::FoldWord(value));
          } else if (key == "paskha" && !value.empty()) {
            aliases_.paskha.insert(orvo::FoldWord(value));
          }
          continue;
        }
        Skip(where, "no tab after the date", 1);
        continue;
      }
      Finish(pending);
      pending.active = true;
      pending.where = where;
      pending.continuations = 0;
      pending.date = orvo::ParseBsdDate(std::string_view{code}.substr(0, tab),
                                        language, aliases_);
      // Tabs and blanks before the text are alignment.
      pending.parts.assign(
          1, std::string(TrimFront(std::string_view{code}.substr(tab))));
    }
    Finish(pending);
    if (in_comment) {
      std::fprintf(stderr,
                   "orvo-import: %s: comment not closed; the %d line%s after "
                   "it skipped\n",
                   comment_where.c_str(), comment_lines,
                   comment_lines == 1 ? "" : "s");
      Count("unterminated comment", comment_lines);
      broken_ = true;
    }
    if (!standard_input) {
      reading_.pop_back();
    }
    return true;
  }

  const Options& options_;
  bool failed_ = false;  // an input or include could not be read
  bool broken_ = false;  // an input ended inside a comment
  int inputs_read_ = 0;
  std::set<orvo::FileIdentity> seen_;
  std::vector<orvo::FileIdentity> reading_;  // the include chain
  orvo::BsdAliases aliases_;
  std::vector<Line> lines_;
  // Lines skipped for each reason. The exact text is the key, so two wordings of one reason would
  // be listed apart.
  std::map<std::string, int> skipped_;
  int skipped_total_ = 0;
  int entries_ = 0;
  int with_year_ = 0;
};

// Returns the exit status for wrong arguments so that callers can return the call itself. The
// argument follows the problem text with nothing between, which is why texts such as "wrong
// argument " end in a space. With a null problem just the usage text appears.
int Usage(const char* problem, const char* argument) {
  if (problem != nullptr) {
    std::fprintf(stderr, "orvo-import: %s%s\n", problem,
                 argument != nullptr ? argument : "");
  }
  std::fputs(kUsage, stderr);
  return 2;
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
  if (options.name.empty()) {
    options.name = DefaultName(options.files.front());
  }
  orvo::ReportWriteLimitsAsErrors();
  Importer importer(options);
  for (const std::string& file : options.files) {
    importer.ImportTopLevel(file);
  }
  bool written = importer.MayWrite();
  if (written) {
    if (options.output_dir.empty()) {
      written = importer.WriteStandardOutput();
      if (!written) {
        std::fprintf(stderr,
                     "orvo-import: cannot write to standard output: %s\n",
                     std::strerror(errno));
      }
    } else {
      written = importer.WriteLibrary();
    }
  }
  if (std::fclose(stdout) != 0 && written) {
    std::fprintf(stderr, "orvo-import: cannot write to standard output: %s\n",
                 std::strerror(errno));
    written = false;
  }
  importer.PrintSummary();
  return written && !importer.failed() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const std::bad_alloc&) {
    // Caught ahead of std::exception, its base class, and reported with a fixed text that needs no
    // memory for formatting. Both handlers fall through to status 1.
    std::fputs("orvo-import: out of memory\n", stderr);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "orvo-import: %s\n", error.what());
  }
  return 1;
}
