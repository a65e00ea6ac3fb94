#include "import/contacts_input.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ical/ical_module.h"
#include "ical/ical_reader.h"
#include "text/ascii.h"
#include "text/utf8.h"
#include "vcard/vcard_reader.h"

namespace orvo {

namespace {

// Blanks and the CR of a CR LF line end, which a split at LF leaves behind.
bool IsBlankOrCr(char c) { return IsAsciiBlank(c) || c == '\r'; }

std::string_view StripBlanksAndCr(std::string_view text) {
  while (!text.empty() && IsBlankOrCr(text.front())) {
    text.remove_prefix(1);
  }
  while (!text.empty() && IsBlankOrCr(text.back())) {
    text.remove_suffix(1);
  }
  return text;
}

// The components that begin an iCalendar file: the calendar, or one of
// its components without it, as programs copy a single event out.
bool IsICalendarComponent(std::string_view name) {
  for (std::string_view component : {"VCALENDAR", "VEVENT", "VTODO", "VJOURNAL",
                                     "VALARM", "VTIMEZONE", "VFREEBUSY"}) {
    if (EqualsIgnoringCase(name, component)) {
      return true;
    }
  }
  return false;
}

// The first line that is not blank, after a UTF-8 byte order mark, is
// BEGIN: with one of those components in any letter case.
bool LooksLikeICalendar(std::string_view data) {
  data = SkipByteOrderMark(data);
  while (!data.empty()) {
    std::size_t end = data.find('\n');
    std::string_view line = StripBlanksAndCr(data.substr(0, end));
    if (!line.empty()) {
      std::size_t colon = line.find(':');
      return colon != std::string_view::npos &&
             EqualsIgnoringCase(StripBlanksAndCr(line.substr(0, colon)),
                                "BEGIN") &&
             IsICalendarComponent(StripBlanksAndCr(line.substr(colon + 1)));
    }
    if (end == std::string_view::npos) {
      break;
    }
    data.remove_prefix(end + 1);
  }
  return false;
}

std::string Quoted(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out.push_back('"');
  out.append(text);
  out.push_back('"');
  return out;
}

// Skips that say something is wrong with the file, not that an event has
// no date to write: told as messages.
bool IsProblem(std::string_view reason) {
  return reason == "unreadable date or rule" || reason == "event not ended" ||
         reason == "event without a start" ||
         reason == "rule libical follows wrongly";
}

std::string CardName(const std::string& card) {
  return card.empty() ? "a card without a name" : "card " + Quoted(card);
}

// A message about a line of the input, and the reason of its skip when it
// tells one.
struct Told {
  ImportSource at;
  std::string message;
  std::string skip_reason;  // empty for a message that skips nothing
};

void Tell(std::vector<Told>& told, ContactsSink& sink) {
  std::stable_sort(told.begin(), told.end(), [](const Told& a, const Told& b) {
    return a.at.line < b.at.line;
  });
  for (const Told& one : told) {
    sink.Message(one.at, one.message);
    if (!one.skip_reason.empty()) {
      sink.Skip({one.at, one.skip_reason, 1, true});
    }
  }
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

}  // namespace

std::string ConvertWideText(std::string& data) {
  const std::string_view bytes = data;
  if (bytes.substr(0, 4) == std::string_view("\xFF\xFE\0\0", 4) ||
      bytes.substr(0, 4) == std::string_view("\0\0\xFE\xFF", 4)) {
    return "UTF-32 text; orvo-import reads UTF-8 (and UTF-16)";
  }
  bool big_endian = false;
  if (bytes.substr(0, 2) == "\xFE\xFF") {
    big_endian = true;
  } else if (bytes.substr(0, 2) != "\xFF\xFE") {
    // No mark: a first line with NULs, the first of its two bytes NUL
    // (big-endian) or the second (little-endian).
    const std::string_view first = bytes.substr(0, bytes.find('\n'));
    if (bytes.size() < 2 || first.find('\0') == std::string_view::npos ||
        (bytes[0] == '\0') == (bytes[1] == '\0')) {
      return {};
    }
    big_endian = bytes[0] == '\0';
  }
  std::string out;
  out.reserve(bytes.size());
  const auto unit = [&](std::size_t i) {
    const auto hi = static_cast<unsigned char>(bytes[big_endian ? i : i + 1]);
    const auto lo = static_cast<unsigned char>(bytes[big_endian ? i + 1 : i]);
    return static_cast<char32_t>((hi << 8) | lo);
  };
  std::size_t i = 0;
  for (; i + 1 < bytes.size(); i += 2) {
    char32_t c = unit(i);
    if (c >= 0xD800 && c <= 0xDBFF && i + 3 < bytes.size() &&
        unit(i + 2) >= 0xDC00 && unit(i + 2) <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (unit(i + 2) - 0xDC00);
      i += 2;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    AppendUtf8(out, c);
  }
  if (i < bytes.size()) {
    AppendUtf8(out, 0xFFFD);  // an odd byte at the end
  }
  data = std::move(out);
  return {};
}

InputFormat FormatOf(std::string_view data) {
  if (LooksLikeVcard(data)) {
    return InputFormat::kVcard;
  }
  if (LooksLikeICalendar(data)) {
    return InputFormat::kICalendar;
  }
  return InputFormat::kBsdCalendar;
}

void ImportVcards(std::string_view data, const std::string& file,
                  ContactsSink& sink) {
  VcardResult result = ReadVcards(data, file);
  for (ImportEntry& entry : result.entries) {
    sink.Entry(std::move(entry));
  }
  // Skips and notes told in the order of their lines.
  std::vector<Told> told;
  for (const VcardSkip& skip : result.skips) {
    if (skip.reason == kOutsideCard) {
      // Counted, and shown with its line under -v: a blank-free line
      // between cards is more often an export's noise than a lost date.
      sink.Skip({skip.source, skip.reason, 1, false});
      continue;
    }
    // "a card without a name: card without a name" says it twice.
    const bool unnamed =
        skip.card.empty() && skip.reason == "card without a name";
    told.push_back({skip.source,
                    CardName(skip.card) + ": " +
                        (unnamed ? std::string() : skip.reason + " ") +
                        Quoted(skip.value) + ", skipped",
                    skip.reason});
  }
  for (const VcardNote& note : result.notes) {
    told.push_back(
        {note.source, CardName(note.card) + ": " + note.message, {}});
  }
  Tell(told, sink);
}

bool ImportICalendar(std::string_view data, const std::string& file,
                     CalendarSpan span, ContactsSink& sink,
                     std::string& error) {
  ReadICalendarFunction read = LoadICalendarReader(error);
  if (read == nullptr) {
    return false;
  }
  CalendarResult result;
  read(data, file, span, result);
  for (ImportEntry& entry : result.entries) {
    if (entry.time) {
      char at[8];
      std::snprintf(at, sizeof at, "%02d:%02d ",
                    static_cast<int>(entry.time->hour),
                    static_cast<int>(entry.time->minute));
      entry.text = at + entry.text;
    }
    sink.Entry(std::move(entry));
  }
  std::vector<Told> told;
  for (const CalendarSkip& skip : result.skips) {
    if (!IsProblem(skip.reason)) {
      sink.Skip({skip.source, skip.reason, 1, false});
      continue;
    }
    // An event without a summary is named as its lines would be, not by
    // a second reason beside the one it is skipped for.
    std::string event = skip.event.empty() ? "event (no title)"
                                           : "event " + Quoted(skip.event);
    told.push_back({skip.source,
                    event + ": " + skip.reason +
                        (skip.detail.empty() ? "" : " (" + skip.detail + ")") +
                        ", skipped",
                    skip.reason});
  }
  for (const CalendarNote& note : result.notes) {
    told.push_back({note.source, note.message, {}});
  }
  Tell(told, sink);
  return true;
}

}  // namespace orvo
