#include "import/import_run.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "files/files_testing.h"
#include "testing/capture.h"

namespace orvo {
namespace {

using files_testing::ReadFile;
using files_testing::TempDir;
using ::orvo::testing::CaptureStderr;
using ::orvo::testing::CaptureStdout;

// Two fixed days (one with a year), an Easter rule for the year folders, a
// line without a tab and two lines of an unknown date form.
constexpr const char kCalendar[] =
    "07/20\tMoon landing, 1969\n"
    "Dec 24\tChristmas Eve\n"
    "Easter-2\tGood Friday\n"
    "no tab here\n"
    "Sat Moon\tone\n"
    "Sun Moon\ttwo\n";

ImportOptions Options(const TempDir& dir) {
  ImportOptions options;
  options.name = "TEST";
  options.files = {dir.Write("calendar.test", kCalendar)};
  return options;
}

TEST(ImportRunTest, CountsWhatItConvertedAndSkipped) {
  const TempDir dir;
  ImportOptions options = Options(dir);
  options.output_dir = dir / "lib";
  options.first_year = 2027;
  options.last_year = 2028;
  ImportOutcome outcome;
  const std::string messages =
      CaptureStderr([&] { outcome = RunImport(options); });
  EXPECT_EQ(messages, "");
  EXPECT_TRUE(outcome.written);
  EXPECT_FALSE(outcome.nothing_written);
  EXPECT_FALSE(outcome.failed);
  const ImportCounts& counts = outcome.counts;
  EXPECT_EQ(counts.entries, 3);
  EXPECT_EQ(counts.with_year, 1);
  EXPECT_EQ(counts.lines, 4u);  // two of every year, Good Friday twice
  EXPECT_EQ(counts.year_lines, 2u);
  EXPECT_EQ(counts.years, (std::vector<std::int32_t>{2027, 2028}));
  EXPECT_EQ(counts.skipped_total, 3);
  const std::vector<std::pair<std::string, int>> skipped = {
      {"unrecognised date", 2}, {"no tab after the date", 1}};
  EXPECT_EQ(counts.skipped, skipped);
  const std::string july = ReadFile(dir / "lib/TEST.JUL");
  EXPECT_NE(july.find("S07201969 Moon landing\n"), std::string::npos) << july;
  EXPECT_NE(ReadFile(dir / "lib/2027/TEST.MAR").find("S0326     Good Friday\n"),
            std::string::npos);
  EXPECT_NE(ReadFile(dir / "lib/2028/TEST.APR").find("S0414     Good Friday\n"),
            std::string::npos);
}

TEST(ImportRunTest, WritesOneDatabaseToStandardOutput) {
  const TempDir dir;
  const ImportOptions options = Options(dir);
  ImportOutcome outcome;
  std::string messages;
  const std::string out = CaptureStdout(
      [&] { messages = CaptureStderr([&] { outcome = RunImport(options); }); });
  EXPECT_EQ(out,
            "*  Imported by orvo-import.\n"
            "S07201969 Moon landing\n"
            "S1224     Christmas Eve\n");
  // Easter without year folders is refused, and counted with the rest.
  EXPECT_EQ(messages, "");
  EXPECT_TRUE(outcome.written);
  EXPECT_EQ(outcome.counts.entries, 2);
  EXPECT_EQ(outcome.counts.skipped_total, 4);
  EXPECT_TRUE(outcome.counts.years.empty());
}

TEST(ImportRunTest, ReplacesNoFileOfAnotherHand) {
  const TempDir dir;
  ImportOptions options = Options(dir);
  options.output_dir = dir / "lib";
  dir.Write("lib/TEST.JUL", "S0720     someone's own\n");
  ImportOutcome outcome;
  const std::string messages =
      CaptureStderr([&] { outcome = RunImport(options); });
  EXPECT_FALSE(outcome.written);
  EXPECT_TRUE(outcome.nothing_written);
  EXPECT_EQ(outcome.counts.entries, 2);
  EXPECT_NE(messages.find("was not written by orvo-import; not replaced"),
            std::string::npos)
      << messages;
  EXPECT_EQ(ReadFile(dir / "lib/TEST.JUL"), "S0720     someone's own\n");
  EXPECT_EQ(ReadFile(dir / "lib/TEST.DEC"), "<missing>");
}

TEST(ImportRunTest, AnUnreadInputFailsTheRun) {
  const TempDir dir;
  ImportOptions options = Options(dir);
  options.files.push_back(dir / "missing");
  ImportOutcome outcome;
  const std::string out = CaptureStdout(
      [&] { CaptureStderr([&] { outcome = RunImport(options); }); });
  EXPECT_EQ(out, "");
  EXPECT_TRUE(outcome.failed);
  EXPECT_FALSE(outcome.written);
  EXPECT_TRUE(outcome.nothing_written);
}

TEST(ImportRunTest, Utf32IsRefusedEitherWay) {
  using namespace std::string_literals;
  for (const std::string& mark : {"\xFF\xFE\0\0"s, "\0\0\xFE\xFF"s}) {
    const TempDir dir;
    ImportOptions options;
    options.name = "TEST";
    options.output_dir = dir / "lib";
    options.files = {dir.Write("wide.vcf", mark + "\0\0\0B\0\0\0E"s)};
    ImportOutcome outcome;
    const std::string messages =
        CaptureStderr([&] { outcome = RunImport(options); });
    EXPECT_NE(messages.find("wide.vcf: UTF-32 text; orvo-import reads UTF-8"),
              std::string::npos)
        << messages;
    EXPECT_TRUE(outcome.failed);
    EXPECT_FALSE(outcome.written);
    EXPECT_EQ(ReadFile(dir / "lib/TEST.JAN"), "<missing>");
  }
}

TEST(ImportRunTest, InputsOfNoDateWriteNothingUnlessAllowed) {
  const TempDir dir;
  ImportOptions options;
  options.name = "TEST";
  options.output_dir = dir / "lib";
  options.files = {dir.Write("calendar.test", "no tab here\n")};
  ImportOutcome outcome;
  std::string messages = CaptureStderr([&] { outcome = RunImport(options); });
  EXPECT_EQ(messages, "orvo-import: " + options.files[0] +
                          ": no dates found; nothing written\n");
  EXPECT_FALSE(outcome.written);
  EXPECT_TRUE(outcome.nothing_written);
  EXPECT_EQ(outcome.counts.skipped_total, 1);
  EXPECT_EQ(ReadFile(dir / "lib/TEST.JAN"), "<missing>");
  options.allow_empty = true;
  messages = CaptureStderr([&] { outcome = RunImport(options); });
  EXPECT_EQ(messages, "");
  EXPECT_TRUE(outcome.written);
  EXPECT_EQ(ReadFile(dir / "lib/TEST.JAN").rfind("*  TEST.JAN: ", 0), 0u);
}

}  // namespace
}  // namespace orvo
