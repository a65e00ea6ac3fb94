#include "ahead/span_reading.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "dates/gregorian.h"
#include "events/database.h"
#include "events/discovery.h"
#include "events/entry_fields.h"
#include "events/line_reader.h"
#include "files/host_names.h"

namespace orvo {

void SpanReading::Want(std::int32_t month, std::int32_t day) {
  if (month >= 1 && month <= 12 && day >= 1 && day <= 31) {
    wanted_[KeyOf(month, day)] = true;
  }
}

void SpanReading::Forget(std::int32_t month, std::int32_t day) {
  if (month < 1 || month > 12 || day < 1 || day > 31) {
    return;
  }
  wanted_[KeyOf(month, day)] = false;
  for (auto& [path, library] : libraries_) {
    for (File& file : library.files) {
      const std::unique_ptr<std::string[]>& days =
          file.months[static_cast<std::size_t>(month - 1)];
      if (days) {
        std::string().swap(days[static_cast<std::size_t>(day)]);
      }
    }
  }
}

bool SpanReading::IsFolder(const std::string& path) {
  const auto known = folders_.find(path);
  if (known != folders_.end()) {
    return known->second;
  }
  std::error_code error;
  const bool folder = std::filesystem::is_directory(HostPath(path), error);
  folders_.emplace(path, folder);
  return folder;
}

void SpanReading::Keep(void* context, const RawLine& raw) {
  auto& self = *static_cast<SpanReading*>(context);
  // The date fields stand within the first 13 characters, which every
  // entry line has; a NUL among them is judged by EntryText below.
  if (raw.length() < kMinEntryLength) {
    return;
  }
  const std::int32_t month = ReadField(raw.chars + kMonthAt, kMonthWidth);
  const std::int32_t day = ReadField(raw.chars + kDayAt, kDayWidth);
  if (month < 1 || month > 12 || day < 1 || day > 31 ||
      !self.keep_[KeyOf(month, day)]) {
    return;
  }
  char text[kEntryTextSize];
  const std::size_t size = EntryText(raw, text);
  if (size == 0) {
    return;
  }
  std::unique_ptr<std::string[]>& days =
      self.reading_->months[static_cast<std::size_t>(month - 1)];
  if (!days) {
    days = std::make_unique<std::string[]>(kDayKeys);
  }
  days[static_cast<std::size_t>(day)].append(text, size + 1);
}

void SpanReading::Read(File& file) {
  file.read = true;
  // The days this file is read for: those wanted in the months it belongs
  // to. A sieve for one month or one day where they are all one.
  bool keep[kKeys] = {};
  std::int32_t month_seen = 0;
  std::int32_t day_seen = 0;
  bool one_month = true;
  bool one_day = true;
  for (std::int32_t month = 1; month <= 12; ++month) {
    if (!file.listed.months[month - 1]) {
      continue;
    }
    for (std::int32_t day = 1; day <= 31; ++day) {
      if (!wanted_[KeyOf(month, day)]) {
        continue;
      }
      keep[KeyOf(month, day)] = true;
      one_month = one_month && (month_seen == 0 || month_seen == month);
      one_day = one_day && (day_seen == 0 || day_seen == day);
      month_seen = month;
      day_seen = day;
    }
  }
  if (month_seen == 0) {
    return;  // no day wanted in its months: nothing of it is asked for
  }
  const FieldSieve any{FieldSieve::Test::kAny, '\0', '\0'};
  const LineSieve sieve{one_month ? SieveForField(month_seen) : any,
                        one_day ? SieveForField(day_seen) : any};
  keep_ = keep;
  reading_ = &file;
  SieveDatabase(file.listed.path.c_str(), sieve, &Keep, this);
  keep_ = nullptr;
  reading_ = nullptr;
}

void SpanReading::Search(const std::string& path, const SearchDay& day) {
  if (day.month < 1 || day.month > 12 || day.day < 1 || day.day > 31 ||
      !wanted_[KeyOf(day.month, day.day)]) {
    SearchLibrary(path.c_str(), day);
    return;
  }
  auto found = libraries_.find(path);
  if (found == libraries_.end()) {
    Library library;
    for (LibraryFile& listed : ListLibrary(path.c_str())) {
      library.files.push_back(File{std::move(listed), false, {}});
    }
    found = libraries_.emplace(path, std::move(library)).first;
  }
  // What SearchDatabase passes over without reading.
  if (IsValidDate(day.year, day.month, day.day) == 0 ||
      (!day.birthdays && !day.events && !day.reminders)) {
    return;
  }
  for (File& file : found->second.files) {
    if (!file.listed.months[day.month - 1]) {
      continue;
    }
    if (!file.read) {
      Read(file);
    }
    const std::unique_ptr<std::string[]>& days =
        file.months[static_cast<std::size_t>(day.month - 1)];
    if (!days) {
      continue;  // nothing kept of the month
    }
    const std::string& lines = days[static_cast<std::size_t>(day.day)];
    for (std::size_t at = 0; at < lines.size();) {
      const char* text = lines.data() + at;
      MatchEventLine(text, text + kTextAt, text[kMarkerAt], day);
      at += std::strlen(text) + 1;
    }
  }
}

}  // namespace orvo
