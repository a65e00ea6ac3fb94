#include "ahead/ahead_state.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <set>
#include <string>

#include "ahead/ahead.h"
#include "files/files_testing.h"
#include "files/import_files.h"
#include "settings/settings.h"
#include "settings/settings_testing.h"
#include "testing/capture.h"
#include "testing/temp_dir.h"

namespace orvo {
namespace {

class AheadStateFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSettingsForTesting();
    ProgramName = "orvo-ahead";
  }
  void TearDown() override { ResetSettingsForTesting(); }

  StateEnvironment In(const std::string& folder) const {
    return StateEnvironment{folder.c_str(), "/nonexistent", nullptr};
  }
  static std::string Read(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
  }
  static std::uint32_t Mode(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777u;
  }

  testing::TempDir dir_;
};

TEST_F(AheadStateFileTest, AFirstRunMakesTheFoldersForItsOwnerAlone) {
  const std::string state = dir_ / "a/state";
  const LastRun first = ReadLastRun(In(state), false);
  EXPECT_EQ(first.path, state + "/orvo/ahead-last-run");
  EXPECT_FALSE(first.stamp);
  EXPECT_EQ(RunStatus(), 0);
  WriteLastRun(first.path, {2027, 1, 8});
  EXPECT_EQ(RunStatus(), 0);
  EXPECT_EQ(Read(first.path), "2027-01-08\n");
  for (const std::string& folder : {dir_ / "a", state, state + "/orvo"}) {
    EXPECT_EQ(Mode(folder), 0700u) << folder;
  }
  EXPECT_EQ(Mode(first.path), 0600u);
  // The next run reads what this one kept, and counts the days between.
  const LastRun next = ReadLastRun(In(state), false);
  ASSERT_TRUE(next.stamp);
  EXPECT_EQ(*next.stamp, "2027-01-08\n");
  EXPECT_EQ(DaysMissed(next, {2027, 1, 12}).days, 3);
}

TEST_F(AheadStateFileTest, ARunEndedBeforeItsCommitLeavesNothingForLong) {
  const std::string state = dir_ / "state";
  const LastRun first = ReadLastRun(In(state), false);
  WriteLastRun(first.path, {2027, 1, 8});
  // A process that has ended, and one that runs (this test's parent).
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    _exit(0);
  }
  ASSERT_EQ(waitpid(child, nullptr, 0), child);
  const std::string ended = ".orvo-ahead-" + std::to_string(child) + "-Ab3dE6";
  const std::string running =
      ".orvo-ahead-" + std::to_string(getppid()) + "-Ab3dE6";
  const std::string imports = ".orvo-import-" + std::to_string(child) + "-Ab3dE6";
  for (const std::string& name : {ended, running, imports}) {
    dir_.Write("state/orvo/" + name, "2027-01-04\n");
  }
  WriteLastRun(first.path, {2027, 1, 9});
  EXPECT_EQ(RunStatus(), 0);
  EXPECT_EQ(Read(first.path), "2027-01-09\n");
  // Only orvo-ahead's own, and only an ended run's.
  EXPECT_EQ(files_testing::Names(state + "/orvo"),
            (std::set<std::string>{"ahead-last-run", running, imports}));
}

TEST_F(AheadStateFileTest, NowhereToKeepItIsAFailure) {
  const std::string said = testing::CaptureStderr([] {
    EXPECT_EQ(ReadLastRun({nullptr, nullptr, nullptr}, false).path, "");
  });
  EXPECT_EQ(said,
            "orvo-ahead: --since-last: neither XDG_STATE_HOME nor HOME is "
            "set, so there is no place to keep the last run\n");
  EXPECT_NE(RunStatus(), 0);
}

TEST_F(AheadStateFileTest, AFolderInTheWayOfTheStampIsSaidSo) {
  dir_.Write("file", "not a folder\n");
  const std::string path = dir_ / "file/orvo/ahead-last-run";
  const std::string said =
      testing::CaptureStderr([&] { WriteLastRun(path, {2027, 1, 8}); });
  EXPECT_EQ(said.rfind("orvo-ahead: cannot keep the date of this run in " +
                           path + ": ",
                       0),
            0u)
      << said;
  EXPECT_NE(RunStatus(), 0);
}

// The files of a folder, as the file-step hook saw them at its step.
struct FolderAtStep {
  FileStep failing;
  std::string folder;
  std::set<std::string> seen;  // at the failing step

  static int Hook(FileStep step, int /*count*/, void* context) {
    auto* self = static_cast<FolderAtStep*>(context);
    if (step != self->failing) {
      return 0;
    }
    self->seen = files_testing::Names(self->folder);
    return EACCES;
  }
};

TEST_F(AheadStateFileTest, AStampNotKeptLeavesNoTemporaryAndIsSaidOnce) {
  // Whichever step fails, the temporary (a name of orvo-ahead's own, not
  // one orvo-import would take for its stale temporaries) goes again, and
  // the run fails with one line.
  for (const FileStep step :
       {FileStep::kWrite, FileStep::kSync, FileStep::kRename}) {
    SCOPED_TRACE(static_cast<int>(step));
    ResetSettingsForTesting();
    ProgramName = "orvo-ahead";
    const std::string folder = dir_ / "orvo";
    const std::string path = folder + "/ahead-last-run";
    dir_.Write("orvo/ahead-last-run", "2027-01-04\n");
    FolderAtStep at{step, folder, {}};
    SetFileStepHook(FolderAtStep::Hook, &at);
    const std::string said =
        testing::CaptureStderr([&] { WriteLastRun(path, {2027, 1, 8}); });
    SetFileStepHook(nullptr, nullptr);
    EXPECT_EQ(said,
              "orvo-ahead: cannot keep the date of this run in " + path +
                  ": Permission denied\n");
    EXPECT_NE(RunStatus(), 0);
    ASSERT_EQ(at.seen.size(), 2u);
    for (const std::string& name : at.seen) {
      if (name != "ahead-last-run") {
        EXPECT_EQ(name.rfind(".orvo-ahead-", 0), 0u) << name;
      }
    }
    EXPECT_EQ(files_testing::Names(folder),
              std::set<std::string>{"ahead-last-run"});
    EXPECT_EQ(Read(path), "2027-01-04\n");
  }
}

TEST_F(AheadStateFileTest, WhatTheStampSaysOfTheDaysMissed) {
  const std::string path = dir_ / "orvo/ahead-last-run";
  const CivilDate today{2027, 1, 8};
  const struct {
    const char* stamp;
    std::int32_t days;
    const char* out;
    const char* err;
  } kCases[] = {
      {"2027-01-04\n", 3, "", ""},
      {"garbage", 0, "", " does not hold the date of a run; it is replaced\n"},
      {"2027-01-09\n", 0, "",
       "the last run, on Saturday, 9 January 2027, lies after today; the "
       "date in "},
      // The report says so, where the days missed start.
      {"2026-11-01\n", kMaxMissedDays, "", ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.stamp);
    const LastRun last{path, std::string(c.stamp)};
    std::int32_t days = -1;
    std::string err;
    const std::string out = testing::CaptureStdout([&] {
      err = testing::CaptureStderr(
          [&] { days = DaysMissed(last, today).days; });
    });
    EXPECT_EQ(days, c.days);
    EXPECT_EQ(out, c.out);
    EXPECT_NE(err.find(c.err), std::string::npos) << err;
    EXPECT_EQ(err.empty(), c.err[0] == '\0');
  }
  EXPECT_EQ(RunStatus(), 0);  // none of it fails the run
}

}  // namespace
}  // namespace orvo
