#include "check/check.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <filesystem>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "dates/gregorian.h"
#include "dates/names.h"
#include "events/dir_scan.h"
#include "events/discovery.h"
#include "events/entry_fields.h"
#include "events/line_reader.h"
#include "files/host_names.h"
#include "text/ascii.h"
#include "text/utf8.h"
#include "text/visible.h"

namespace orvo {

namespace {

// The tools print with MinGW's own C99 printf (__USE_MINGW_ANSI_STDIO), which
// knows %zu and %lld; GCC's plain "printf" checks a Windows build against
// msvcrt's older formats instead.
#if defined(__MINGW32__) && !defined(__clang__)
#define ORVO_PRINTF_FORMAT gnu_printf
#else
#define ORVO_PRINTF_FORMAT printf
#endif

[[gnu::format(ORVO_PRINTF_FORMAT, 4, 5)]] void Say(CheckReport& report,
                                       std::string_view label,
                                       std::int64_t line, const char* format,
                                       ...) {
  // A name may hold a line feed or a terminal control: shown as escapes,
  // it can neither start a line of its own nor act on the terminal.
  const std::string name = Visible(label);
  if (line > 0) {
    std::fprintf(report.out, "%s:%lld: ", name.c_str(),
                 static_cast<long long>(line));
  } else {
    std::fprintf(report.out, "%s: ", name.c_str());
  }
  std::va_list args;
  va_start(args, format);
  std::vfprintf(report.out, format, args);
  va_end(args);
  std::fputc('\n', report.out);
}

#define ORVO_PROBLEM(report, label, line, ...) \
  (++(report).problems, Say(report, label, line, __VA_ARGS__))
#define ORVO_NOTE(report, label, line, ...) \
  (++(report).notes, Say(report, label, line, "note: " __VA_ARGS__))
// What a reader of the library needs only to see how orvo takes it (which
// files are read when, which folders are year folders), and notes of what
// is as its author meant (a reminder whose day is gone): printed when the
// report is verbose, else counted, so that the summary can say how many.
#define ORVO_DETAIL(report, label, line, ...)                \
  ((report).verbose ? Say(report, label, line, __VA_ARGS__) \
                    : void(++(report).hidden))
#define ORVO_DETAIL_NOTE(report, label, line, ...)                \
  ((report).verbose ? ORVO_NOTE(report, label, line, __VA_ARGS__) \
                    : void(++(report).hidden))

// A character as a reader of the report can see it.
std::string Shown(char c) {
  char buffer[16];
  if (c >= 0x20 && c < 0x7f) {
    std::snprintf(buffer, sizeof buffer, "'%c'", c);
  } else {
    std::snprintf(buffer, sizeof buffer, "byte 0x%02X",
                  static_cast<unsigned>(static_cast<unsigned char>(c)));
  }
  return buffer;
}

// A field in double quotes, tabs and other control bytes spelled out.
std::string QuotedField(const char* p, std::size_t width) {
  std::string out(1, '"');
  for (std::size_t i = 0; i < width; ++i) {
    const auto c = static_cast<unsigned char>(p[i]);
    if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20 || c >= 0x7f) {
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\x%02X", c);
      out += buffer;
    } else {
      out += static_cast<char>(c);
    }
  }
  out += '"';
  return out;
}

// What a field plainly written holds: blanks, for a signed field a sign, the
// digits, blanks. Anything else is read by ReadField as far as the digits
// go and then ignored, which is rarely what was meant.
bool IsCleanField(const char* p, std::size_t width, bool may_have_sign) {
  std::size_t i = 0;
  while (i < width && IsAsciiBlank(p[i])) {
    ++i;
  }
  if (i == width) {
    return true;
  }
  if (may_have_sign && (p[i] == '+' || p[i] == '-')) {
    ++i;
  }
  const std::size_t digits_at = i;
  while (i < width && IsAsciiDigit(p[i])) {
    ++i;
  }
  if (i == digits_at) {
    return false;
  }
  while (i < width && p[i] == ' ') {
    ++i;
  }
  return i == width;
}

const char* MonthName(std::int32_t month) { return MonthNames[month - 1]; }

// "15 March 2027", "15 March 44 BC".
std::string DateText(std::int32_t year, std::int32_t month, std::int32_t day) {
  std::string text = std::to_string(day) + " " + MonthName(month) + " ";
  if (year < 0) {
    // The sign goes as an unsigned wrap: -year overflows for INT32_MIN.
    text += std::to_string(0u - static_cast<std::uint32_t>(year)) + " BC";
  } else {
    text += std::to_string(year);
  }
  return text;
}

const char* GroupName(char kind) {
  return kind == kBirthdayLetter   ? "birthday"
         : kind == kReminderLetter ? "reminder"
                                   : "event";
}

// The group with its article: "a birthday", "an event".
std::string WithArticle(char kind) {
  return std::string(kind == kEventLetter ? "an " : "a ") + GroupName(kind);
}

bool IsKindLetter(char c) {
  return c == kBirthdayLetter || c == kEventLetter || c == kReminderLetter;
}

// The one year a line is shown in, or 0 for every year: only a reminder is
// kept to the year of its year field.
std::int32_t ShownInYear(char kind, std::int32_t year) {
  return kind == kReminderLetter ? year : 0;
}

// A character of a line's text that a reader would not see as meant: a
// sequence that is not UTF-8, or a control character.
struct TextFinding {
  std::size_t column;  // 1-based, in bytes
  std::string bytes;
  Utf8Fault fault;  // kNone for a control character
};

// One physical line of the file (up to its line feed) and what the pieces
// that LineReader cut it into showed.
struct PhysicalLine {
  std::string first;  // the first piece, as read
  bool first_line_feed = false;
  std::size_t length = 0;  // characters, a line feed counted, CR before it not
  std::int32_t pieces = 0;
  bool later_piece_is_entry = false;
  bool blank = true;
  std::size_t nul_column = 0;  // 1-based; 0 for none
  std::vector<TextFinding> text_findings;
  // The start of a UTF-8 sequence at the end of a piece, whose rest is in
  // the next piece of the line.
  std::string carry;
  std::size_t carry_column = 0;
};

std::string HexBytes(std::string_view bytes) {
  std::string out;
  for (const char c : bytes) {
    char buffer[4];
    std::snprintf(buffer, sizeof buffer, "%s%02X", out.empty() ? "" : " ",
                  static_cast<unsigned>(static_cast<unsigned char>(c)));
    out += buffer;
  }
  return out;
}

bool IsTextControl(char32_t c) {
  return (c < 0x20 && c != '\t' && c != '\0') || (c >= 0x7F && c < 0xA0);
}

// Looks at the characters of one piece of a physical line: each sequence
// that is not UTF-8 and each control character is a finding. A sequence
// that the end of the piece cuts is carried over when more of the line
// follows.
void ScanText(PhysicalLine& physical, const char* chars, std::size_t size,
              std::size_t column_base, bool more_follows) {
  if (size == 0 && physical.carry.empty()) {
    return;
  }
  std::string work = physical.carry;
  const std::size_t work_column =
      physical.carry.empty() ? column_base + 1 : physical.carry_column;
  if (size > 0) {
    work.append(chars, size);
  }
  physical.carry.clear();
  std::size_t i = 0;
  while (i < work.size()) {
    const auto c = static_cast<unsigned char>(work[i]);
    if (c < 0x80u) {
      if (IsTextControl(c)) {
        physical.text_findings.push_back(
            {work_column + i, work.substr(i, 1), Utf8Fault::kNone});
      }
      ++i;
      continue;
    }
    const Utf8Char decoded = DecodeUtf8(work.data() + i, work.size() - i);
    if (more_follows && i + 4 > work.size() && c >= 0xC0u && c < 0xF8u &&
        (decoded.fault == Utf8Fault::kCutOff ||
         decoded.fault == Utf8Fault::kStrayByte) &&
        i + decoded.length == work.size()) {
      physical.carry = work.substr(i);
      physical.carry_column = work_column + i;
      return;
    }
    if (decoded.fault != Utf8Fault::kNone) {
      physical.text_findings.push_back(
          {work_column + i, work.substr(i, decoded.length), decoded.fault});
    } else if (IsTextControl(decoded.code_point)) {
      physical.text_findings.push_back(
          {work_column + i, work.substr(i, decoded.length), Utf8Fault::kNone});
    }
    i += decoded.length;
  }
}

// The entry line a continuation would join, as far as the file shows it.
struct PreviousEntry {
  std::int64_t line;
  char kind;
  std::int32_t month;
  std::int32_t day;
  std::int32_t year;
  std::int32_t weekday;
};

bool IsEntryPiece(const RawLine& piece) {
  const RawLine cut = CutAtNul(piece);
  return cut.length() >= kMinEntryLength && IsKindLetter(cut.chars[kKindAt]);
}

class LineJudge {
 public:
  LineJudge(std::string_view label, std::int32_t file_month,
            std::int32_t folder_year, CheckReport& report)
      : label_(label),
        file_month_(file_month),
        folder_year_(folder_year),
        report_(report) {}

