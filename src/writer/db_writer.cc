#include "writer/db_writer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <span>
#include <system_error>

#include "dates/gregorian.h"
#include "dates/names.h"
#include "events/discovery.h"
#include "events/entry_fields.h"
#include "events/line_reader.h"
#include "files/host_names.h"
#include "files/import_files.h"
#include "text/ascii.h"
#include "years/year_dates.h"

namespace orvo {

namespace {

namespace fs = std::filesystem;

// What a text part may hold so that its line, with the ten characters of
// kind, date, year and marker and its line feed, is one line for orvo's
// reader and not too short to be read.
constexpr std::size_t kMaxTextLength = kMaxLineLength - kTextAt - 1;   // 500
constexpr std::size_t kMinTextLength = kMinEntryLength - kTextAt - 1;  // 2

// The first line of every file written: how a later run knows the file as
// one it may replace.
constexpr const char kWrittenBy[] = "imported by orvo-import";

// One line, as orvo's reader takes it back: one line with its line feed,
// and the fields read as they were written.
bool ReadsBack(const std::string& line, const OrvoEntry& entry, char marker) {
  struct Source {
    const std::string* text;
    bool done;
  } source{&line, false};
  char buffer[kMaxLineLength + 1 + 64];
  LineReader reader(
      std::span<char>(buffer),
      [](void* context, char* out, std::size_t size) -> std::size_t {
        auto* s = static_cast<Source*>(context);
        if (s->done || size < s->text->size()) {
          return 0;
        }
        std::memcpy(out, s->text->data(), s->text->size());
        s->done = true;
        return s->text->size();
      },
      &source);
  RawLine raw;
  if (!reader.Next(raw) || !raw.line_feed || raw.size + 1 != line.size() ||
      CutAtNul(raw).size != raw.size || raw.length() < kMinEntryLength ||
      reader.Next(raw)) {
    return false;
  }
  // The reader's buffer is gone after the second Next; judge the fields on
  // the line itself, which the reader just showed to be one piece.
  const char* chars = line.data();
  return chars[kKindAt] == entry.kind &&
         ReadField(chars + kMonthAt, kMonthWidth) == entry.month &&
         ReadField(chars + kDayAt, kDayWidth) == entry.day &&
         ReadField(chars + kYearAt, kYearWidth) == entry.year &&
         chars[kMarkerAt] == marker &&
         MarkerWeekday(marker) ==
             (marker == kContinuationMarker ? 0 : entry.weekday);
}

std::string EntryLine(const OrvoEntry& entry, char marker,
                      const std::string& text) {
  char head[16];
  if (entry.year != 0) {
    std::snprintf(head, sizeof head, "%c%02d%02d%4d%c", entry.kind, entry.month,
                  entry.day, entry.year, marker);
  } else {
    std::snprintf(head, sizeof head, "%c%02d%02d    %c", entry.kind,
                  entry.month, entry.day, marker);
  }
  std::string line(head);
  line += text;
  line += '\n';
  return line;
}

// The name of a month's file.
std::string MonthFileName(const std::string& name, std::int32_t month) {
  std::string extension(MonthNames[month - 1], 3);
  for (char& c : extension) {
    if (c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 'a' + 'A');
    }
  }
  return name + "." + extension;
}

// A source as header lines: "*  source: PATH", a long one going on in
// "*  source+ MORE" lines so that every line is one line to orvo's reader;
// line ends, other control characters and '%' written as %XX.
constexpr const char kSourceFirst[] = "*  source: ";
constexpr const char kSourceMore[] = "*  source+ ";
constexpr std::size_t kSourcePrefix = sizeof kSourceFirst - 1;
constexpr std::size_t kSourcePiece = 400;

std::string SourceLines(const std::string& source) {
  std::string out = kSourceFirst;
  std::size_t in_line = 0;
  for (const char c : source) {
    const auto byte = static_cast<unsigned char>(c);
    char piece[4] = {c, 0, 0, 0};
    std::size_t length = 1;
    if (byte < 0x20 || byte == 0x7f || c == '%') {
      std::snprintf(piece, sizeof piece, "%%%02X", byte);
      length = 3;
    }
    if (in_line + length > kSourcePiece) {
      out += '\n';
      out += kSourceMore;
      in_line = 0;
    }
    out.append(piece, length);
    in_line += length;
  }
  out += '\n';
  return out;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  return -1;
}

// The sources a header records, sorted.
std::vector<std::string> ReadSources(const std::string& header) {
  std::vector<std::string> sources;
  std::size_t begin = 0;
  while (begin < header.size()) {
    std::size_t end = header.find('\n', begin);
    if (end == std::string::npos) {
      end = header.size();
    }
    const std::string_view line(header.data() + begin, end - begin);
    begin = end + 1;
    const bool first = line.compare(0, kSourcePrefix, kSourceFirst) == 0;
    if (!first &&
        (line.compare(0, kSourcePrefix, kSourceMore) != 0 || sources.empty())) {
      continue;
    }
    if (first) {
      sources.emplace_back();
    }
    std::string& source = sources.back();
    for (std::size_t i = kSourcePrefix; i < line.size(); ++i) {
      if (line[i] == '%' && i + 2 < line.size() && HexDigit(line[i + 1]) >= 0 &&
          HexDigit(line[i + 2]) >= 0) {
        source += static_cast<char>(HexDigit(line[i + 1]) * 16 +
                                    HexDigit(line[i + 2]));
        i += 2;
      } else {
        source += line[i];
      }
    }
  }
  std::sort(sources.begin(), sources.end());
  sources.erase(std::unique(sources.begin(), sources.end()), sources.end());
  return sources;
}

// The file a month file's first line names as its own when the writer
// wrote it ("*  NAME.JUL: imported by orvo-import; ..."), or empty.
std::string OwnName(const std::string& content) {
  const std::string first = content.substr(0, content.find('\n'));
  const std::size_t colon = first.find(": ");
  if (first.compare(0, 3, "*  ") != 0 || colon == std::string::npos ||
      AsciiStrToLower(first).find(kWrittenBy, colon) == std::string::npos) {
    return std::string();
  }
  const std::string name = first.substr(3, colon - 3);
  return name.find_first_of("/\\") == std::string::npos ? name : std::string();
}

// The whole content of a plain file (never through a link), or false.
bool ReadPlainFile(const std::string& path, std::string& content) {
  if (InspectOutput(path).state != OutputState::kRegular) {
    return false;
  }
  InputFile input;
  std::string error;
  return input.Open(path, error) && !input.is_standard_input() &&
         input.ReadAll(content, error);
}

// Whether the file that a kept old file of an ended run stood for stands
// in its place whole, so that the kept one is not the only copy left: the
// writer's, under the name both first lines give, its last line ended.
bool StandsWhole(const fs::path& place, const std::string& old) {
  std::string kept;
  std::string now;
  if (!ReadPlainFile(old, kept)) {
    return false;
  }
  if (kept.empty()) {
    // A name reserved and never filled: the run ended before it linked the
    // old file there, so it holds a copy of nothing.
    return true;
  }
  const std::string name = OwnName(kept);
  return !name.empty() && ReadPlainFile(NameOf(place / HostPath(name)), now) &&
         OwnName(now) == name && now.back() == '\n';
}

}  // namespace

