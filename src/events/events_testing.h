// Helpers for the events tests, beside the shared temporary folder of
// testing/temp_dir.h: a fixture that starts each test as a new run starts
// (settings at their start values, a fresh event list) and frees the stored
// texts afterwards.
#ifndef ORVO_EVENTS_EVENTS_TESTING_H_
#define ORVO_EVENTS_EVENTS_TESTING_H_

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "events/database.h"
#include "lls/lls.h"
#include "lls/lls_testing.h"
#include "settings/settings.h"
#include "settings/settings_testing.h"
#include "testing/temp_dir.h"

namespace orvo::testing {

// Waits until a change made now would give a file a change time other than
// the one the file at path has. File times step with the clock tick of the
// kernel, so a change within the tick of the file's last one shows no new
// time; a test of what the times tell makes its changes after this.
inline void WaitForTheFileClock(const std::string& path) {
  struct stat file;
  ASSERT_EQ(stat(path.c_str(), &file), 0);
  const std::string probe = path + ".clock";
  for (int i = 0; i < 5000; ++i) {
    std::ofstream(probe) << i;
    struct stat now;
    ASSERT_EQ(stat(probe.c_str(), &now), 0);
    if (now.st_ctim.tv_sec != file.st_ctim.tv_sec ||
        now.st_ctim.tv_nsec != file.st_ctim.tv_nsec) {
      break;
    }
    usleep(1000);
  }
  std::remove(probe.c_str());
}

// What another program may do to a database while orvo reads it, and
// whether that leaves the bytes the file held at open in doubt.
struct FileChange {
  const char* what;
  void (*make)(const std::string& path);
  bool alters_what_was_there;
};

inline const std::vector<FileChange>& FileChanges() {
  static const std::vector<FileChange> changes = {
      {"lines for another day appended",
       [](const std::string& path) {
         std::ofstream(path, std::ios::binary | std::ios::app)
             << "S07211969 appended for another day\n"
             << "S07201969 appended for the day\n";
       },
       false},
      {"chmod to the same mode",
       [](const std::string& path) {
         struct stat info;
         ASSERT_EQ(stat(path.c_str(), &info), 0);
         ASSERT_EQ(chmod(path.c_str(), info.st_mode & 07777), 0);
       },
       false},
      {"a new hard link, as a backup tool makes",
       [](const std::string& path) {
         ASSERT_EQ(link(path.c_str(), (path + ".link").c_str()), 0);
       },
       false},
      {"the access time set (touch -a)",
       [](const std::string& path) {
         const timespec times[2] = {{1000000000, 0}, {0, UTIME_OMIT}};
         ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
       },
       false},
      {"rewritten in place, the same size",
       [](const std::string& path) {
         struct stat info;
         ASSERT_EQ(stat(path.c_str(), &info), 0);
         std::fstream(path, std::ios::binary | std::ios::in | std::ios::out)
             .seekp(0)
             .put('S');
         // The content time moves, even within one tick of the clock.
         const timespec times[2] = {
             {0, UTIME_OMIT}, {info.st_mtim.tv_sec + 1, info.st_mtim.tv_nsec}};
         ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
       },
       true},
      {"cut short by a byte",
       [](const std::string& path) {
         ASSERT_EQ(
             truncate(path.c_str(),
                      static_cast<off_t>(std::filesystem::file_size(path)) - 1),
             0);
       },
       true},
  };
  return changes;
}

// A stored record with its text copied out, for comparing whole lists.
struct Stored {
  std::int32_t year;
  std::int32_t kind;
  std::string text;
  bool operator==(const Stored&) const = default;
};

inline void PrintTo(const Stored& s, std::ostream* os) {
  *os << "{" << s.year << ", " << s.kind << ", \"";
  for (const char c : s.text) {
    if (c == '\n') {
      *os << "\\n";
    } else if (c == '\r') {
      *os << "\\r";
    } else {
      *os << c;
    }
  }
  *os << "\"}";
}

// Every record of EventList, first to last.
inline std::vector<Stored> StoredEvents() {
  std::vector<Stored> out;
  if (ListFirst(EventList) == 0) {
    return out;
  }
  do {
    EventRecord record;
    ListGet(EventList, &record);
    out.push_back({record.year, record.kind, record.text});
  } while (ListNext(EventList) == 1);
  ListLast(EventList);  // as the search leaves it
  return out;
}

inline void FreeStoredTexts() {
  if (EventList < 0 || ListFirst(EventList) == 0) {
    return;
  }
  do {
    EventRecord record;
    ListGet(EventList, &record);
    std::free(record.text);
  } while (ListNext(EventList) == 1);
}

class EventsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSettingsForTesting();
    // A search stores only for a date that exists; a leap year makes every
    // day and month a test picks one, 29 February included.
    Settings.Year = 2000;
    ResetListsForTesting();
    ListInit(2);
    EventList = ListCreate(sizeof(EventRecord));
    ASSERT_EQ(EventList, 0);
  }
  // Also takes the list down, so that a test may run SetUp and TearDown
  // once per row of its table.
  void TearDown() override {
    FreeStoredTexts();
    ResetListsForTesting();
    EventList = -1;
  }

  // A date and its weekday, as the driver sets them before a search.
  static void SetDate(std::int32_t month, std::int32_t day,
                      std::int32_t weekday) {
    Settings.Month = month;
    Settings.Day = day;
    Settings.Weekday = weekday;
  }
};

}  // namespace orvo::testing

#endif  // ORVO_EVENTS_EVENTS_TESTING_H_