  void Judge(const PhysicalLine& physical, std::int64_t number);

 private:
  void JudgeEntry(const RawLine& line, std::int64_t number);
  void JudgeText(const TextFinding& finding, std::int64_t number);
  // False when the date can never come; reports why.
  bool JudgeDate(const char* chars, std::int32_t month, std::int32_t day,
                 std::int32_t year, std::int64_t number);
  // Whether the date lies before the report's today (false while today is
  // not known).
  bool HasPassed(std::int32_t year, std::int32_t month, std::int32_t day) const;
  void JudgeContinuation(char kind, std::int32_t month, std::int32_t day,
                         std::int32_t year, std::int64_t number,
                         bool& date_judged);

  std::string_view label_;
  std::int32_t file_month_;
  std::int32_t folder_year_;
  CheckReport& report_;
  std::optional<PreviousEntry> previous_;
};

void LineJudge::Judge(const PhysicalLine& physical, std::int64_t number) {
  if (physical.blank && physical.nul_column == 0) {
    return;  // an empty line is layout: orvo skips it, as meant
  }
  const RawLine raw{physical.first.data(), physical.first.size(),
                    physical.first_line_feed};
  const RawLine line = CutAtNul(raw);
  const bool is_entry = IsEntryPiece(raw);
  if (physical.pieces > 1 && (is_entry || physical.later_piece_is_entry)) {
    ORVO_PROBLEM(report_, label_, number,
                 "line of %zu characters (line feed counted) is longer than "
                 "%zu: orvo reads its first %zu as one line%s and the rest "
                 "as %d more line%s",
                 physical.length, kMaxLineLength, kMaxLineLength,
                 is_entry ? " (cutting the text)" : "", physical.pieces - 1,
                 physical.pieces > 2 ? "s" : "");
  }
  if (physical.nul_column != 0) {
    ORVO_PROBLEM(report_, label_, number,
                 "NUL byte at column %zu: orvo ends the line there",
                 physical.nul_column);
  }
  if (line.size > 0 && line.chars[kKindAt] == kCommentLetter) {
    return;
  }
  if (!line.line_feed && line.size == 1 && line.chars[0] == '\x1a') {
    // The end-of-file mark Ctrl-Z that DOS-era editors put alone on the last
    // line: orvo skips it as it skips any short line, as meant.
    return;
  }
  if (line.length() < kMinEntryLength) {
    if (physical.nul_column == 0) {
      ORVO_PROBLEM(report_, label_, number,
                   "line of %zu characters (line feed counted) is shorter "
                   "than %zu: orvo skips it%s",
                   line.length(), kMinEntryLength,
                   line.line_feed ? "" : " (the last line has no line feed)");
    }
    return;
  }
  const char kind = line.chars[kKindAt];
  if (kind == 'b' || kind == 's' || kind == 'r') {
    const char upper = static_cast<char>(kind - 'a' + 'A');
    ORVO_PROBLEM(report_, label_, number,
                 "kind letter '%c' is lower case: orvo skips the line "
                 "(only '%c' marks %s)",
                 kind, upper, WithArticle(upper).c_str());
    return;
  }
  if (!IsKindLetter(kind)) {
    ORVO_PROBLEM(report_, label_, number,
                 "kind letter %s is neither B nor S (nor * for a comment): "
                 "orvo skips the line",
                 Shown(kind).c_str());
    return;
  }
  for (const TextFinding& finding : physical.text_findings) {
    JudgeText(finding, number);
  }
  JudgeEntry(line, number);
}

void LineJudge::JudgeText(const TextFinding& finding, std::int64_t number) {
  const std::string hex = HexBytes(finding.bytes);
  const auto first = static_cast<unsigned char>(finding.bytes[0]);
  switch (finding.fault) {
    case Utf8Fault::kNone:
      ORVO_PROBLEM(report_, label_, number,
                   "control character %s at column %zu: a terminal acts on "
                   "it instead of showing it (orvo shows it as %s on a "
                   "terminal)",
                   finding.bytes.size() == 1 ? ("0x" + hex).c_str()
                                             : ("U+00" + hex.substr(3)).c_str(),
                   finding.column, Visible(finding.bytes).c_str());
      return;
    case Utf8Fault::kStrayByte:
      ORVO_PROBLEM(report_, label_, number,
                   "byte 0x%s at column %zu is not UTF-8%s", hex.c_str(),
                   finding.column,
                   first >= 0x80u && first < 0xA0u
                       ? " (and a control to some terminals)"
                   : first >= 0xA0u ? " (Latin-1 text?)"
                                    : "");
      return;
    case Utf8Fault::kCutOff:
      ORVO_PROBLEM(report_, label_, number,
                   "UTF-8 sequence %s at column %zu is cut short",
                   hex.c_str(), finding.column);
      return;
    case Utf8Fault::kOverlong:
      ORVO_PROBLEM(report_, label_, number,
                   "UTF-8 sequence %s at column %zu is an overlong form",
                   hex.c_str(), finding.column);
      return;
    case Utf8Fault::kSurrogate:
      ORVO_PROBLEM(report_, label_, number,
                   "UTF-8 sequence %s at column %zu encodes a UTF-16 "
                   "surrogate",
                   hex.c_str(), finding.column);
      return;
    case Utf8Fault::kBeyondUnicode:
      ORVO_PROBLEM(report_, label_, number,
                   "UTF-8 sequence %s at column %zu is beyond U+10FFFF",
                   hex.c_str(), finding.column);
      return;
  }
}

void LineJudge::JudgeEntry(const RawLine& line, std::int64_t number) {
  const char* chars = line.chars;
  const char kind = chars[kKindAt];
  const std::int32_t month = ReadField(chars + kMonthAt, kMonthWidth);
  const std::int32_t day = ReadField(chars + kDayAt, kDayWidth);
  const std::int32_t year = ReadField(chars + kYearAt, kYearWidth);
  const char marker = chars[kMarkerAt];
  const std::int32_t weekday = MarkerWeekday(marker);

  bool date_judged = false;
  if (marker == kContinuationMarker) {
    JudgeContinuation(kind, month, day, year, number, date_judged);
  }
  // A continuation's date is that of its entry, judged there.
  const bool date_comes =
      !date_judged && JudgeDate(chars, month, day, year, number);
  if (!IsCleanField(chars + kYearAt, kYearWidth, true)) {
    ORVO_PROBLEM(report_, label_, number,
                 "year field %s holds stray characters: orvo reads it as %d",
                 QuotedField(chars + kYearAt, kYearWidth).c_str(), year);
  }
  if (date_comes && kind == kReminderLetter && year != 0 &&
      IsValidDate(year, month, day) != 0 && HasPassed(year, month, day)) {
    ORVO_DETAIL_NOTE(report_, label_, number,
              "reminder for %s, a day that has passed: orvo never shows it "
              "again",
              DateText(year, month, day).c_str());
  }

  if (weekday >= 7) {
    ORVO_PROBLEM(report_, label_, number,
                 "marker '%c' matches no weekday (1 Monday to 6 Saturday): "
                 "orvo never shows the line",
                 marker);
  } else if (weekday >= 1 && kind == kReminderLetter) {
    // A reminder of every year may well be kept to a weekday; one of a
    // single year comes once, on its date's own weekday or never.
    if (year != 0 && IsValidDate(year, month, day) != 0 &&
        DayOfWeek(year, month, day) != weekday) {
      ORVO_PROBLEM(report_, label_, number,
                   "weekday marker '%c' on a reminder for %s, which is a "
                   "%s: orvo never shows it",
                   marker, DateText(year, month, day).c_str(),
                   WeekdayNames[DayOfWeek(year, month, day)]);
    }
  } else if (weekday >= 1 && (kind == kBirthdayLetter || year != 0)) {
    // A weekday marker makes sense for a yearly day that falls on a weekday
    // (the first Monday of September). A birthday, or an event of one year,
    // comes back on its date every year: tied to a weekday it shows only in
    // the years in which the date falls on that day.
    ORVO_PROBLEM(report_, label_, number,
                 "weekday marker '%c' on a%s: orvo shows it only in the years "
                 "in which the date falls on a %s, not every year",
                 marker,
                 kind == kBirthdayLetter ? " birthday" : "n event of one year",
                 WeekdayNames[weekday]);
  } else if (marker == 'c') {
    ORVO_PROBLEM(report_, label_, number,
                 "marker 'c' is lower case: the line is no continuation but "
                 "an entry of its own, and the 'c' is not shown");
  } else if (marker != ' ' && marker != '0' && weekday == 0 &&
             marker != kContinuationMarker) {
    ORVO_PROBLEM(report_, label_, number,
                 "%s at the marker column 10 is not shown: the text begins "
                 "after it (a blank, 1-6 or C belongs there)",
                 Shown(marker).c_str());
  }

  if (marker != kContinuationMarker) {
    previous_ = PreviousEntry{number, kind, month, day, year, weekday};
  }
  // A continuation leaves the entry it joined as the one a further
  // continuation joins; its own date is that entry's, or it was reported.
}

bool LineJudge::HasPassed(std::int32_t year, std::int32_t month,
                          std::int32_t day) const {
  if (report_.today_year == 0) {
    return false;
  }
  if (year != report_.today_year) {
    return year < report_.today_year;
  }
  return month != report_.today_month ? month < report_.today_month
                                      : day < report_.today_day;
}

bool LineJudge::JudgeDate(const char* chars, std::int32_t month,
                          std::int32_t day, std::int32_t year,
                          std::int64_t number) {
  if (month < 1 || month > 12) {
    ORVO_PROBLEM(report_, label_, number,
                 "month field %s reads as %d, outside 1..12: orvo never "
                 "shows the line",
                 QuotedField(chars + kMonthAt, kMonthWidth).c_str(), month);
    return false;
  }
  if (!IsCleanField(chars + kMonthAt, kMonthWidth, false)) {
    ORVO_PROBLEM(report_, label_, number,
                 "month field %s holds stray characters: orvo reads it as %d",
                 QuotedField(chars + kMonthAt, kMonthWidth).c_str(), month);
  }
  const std::int32_t longest = LongestMonthLength(month);
  if (day < 1 || day > longest) {
    ORVO_PROBLEM(report_, label_, number,
                 "day field %s reads as %d, and %s has no such day: orvo "
                 "never shows the line",
                 QuotedField(chars + kDayAt, kDayWidth).c_str(), day,
                 MonthName(month));
    return false;
  }
  if (!IsCleanField(chars + kDayAt, kDayWidth, false)) {
    ORVO_PROBLEM(report_, label_, number,
                 "day field %s holds stray characters: orvo reads it as %d",
                 QuotedField(chars + kDayAt, kDayWidth).c_str(), day);
  }
  if (month == 2 && day == 29) {
    if (year != 0 && IsLeapYear(year) == 0) {
      ORVO_PROBLEM(report_, label_, number,
                   "29 February %d never was: %d is no leap year", year, year);
    } else if (ShownInYear(chars[kKindAt], year) != 0) {
      // A reminder of a leap year is shown in that year alone, which has
      // the day.
    } else if (folder_year_ == 0) {
      ORVO_NOTE(report_, label_, number,
                "29 February: orvo shows the line in leap years only");
    } else if (IsLeapYear(folder_year_) == 0) {
      // A year folder is read in its own year only.
      ORVO_PROBLEM(report_, label_, number,
                   "29 February in the year folder of %d, no leap year: orvo "
                   "never shows the line (orvo-import puts it on 1 March in "
                   "such a year)",
                   folder_year_);
    }
  }
  if (file_month_ != 0 && month != file_month_) {
    ORVO_PROBLEM(report_, label_, number,
                 "an entry for %s in a file that orvo reads in %s only: "
                 "never shown",
                 MonthName(month), MonthName(file_month_));
    return false;
  }
  return true;
}

void LineJudge::JudgeContinuation(char kind, std::int32_t month,
                                  std::int32_t day, std::int32_t year,
                                  std::int64_t number, bool& date_judged) {
  if (!previous_) {
    ORVO_PROBLEM(report_, label_, number,
                 "continuation line before any entry of the file: orvo "
                 "joins it to whatever entry it stored last, from another "
                 "file, or shows it alone");
    return;
  }
  const PreviousEntry& previous = *previous_;
  if (month != previous.month || day != previous.day) {
    ORVO_PROBLEM(report_, label_, number,
                 "continuation for %02d/%02d follows an entry for %02d/%02d "
                 "(line %lld): it never joins that entry",
                 month, day, previous.month, previous.day,
                 static_cast<long long>(previous.line));
    return;
  }
  // Same date: whatever is wrong with it was said at the entry.
  date_judged = true;
  if (previous.weekday != 0) {
    ORVO_PROBLEM(report_, label_, number,
                 "continuation of an entry kept to a weekday (line %lld): on "
                 "the other days orvo joins it to whatever it stored last",
                 static_cast<long long>(previous.line));
  } else if (const std::int32_t shown = ShownInYear(kind, year),
             entry_shown = ShownInYear(previous.kind, previous.year);
             shown != entry_shown) {
    // A reminder's continuation passes the year test itself: in a year in
    // which the entry is shown and it is not, the entry shows without it; in
    // one in which it is shown and the entry is not, it joins another's text.
    const auto line = static_cast<long long>(previous.line);
    if (entry_shown == 0) {
      ORVO_PROBLEM(report_, label_, number,
                   "continuation for %d only follows %s of every year (line "
                   "%lld): in the other years orvo shows the entry without it",
                   shown, WithArticle(previous.kind).c_str(), line);
    } else if (shown == 0) {
      ORVO_PROBLEM(report_, label_, number,
                   "continuation of every year follows a reminder for %d "
                   "only (line %lld): in the other years orvo joins it to "
                   "whatever it stored last",
                   entry_shown, line);
    } else {
      ORVO_PROBLEM(report_, label_, number,
                   "continuation for %d follows a reminder for %d (line "
                   "%lld): orvo never shows the two together, and in %d it "
                   "joins whatever it stored last",
                   shown, entry_shown, line, shown);
    }
  } else if (kind != previous.kind) {
    ORVO_PROBLEM(report_, label_, number,
                 "continuation of kind %c follows %s (line %lld): the "
                 "joined entry becomes %s",
                 kind, WithArticle(previous.kind).c_str(),
                 static_cast<long long>(previous.line),
                 WithArticle(kind).c_str());
  } else if (year != previous.year) {
    ORVO_PROBLEM(report_, label_, number,
                 "continuation with the year %d follows an entry of %d "
                 "(line %lld): the joined %s takes the year %d",
                 year, previous.year, static_cast<long long>(previous.line),
                 GroupName(kind), year);
  }
}

std::size_t ReadFromFile(void* file, char* buffer, std::size_t size) {
  auto* f = static_cast<ReadOnlyFile*>(file);
  const std::size_t n = f->Read(buffer, size);
  return n == 0 && f->ReadError() != 0 ? LineReader::kReadFailed : n;
}

// The month a file of this name is read in, 0 for every month or none.
std::int32_t FileMonth(std::string_view name) {
  const std::int32_t months = MonthsReadIn(name);
  return months >= 1 && months <= 12 ? months : 0;
}

std::string LastPart(const std::string& path) {
  // "Q:NAME" is NAME in the current folder of drive Q.
  const char* separators = kHostPathStyle.has_drives ? "\\/:" : "/";
  const std::size_t cut = path.find_last_of(separators);
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

// Lower-case spellings of months that orvo does not read as such: English
// names in full or in four letters, and the usual short forms of German and
// French calendars. Indexed by nothing: each row names its month.
struct MonthSpelling {
  const char* text;
  std::int32_t month;
};
constexpr MonthSpelling kOtherMonthSpellings[] = {
    {"sept", 9}, {"janv", 1}, {"fevr", 2}, {"mrz", 3},  {"maer", 3},
    {"mae", 3},  {"avr", 4},  {"mai", 5},  {"juin", 6}, {"juni", 6},
    {"juil", 7}, {"juli", 7}, {"aou", 8},  {"okt", 10}, {"dez", 12},
};

}  // namespace

std::int32_t MonthsReadIn(std::string_view name) {
  std::int32_t count = 0;
  std::int32_t last = 0;
  for (std::int32_t month = 1; month <= 12; ++month) {
    if (IsDatabaseFileName(name, month)) {
      ++count;
      last = month;
    }
  }
  return count == 12 ? kEveryMonth : count == 1 ? last : 0;
}

bool IsLeftoverName(std::string_view name) {
  if (!name.empty() && (name.back() == '~' || name.back() == '#')) {
    return true;  // Emacs's backups and auto-saves, and many editors' after it
  }
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) {
    return false;
  }
  // Only beside a name orvo reads: what an editor or a package tool keeps
  // of such a file (Vim's swap files add a dot before it).
  std::string_view kept = name.substr(0, dot);
  if (kept.size() > 1 && kept.front() == '.') {
    kept.remove_prefix(1);
  }
  if (MonthsReadIn(kept) == 0) {
    return false;
  }
  const std::string extension = AsciiStrToLower(name.substr(dot + 1));
  for (const char* leftover : {"bak", "orig", "rej", "swp", "swo", "swx",
                               "dpkg-old", "dpkg-new", "dpkg-dist",
                               "ucf-old", "ucf-dist"}) {
    if (extension == leftover) {
      return true;
    }
  }
  return false;
}

