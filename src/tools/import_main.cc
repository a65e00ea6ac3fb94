// orvo-import [-o LIBRARY_DIR] [-I DIR]... [-v] FILE...: converts BSD
// calendar(1) files into orvo databases. Without -o one database goes to
// standard output; with -o the directory receives IMPORT.JAN .. IMPORT.DEC,
// so that a run of orvo reads only the month in force. What orvo cannot
// express is skipped and counted by reason on standard error, never written
// wrongly. Exit status 0, 1 when an input or include could not be read or an
// output not written, 2 for wrong arguments.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "dates/names.h"
#include "tools/bsd_import.h"

namespace {

namespace fs = std::filesystem;

constexpr const char kUsage[] =
    "usage: orvo-import [-o LIBRARY_DIR] [-I DIR]... [-v] FILE...\n"
    "Converts BSD calendar files into orvo event databases.\n"
    "  -o DIR  write IMPORT.JAN .. IMPORT.DEC into DIR (made if missing)\n"
    "          instead of one database on standard output\n"
    "  -I DIR  a system calendar directory for #include <...>, searched\n"
    "          after the including file's directory and ~/.calendar\n"
    "  -v      name every skipped line and its reason on standard error\n";

// Deeper than any sensible nesting; stops an include chain that loops
// through different spellings of one path.
constexpr int kMaxIncludeDepth = 32;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) {
    text.remove_prefix(1);
  }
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

bool ReadWholeFile(const fs::path& path, std::string& bytes) {
  std::error_code error;
  if (!fs::is_regular_file(path, error)) {
    return false;
  }
  std::FILE* file = std::fopen(path.string().c_str(), "rb");
  if (file == nullptr) {
    return false;
  }
  bytes.clear();
  // Off the stack: 64 KiB would not fit a tight stack limit.
  static char buffer[1 << 16];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
    bytes.append(buffer, n);
  }
  const bool ok = std::ferror(file) == 0;
  std::fclose(file);
  return ok;
}

// Removes C comments from one line. A comment opens with "/*" or "//" at
// the start of the line or after a blank, so that a date such as "07/*" and
// an address such as "http://..." stay as they are; a "/*" comment may end
// on a later line.
std::string StripComments(std::string_view line, bool& in_comment,
                          bool& had_comment) {
  std::string out;
  std::size_t i = 0;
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
    const bool may_open = i == 0 || IsBlank(line[i - 1]);
    if (may_open && line.compare(i, 2, "/*") == 0) {
      in_comment = true;
      had_comment = true;
      i += 2;
      continue;
    }
    if (may_open && line.compare(i, 2, "//") == 0) {
      had_comment = true;
      return out;
    }
    out += line[i];
    ++i;
  }
  return out;
}

struct Pending {
  bool active = false;
  orvo::BsdDate date;
  std::vector<std::string> parts;
  std::string where;   // FILE:LINE of the event line
  int continuations = 0;
};

class Importer {
 public:
  Importer(std::vector<std::string> system_dirs, bool verbose)
      : system_dirs_(std::move(system_dirs)), verbose_(verbose) {}

  void ImportTopLevel(const std::string& file) {
    const fs::path path(file);
    if (!ImportFile(path, orvo::BsdLanguage::kEnglish, 0)) {
      std::fprintf(stderr, "orvo-import: cannot read %s\n", file.c_str());
      failed_ = true;
    }
  }

  bool WriteStandardOutput() const {
    std::fputs("*  Imported by orvo-import from BSD calendar files.\n", stdout);
    for (const Line& line : lines_) {
      std::fputs(line.text.c_str(), stdout);
    }
    return std::fflush(stdout) == 0;
  }