bool LayOutEntry(const OrvoEntry& entry, std::vector<std::string>& lines,
                 std::string& reason) {
  lines.clear();
  std::vector<std::string> pieces;
  if (entry.weekday != 0) {
    std::string joined;
    for (const std::string& part : entry.parts) {
      if (!joined.empty()) {
        joined += ' ';
      }
      joined += part;
    }
    if (joined.size() > kMaxTextLength) {
      reason = "weekday rule too long for one line";
      return false;
    }
    pieces.push_back(joined);
  } else {
    for (std::string_view part : entry.parts) {
      // Too long for one line: break at a blank, which orvo's join and
      // wrapping give back as a blank.
      while (part.size() > kMaxTextLength) {
        std::size_t cut = std::string_view::npos;
        for (std::size_t p = kMaxTextLength; p >= kMinTextLength; --p) {
          if (part[p] == ' ' && part.size() - p - 1 >= kMinTextLength) {
            cut = p;
            break;
          }
        }
        if (cut == std::string_view::npos) {
          reason = "text too long without a blank";
          return false;
        }
        pieces.emplace_back(part.substr(0, cut));
        part.remove_prefix(cut + 1);
      }
      pieces.emplace_back(part);
    }
  }
  // A piece too short to be read as a line goes with its neighbour, joined
  // by the blank that orvo prints between the two: onto the piece before it
  // where that has room, else in front of the piece after it. One pass, so
  // that a run of many short pieces costs no more than its length.
  std::vector<std::string> merged;
  merged.reserve(pieces.size());
  std::string carry;  // short pieces waiting for the next piece
  bool carrying = false;
  for (std::string& piece : pieces) {
    if (carrying) {
      if (carry.size() + 1 + piece.size() > kMaxTextLength) {
        reason = "text too short";
        return false;
      }
      piece = carry.empty() ? piece : carry + ' ' + piece;
      carry.clear();
      carrying = false;
    }
    if (piece.size() >= kMinTextLength) {
      merged.push_back(std::move(piece));
    } else if (!merged.empty() &&
               merged.back().size() + 1 + piece.size() <= kMaxTextLength) {
      merged.back() += ' ';
      merged.back() += piece;
    } else {
      carry = std::move(piece);
      carrying = true;
    }
  }
  if (carrying) {
    reason = merged.empty() && carry.empty() && pieces.size() == 1
                 ? "empty text"
                 : "text too short";
    return false;
  }
  pieces = std::move(merged);
  if (pieces.empty()) {
    reason = "empty text";
    return false;
  }
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (pieces[i].find('\0') != std::string::npos) {
      reason = "NUL byte in the text";
      return false;
    }
    const char marker = i > 0 ? kContinuationMarker
                        : entry.weekday != 0
                            ? static_cast<char>('0' + entry.weekday)
                            : ' ';
    std::string line = EntryLine(entry, marker, pieces[i]);
    if (!ReadsBack(line, entry, marker)) {
      reason = "line would not read back";
      return false;
    }
    lines.push_back(std::move(line));
  }
  return true;
}