std::string NearMissReason(std::string_view name) {
  if (MonthsReadIn(name) != 0) {
    return std::string();
  }
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) {
    return std::string();
  }
  // The extensions orvo reads, without their dot, in lower case.
  std::vector<std::string> wanted = {"all", "own"};
  for (const char* month : MonthNames) {
    wanted.push_back(AsciiStrToLower(std::string_view(month, 3)));
  }
  const std::string extension = AsciiStrToLower(name.substr(dot + 1));
  const auto upper = [](std::string_view text) {
    std::string out(text);
    for (char& c : out) {
      if (c >= 'a' && c <= 'z') {
        c = static_cast<char>(c - 'a' + 'A');
      }
    }
    return out;
  };
  if (dot == 0) {
    for (const std::string& w : wanted) {
      if (extension == w) {
        return "a name that begins with its dot has no base name: orvo "
               "passes it over";
      }
    }
    return std::string();
  }
  // An extension that orvo reads, but not at the last dot.
  std::string_view before = name.substr(0, dot);
  for (std::size_t inner = before.rfind('.');
       inner != std::string_view::npos && inner > 0;
       inner = before.rfind('.')) {
    const std::string part = AsciiStrToLower(before.substr(inner + 1));
    for (const std::string& w : wanted) {
      if (part == w) {
        return "orvo takes the extension from the last dot (." +
               std::string(name.substr(dot + 1)) +
               "), so the ." + upper(w) + " before it does not count";
      }
    }
    before = before.substr(0, inner);
  }
  for (const MonthSpelling& spelling : kOtherMonthSpellings) {
    if (extension == spelling.text) {
      return "orvo knows a monthly file by the first three letters of the "
             "English month: ." +
             upper(wanted[static_cast<std::size_t>(spelling.month + 1)]);
    }
  }
  for (const std::string& w : wanted) {
    if (extension.size() > w.size() && extension.compare(0, w.size(), w) == 0) {
      return "extension of " + std::to_string(extension.size()) +
             " letters: orvo reads ." + upper(w) + " only";
    }
  }
  std::string shorter;
  for (const std::string& w : wanted) {
    if (extension.size() == 2 && w.compare(0, 2, extension) == 0) {
      shorter += shorter.empty() ? "." : " or .";
      shorter += upper(w);
    }
  }
  if (!shorter.empty()) {
    return "extension of 2 letters: orvo reads " + shorter;
  }
  if (extension.size() == 3) {
    for (const std::string& w : wanted) {
      for (std::size_t i = 0; i + 1 < 3; ++i) {
        std::string swapped = extension;
        std::swap(swapped[i], swapped[i + 1]);
        if (swapped == w && extension != w) {
          return "letters swapped? orvo reads ." + upper(w);
        }
      }
    }
  }
  return std::string();
}

