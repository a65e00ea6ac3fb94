// Feeds arbitrary bytes as an event database file to SearchDatabase, with a
// fixed date (Wednesday 20 July) and every library flag on, and compares what
// was stored with a plain reading written here from the format's rules: the
// file in text mode (CR LF read as LF), lines of at most 511 characters, a
// NUL ending a line early, the field rules, a reminder's year, continuations
// joined to the record stored last. Every record's year, group and text must
// be the reference's, byte for byte, and EventCount the number of records.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "events/database.h"
#include "fuzz/fuzz_support.h"
#include "lls/lls.h"
#include "lls/lls_testing.h"
#include "settings/settings.h"
#include "settings/settings_testing.h"

namespace orvo::fuzzing {
namespace {

constexpr std::int32_t kYear = 1999;
constexpr std::int32_t kMonth = 7;
constexpr std::int32_t kDay = 20;
constexpr std::int32_t kWeekday = 3;

struct Entry {
  std::int32_t year;
  std::int32_t kind;
  std::string text;
  bool joined = false;  // reference only: a continuation was added
};

// A numeric field from its own characters only.
std::int32_t FieldValue(std::string_view field) {
  std::size_t i = 0;
  while (i < field.size() && (field[i] == ' ' || field[i] == '\t')) {
    ++i;
  }
  std::int32_t sign = 1;
  if (i < field.size() && (field[i] == '+' || field[i] == '-')) {
    sign = field[i] == '-' ? -1 : 1;
    ++i;
  }
  std::int32_t value = 0;
  for (; i < field.size() && field[i] >= '0' && field[i] <= '9'; ++i) {
    value = value * 10 + (field[i] - '0');
  }
  return sign * value;
}

// The file as text mode reads it: a CR right before an LF is part of the
// line end.
std::string TextModeBytes(std::string_view bytes) {
  std::string text;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (!(bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')) {
      text += bytes[i];
    }
  }
  return text;
}

std::vector<Entry> ReferenceReading(const std::string& text) {
  std::vector<Entry> entries;
  std::size_t at = 0;
  while (at < text.size()) {
    // What fgets into 512 bytes takes: up to and including a line feed, at
    // most 511 characters.
    std::size_t end = at;
    while (end < text.size() && end - at < 511) {
      if (text[end++] == '\n') {
        break;
      }
    }
    std::string_view line(text.data() + at, end - at);
    at = end;
    line = line.substr(0, line.find('\0'));  // strlen's view of the buffer
    if (line.size() < 13 || line[0] == '*') {
      continue;
    }
    std::int32_t kind = 0;
    if (line[0] == 'B') {
      kind = 3;
    } else if (line[0] == 'S') {
      kind = 1;
    } else if (line[0] == 'R') {
      kind = 2;
    } else {
      continue;
    }
    const char marker = line[9];
    const std::int32_t weekday =
        marker >= '1' && marker <= '9' ? marker - '0' : 0;
    if ((weekday != 0 && weekday != kWeekday) ||
        FieldValue(line.substr(1, 2)) != kMonth ||
        FieldValue(line.substr(3, 2)) != kDay) {
      continue;
    }
    std::int32_t year = FieldValue(line.substr(5, 4));
    if (kind == 2) {
      // A reminder falls in the year it names, or every year for 0; it is
      // stored without a year.
      if (year != 0 && year != kYear) {
        continue;
      }
      year = 0;
    }
    const std::string_view entry_text = line.substr(10);
    if (marker == 'C' && !entries.empty()) {
      entries.back().year = year;
      entries.back().kind = kind;
      entries.back().text.append(entry_text);
      entries.back().joined = true;
    } else {
      entries.push_back({year, kind, std::string(entry_text)});
    }
  }
  return entries;
}

std::vector<Entry> StoredEntries() {
  std::vector<Entry> out;
  if (ListFirst(EventList) == 0) {
    return out;
  }
  do {
    EventRecord record;
    ListGet(EventList, &record);
    out.push_back({record.year, record.kind, record.text});
  } while (ListNext(EventList) == 1);
  return out;
}

}  // namespace
}  // namespace orvo::fuzzing

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  using namespace orvo;
  using namespace orvo::fuzzing;
  static const std::string path = ScratchDirectory() + "/FUZZ.ALL";
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // Large files are read differently (in blocks of 64 KiB, or mapped in
  // windows of 2 MiB): a first byte of 0xFE or 0xFD puts comment lines in
  // front of the rest, so that a block or a window boundary falls within
  // its first 256 bytes.
  std::string padded;
  if (size >= 2 && (data[0] == 0xFE || data[0] == 0xFD)) {
    const std::size_t boundary = data[0] == 0xFE ? std::size_t{64} << 10
                                                 : std::size_t{2} << 20;
    const std::size_t lines = boundary / 32 - 1 - data[1] % 8;
    padded.reserve(boundary + size);
    for (std::size_t i = 0; i < lines; ++i) {
      padded.append("* a comment line of 32 bytes...\n");
    }
    padded.append(bytes.substr(2));
    bytes = padded;
  }
  {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    Check(file != nullptr, "cannot write the database file");
    Check(std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size(),
          "short write");
    std::fclose(file);
  }

  ResetSettingsForTesting();
  ResetListsForTesting();
  ListInit(2);
  EventList = ListCreate(static_cast<std::int32_t>(sizeof(EventRecord)));
  Settings.Year = kYear;
  Settings.Month = kMonth;
  Settings.Day = kDay;
  Settings.Weekday = kWeekday;

  SearchDatabase(path.c_str());

  const std::vector<Entry> stored = StoredEntries();
  const std::string text_mode = TextModeBytes(bytes);
  const std::vector<Entry> expected = ReferenceReading(text_mode);
  Check(EventCount == static_cast<std::int32_t>(stored.size()),
        "EventCount differs from the number of records");
  Check(stored.size() == expected.size(), "number of records");
  for (std::size_t i = 0; i < stored.size(); ++i) {
    Check(stored[i].year == expected[i].year, "year");
    Check(stored[i].kind == expected[i].kind, "kind");
    Check(stored[i].text == expected[i].text, "text differs from the line's");
    Check(expected[i].joined ||
              text_mode.find(stored[i].text) != std::string::npos,
          "text is not part of the file");
  }

  FreeStoredTexts();
  ResetListsForTesting();
  return 0;
}
