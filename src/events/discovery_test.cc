/*
 * Checks the way from a library option's value to the database files that get read. The path
 * functions are tested on strings alone, in both notations. SearchLibrary is then run on a real
 * temporary directory, and the files it picked are told from the events stored or from the debug
 * lines printed. The day searched for comes from the global Settings unless a SearchDay is passed,
 * so Day and Month must be set before the call. Stored events add up from call to call, so a test
 * with several cases resets the base fixture between them.
 */
#include "events/discovery.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "events/events_testing.h"
#include "settings/settings.h"
#include "testing/capture.h"

namespace orvo {
namespace {

using testing::EventsTest;
using testing::StoredEvents;
using testing::TempDir;

// The drive is cut off before the rest is judged: "C:.." leaves "..", which has no separator and
// begins with a dot, so it becomes the directory "..\". In "...rest" the first character that is
// no dot is at index 3, so three dots are kept and "rest" is dropped.
TEST(SplitPathTest, WindowsNotation) {
  const struct {
    const char* path;
    PathParts parts;
  } kCases[] = {
      {"C:\\DAYS\\", {"C:", "\\DAYS\\", "", ""}},
      {"C:\\DAYS\\*.ALL", {"C:", "\\DAYS\\", "*", ".ALL"}},
      {"C:\\DAYS\\FAMILY", {"C:", "\\DAYS\\", "FAMILY", ""}},
      {"C:\\DAYS", {"C:", "\\", "DAYS", ""}},
      {"C:", {"C:", "", "", ""}},
      {"", {"", "", "", ""}},
      {".", {"", ".\\", "", ""}},
      {"..", {"", "..\\", "", ""}},
      {"...rest", {"", "...\\", "", ""}},  // what follows the dots is ignored
      {".ALL", {"", ".\\", "", ""}},
      {"C:..", {"C:", "..\\", "", ""}},
      {"a.b.c", {"", "", "a.b", ".c"}},  // the last dot decides
      {"dir\\.ALL", {"", "dir\\", "", ".ALL"}},
      {"d.x\\name", {"", "d.x\\", "name", ""}},  // a dot in a directory
      {"name.", {"", "", "name", "."}},
      // '/' separates as '\\' does, alone or mixed with it.
      {"/a/b", {"", "/a/", "b", ""}},
      {"Z:/w/lib/*.ALL", {"Z:", "/w/lib/", "*", ".ALL"}},
      {"Z:/w/lib/", {"Z:", "/w/lib/", "", ""}},
      {"Z:\\w/lib\\x.own", {"Z:", "\\w/lib\\", "x", ".own"}},
      {"Z:\\w\\lib/x", {"Z:", "\\w\\lib/", "x", ""}},
      {"./x.ALL", {"", "./", "x", ".ALL"}},
      {"../", {"", "../", "", ""}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.path);
    // The style is passed outright because the default is the host's; this way both notations are
    // tested on whatever system runs the tests.
    const PathParts parts = SplitPath(c.path, kWindowsPathStyle);
    EXPECT_EQ(parts.drive, c.parts.drive);
    EXPECT_EQ(parts.directory, c.parts.directory);
    EXPECT_EQ(parts.base_name, c.parts.base_name);
    EXPECT_EQ(parts.extension, c.parts.extension);
  }
}

// Without drives the colon has no meaning, so "C:" has neither a separator nor a leading dot and
// falls through to the base name.
TEST(SplitPathTest, PosixNotation) {
  const struct {
    const char* path;
    PathParts parts;
  } kCases[] = {
      {"/days/", {"", "/days/", "", ""}},
      {"/days/*.ALL", {"", "/days/", "*", ".ALL"}},
      {"/days", {"", "/", "days", ""}},
      {"C:", {"", "", "C:", ""}},  // no drives: a plain name
      {"C:/x.all", {"", "C:/", "x", ".all"}},
      {".", {"", "./", "", ""}},
      {"..", {"", "../", "", ""}},
      {"../lib/", {"", "../lib/", "", ""}},
      {"a\\b.c", {"", "", "a\\b", ".c"}},  // a backslash is a character
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.path);
    const PathParts parts = SplitPath(c.path, kPosixPathStyle);
    EXPECT_EQ(parts.drive, c.parts.drive);
    EXPECT_EQ(parts.directory, c.parts.directory);
    EXPECT_EQ(parts.base_name, c.parts.base_name);
    EXPECT_EQ(parts.extension, c.parts.extension);
  }
}

// An extension without a dot gets one and a directory without a final separator gets one: "DAYS",
// "a", "ALL" give "DAYS\a.ALL". A directory that is just "/" already ends in a separator and is
// not given a second.
TEST(BuildPathTest, JoinsTheParts) {
  const struct {
    PathStyle style;
    PathParts parts;
    const char* path;
  } kCases[] = {
      {kWindowsPathStyle, {"C:", "\\DAYS\\", "*", ".*"}, "C:\\DAYS\\*.*"},
      {kWindowsPathStyle, {"C:", "", "*", ".*"}, "C:*.*"},  // colon: no '\'
      {kWindowsPathStyle, {"", "DAYS", "a", "ALL"}, "DAYS\\a.ALL"},
      {kWindowsPathStyle, {"", "", "a", ""}, "a"},
      {kWindowsPathStyle, {"", "dir\\", "", ".ALL"}, "dir\\"},  // no base
      {kWindowsPathStyle, {"Z:", "/w/lib/", "a", ".ALL"}, "Z:/w/lib/a.ALL"},
      {kWindowsPathStyle, {"", "/w", "a", ".ALL"}, "/w\\a.ALL"},
      {kPosixPathStyle, {"", "/days", "a", ".ALL"}, "/days/a.ALL"},
      {kPosixPathStyle, {"", "/", "a", "b"}, "/a.b"},
      {kPosixPathStyle, {"", "x:", "a", ".b"}, "x:/a.b"},  // colon is plain
      {kPosixPathStyle, {"", "", "", ""}, ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(BuildPath(c.parts.drive, c.parts.directory, c.parts.base_name,
                        c.parts.extension, c.style),
              c.path);
  }
}

// Each row holds one option value in both notations. In "..ALL" the last dot is at index 1, so the
// base name is "." and the extension ".ALL"; the dot-led base name then turns into "*". "C:"
// differs between the columns: a drive with nothing after it gives "C:*.*", a plain base name
// gives "C:.*".
TEST(SearchPatternTest, OptionValuesAndTheirPatterns) {
  const struct {
    const char* windows_value;
    const char* windows_pattern;
    const char* posix_value;
    const char* posix_pattern;
  } kCases[] = {
      {"C:\\DAYS\\", "C:\\DAYS\\*.*", "/days/", "/days/*.*"},
      {"C:\\DAYS\\*.ALL", "C:\\DAYS\\*.ALL", "/days/*.ALL", "/days/*.ALL"},
      {"C:\\DAYS\\FAMILY", "C:\\DAYS\\FAMILY.*", "/days/FAMILY",
       "/days/FAMILY.*"},
      {"C:\\DAYS", "C:\\DAYS.*", "/days", "/days.*"},
      {"C:", "C:*.*", "C:", "C:.*"},
      {".", ".\\*.*", ".", "./*.*"},
      {"..", "..\\*.*", "..", "../*.*"},
      {"", "*.*", "", "*.*"},
      // A base name that is missing or begins with a dot becomes '*'.
      {"D\\.ALL", "D\\*.ALL", "d/.ALL", "d/*.ALL"},
      {"D\\..ALL", "D\\*.ALL", "d/..ALL", "d/*.ALL"},
      // Windows takes '/' for '\\'; the directory stays as written.
      {"Z:/w/lib/*.ALL", "Z:/w/lib/*.ALL", "/w/lib/*.ALL", "/w/lib/*.ALL"},
      {"Z:/w/lib/", "Z:/w/lib/*.*", "/w/lib/", "/w/lib/*.*"},
      {"Z:/w/lib", "Z:/w/lib.*", "/w/lib", "/w/lib.*"},
      {"./", "./*.*", "./", "./*.*"},
  };
  for (const auto& c : kCases) {
    // Only the Windows value is shown, also when the POSIX half of the row fails.
    SCOPED_TRACE(c.windows_value);
    EXPECT_EQ(SearchPattern(c.windows_value, kWindowsPathStyle),
              c.windows_pattern);
    EXPECT_EQ(SearchPattern(c.posix_value, kPosixPathStyle), c.posix_pattern);
  }
}

// No file is opened here, so the parts can be longer than a file system would take; the pattern
// must come out without a cut at any fixed length.
TEST(SearchPatternTest, LongPathsAreKeptWhole) {
  const std::string directory = "/" + std::string(300, 'd') + "/";
  const std::string base(400, 'b');
  EXPECT_EQ(SearchPattern(directory + base + ".ALLOFTHEMHERE"),
            directory + base + ".ALLOFTHEMHERE");
  EXPECT_EQ(SearchPattern(directory), directory + "*.*");
}

// Each database names itself in one entry for the 20th of every month a
// case searches in, so the stored texts tell which files were read.
class SearchLibraryTest : public EventsTest {
 protected:
  void SetUp() override {
    EventsTest::SetUp();
    ASSERT_EQ(mkdir(lib_.c_str(), 0755), 0);
    // The names lie on both sides of the rule in IsDatabaseFileName: "x.ALL.bak" counts as ".bak"
    // because the last dot decides, "TRIP.MAYBE" is longer than the month's three letters, and
    // ".ALL" begins with a dot.
    for (const char* name :
         {"HISTORY.ALL", "mine.own", "TRIP.MAY", "trip.jun", "NOTES.TXT",
          "README", "TRIP.MAYBE", ".ALL", "x.ALL.bak", "year.2024"}) {
      Put(name);
    }
    // Neither directory has a database extension. The search does not look at the kind of an
    // entry, so one named like a database would be opened and end the run.
    ASSERT_EQ(mkdir((lib_ + "/sub").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((lib_ + "/notes.d").c_str(), 0755), 0);
    // Next to the library: found when the value lacks its final '/'.
    root_.Write("lib.ALL", "S05201969 lib.ALL\nS06201969 lib.ALL\n");
    Settings.Day = 20;
  }

  // The months 13, 00 and -1 mirror the invalid values a case puts in Settings.Month: an entry
  // stored on a bare match of the numbers would show up as a failure.
  void Put(const std::string& name) {
    std::string bytes;
    for (const char* month : {"05", "06", "13", "00", "-1"}) {
      bytes += std::string("S") + month + "201969 " + name + "\n";
    }
    root_.Write("lib/" + name, bytes);
  }

  // The names of the files read, in sorted order (the order of reading is
  // the platform's).
  static std::vector<std::string> FilesRead() {
    std::vector<std::string> names;
    for (const auto& s : StoredEvents()) {
      // The stored text has one more character after the name, which is cut off here.
      names.push_back(s.text.substr(0, s.text.size() - 1));
    }
    // The sort goes by character code, capitals first, so expected lists must be written that way:
    // "TRIP.MAY" before "mine.own". Duplicates stay, which TwiceStoresTwice relies on.
    std::sort(names.begin(), names.end());
    return names;
  }

  // The names in the debug lines of a search, in sorted order.
  static std::vector<std::string> FilesSearched(const std::string& debug) {
    static constexpr std::string_view kHead = "debug: searching database ";
    static constexpr std::string_view kTail = "...";
    std::vector<std::string> names;
    std::size_t at = 0;
    while (at < debug.size()) {
      const std::size_t end = debug.find('\n', at);
      const std::string line = debug.substr(at, end - at);
      // A last line without a newline gives npos; substr then stops at the end of the text, and
      // moving to its size ends the loop.
      at = end == std::string::npos ? debug.size() : end + 1;
      // The head ends in a space and the tail is all dots, so the two cannot overlap and the
      // length worked out below cannot wrap.
      if (line.starts_with(kHead) && line.ends_with(kTail)) {
        const std::string path = line.substr(
            kHead.size(), line.size() - kHead.size() - kTail.size());
        // Without a '/' rfind gives npos, and adding 1 wraps to 0, so a bare name is taken whole.
        names.push_back(path.substr(path.rfind('/') + 1));
      } else {
        ADD_FAILURE() << "not a debug line of a search: " << line;
      }
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  // Must stay ahead of lib_, whose initializer uses it: members are initialized in the order they
  // are declared.
  TempDir root_;
  const std::string lib_ = root_ / "lib";
};

TEST_F(SearchLibraryTest, PicksTheDatabasesOfTheMonth) {
  using Names = std::vector<std::string>;
  const struct {
    std::string value;
    std::int32_t month;
    // The files searched, which for an invalid month is not the same as the files with a stored
    // event.
    Names read;
  } kCases[] = {
      {lib_ + "/", 5, Names{"HISTORY.ALL", "TRIP.MAY", "mine.own"}},
      {lib_ + "/", 6, Names{"HISTORY.ALL", "mine.own", "trip.jun"}},
      // An invalid month forced before the search: no monthly file.
      {lib_ + "/", 13, Names{"HISTORY.ALL", "mine.own"}},
      {lib_ + "/", 0, Names{"HISTORY.ALL", "mine.own"}},
      {lib_ + "/", -1, Names{"HISTORY.ALL", "mine.own"}},
      {lib_ + "/*.ALL", 5, Names{"HISTORY.ALL"}},
      {lib_ + "/*.all", 5, Names{"HISTORY.ALL"}},  // letter case aside
      {lib_ + "/trip", 5, Names{"TRIP.MAY"}},
      {lib_ + "/TRIP", 6, Names{"trip.jun"}},
      {lib_ + "/t?ip.*", 6, Names{"trip.jun"}},
      {lib_ + "/*.TXT", 5, Names{}},  // fits the pattern, no database
      {lib_ + "/./", 5, Names{"HISTORY.ALL", "TRIP.MAY", "mine.own"}},
      {lib_, 5, Names{"lib.ALL"}},  // no final '/': the name narrows
      {root_ / "missing/", 5, Names{}},
      {root_ / "missing/*.ALL", 5, Names{}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(::testing::Message() << c.value << " in month " << c.month);
    // The base class is named on purpose: the fixture's own SetUp would call mkdir on the library
    // again and fail. The last SetUp of the loop is matched by the TearDown that GoogleTest runs.
    EventsTest::TearDown();
    EventsTest::SetUp();
    Settings.Day = 20;
    Settings.Month = c.month;
    const std::string out =
        testing::CaptureStdout([&] { SearchLibrary(c.value.c_str()); });
    EXPECT_EQ(out, "");
    const bool valid = c.month >= 1 && c.month <= 12;
    // With a month that does not exist the files are still searched, as the
    // debug lines show, but no line of them falls on such a date.
    EXPECT_EQ(FilesRead(), valid ? c.read : Names{});
    EXPECT_EQ(EventCount, valid ? static_cast<std::int32_t>(c.read.size()) : 0);
    // A second round is needed because the debug lines go to stdout, which the first round expects
    // to be empty.
    EventsTest::TearDown();
    EventsTest::SetUp();
    Settings.Day = 20;
    Settings.Month = c.month;
    Settings.Debug = 1;
    const std::string debug =
        testing::CaptureStdout([&] { SearchLibrary(c.value.c_str()); });
    EXPECT_EQ(FilesSearched(debug), c.read);
  }
}

// The monthly extension must follow the day passed in, not the setting: with Settings.Month at 5
// and a day in June, "trip.jun" is read and "TRIP.MAY" is not.
TEST_F(SearchLibraryTest, ADaySearchedForPicksTheFilesOfItsOwnMonth) {
  Settings.Month = 5;
  // 20 June 2027, a Sunday, while May is in force.
  SearchLibrary((lib_ + "/").c_str(),
                SearchDay{2027, 6, 20, 0, true, true, true});
  EXPECT_EQ(FilesRead(),
            (std::vector<std::string>{"HISTORY.ALL", "mine.own", "trip.jun"}));
  EXPECT_EQ(Settings.Month, 5);
}

TEST_F(SearchLibraryTest, TwiceStoresTwice) {
  Settings.Month = 5;
  SearchLibrary((lib_ + "/*.ALL").c_str());
  SearchLibrary((lib_ + "/*.ALL").c_str());
  EXPECT_EQ(FilesRead(),
            (std::vector<std::string>{"HISTORY.ALL", "HISTORY.ALL"}));
}

TEST_F(SearchLibraryTest, RelativeValuesGiveRelativePaths) {
  // What the debug lines show is the path as built from the value.
  Settings.Month = 5;
  Settings.Debug = 1;
  char saved[4096];
  ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
  ASSERT_EQ(chdir(lib_.c_str()), 0);
  const struct {
    const char* value;
    const char* prefix;
  } kCases[] = {{"", ""}, {".", "./"}, {"../lib/", "../lib/"}};
  // An empty value has no directory, so BuildPath puts no separator before the name. The checks in
  // the loop are EXPECTs, so a mismatch still reaches the chdir back; the working directory
  // belongs to the whole process and later tests would inherit it.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.value);
    std::string out = testing::CaptureStdout([&] { SearchLibrary(c.value); });
    std::vector<std::string> lines;
    std::istringstream stream(out);
    for (std::string line; std::getline(stream, line);) {
      lines.push_back(line);
    }
    std::sort(lines.begin(), lines.end());
    const std::string p = c.prefix;
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "debug: searching database " + p + "HISTORY.ALL...",
                         "debug: searching database " + p + "TRIP.MAY...",
                         "debug: searching database " + p + "mine.own..."}));
  }
  ASSERT_EQ(chdir(saved), 0);
}

TEST_F(SearchLibraryTest, LongEntryNamesAreReadWhole) {
  // 244 characters in all, which stays under the usual limit of 255 for one file name.
  const std::string name = std::string(240, 'n') + ".ALL";
  Put(name);
  Settings.Month = 5;
  SearchLibrary((lib_ + "/n*.ALL").c_str());
  EXPECT_EQ(FilesRead(), std::vector<std::string>{name});
}

TEST_F(SearchLibraryTest, ADirectoryNamedLikeADatabaseEndsTheRun) {
  ASSERT_EQ(mkdir((lib_ + "/X.ALL").c_str(), 0755), 0);
  // The exit happens in a child process, so the test program goes on. "X.*" also fits "x.ALL.bak",
  // but its extension rules it out. Eq compares the whole of stderr literally, so characters in
  // the temporary path are not read as a regular expression.
  EXPECT_EXIT(
      SearchLibrary((lib_ + "/X.*").c_str()), ::testing::ExitedWithCode(1),
      ::testing::Eq("orvo: unable to open " + lib_ + "/X.ALL for reading\n\n"));
}

}  // namespace
}  // namespace orvo