bool CheckDatabaseFile(const std::string& path, std::string_view label,
                       std::int32_t file_month, CheckReport& report,
                       std::int32_t folder_year) {
  ReadOnlyFile file;
  if (!file.Open(path.c_str())) {
    return false;
  }
  ++report.files;
  std::vector<char> buffer(std::size_t{1} << 16);
  LineReader reader(std::span<char>(buffer), &ReadFromFile, &file);
  LineJudge judge(label, file_month, folder_year, report);
  PhysicalLine physical;
  std::int64_t number = 0;
  RawLine piece;
  while (reader.Next(piece)) {
    const std::size_t column_base = physical.length;
    if (physical.pieces == 0) {
      physical.first.assign(piece.chars, piece.size);
      physical.first_line_feed = piece.line_feed;
    } else if (IsEntryPiece(piece)) {
      physical.later_piece_is_entry = true;
    }
    ++physical.pieces;
    for (std::size_t i = 0; i < piece.size; ++i) {
      const auto c = static_cast<unsigned char>(piece.chars[i]);
      if (c != ' ' && c != '\t' && c != '\r') {
        physical.blank = false;
      }
      if (c == 0 && physical.nul_column == 0) {
        physical.nul_column = column_base + i + 1;
      }
    }
    ScanText(physical, piece.chars, piece.size, column_base,
             !piece.line_feed && piece.size >= kMaxLineLength);
    physical.length += piece.length();
    // A piece shorter than the reader's limit that has no line feed is the
    // end of the file.
    if (piece.line_feed || piece.size < kMaxLineLength) {
      ScanText(physical, nullptr, 0, physical.length, false);
      judge.Judge(physical, ++number);
      physical = PhysicalLine();
    }
  }
  if (physical.pieces > 0 && !reader.Failed()) {
    ScanText(physical, nullptr, 0, physical.length, false);
    judge.Judge(physical, ++number);
  }
  report.lines += number;
  if (reader.Failed()) {
    // The lines before the failure were judged; the rest is not known.
    std::fprintf(stderr, "orvo-check: error reading %s: %s\n",
                 Visible(path).c_str(), std::strerror(file.ReadError()));
    ++report.unreadable;
  }
  return true;
}