bool DbWriter::Add(const ImportEntry& entry, std::string& reason) {
  std::vector<std::string> parts;
  parts.reserve(1 + entry.continuations.size());
  parts.push_back(entry.text);
  parts.insert(parts.end(), entry.continuations.begin(),
               entry.continuations.end());
  std::vector<Line> out;
  std::vector<std::string> lines;
  const auto lay_out = [&](std::int32_t year, std::int32_t month,
                           std::int32_t day, std::int32_t weekday) {
    const OrvoEntry line{entry.kind, month, day, entry.year, weekday, parts};
    if (!LayOutEntry(line, lines, reason)) {
      return false;
    }
    for (std::string& text : lines) {
      out.push_back({year, month, std::move(text)});
    }
    return true;
  };
  if (const char* why = WhyNotEveryYear(entry); why != nullptr) {
    if (first_year_ == 0) {
      reason = why;
      return false;
    }
    // Reckoned for each year of the span and the years beside it, whose
    // Easter some days on may fall into it; a date of one year alone goes
    // to that year's folder, inside the span or not.
    const bool one_year = entry.date_year != 0;
    const std::int32_t from = one_year ? entry.date_year : first_year_ - 1;
    const std::int32_t to = one_year ? entry.date_year : last_year_ + 1;
    for (std::int32_t year = from; year <= to; ++year) {
      for (const CivilDate& date : DatesInYear(entry, year)) {
        if (!one_year && (date.year < first_year_ || date.year > last_year_)) {
          continue;
        }
        if (!lay_out(date.year, date.month, date.day, 0)) {
          return false;
        }
      }
    }
  } else {
    const std::int32_t first = entry.month == 0 ? 1 : entry.month;
    const std::int32_t last = entry.month == 0 ? 12 : entry.month;
    for (std::int32_t month = first; month <= last; ++month) {
      if (entry.rule == DateRule::kFixedDay) {
        if (entry.day > LongestMonthLength(month)) {
          continue;  // "31 *" in a month of 30 days
        }
        if (!lay_out(0, month, entry.day, 0)) {
          return false;
        }
        continue;
      }
      for (const std::int32_t day : RuleDays(month, entry.nth)) {
        if (!lay_out(0, month, day, entry.weekday)) {
          return false;
        }
      }
    }
    // In a leap year the 29 February line shows by itself; in a common
    // year calendar(1) shows it on 1 March, and so does that year's folder.
    if (entry.rule == DateRule::kFixedDay && entry.month == 2 &&
        entry.day == 29) {
      for (std::int32_t year = first_year_; year != 0 && year <= last_year_;
           ++year) {
        if (IsLeapYear(year) == 0 && !lay_out(year, 3, 1, 0)) {
          return false;
        }
      }
    }
  }
  for (Line& line : out) {
    lines_.push_back(std::move(line));
  }
  return true;
}

void DbWriter::SetYears(std::int32_t first, std::int32_t last) {
  first_year_ = first;
  last_year_ = last;
}

