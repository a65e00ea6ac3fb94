#include "bsd/bsd_reader.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <system_error>

#include "bsd/bsd_languages.h"
#include "files/host_names.h"
#include "text/ascii.h"

namespace orvo {

namespace {

namespace fs = std::filesystem;

// Deeper than any sensible nesting; stops an include chain that loops
// through different spellings of one path.
constexpr int kMaxIncludeDepth = 32;

// White space as C's isspace knows it in the "C" locale, but for the line
// feed, which ends a line before this sees it.
bool IsSpaceButLineFeed(char c) {
  return IsAsciiBlank(c) || c == '\v' || c == '\f' || c == '\r';
}

// Removes comments from one line as the traditional C preprocessor that
// calendar(1) runs its files through does: "/*" opens a comment anywhere but
// inside a quotation ('...' or "...", which ends at the end of the line at
// the latest), the comment goes without a trace, and it may end on a later
// line. "//" is no comment to it; a line that starts with it outside a
// comment is passed over all the same (calendar shows one only when a date
// and a tab follow the slashes, which no calendar file writes).
std::string StripComments(std::string_view line, bool& in_comment) {
  std::string out;
  std::size_t i = 0;
  char quote = 0;
  if (!in_comment && StripLeadingAsciiBlanks(line).substr(0, 2) == "//") {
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
      i += 2;
      continue;
    }
    out += c;
    ++i;
  }
  return out;
}

}  // namespace

std::int32_t YearOfFileName(const std::string& path) {
  std::error_code error;
  // Through links: calendar.judaic stands for calendar.judaic.2023.
  fs::path name = fs::canonical(HostPath(path), error);
  if (error) {
    name = HostPath(path);
  }
  const std::string leaf = NameOf(name.filename());
  const std::size_t dot = leaf.rfind('.');
  if (dot == std::string::npos || dot == 0 || leaf.size() - dot != 5) {
    return 0;
  }
  std::int32_t year = 0;
  for (std::size_t i = dot + 1; i < leaf.size(); ++i) {
    if (leaf[i] < '0' || leaf[i] > '9') {
      return 0;
    }
    year = year * 10 + (leaf[i] - '0');
  }
  return year >= 1000 ? year : 0;
}

struct BsdReader::Pending {
  std::int32_t file_year = 0;  // the year the file's name ends in, or 0
  bool active = false;
  BsdDate date;
  std::vector<std::string> parts;
  ImportSource where;  // the event line
  std::int32_t continuations = 0;
};

bool BsdReader::Read(const std::string& path, std::string& error) {
  return ReadFile(path, 0, error, ImportSource{});
}

void BsdReader::Skip(const ImportSource& where, std::string reason,
                     std::int32_t lines) {
  sink_.Skip(ImportSkip{where, std::move(reason), lines, false});
}

void BsdReader::Finish(Pending& pending) {
  if (!pending.active) {
    return;
  }
  pending.active = false;
  const std::int32_t source_lines = 1 + pending.continuations;
  if (pending.date.form == BsdDateForm::kSkipped) {
    Skip(pending.where, pending.date.reason, source_lines);
    return;
  }
  std::vector<std::string> parts;
  for (std::string& part : pending.parts) {
    if (!StripAsciiBlanks(part).empty()) {
      parts.push_back(std::move(part));
    }
  }
  if (parts.empty()) {
    Skip(pending.where, "empty text", source_lines);
    return;
  }
  ImportEntry entry;
  const BsdDate& date = pending.date;
  entry.month = date.month;
  if (date.form == BsdDateForm::kFixed || date.form == BsdDateForm::kOneYear) {
    entry.rule = date.form == BsdDateForm::kFixed ? DateRule::kFixedDay
                                                  : DateRule::kOneYearOnly;
    entry.day = date.day;
    entry.date_year = date.year;
    std::string all;
    for (const std::string& part : parts) {
      all += part;
      all += ' ';
    }
    entry.kind = IsBirth(all) ? 'B' : 'S';
    entry.year = TakeTrailingYear(parts.back());
  } else {
    // A rule is an event of the calendar, never a birth of one year: no
    // year is taken from its text.
    if (date.form == BsdDateForm::kWeekdayRule) {
      entry.rule =
          date.weekday == 0 ? DateRule::kSundayRule : DateRule::kWeekdayRule;
      entry.weekday = date.weekday;
      entry.nth = date.nth;
    } else {
      entry.rule = date.form == BsdDateForm::kEaster ? DateRule::kEasterOffset
                                                     : DateRule::kPaskhaOffset;
      entry.offset = date.offset;
    }
    entry.kind = 'S';
  }
  // The dates of a file that names its year (calendar.judaic.2023) are
  // that year's alone.
  if (pending.file_year != 0 && entry.date_year == 0) {
    entry.date_year = pending.file_year;
    if (entry.rule == DateRule::kFixedDay) {
      entry.rule = DateRule::kOneYearOnly;
    }
  }
  entry.text = std::move(parts.front());
  entry.continuations.assign(std::make_move_iterator(parts.begin() + 1),
                             std::make_move_iterator(parts.end()));
  entry.source = pending.where;
  entry.source_lines = source_lines;
  sink_.Entry(std::move(entry));
}