namespace {

// The year a folder of this name holds the dates of (orvo-import --years
// names them by four digits), or 0 for another name.
std::int32_t YearOfFolder(std::string_view name) {
  if (name.size() != 4 || name[0] == '0' ||
      !std::all_of(name.begin(), name.end(), IsAsciiDigit)) {
    return 0;
  }
  return std::stoi(std::string(name));
}

// The name of the folder a path names, trailing separators left out.
std::string FolderName(std::string path) {
  const char* separators = kHostPathStyle.has_drives ? "\\/" : "/";
  while (path.size() > 1 && std::strchr(separators, path.back()) != nullptr) {
    path.pop_back();
  }
  return LastPart(path);
}

// The year folders of a library, and the folders named by digits that are
// none (0999, 999, 10000), each in order.
struct YearListing {
  std::vector<std::int32_t> years;
  std::vector<std::string> others;
};

YearListing YearFolders(const std::string& path) {
  YearListing found;
  std::error_code error;
  std::filesystem::directory_iterator listing(HostPath(path), error);
  for (; !error && listing != std::filesystem::directory_iterator();
       listing.increment(error)) {
    const std::string name = NameOf(listing->path().filename());
    if (!std::all_of(name.begin(), name.end(), IsAsciiDigit)) {
      continue;
    }
    if (std::error_code ignored; !listing->is_directory(ignored)) {
      continue;
    }
    if (const std::int32_t year = YearOfFolder(name); year != 0) {
      found.years.push_back(year);
    } else {
      found.others.push_back(name);
    }
  }
  std::sort(found.years.begin(), found.years.end());
  std::sort(found.others.begin(), found.others.end());
  return found;
}

// The names of the databases in a folder.
std::set<std::string> DatabaseFiles(const std::string& folder) {
  std::set<std::string> names;
  std::error_code error;
  std::filesystem::directory_iterator listing(HostPath(folder), error);
  for (; !error && listing != std::filesystem::directory_iterator();
       listing.increment(error)) {
    const std::string name = NameOf(listing->path().filename());
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0 && MonthsReadIn(name) != 0) {
      names.insert(name);
    }
  }
  return names;
}