std::vector<std::int32_t> DbWriter::Years() const {
  std::set<std::int32_t> years;
  for (std::int32_t year = first_year_; year != 0 && year <= last_year_;
       ++year) {
    years.insert(year);
  }
  for (const Line& line : lines_) {
    if (line.year != 0) {
      years.insert(line.year);
    }
  }
  return {years.begin(), years.end()};
}

std::size_t DbWriter::year_line_count() const {
  std::size_t count = 0;
  for (const Line& line : lines_) {
    count += line.year != 0 ? 1 : 0;
  }
  return count;
}

std::string DbWriter::Database() const {
  std::string out = "*  Imported by orvo-import.\n";
  for (const Line& line : lines_) {
    if (line.year == 0) {
      out += line.text;
    }
  }
  return out;
}

std::string DbWriter::FileName(std::int32_t month) const {
  return MonthFileName(name_, month);
}

void DbWriter::set_sources(std::vector<std::string> sources) {
  std::sort(sources.begin(), sources.end());
  sources.erase(std::unique(sources.begin(), sources.end()), sources.end());
  sources_ = std::move(sources);
}

bool DbWriter::IsNameOrvoReads(const std::string& name, std::string& reason) {
  if (!IsHostFileName(name, reason)) {
    return false;
  }
  for (std::int32_t month = 1; month <= 12; ++month) {
    if (!IsDatabaseFileName(MonthFileName(name, month), month)) {
      reason = name.empty() || name[0] != '.'
                   ? "orvo would not read its files"
                   : "orvo passes over files whose names begin with a dot";
      return false;
    }
  }
  return true;
}

DbWriter::Ownership DbWriter::Judge(const OutputInfo& info,
                                    std::vector<std::string>& recorded) const {
  recorded.clear();
  switch (info.state) {
    case OutputState::kMissing:
      return Ownership::kFree;
    case OutputState::kDevice:
      return Ownership::kDevice;
    case OutputState::kOther:
      return Ownership::kNotPlain;
    case OutputState::kRegular:
      break;
  }
  const std::string first = info.header.substr(0, info.header.find('\n'));
  if (AsciiStrToLower(first).find(kWrittenBy) == std::string::npos) {
    return Ownership::kNotOurs;
  }
  recorded = ReadSources(info.header);
  // Written before files named their sources: the writer's own, as then.
  // A plain "-" (standard input, as files recorded it before its kind was
  // added) is what any standard input may replace.
  const auto same = [](const std::string& was, const std::string& is) {
    return was == is || (was == "-" && is.rfind("- (", 0) == 0);
  };
  if (recorded.empty() || std::equal(recorded.begin(), recorded.end(),
                                     sources_.begin(), sources_.end(), same)) {
    return Ownership::kOwn;
  }
  return Ownership::kOtherSource;
}

bool DbWriter::MayWriteAs(const std::string& folder,
                          const std::string& name) const {
  std::vector<std::int32_t> years = Years();
  years.insert(years.begin(), 0);
  for (const std::int32_t year : years) {
    const fs::path place =
        year == 0 ? HostPath(folder) : HostPath(folder) / std::to_string(year);
    for (std::int32_t month = 1; month <= 12; ++month) {
      std::vector<std::string> recorded;
      const Ownership ownership =
          Judge(InspectOutput(NameOf(place / HostPath(MonthFileName(name, month)))),
                recorded);
      if (ownership != Ownership::kFree && ownership != Ownership::kOwn) {
        return false;
      }
    }
  }
  return true;
}

// One month file of the library (year 0) or of a year folder, as a write
// goes through it.
struct LibraryOutput {
  std::int32_t year;
  std::int32_t month;
  std::string path;
  OutputInfo info;
  std::string temporary;
  std::string kept;  // the old file under a temporary name, to put back
};

namespace {

// The folders this run makes, outermost first: the library and those above
// it, then year folders. When nothing is written they go again, innermost
// first, each only while it is empty.
class MadeFolders {
 public:
  explicit MadeFolders(const std::string& folder) {
    std::error_code error;
    for (fs::path place = HostPath(folder);
         !place.empty() &&
         fs::symlink_status(place, error).type() == fs::file_type::not_found;
         place = place.parent_path()) {
      made_.insert(made_.begin(), place);
    }
  }
  MadeFolders(const MadeFolders&) = delete;
  MadeFolders& operator=(const MadeFolders&) = delete;

  void Add(fs::path place) { made_.push_back(std::move(place)); }
  // What was written stands in them: they stay.
  void Keep() { made_.clear(); }
  void RemoveEmpty() const {
    for (auto place = made_.rbegin(); place != made_.rend(); ++place) {
      std::error_code ignored;
      fs::remove(*place, ignored);
    }
  }

