// Helpers for the events tests: a temporary directory that removes itself,
// and a fixture that starts each test as a new run starts (settings at their
// start values, a fresh event list) and frees the stored texts afterwards.
#ifndef ORVO_EVENTS_EVENTS_TESTING_H_
#define ORVO_EVENTS_EVENTS_TESTING_H_

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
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

namespace orvo::testing {

class TempDir {
 public:
  TempDir() {
    std::string name = ::testing::TempDir() + "orvo-events-XXXXXX";
    if (mkdtemp(name.data()) != nullptr) {
      path_ = name;
    }
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const {
    return path_ + "/" + name;
  }

  // Writes bytes exactly as given (binary: no line ends translated).
  std::string Write(const std::string& name, const std::string& bytes) const {
    const std::string file = *this / name;
    std::ofstream(file, std::ios::binary) << bytes;
    return file;
  }

 private:
  std::string path_;
};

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