// The file an include names: beside the including file (and, for a name
// with a folder in it, such as <de_DE/calendar.feiertag>, in the calendar
// root above a locale folder the including file lies in), then in
// ~/.calendar, /etc/calendar, /usr/share/calendar and the include folders.
bool BsdReader::ResolveInclude(const std::string& including,
                               const std::string& name,
                               std::string& found) const {
  std::vector<fs::path> candidates;
  const fs::path wanted = HostPath(name);
  if (wanted.is_absolute()) {
    candidates.push_back(wanted);
  } else {
    const fs::path folder =
        including == "-" ? fs::path(".") : HostPath(including).parent_path();
    candidates.push_back(folder / wanted);
    for (fs::path up = folder; up.has_relative_path() || up.has_root_path();) {
      const std::string leaf = NameOf(up.filename());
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
      candidates.push_back(HostPath(home) / ".calendar" / wanted);
    }
    candidates.push_back(fs::path("/etc/calendar") / wanted);
    candidates.push_back(fs::path("/usr/share/calendar") / wanted);
    for (const std::string& dir : include_dirs_) {
      candidates.push_back(HostPath(dir) / wanted);
    }
  }
  for (const fs::path& candidate : candidates) {
    std::error_code error;
    if (fs::exists(candidate, error) && !fs::is_directory(candidate, error)) {
      // A file called "-" beside the including file is that file, not
      // standard input.
      found = candidate == "-" ? std::string("./-") : NameOf(candidate);
      return true;
    }
  }
  return false;
}

void BsdReader::Include(const std::string& including, const ImportSource& where,
                        std::string_view rest, int depth) {
  rest = StripAsciiBlanks(rest);
  if (rest.size() < 2 || !((rest.front() == '<' && rest.back() == '>') ||
                           (rest.front() == '"' && rest.back() == '"'))) {
    Skip(where, "malformed include", 1);
    return;
  }
  const std::string name(rest.substr(1, rest.size() - 2));
  std::string found;
  if (!ResolveInclude(including, name, found)) {
    sink_.Problem({BsdProblemKind::kIncludeNotFound, where, std::string(rest),
                   std::string(), 0});
    missed_include_ = true;
    return;
  }
  if (depth + 1 > kMaxIncludeDepth) {
    sink_.Problem({BsdProblemKind::kIncludeTooDeep, where, std::string(),
                   std::string(), 0});
    missed_include_ = true;
    return;
  }
  std::string error;
  if (!ReadFile(found, depth + 1, error, where)) {
    sink_.Problem({BsdProblemKind::kIncludeUnreadable, where, found, error, 0});
    missed_include_ = true;
  }
}

// What reading one file keeps track of: its name as messages give it, its
// depth in the include chain, the language of its dates and the event
// whose continuation lines may follow.
struct BsdReader::FileState {
  std::string path;  // "-" for standard input
  int depth = 0;
  BsdLanguage own_language = nullptr;  // what the file's place says
  BsdLanguage language = nullptr;      // what LANG= last said
  Pending pending;
};