 private:
  std::vector<fs::path> made_;
};

bool MakeLibraryFolder(const std::string& folder,
                       std::vector<DbProblem>& problems) {
  std::error_code error;
  fs::create_directories(HostPath(folder), error);
  if (error || !fs::is_directory(HostPath(folder), error)) {
    problems.push_back({DbProblemKind::kCannotMakeFolder,
                        folder,
                        error ? error.message() : std::string(),
                        {},
                        {}});
    return false;
  }
  return true;
}

// A year folder is made by the importer or not at all: never a link
// followed into another folder, never a file in its place.
bool MayBeYearFolder(const fs::path& place, std::vector<DbProblem>& problems) {
  std::error_code error;
  const fs::file_status status = fs::symlink_status(place, error);
  if (fs::exists(status) && !fs::is_directory(status)) {
    problems.push_back(
        {DbProblemKind::kCannotMakeFolder,
         NameOf(place),
         fs::is_symlink(status) ? "a link has its name" : std::string(),
         {},
         {}});
    return false;
  }
  return true;
}

bool MakeYearFolders(const std::string& folder,
                     const std::vector<std::int32_t>& years, MadeFolders& made,
                     std::vector<DbProblem>& problems) {
  for (const std::int32_t year : years) {
    if (year == 0) {
      continue;
    }
    const fs::path place = HostPath(folder) / std::to_string(year);
    std::error_code error;
    if (fs::create_directory(place, error)) {
      made.Add(place);
    }
    if (error) {
      problems.push_back({DbProblemKind::kCannotMakeFolder,
                          NameOf(place),
                          error.message(),
                          {},
                          {}});
      return false;
    }
  }
  return true;
}

// Every old file kept under a second name as well, to be put back.
bool KeepOldFiles(std::vector<LibraryOutput>& outputs,
                  std::vector<DbProblem>& problems) {
  for (LibraryOutput& output : outputs) {
    std::string reason;
    if (output.info.state != OutputState::kMissing &&
        !KeepOld(output.path, output.kept, reason)) {
      problems.push_back(
          {DbProblemKind::kCannotKeepOld, output.path, reason, {}, {}});
      return false;
    }
  }
  return true;
}

// The first `committed` outputs put back as they were: the old file where
// there was one, none where there was none.
DbWriteResult RollBack(std::vector<LibraryOutput>& outputs,
                       std::size_t committed,
                       std::vector<DbProblem>& problems) {
  DbWriteResult result = DbWriteResult::kNothingWritten;
  for (std::size_t j = committed; j-- > 0;) {
    LibraryOutput& back = outputs[j];
    if (back.kept.empty()) {
      DiscardTemporary(back.path);  // there was none before
      continue;
    }
    std::string reason;
    if (!CommitTemporary(back.kept, back.path, reason)) {
      problems.push_back(
          {DbProblemKind::kNotPutBack, back.path, reason, {}, back.kept});
      KeepAfterExit(back.kept);
      result = DbWriteResult::kNotAllWritten;
    }
    back.kept.clear();
  }
  return result;
}

// Every temporary put in place, one rename each; on the first that fails,
// those already in place are rolled back.
DbWriteResult CommitAll(std::vector<LibraryOutput>& outputs,
                        std::vector<DbProblem>& problems) {
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    std::string reason;
    if (!CommitTemporary(outputs[i].temporary, outputs[i].path, reason)) {
      problems.push_back(
          {DbProblemKind::kCannotWrite, outputs[i].path, reason, {}, {}});
      return RollBack(outputs, i, problems);
    }
    outputs[i].temporary.clear();
  }
  return DbWriteResult::kWritten;
}

// What is left of the run goes: its temporaries, the old files kept for
// putting back, the folders it made while they are empty.
void DiscardAll(const std::vector<LibraryOutput>& outputs,
                const MadeFolders& made) {
  for (const LibraryOutput& output : outputs) {
    DiscardTemporary(output.temporary);
    DiscardTemporary(output.kept);
  }
  made.RemoveEmpty();
}

}  // namespace

