#include "events/dir_scan.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "events/events_testing.h"
#include "events/wildcard.h"
#include "testing/file_hook.h"

namespace orvo {
namespace {

using testing::TempDir;

TEST(WildcardMatchTest, Table) {
  const struct {
    const char* pattern;
    const char* name;
    bool match;
  } kCases[] = {
      {"*.*", "HISTORY.ALL", true},
      {"*.*", ".", true},
      {"*.*", "..", true},
      {"*.*", "README", false},  // a literal dot must be there
      {"*", "", true},
      {"", "", true},
      {"", "a", false},
      {"*.ALL", "history.all", true},  // letters without regard to case
      {"*.all", "X.ALL", true},
      {"*.ALL", "X.ALLX", false},
      {"*.ALL", ".ALL", true},  // the pattern fits; the search skips it
      {"TRIP.*", "trip.maybe", true},
      {"t?ip.*", "TRIP.MAY", true},
      {"t?ip.*", "tip.MAY", false},  // '?' is exactly one character
      {"??", "abc", false},
      {"a*b*c", "aXbYbZc", true},
      {"a*b*c", "aXbYbZ", false},
      {"*a*a*a*a*b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false},
      {"\xc4*", "\xe4x", false},     // only A-Z fold
      {"[a].ALL", "[a].all", true},  // brackets are plain characters
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(::testing::Message() << c.pattern << " on " << c.name);
    EXPECT_EQ(WildcardMatch(c.pattern, c.name), c.match);
  }
}

std::vector<std::string> ScanAll(const std::string& pattern) {
  std::vector<std::string> names;
  DirScan scan;
  if (scan.First(pattern.c_str())) {
    do {
      names.emplace_back(scan.Name());
    } while (scan.Next());
  }
  EXPECT_FALSE(scan.Next());  // stays at its end
  std::sort(names.begin(), names.end());
  return names;
}

TEST(DirScanTest, ListsEveryKindOfEntryThatFits) {
  TempDir dir;
  dir.Write("HISTORY.ALL", "");
  dir.Write("readme", "");
  ASSERT_EQ(mkdir((dir / "Sub.all").c_str(), 0755), 0);
  ASSERT_EQ(mkfifo((dir / "pipe.ALL").c_str(), 0644), 0);
  using Names = std::vector<std::string>;
  EXPECT_EQ(ScanAll(dir / "*"),
            (Names{".", "..", "HISTORY.ALL", "Sub.all", "pipe.ALL", "readme"}));
  EXPECT_EQ(ScanAll(dir / "*.ALL"),
            (Names{"HISTORY.ALL", "Sub.all", "pipe.ALL"}));
  EXPECT_EQ(ScanAll(dir / "README"), (Names{"readme"}));
  EXPECT_EQ(ScanAll(dir / "*.TXT"), Names{});
  EXPECT_EQ(ScanAll(dir / "missing/*"), Names{});
  EXPECT_EQ(ScanAll(dir / "readme/*"), Names{});  // not a directory
}

TEST(DirScanTest, NoSeparatorMeansTheCurrentDirectory) {
  TempDir dir;
  dir.Write("only.ALL", "");
  char saved[4096];
  ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  EXPECT_EQ(ScanAll("*.ALL"), std::vector<std::string>{"only.ALL"});
  ASSERT_EQ(chdir(saved), 0);
}

TEST(DirScanTest, FirstMayStartOver) {
  TempDir dir;
  dir.Write("a.ALL", "");
  DirScan scan;
  ASSERT_TRUE(scan.First((dir / "*.ALL").c_str()));
  EXPECT_STREQ(scan.Name(), "a.ALL");
  EXPECT_FALSE(scan.Next());
  ASSERT_TRUE(scan.First((dir / "a.*").c_str()));
  EXPECT_STREQ(scan.Name(), "a.ALL");
  EXPECT_FALSE(scan.First((dir / "b.*").c_str()));
  EXPECT_FALSE(scan.Next());
}

TEST(ReadOnlyFileTest, ReadsRegularFilesOnly) {
  TempDir dir;
  const std::string bytes("a\r\nb\0c", 6);
  const std::string file = dir.Write("f.ALL", bytes);
  ASSERT_EQ(mkdir((dir / "d.ALL").c_str(), 0755), 0);
  ASSERT_EQ(mkfifo((dir / "p.ALL").c_str(), 0644), 0);

  ReadOnlyFile reader;
  ASSERT_TRUE(reader.Open(file.c_str()));
  char buffer[16];
  EXPECT_EQ(reader.Read(buffer, 4), 4u);
  EXPECT_EQ(reader.Read(buffer + 4, sizeof buffer - 4), 2u);
  EXPECT_EQ(std::string(buffer, 6), bytes);  // no line ends translated
  EXPECT_EQ(reader.Read(buffer, sizeof buffer), 0u);

  for (const std::string& path :
       {dir / "d.ALL", dir / "p.ALL", dir / "missing.ALL"}) {
    SCOPED_TRACE(path);
    ReadOnlyFile other;
    EXPECT_FALSE(other.Open(path.c_str()));  // a FIFO is refused at once
    EXPECT_EQ(other.Read(buffer, sizeof buffer), 0u);
  }
}

TEST(ReadOnlyFileTest, ReadErrorIsTold) {
  TempDir dir;
  ReadOnlyFile file;
  ASSERT_TRUE(file.Open(dir.Write("f.ALL", "some bytes\n").c_str()));
  EXPECT_EQ(file.ReadError(), 0);
  EXPECT_EQ(file.SizeAtOpen(), 11u);
  EXPECT_FALSE(file.Changed());
  char buffer[16];
  EXPECT_EQ(file.Read(buffer, sizeof buffer), 11u);
  EXPECT_EQ(file.Read(buffer, sizeof buffer), 0u);
  EXPECT_EQ(file.ReadError(), 0);  // the end is no error
  // A file whose reads fail: the kernel's memory file of this very process
  // at address 0, which is never mapped.
  ReadOnlyFile memory;
  ASSERT_TRUE(memory.Open("/proc/self/mem"));
  EXPECT_EQ(memory.Read(buffer, sizeof buffer), 0u);
  EXPECT_EQ(memory.ReadError(), EIO);
}

TEST(ReadOnlyFileTest, OnlyACutOrARewriteIsAChange) {
  // A new mode, link or access time used to count, as did any growth.
  for (const testing::FileChange& change : testing::FileChanges()) {
    SCOPED_TRACE(change.what);
    TempDir dir;
    const std::string path =
        dir.Write("f.ALL", "S07201969 one\nS07201969 two\n");
    ReadOnlyFile file;
    ASSERT_TRUE(file.Open(path.c_str()));
    testing::WaitForTheFileClock(path);
    change.make(path);
    EXPECT_EQ(file.Changed(), change.alters_what_was_there);
  }
}

TEST(ReadOnlyFileTest, AnAppendCaughtBetweenItsTimeAndItsSizeIsNoChange) {
  // A write sets the content time first and the new size after: caught in
  // between, an append looked like a rewrite in place.
  TempDir dir;
  const std::string path = dir.Write("f.ALL", "S07201969 one\n");
  ReadOnlyFile file;
  ASSERT_TRUE(file.Open(path.c_str()));
  struct stat info;
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  const timespec times[2] = {{0, UTIME_OMIT},
                             {info.st_mtim.tv_sec + 1, info.st_mtim.tv_nsec}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  testing::ScopedFileHook hook(testing::FileCall::kPause, 1, [&] {
    std::ofstream(path, std::ios::binary | std::ios::app) << "S07201969 two\n";
  });
  EXPECT_FALSE(file.Changed());
  EXPECT_TRUE(hook.Ran());
}

// Cuts the file to nothing from the first window's visit, then touches the
// window's last byte, which now lies past the end of the file.
struct Cutter {
  std::string path;
  int windows = 0;
  std::uint64_t sum = 0;
};

void CutThenTouch(void* context, const char* bytes, std::size_t size,
                  bool /*last*/) {
  auto* cutter = static_cast<Cutter*>(context);
  ++cutter->windows;
  cutter->sum += static_cast<unsigned char>(bytes[0]);
  ASSERT_EQ(truncate(cutter->path.c_str(), 0), 0);
  cutter->sum += static_cast<unsigned char>(bytes[size - 1]);  // faults
  ADD_FAILURE() << "a byte past the end of the file was read";
}

void Count(void* context, const char* bytes, std::size_t size, bool last) {
  auto* cutter = static_cast<Cutter*>(context);
  ++cutter->windows;
  cutter->sum += static_cast<unsigned char>(bytes[size - 1]);
  cutter->sum += last ? 1u : 0u;
}

TEST(ReadOnlyFileTest, AFileCutUnderAMappedWindowIsToldNotFatal) {
  // The touch used to end the process with SIGBUS.
  TempDir dir;
  constexpr std::size_t kWindow = std::size_t{1} << 20;
  const std::string path = dir.Write("big.ALL", std::string(3 * kWindow, 'x'));
  ReadOnlyFile file;
  ASSERT_TRUE(file.Open(path.c_str()));
  struct sigaction before;
  ASSERT_EQ(sigaction(SIGBUS, nullptr, &before), 0);
  Cutter cutter{path};
  const ReadOnlyFile::MappedReading reading =
      file.VisitMapped(kWindow, &CutThenTouch, &cutter);
  EXPECT_TRUE(reading.changed);
  EXPECT_EQ(reading.done, 0u);
  EXPECT_EQ(cutter.windows, 1);
  EXPECT_TRUE(file.Changed());

  // The guard goes with the visit: what handled SIGBUS before handles it
  // again.
  struct sigaction after;
  ASSERT_EQ(sigaction(SIGBUS, nullptr, &after), 0);
  EXPECT_EQ(after.sa_handler, before.sa_handler);

  // An unchanged file is visited whole, window by window.
  const std::string other =
      dir.Write("other.ALL", std::string(kWindow + 5, 'y'));
  ReadOnlyFile whole;
  ASSERT_TRUE(whole.Open(other.c_str()));
  Cutter counter{other};
  const ReadOnlyFile::MappedReading all =
      whole.VisitMapped(kWindow, &Count, &counter);
  EXPECT_FALSE(all.changed);
  EXPECT_EQ(all.done, kWindow + 5);
  EXPECT_EQ(counter.windows, 2);
  EXPECT_EQ(counter.sum, 2u * 'y' + 1);
}

}  // namespace
}  // namespace orvo
