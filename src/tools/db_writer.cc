#include "tools/db_writer.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <span>
#include <system_error>

#include "dates/gregorian.h"
#include "dates/names.h"
#include "events/entry_fields.h"
#include "events/line_reader.h"
#include "tools/import_files.h"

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

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return out;
}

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

std::vector<std::int32_t> RuleDays(std::int32_t month, std::int32_t nth) {
  std::vector<std::int32_t> days;
  if (month < 1 || month > 12 || nth < -5 || nth > 5) {
    return days;
  }
  // February's last days move with leap years; its first 28 do not.
  const std::int32_t length = LongestMonthLength(month);
  std::int32_t first = 1;
  std::int32_t last = length;
  if (nth > 0) {
    // The nth weekday falls on one of the days 7n-6 .. 7n.
    first = 7 * nth - 6;
    last = 7 * nth < length ? 7 * nth : length;
  } else if (nth < 0) {
    if (month == 2) {
      return days;
    }
    last = length + 7 * (nth + 1);
    first = last - 6;
    if (first < 1) {
      return days;  // would name days before the month's first
    }
  }
  for (std::int32_t day = first; day <= last; ++day) {
    days.push_back(day);
  }
  return days;
}

bool DbWriter::Add(const ImportEntry& entry, std::string& reason) {
  if (entry.rule != DateRule::kFixedDay &&
      entry.rule != DateRule::kWeekdayRule) {
    reason = "date rule without a database line";
    return false;
  }
  std::vector<std::string> parts;
  parts.reserve(1 + entry.continuations.size());
  parts.push_back(entry.text);
  parts.insert(parts.end(), entry.continuations.begin(),
               entry.continuations.end());
  std::vector<Line> out;
  std::vector<std::string> lines;
  const std::int32_t first = entry.month == 0 ? 1 : entry.month;
  const std::int32_t last = entry.month == 0 ? 12 : entry.month;
  for (std::int32_t month = first; month <= last; ++month) {
    if (entry.rule == DateRule::kFixedDay) {
      if (entry.day > LongestMonthLength(month)) {
        continue;  // "31 *" in a month of 30 days
      }
      const OrvoEntry line{entry.kind, month, entry.day, entry.year, 0, parts};
      if (!LayOutEntry(line, lines, reason)) {
        return false;
      }
      for (std::string& text : lines) {
        out.push_back({month, std::move(text)});
      }
      continue;
    }
    for (const std::int32_t day : RuleDays(month, entry.nth)) {
      const OrvoEntry line{entry.kind, month,         day,
                           entry.year, entry.weekday, parts};
      if (!LayOutEntry(line, lines, reason)) {
        return false;
      }
      for (std::string& text : lines) {
        out.push_back({month, std::move(text)});
      }
    }
  }
  for (Line& line : out) {
    lines_.push_back(std::move(line));
  }
  return true;
}

std::string DbWriter::Database() const {
  std::string out = "*  Imported by orvo-import from BSD calendar files.\n";
  for (const Line& line : lines_) {
    out += line.text;
  }
  return out;
}

std::string DbWriter::FileName(std::int32_t month) const {
  std::string extension(MonthNames[month - 1], 3);
  for (char& c : extension) {
    if (c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 'a' + 'A');
    }
  }
  return name_ + "." + extension;
}

DbWriteResult DbWriter::WriteLibrary(const std::string& folder, bool force,
                                     std::vector<DbProblem>& problems) const {
  std::error_code error;
  fs::create_directories(folder, error);
  if (error || !fs::is_directory(folder, error)) {
    problems.push_back({DbProblemKind::kCannotMakeFolder, folder,
                        error ? error.message() : std::string()});
    return DbWriteResult::kNothingWritten;
  }
  std::vector<std::string> paths;
  bool refused = false;
  for (std::int32_t month = 1; month <= 12; ++month) {
    const std::string path = (fs::path(folder) / FileName(month)).string();
    std::string first_line;
    const OutputState state = InspectOutput(path, first_line);
    const bool ours = state == OutputState::kMissing ||
                      (state == OutputState::kRegular &&
                       Lower(first_line).find(kWrittenBy) != std::string::npos);
    if (!ours && !force) {
      problems.push_back({state == OutputState::kRegular
                              ? DbProblemKind::kNotWrittenByUs
                              : DbProblemKind::kNotAPlainFile,
                          path, std::string()});
      refused = true;
    }
    paths.push_back(path);
  }
  if (refused) {
    return DbWriteResult::kNothingWritten;
  }
  // Every file is written whole beside its place before any is put in
  // place: a failure leaves the old import as it was.
  std::vector<std::string> temporaries;
  for (std::int32_t month = 1; month <= 12; ++month) {
    std::string content = "*  " + FileName(month) + ": " + kWrittenBy +
                          "; orvo reads it in " + MonthNames[month - 1] +
                          " only.\n";
    for (const Line& line : lines_) {
      if (line.month == month) {
        content += line.text;
      }
    }
    std::string temporary;
    std::string reason;
    const std::string& path = paths[static_cast<std::size_t>(month - 1)];
    if (!WriteTemporary(path, content, temporary, reason)) {
      problems.push_back({DbProblemKind::kCannotWrite, path, reason});
      for (const std::string& written : temporaries) {
        DiscardTemporary(written);
      }
      return DbWriteResult::kNothingWritten;
    }
    temporaries.push_back(temporary);
  }
  DbWriteResult result = DbWriteResult::kWritten;
  for (std::size_t i = 0; i < temporaries.size(); ++i) {
    std::string reason;
    if (!CommitTemporary(temporaries[i], paths[i], reason)) {
      problems.push_back({DbProblemKind::kCannotWrite, paths[i], reason});
      DiscardTemporary(temporaries[i]);
      result = DbWriteResult::kNotAllWritten;
    }
  }
  return result;
}

}  // namespace orvo