// Each output as it stands, judged: false, with a problem for each, when
// one may not be replaced (another's, a device, no plain file, a file in a
// year folder's place). Stale temporaries of ended runs go meanwhile, and
// the old files they kept where these are no longer needed.
bool DbWriter::InspectOutputs(const std::string& folder,
                              const std::vector<std::int32_t>& years,
                              bool force, std::vector<LibraryOutput>& outputs,
                              std::vector<DbProblem>& problems) const {
  bool refused = false;
  for (const std::int32_t year : years) {
    const fs::path place =
        year == 0 ? HostPath(folder) : HostPath(folder) / std::to_string(year);
    if (year != 0 && !MayBeYearFolder(place, problems)) {
      refused = true;
      continue;
    }
    std::vector<std::string> kept;
    RemoveStaleTemporaries(
        NameOf(place),
        [&place](const std::string& old) { return StandsWhole(place, old); },
        kept);
    for (std::string& old : kept) {
      problems.push_back(
          {DbProblemKind::kOldFileKept, std::move(old), std::string(), {}, {}});
    }
    for (std::int32_t month = 1; month <= 12; ++month) {
      LibraryOutput output{year, month, NameOf(place / HostPath(FileName(month))),
                           {},   {},    {}};
      output.info = InspectOutput(output.path);
      std::vector<std::string> recorded;
      const Ownership ownership = Judge(output.info, recorded);
      const auto refuse = [&](DbProblemKind kind) {
        problems.push_back({kind, output.path, std::string(), recorded, {}});
        refused = true;
      };
      if (ownership == Ownership::kDevice) {
        refuse(DbProblemKind::kIsADevice);
      } else if (!force && ownership == Ownership::kNotOurs) {
        refuse(DbProblemKind::kNotWrittenByUs);
      } else if (!force && ownership == Ownership::kOtherSource) {
        refuse(DbProblemKind::kFromOtherSource);
      } else if (!force && ownership == Ownership::kNotPlain) {
        refuse(DbProblemKind::kNotAPlainFile);
      }
      outputs.push_back(std::move(output));
    }
  }
  return !refused;
}

// A month file's content: the header naming it and its sources, then the
// lines of its month and year.
std::string DbWriter::FileContent(const LibraryOutput& output,
                                  const std::string& source_lines) const {
  const char* month_name = MonthNames[output.month - 1];
  std::string content = "*  " + FileName(output.month) + ": " + kWrittenBy;
  content += output.year == 0
                 ? "; orvo reads it in " + std::string(month_name) + " only.\n"
                 : "; the dates of " + std::string(month_name) + " " +
                       std::to_string(output.year) + " alone.\n";
  content += source_lines;
  for (const Line& line : lines_) {
    if (line.year == output.year && line.month == output.month) {
      content += line.text;
    }
  }
  return content;
}

// Every file written whole beside its place, with the permission bits of
// the file it replaces.
bool DbWriter::WriteTemporaries(std::vector<LibraryOutput>& outputs,
                                std::vector<DbProblem>& problems) const {
  std::string source_lines;
  for (const std::string& source : sources_) {
    source_lines += SourceLines(source);
  }
  for (LibraryOutput& output : outputs) {
    std::string reason;
    const int mode =
        output.info.state == OutputState::kRegular ? output.info.mode : -1;
    if (!WriteTemporary(output.path, FileContent(output, source_lines), mode,
                        output.temporary, reason)) {
      problems.push_back(
          {DbProblemKind::kCannotWrite, output.path, reason, {}, {}});
      return false;
    }
  }
  return true;
}

// Inspect every output first and refuse the whole write if one may not be
// replaced; then every file is written whole beside its place, and every
// old file kept under a second name, before any is put in place: a failure
// leaves the old import as it was. Put in place, or back, with interrupts
// waiting: the library is never left made of two imports.
DbWriteResult DbWriter::WriteLibrary(const std::string& folder, bool force,
                                     std::vector<DbProblem>& problems) const {
  MadeFolders made(folder);
  // The twelve files of the library itself (year 0), then those of each
  // year folder.
  std::vector<std::int32_t> years = Years();
  years.insert(years.begin(), 0);
  std::vector<LibraryOutput> outputs;
  // Until the temporaries are written there is nothing of them to discard
  // but the folders made.
  if (!MakeLibraryFolder(folder, problems) ||
      !InspectOutputs(folder, years, force, outputs, problems) ||
      !MakeYearFolders(folder, years, made, problems) ||
      !WriteTemporaries(outputs, problems) ||
      !KeepOldFiles(outputs, problems)) {
    DiscardAll(outputs, made);
    return DbWriteResult::kNothingWritten;
  }
  const InterruptsHeld held;
  const DbWriteResult result = CommitAll(outputs, problems);
  if (result == DbWriteResult::kWritten) {
    made.Keep();
  }
  DiscardAll(outputs, made);
  return result;
}

}  // namespace orvo
