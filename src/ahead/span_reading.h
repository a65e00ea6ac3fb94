// The database files of orvo-ahead's libraries, each read once for a whole
// span of days instead of once a day: a file is read when a day first needs
// it, keeping every line whose date fields name one of the days the span
// will ask for; each day's search then judges those lines as SearchLibrary
// judges a file's lines, in the same order and into EventList, so that a
// day holds exactly what searching it on its own gives.
#ifndef ORVO_AHEAD_SPAN_READING_H_
#define ORVO_AHEAD_SPAN_READING_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "events/database.h"
#include "events/discovery.h"

namespace orvo {

class SpanReading {
 public:
  SpanReading() = default;
  SpanReading(const SpanReading&) = delete;
  SpanReading& operator=(const SpanReading&) = delete;

  // A day of the month that searches will ask for (month 1..12, day
  // 1..31); call before the first search. A search for another day reads
  // its library on its own.
  void Want(std::int32_t month, std::int32_t day);

  // Stores in EventList what SearchLibrary(path, day) stores: the library
  // is listed at its first search, each of its files read at the first
  // search of a month that reads it.
  void Search(const std::string& path, const SearchDay& day);

  // Lets go of the lines kept for a day of the month, which no search asks
  // for any more; a later search for it reads its library on its own.
  void Forget(std::int32_t month, std::int32_t day);

  // Whether path is a folder, asked of the system once.
  bool IsFolder(const std::string& path);

 private:
  static constexpr std::size_t kDayKeys = 32;  // a month's days, by number
  static constexpr std::size_t kKeys = 13 * kDayKeys;
  static std::size_t KeyOf(std::int32_t month, std::int32_t day) {
    return static_cast<std::size_t>(month) * kDayKeys +
           static_cast<std::size_t>(day);
  }

  // One database file: the lines kept from its one reading, by the day
  // their fields name, each day's NUL-terminated one after the other in
  // the order of the file. Kept apart by day, a day's lines are read back
  // from one stretch of memory; the days of a month are had only for a
  // month that keeps a line, since a file mostly holds one month.
  struct File {
    LibraryFile listed;
    bool read = false;
    // By month (0 = January), its days by their number; null: none kept.
    std::array<std::unique_ptr<std::string[]>, 12> months;
  };
  struct Library {
    std::vector<File> files;
  };

  void Read(File& file);
  static void Keep(void* context, const RawLine& raw);

  bool wanted_[kKeys] = {};
  std::map<std::string, Library> libraries_;
  std::map<std::string, bool> folders_;
  const bool* keep_ = nullptr;  // the keys a reading keeps
  File* reading_ = nullptr;     // the file being read
};

}  // namespace orvo

#endif  // ORVO_AHEAD_SPAN_READING_H_