// A file already read (through another include, or named twice) is not
// read again, which is what the #ifndef guards of calendar files achieve;
// one that includes itself, directly or through others, is reported and
// not followed. Both are known by the file's identity before it is read.
bool BsdReader::ReadFile(const std::string& given, int depth,
                         std::string& error, const ImportSource& included_at) {
  InputFile input;
  if (given == "-") {
    input.OpenStandardInput();
  } else if (!input.Open(given, error)) {
    return false;
  }
  // /dev/stdin and its like are standard input, under its name.
  const bool standard_input = input.is_standard_input();
  const std::string path = standard_input ? std::string("-") : given;
  if (!FirstVisit(input, path, included_at)) {
    return true;
  }
  std::string bytes;
  if (!input.ReadAll(bytes, error)) {
    return false;
  }
  if (depth == 0 && sink_.TakeOtherFormat(path, bytes)) {
    return true;
  }
  if (input.has_identity()) {
    reading_.push_back(input.identity());
  }
  FileState file;
  file.path = path;
  file.depth = depth;
  file.own_language = standard_input ? nullptr : LanguageOfPath(path);
  file.language = file.own_language;
  file.pending.file_year = standard_input ? 0 : YearOfFileName(path);
  ReadLines(bytes, file);
  if (input.has_identity()) {
    reading_.pop_back();
  }
  return true;
}

bool BsdReader::FirstVisit(const InputFile& input, const std::string& path,
                           const ImportSource& included_at) {
  if (!input.has_identity()) {
    return true;
  }
  const FileIdentity& id = input.identity();
  if (std::find(reading_.begin(), reading_.end(), id) != reading_.end()) {
    sink_.Problem(
        {BsdProblemKind::kIncludeCycle, included_at, path, std::string(), 0});
    sink_.Skip(ImportSkip{included_at, "include cycle", 1, true});
    return false;
  }
  return seen_.insert(id).second;
}

// The file's lines with their comments gone, each handed to TakeLine with
// where its text began; a comment that runs over lines joins what stood
// before it to what follows it.
void BsdReader::ReadLines(const std::string& bytes, FileState& file) {
  bool in_comment = false;
  ImportSource comment_where;
  std::int32_t comment_lines = 0;
  // What stood before a comment that is still open, and where its line
  // began: the line the comment ends on goes on from there, so that
  // "Text /* a note" and "goes on */ and the rest" are one line.
  std::string carried;
  ImportSource carried_where;
  std::size_t begin = 0;
  ImportSource where{file.path, 0};
  while (begin < bytes.size()) {
    std::size_t end = bytes.find('\n', begin);
    if (end == std::string::npos) {
      end = bytes.size();
    }
    std::string_view raw(bytes.data() + begin, end - begin);
    begin = end + 1;
    ++where.line;
    if (!raw.empty() && raw.back() == '\r') {
      raw.remove_suffix(1);
    }
    const bool was_in_comment = in_comment;
    std::string code = StripComments(raw, in_comment);
    if (!was_in_comment || StripAsciiBlanks(carried).empty()) {
      carried_where = where;  // the line's text begins here
    }
    if (was_in_comment) {
      code.insert(0, carried);
    }
    if (in_comment) {
      if (!was_in_comment) {
        comment_where = where;
        comment_lines = 0;
      }
      ++comment_lines;
      carried = std::move(code);
      continue;
    }
    TakeLine(file, std::move(code), carried_where);
  }
  if (in_comment) {
    // What stood before a comment that never ends is still read.
    TakeLine(file, std::move(carried), carried_where);
  }
  Finish(file.pending);
  if (in_comment) {
    sink_.Problem({BsdProblemKind::kCommentNotClosed, comment_where,
                   std::string(), std::string(), comment_lines});
    sink_.Skip(
        ImportSkip{comment_where, "unterminated comment", comment_lines, true});
    left_comment_open_ = true;
  }
}