  bool WriteLibrary(const std::string& directory) const {
    std::error_code error;
    fs::create_directories(directory, error);
    bool ok = true;
    for (std::int32_t month = 1; month <= 12; ++month) {
      std::string extension(orvo::MonthNames[month - 1], 3);
      for (char& c : extension) {
        if (c >= 'a' && c <= 'z') {
          c = static_cast<char>(c - 'a' + 'A');
        }
      }
      const std::string name = "IMPORT." + extension;
      const fs::path path = fs::path(directory) / name;
      std::FILE* file = std::fopen(path.string().c_str(), "wb");
      if (file == nullptr) {
        std::fprintf(stderr, "orvo-import: cannot write %s\n", path.string().c_str());
        ok = false;
        continue;
      }
      std::fprintf(file,
                   "*  %s: imported by orvo-import; orvo reads it in %s "
                   "only.\n",
                   name.c_str(), orvo::MonthNames[month - 1]);
      for (const Line& line : lines_) {
        if (line.month == month) {
          std::fputs(line.text.c_str(), file);
        }
      }
      if (std::fclose(file) != 0) {
        std::fprintf(stderr, "orvo-import: cannot write %s\n", path.string().c_str());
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
    std::stable_sort(reasons.begin(), reasons.end(),
                     [](const auto& a, const auto& b) {
                       return a.second > b.second;
                     });
    std::fprintf(stderr, "orvo-import: skipped %d line%s:", skipped_total_,
                 skipped_total_ == 1 ? "" : "s");
    const char* separator = " ";
    for (const auto& [reason, count] : reasons) {
      std::fprintf(stderr, "%s%s (%d)", separator, reason.c_str(), count);
      separator = ", ";
    }
    std::fputc('\n', stderr);
  }

  bool failed() const { return failed_; }

 private:
  struct Line {
    std::int32_t month;
    std::string text;
  };

  void Skip(const std::string& where, const std::string& reason, int lines) {
    skipped_[reason] += lines;
    skipped_total_ += lines;
    if (verbose_) {
      std::fprintf(stderr, "%s: skipped (%s)%s\n", where.c_str(),
                   reason.c_str(),
                   lines > 1 ? " with its continuation lines" : "");
    }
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
    std::vector<std::string> out;
    std::string reason;
    if (pending.date.form == orvo::BsdDateForm::kFixed) {
      std::string all;
      for (const std::string& part : parts) {
        all += part;
        all += ' ';
      }
      orvo::OrvoEntry entry{orvo::IsBirth(all) ? 'B' : 'S',
                            pending.date.month,
                            pending.date.day,
                            0,
                            0,
                            parts};
      entry.year = orvo::TakeTrailingYear(entry.parts.back());
      if (!orvo::LayOutEntry(entry, out, reason)) {
        Skip(pending.where, reason, source_lines);
        return;
      }
      if (entry.year != 0) {
        ++with_year_;
      }
      for (std::string& line : out) {
        lines_.push_back({entry.month, std::move(line)});
      }
    } else {
      // A rule is an event of the calendar, never a birth of one year: no
      // year is taken from its text.
      std::vector<Line> rule_lines;
      for (const std::int32_t day :
           orvo::RuleDays(pending.date.month, pending.date.nth)) {
        const orvo::OrvoEntry entry{'S',
                                    pending.date.month,
                                    day,
                                    0,
                                    pending.date.weekday,
                                    parts};
        if (!orvo::LayOutEntry(entry, out, reason)) {
          Skip(pending.where, reason, source_lines);
          return;
        }
        for (std::string& line : out) {
          rule_lines.push_back({entry.month, std::move(line)});
        }
      }
      lines_.insert(lines_.end(), rule_lines.begin(), rule_lines.end());
    }
    ++entries_;
  }

  // The file an include names: beside the including file, then in
  // ~/.calendar, then in the system directories given with -I.
  bool ResolveInclude(const fs::path& including, const std::string& name,
                      fs::path& found) const {
    std::vector<fs::path> candidates;
    const fs::path wanted(name);
    if (wanted.is_absolute()) {
      candidates.push_back(wanted);
    } else {
      candidates.push_back(including.parent_path() / wanted);
      if (const char* home = std::getenv("HOME"); home != nullptr && *home) {
        candidates.push_back(fs::path(home) / ".calendar" / wanted);
      }
      for (const std::string& dir : system_dirs_) {
        candidates.push_back(fs::path(dir) / wanted);
      }
    }
    for (const fs::path& candidate : candidates) {
      std::error_code error;
      if (fs::is_regular_file(candidate, error)) {
        found = candidate;
        return true;
      }
    }
    return false;
  }

  void Include(const fs::path& including, const std::string& where,
               std::string_view directive, orvo::BsdLanguage language,
               int depth) {
    std::string_view rest = Trim(directive.substr(std::strlen("#include")));
    if (rest.size() < 2 ||
        !((rest.front() == '<' && rest.back() == '>') ||
          (rest.front() == '"' && rest.back() == '"'))) {
      Skip(where, "malformed include", 1);
      return;
    }
    const std::string name(rest.substr(1, rest.size() - 2));
    fs::path found;
    if (!ResolveInclude(including, name, found)) {
      std::fprintf(stderr, "orvo-import: %s: cannot find include %.*s\n",
                   where.c_str(), static_cast<int>(rest.size()), rest.data());
      failed_ = true;
      return;
    }
    if (depth + 1 > kMaxIncludeDepth) {
      std::fprintf(stderr, "orvo-import: %s: includes nested too deeply\n",
                   where.c_str());
      failed_ = true;
      return;
    }
    if (!ImportFile(found, language, depth + 1)) {
      std::fprintf(stderr, "orvo-import: %s: cannot read %s\n", where.c_str(),
                   found.string().c_str());
      failed_ = true;
    }
  }

  // False when the file cannot be read. A file already read (through
  // another include, or named twice) is not read again: calendar files guard
  // themselves with #ifndef for the same reason.
  bool ImportFile(const fs::path& path, orvo::BsdLanguage language,
                  int depth) {
    std::string bytes;
    if (!ReadWholeFile(path, bytes)) {
      return false;
    }
    std::error_code error;
    const fs::path canonical = fs::weakly_canonical(path, error);
    if (!seen_.insert(error ? path.string() : canonical.string()).second) {
      return true;
    }
    orvo::BsdAliases aliases;
    Pending pending;
    bool in_comment = false;
    std::size_t begin = 0;
    int number = 0;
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
      const std::string where = path.string() + ":" + std::to_string(number);
      bool had_comment = false;
      std::string code = StripComments(raw, in_comment, had_comment);
      // What stood before a comment keeps no blanks at its end.
      while (had_comment && !code.empty() && IsBlank(code.back())) {
        code.pop_back();
      }
      if (Trim(code).empty()) {
        continue;
      }
      if (code[0] == '#') {
        Finish(pending);
        const std::string_view directive = Trim(code);
        if (directive.compare(0, 8, "#include") == 0) {
          Include(path, where, directive, language, depth);
        } else {
          static constexpr const char* kIgnored[] = {
              "#define", "#undef", "#ifndef", "#ifdef", "#if",
              "#elif",   "#else",  "#endif",  "#pragma"};
          bool known = false;
          for (const char* word : kIgnored) {
            const std::size_t length = std::strlen(word);
            if (directive.compare(0, length, word) == 0 &&
                (directive.size() == length || IsBlank(directive[length]))) {
              known = true;
            }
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
        std::string_view text = code;
        while (!text.empty() && IsBlank(text.front())) {
          text.remove_prefix(1);
        }
        pending.parts.emplace_back(text);
        continue;
      }
      const std::size_t tab = code.find('\t');
      if (tab == std::string::npos) {
        const std::size_t equals = code.find('=');
        const std::string_view name =
            equals == std::string::npos ? std::string_view()
                                        : Trim(std::string_view{code}.substr(0, equals));
        const bool is_setting =
            !name.empty() &&
            std::all_of(name.begin(), name.end(), [](char c) {
              return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                     (c >= '0' && c <= '9') || c == '_';
            });
        if (is_setting) {
          Finish(pending);
          const std::string key = Lower(name);
          const std::string value(Trim(std::string_view{code}.substr(equals + 1)));
          if (key == "lang") {
            language = orvo::LanguageOf(value);
          } else if (key == "easter" && !value.empty()) {
            aliases.easter.push_back(Lower(value));
          } else if (key == "paskha" && !value.empty()) {
            aliases.paskha.push_back(Lower(value));
          }
          continue;
        }
        Finish(pending);
        Skip(where, "no tab after the date", 1);
        continue;
      }
      Finish(pending);
      pending.active = true;
      pending.where = where;
      pending.continuations = 0;
      pending.date = orvo::ParseBsdDate(std::string_view{code}.substr(0, tab),
                                        language, aliases);
      std::string_view text = std::string_view{code}.substr(tab);
      while (!text.empty() && text.front() == '\t') {
        text.remove_prefix(1);
      }
      pending.parts.assign(1, std::string(text));
    }
    Finish(pending);
    return true;
  }

  std::vector<std::string> system_dirs_;
  bool verbose_;
  bool failed_ = false;
  std::set<std::string> seen_;
  std::vector<Line> lines_;
  std::map<std::string, int> skipped_;
  int skipped_total_ = 0;
  int entries_ = 0;
  int with_year_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  std::string output_dir;
  std::vector<std::string> system_dirs;
  std::vector<std::string> files;
  bool verbose = false;
  bool options_done = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (options_done || arg.empty() || arg[0] != '-') {
      if (arg.empty()) {
        std::fprintf(stderr, "orvo-import: empty file name\n%s", kUsage);
        return 2;
      }
      files.emplace_back(arg);
    } else if (arg == "--") {
      options_done = true;
    } else if (arg == "-h" || arg == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (arg == "-v") {
      verbose = true;
    } else if ((arg == "-o" || arg == "-I") && i + 1 < argc &&
               argv[i + 1][0] != '\0') {
      (arg == "-o" ? output_dir : system_dirs.emplace_back()) = argv[++i];
    } else {
      std::fprintf(stderr, "orvo-import: wrong argument %s\n%s", argv[i],
                   kUsage);
      return 2;
    }
  }
  if (files.empty()) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  Importer importer(system_dirs, verbose);
  for (const std::string& file : files) {
    importer.ImportTopLevel(file);
  }
  const bool written = output_dir.empty() ? importer.WriteStandardOutput()
                                          : importer.WriteLibrary(output_dir);
  importer.PrintSummary();
  return written && !importer.failed() ? 0 : 1;
}