// The import a database file belongs to: HISTORY of HISTORY.JAN.
std::string ImportName(const std::string& file) {
  return file.substr(0, file.rfind('.'));
}

void CheckHostPath(const std::string& path, CheckReport& report);

// Each year folder is checked like any library. orvo reads one only when
// it is named, so a year without its folder, or without the files that
// other years have, loses Easter and the other dates that move without a
// word: said in a note.
void CheckYearFolders(const std::string& directory,
                      const std::vector<std::int32_t>& years,
                      CheckReport& report) {
  if (years.empty()) {
    return;
  }
  const std::int32_t today = report.today_year;
  std::set<std::string> elsewhere;  // the files of the other years' folders
  for (const std::int32_t year : years) {
    const std::string folder = directory + std::to_string(year);
    ORVO_DETAIL(report, folder, 0, "a year folder, read with -LIB=%s%c",
                Visible(folder).c_str(), kHostPathStyle.separator);
    CheckHostPath(folder, report);
    if (year != today) {
      const std::set<std::string> files = DatabaseFiles(folder);
      elsewhere.insert(files.begin(), files.end());
    }
  }
  if (today == 0) {
    return;
  }
  const std::string folder = directory + std::to_string(today);
  if (!std::binary_search(years.begin(), years.end(), today)) {
    if (years.size() == 1) {
      ORVO_NOTE(report, folder, 0,
                "missing: the only year folder here is %d, so the dates that "
                "move (Easter, Sunday rules, ...) do not show in %d; "
                "orvo-import --years writes them",
                years.front(), today);
    } else {
      ORVO_NOTE(report, folder, 0,
                "missing: the year folders here run from %d to %d, so the "
                "dates that move (Easter, Sunday rules, ...) do not show in "
                "%d; orvo-import --years writes them",
                years.front(), years.back(), today);
    }
    return;
  }
  const std::set<std::string> present = DatabaseFiles(folder);
  std::set<std::string> present_imports;
  for (const std::string& file : present) {
    present_imports.insert(ImportName(file));
  }
  std::set<std::string> imports;
  for (const std::string& file : elsewhere) {
    imports.insert(ImportName(file));
  }
  for (const std::string& name : imports) {
    if (present_imports.count(name) == 0) {
      ORVO_NOTE(report, folder, 0,
                "no %s files: %s was imported for other years only, so its "
                "dates that move do not show in %d; orvo-import --years "
                "writes them",
                Visible(name).c_str(), Visible(name).c_str(), today);
    }
  }
  // An import writes each of its files into every year folder, most of them
  // with no line in some years: one that is gone was removed or lost.
  for (const std::string& file : elsewhere) {
    const std::string name = ImportName(file);
    if (present.count(file) != 0 || present_imports.count(name) == 0) {
      continue;
    }
    const std::int32_t month = FileMonth(file);
    ORVO_NOTE(report, folder + kHostPathStyle.separator + file, 0,
              "missing, though other year folders have it: the dates of %s "
              "that move do not show in %s%s%d; orvo-import --years writes it",
              Visible(name).c_str(), month != 0 ? MonthName(month) : "",
              month != 0 ? " " : "", today);
  }
}