// One line of code, comments gone; at: where it began. A directive, a
// continuation line, a setting or an event line.
void BsdReader::TakeLine(FileState& file, std::string code,
                         const ImportSource& at) {
  // calendar shows no blanks at the end of a line; the tab after a date
  // stays, so that a date with blanks only after it has an empty text.
  const std::size_t keep = code.find('\t') + 1;  // 0 when there is none
  while (code.size() > keep && IsSpaceButLineFeed(code.back())) {
    code.pop_back();
  }
  if (StripAsciiBlanks(code).empty()) {
    return;
  }
  const std::string_view stripped = StripLeadingAsciiBlanks(code);
  if (stripped.front() == '#') {
    // A directive, also with blanks after the '#' or before it.
    Finish(file.pending);
    Directive(file, StripLeadingAsciiBlanks(stripped.substr(1)), at);
    return;
  }
  Pending& pending = file.pending;
  if (code[0] == '\t') {
    if (!pending.active) {
      Skip(at, "continuation without an event", 1);
      return;
    }
    ++pending.continuations;
    pending.parts.emplace_back(StripLeadingAsciiBlanks(code));
    return;
  }
  const std::size_t tab = code.find('\t');
  if (tab == std::string::npos) {
    const bool is_setting = IsSetting(code);
    Finish(pending);
    if (is_setting) {
      Setting(file, code);
      return;
    }
    Skip(at, "no tab after the date", 1);
    return;
  }
  Finish(pending);
  pending.active = true;
  pending.where = at;
  pending.continuations = 0;
  pending.date = ParseBsdDate(std::string_view{code}.substr(0, tab),
                              file.language, aliases_);
  // Tabs and blanks before the text are alignment.
  pending.parts.assign(
      1,
      std::string(StripLeadingAsciiBlanks(std::string_view{code}.substr(tab))));
}

// #include is followed; the other directives of the C preprocessor that
// calendar files use are passed over.
void BsdReader::Directive(FileState& file, std::string_view directive,
                          const ImportSource& at) {
  std::size_t word_end = 0;
  while (word_end < directive.size() && !IsAsciiBlank(directive[word_end]) &&
         directive[word_end] != '<' && directive[word_end] != '"') {
    ++word_end;
  }
  const std::string_view word = directive.substr(0, word_end);
  if (word == "include") {
    Include(file.path, at, directive.substr(word_end), file.depth);
    return;
  }
  static constexpr const char* kIgnored[] = {"define", "undef", "ifndef",
                                             "ifdef",  "if",    "elif",
                                             "else",   "endif", "pragma"};
  bool known = false;
  for (const char* ignored : kIgnored) {
    known = known || word == ignored;
  }
  if (!known) {
    Skip(at, "unknown directive", 1);
  }
}

// NAME=VALUE, NAME of letters, digits and '_', and no tab in the line.
bool BsdReader::IsSetting(std::string_view code) {
  const std::size_t equals = code.find('=');
  const std::string_view name = equals == std::string::npos
                                    ? std::string_view()
                                    : StripAsciiBlanks(code.substr(0, equals));
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
           (c >= '0' && c <= '9') || c == '_';
  });
}

// LANG= chooses the language of the dates that follow; Easter= and
// Paskha= name the feasts; other settings mean nothing here.
void BsdReader::Setting(FileState& file, std::string_view code) {
  const std::size_t equals = code.find('=');
  const std::string key =
      AsciiStrToLower(StripAsciiBlanks(code.substr(0, equals)));
  const std::string_view value = StripAsciiBlanks(code.substr(equals + 1));
  if (key == "lang") {
    // "UTF-8" and "C" name no language of their own: the file's place
    // still says which it writes.
    const BsdLanguage named = LanguageOf(value);
    file.language = named != nullptr ? named : file.own_language;
  } else if (key == "easter" && !value.empty()) {
    aliases_.easter.insert(FoldWord(value));
  } else if (key == "paskha" && !value.empty()) {
    aliases_.paskha.insert(FoldWord(value));
  }
}

}  // namespace orvo