void CheckHostPath(const std::string& path, CheckReport& report) {
  std::error_code error;
  // A path that ends in a separator or a drive ("Q:") names a folder, even
  // where the C library's stat fails on it (a bare "Q:").
  const bool is_directory =
      LastPart(path).empty() ||
      std::filesystem::is_directory(HostPath(path), error);
  if (!is_directory) {
    const std::string name = LastPart(path);
    const std::int32_t months = MonthsReadIn(name);
    const std::int32_t folder_year =
        YearOfFolder(FolderName(path.substr(0, path.size() - name.size())));
    if (!CheckDatabaseFile(path, path, FileMonth(name), report, folder_year)) {
      std::fprintf(stderr, "orvo-check: cannot read %s\n",
                   Visible(path).c_str());
      ++report.unreadable;
      return;
    }
    if (months == 0) {
      const std::string reason = NearMissReason(name);
      ORVO_PROBLEM(report, path, 0,
                   "orvo reads no file of this name from a library%s%s",
                   reason.empty() ? " (.ALL, .OWN or a month's three letters)"
                                  : ": ",
                   reason.c_str());
    }
    return;
  }
  // List the folder the way orvo lists it for -LIB=path/.
  std::string directory = path;
  if (!LastPart(directory).empty()) {
    directory += kHostPathStyle.separator;
  }
  const std::string pattern = SearchPattern(directory);
  std::vector<std::string> names;
  DirScan scan;
  const bool found = scan.First(pattern.c_str());
  if (found) {
    do {
      names.emplace_back(scan.Name());
    } while (scan.Next());
  }
  const int listing_error = scan.Error();
  if (listing_error != 0) {
    // The names listed before the failure are judged: orvo reads those
    // files, and only those.
    std::fprintf(stderr, "orvo-check: error listing %s: %s\n",
                 Visible(path).c_str(), std::strerror(listing_error));
    ++report.unreadable;
  } else if (!found) {
    if (!std::filesystem::exists(HostPath(path), error)) {
      std::fprintf(stderr, "orvo-check: cannot read %s\n",
                   Visible(path).c_str());
      ++report.unreadable;
      return;
    }
    if (std::filesystem::directory_iterator listing(HostPath(path), error);
        error) {
      // The folder is there, but may not be listed: orvo would find nothing
      // in it either.
      std::fprintf(stderr, "orvo-check: cannot list folder %s: %s\n",
                   Visible(path).c_str(), error.message().c_str());
      ++report.unreadable;
      return;
    }
  }
  ++report.folders;
  std::sort(names.begin(), names.end());
  const std::int32_t folder_year = YearOfFolder(FolderName(path));
  std::int32_t databases = 0;
  for (const std::string& name : names) {
    const std::string full = directory + name;
    const std::int32_t months = MonthsReadIn(name);
    if (months == 0) {
      if (IsLeftoverName(name)) {
        ORVO_DETAIL(report, full, 0,
                    "not read: a backup or an editor's file, as orvo means");
      } else if (const std::string reason = NearMissReason(name);
                 !reason.empty()) {
        ORVO_PROBLEM(report, full, 0, "not read: %s", reason.c_str());
      } else if (name != "." && name != "..") {
        ORVO_DETAIL(report, full, 0, "not read");
      }
      continue;
    }
    ++databases;
    if (ReadOnlyFile probe; !probe.Open(full.c_str())) {
      ORVO_PROBLEM(report, full, 0,
                   "orvo cannot open it as a file, and ends the run with "
                   "\"unable to open\" when it comes to it");
      continue;
    }
    if (months == kEveryMonth) {
      ORVO_DETAIL(report, full, 0, "read every day");
    } else {
      ORVO_DETAIL(report, full, 0, "read in %s only", MonthName(months));
    }
    if (!CheckDatabaseFile(full, full, FileMonth(name), report, folder_year)) {
      std::fprintf(stderr, "orvo-check: cannot read %s\n",
                   Visible(full).c_str());
      ++report.unreadable;
    }
  }
  const YearListing years = YearFolders(path);
  if (databases == 0 && listing_error == 0 && years.years.empty()) {
    ORVO_PROBLEM(report, path, 0,
                 "no file here has a name that orvo reads (.ALL, .OWN or a "
                 "month's three letters)");
  }
  for (const std::string& name : years.others) {
    ORVO_NOTE(report, directory + name, 0,
              "not a year folder (those are named by four digits, 1000 to "
              "9999): its files are not checked");
  }
  CheckYearFolders(directory, years.years, report);
}

}  // namespace

void CheckPath(const std::string& path, CheckReport& report) {
  if (!kHostPathStyle.has_drives) {
    CheckHostPath(path, report);
    return;
  }
  // Windows takes '/' for '\', and so does orvo there: the path is reported
  // and listed in one notation, whichever the user typed.
  std::string windows_path = path;
  std::replace(windows_path.begin(), windows_path.end(), '/',
               kHostPathStyle.separator);
  CheckHostPath(windows_path, report);
}

}  // namespace orvo
