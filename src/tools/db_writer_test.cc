#include "tools/db_writer.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tools/import_files.h"
#include "tools/tools_testing.h"

namespace orvo {
namespace {

namespace fs = std::filesystem;
using tools_testing::Names;
using tools_testing::ReadFile;
using tools_testing::TempDir;

TEST(LayOutEntry, LinesOrvoReadsBack) {
  std::vector<std::string> lines;
  std::string reason;
  const OrvoEntry plain{'S', 7, 20, 1969, 0, {"The landing", "goes on"}};
  ASSERT_TRUE(LayOutEntry(plain, lines, reason));
  EXPECT_EQ(lines, (std::vector<std::string>{"S07201969 The landing\n",
                                             "S07201969Cgoes on\n"}));

  const OrvoEntry bc{'B', 7, 20, -356, 0, {"Alexander"}};
  ASSERT_TRUE(LayOutEntry(bc, lines, reason));
  EXPECT_EQ(lines, std::vector<std::string>{"B0720-356 Alexander\n"});

  // A weekday rule cannot be continued: one line, parts joined by a blank.
  const OrvoEntry rule{'S', 9, 3, 0, 1, {"Labor Day", "in the US"}};
  ASSERT_TRUE(LayOutEntry(rule, lines, reason));
  EXPECT_EQ(lines, std::vector<std::string>{"S0903    1Labor Day in the US\n"});

  // A part of one character would make a line orvo skips.
  const OrvoEntry short_part{'S', 1, 1, 0, 0, {"New Year", "!"}};
  ASSERT_TRUE(LayOutEntry(short_part, lines, reason));
  EXPECT_EQ(lines, std::vector<std::string>{"S0101     New Year !\n"});

  const OrvoEntry too_short{'S', 1, 1, 0, 0, {"X"}};
  EXPECT_FALSE(LayOutEntry(too_short, lines, reason));
  EXPECT_EQ(reason, "text too short");
}

TEST(LayOutEntry, ManyTinyContinuationsJoinTheirNeighbours) {
  // One-character parts are too short for a line of their own: they go onto
  // the line before them, and a full line starts the next one.
  OrvoEntry entry{'S', 7, 20, 0, 0, {"Start"}};
  std::string expected = "Start";
  for (int i = 0; i < 1000; ++i) {
    entry.parts.emplace_back(1, static_cast<char>('a' + i % 26));
    expected += ' ';
    expected += entry.parts.back();
  }
  std::vector<std::string> lines;
  std::string reason;
  ASSERT_TRUE(LayOutEntry(entry, lines, reason));
  std::string joined;
  for (const std::string& line : lines) {
    ASSERT_LT(line.size(), 512u);
    ASSERT_GE(line.size(), 13u);
    if (!joined.empty()) {
      joined += ' ';  // orvo prints the line feed between parts as a blank
    }
    joined += line.substr(10, line.size() - 11);
  }
  EXPECT_EQ(joined, expected);
  EXPECT_EQ(lines.size(), 5u);
  // A short first part waits for the next one.
  const OrvoEntry leading{'S', 7, 20, 0, 0, {"a", "b", "Long enough"}};
  ASSERT_TRUE(LayOutEntry(leading, lines, reason));
  EXPECT_EQ(lines, (std::vector<std::string>{"S0720     a b\n",
                                             "S0720    CLong enough\n"}));
}

TEST(LayOutEntry, LongTextsBreakAtABlankBelow512) {
  // 700 characters in words of 9 and a blank: the break falls on the last
  // blank within the 500 characters a line has room for.
  std::string text;
  while (text.size() < 700) {
    text += "abcdefghi ";
  }
  text.pop_back();
  std::vector<std::string> lines;
  std::string reason;
  const OrvoEntry entry{'S', 7, 20, 0, 0, {text}};
  ASSERT_TRUE(LayOutEntry(entry, lines, reason));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].size(), 10u + 499u + 1u);
  EXPECT_EQ(lines[1].substr(0, 10), "S0720    C");
  // orvo joins the two texts with the first one's line feed, and prints that
  // as a blank: the text comes back whole.
  std::string joined = lines[0].substr(10) + lines[1].substr(10);
  joined.pop_back();
  joined[499] = ' ';
  EXPECT_EQ(joined, text);

  const OrvoEntry no_blank{'S', 7, 20, 0, 0, {std::string(600, 'x')}};
  EXPECT_FALSE(LayOutEntry(no_blank, lines, reason));
  EXPECT_EQ(reason, "text too long without a blank");

  const OrvoEntry long_rule{'S', 9, 1, 0, 1, {std::string(501, 'x')}};
  EXPECT_FALSE(LayOutEntry(long_rule, lines, reason));
  EXPECT_EQ(reason, "weekday rule too long for one line");
}

ImportEntry Fixed(std::int32_t month, std::int32_t day, const char* text) {
  ImportEntry entry;
  entry.month = month;
  entry.day = day;
  entry.text = text;
  return entry;
}

TEST(DbWriterAdd, EachEntryOnEveryDayItStandsFor) {
  DbWriter writer("T");
  std::string reason;
  ImportEntry moon = Fixed(7, 20, "Apollo 11 lands on the Moon");
  moon.year = 1969;
  moon.continuations = {"and walks on it"};
  ASSERT_TRUE(writer.Add(moon, reason)) << reason;
  ImportEntry born = Fixed(2, 29, "Someone born");
  born.kind = 'B';
  ASSERT_TRUE(writer.Add(born, reason)) << reason;
  // Every month that has a 31st, and only those.
  ASSERT_TRUE(writer.Add(Fixed(0, 31, "Last of a long month"), reason));
  ImportEntry rule;
  rule.rule = DateRule::kWeekdayRule;
  rule.month = 11;
  rule.weekday = 4;
  rule.nth = 4;
  rule.text = "Thanksgiving";
  ASSERT_TRUE(writer.Add(rule, reason)) << reason;
  EXPECT_EQ(writer.line_count(), 2u + 1u + 7u + 7u);
  const std::string database = writer.Database();
  EXPECT_EQ(database.substr(0, database.find("S0131")),
            "*  Imported by orvo-import from BSD calendar files.\n"
            "S07201969 Apollo 11 lands on the Moon\n"
            "S07201969Cand walks on it\n"
            "B0229     Someone born\n");
  // The fourth Thursday falls on one of the days 22 to 28.
  EXPECT_NE(database.find("S1122    4Thanksgiving\n"), std::string::npos);
  EXPECT_NE(database.find("S1128    4Thanksgiving\n"), std::string::npos);
  EXPECT_EQ(database.find("S0431"), std::string::npos);
}

TEST(DbWriterAdd, WhatCannotBeLaidOutIsNotKept) {
  DbWriter writer("T");
  std::string reason;
  ImportEntry nul = Fixed(7, 20, "a NUL");
  nul.text += '\0';
  nul.text += " inside";
  EXPECT_FALSE(writer.Add(nul, reason));
  EXPECT_EQ(reason, "NUL byte in the text");
  // One day of twelve fails: none of the twelve is kept.
  ImportEntry every = Fixed(0, 1, "Monthly");
  every.continuations = {std::string(600, 'x')};
  EXPECT_FALSE(writer.Add(every, reason));
  EXPECT_EQ(reason, "text too long without a blank");
  // Without year folders what needs one is refused with its reason.
  const struct {
    DateRule rule;
    const char* reason;
  } kNeedYears[] = {
      {DateRule::kSundayRule, "sunday rule"},
      {DateRule::kEasterOffset, "easter-relative"},
      {DateRule::kPaskhaOffset, "paskha-relative"},
      {DateRule::kOneYearOnly, "one year only"},
  };
  for (const auto& c : kNeedYears) {
    ImportEntry entry = Fixed(4, 1, "Not one line's date");
    entry.rule = c.rule;
    entry.date_year = c.rule == DateRule::kOneYearOnly ? 2023 : 0;
    EXPECT_FALSE(writer.Add(entry, reason));
    EXPECT_EQ(reason, c.reason);
  }
  EXPECT_EQ(writer.line_count(), 0u);
}

// A written file without its first line, the heading.
std::string AfterHeading(const std::string& path) {
  const std::string content = ReadFile(path);
  return content.substr(content.find('\n') + 1);
}

TEST(DbWriterAdd, WhatMovesGoesToTheYearsOfTheSpan) {
  DbWriter writer("T");
  writer.SetYears(2027, 2028);
  std::string reason;
  ImportEntry good_friday;
  good_friday.rule = DateRule::kEasterOffset;
  good_friday.offset = -2;
  good_friday.text = "Good Friday";
  ASSERT_TRUE(writer.Add(good_friday, reason)) << reason;
  // From the year before: 300 days after Easter 2026 is 30 January 2027.
  ImportEntry late = good_friday;
  late.offset = 300;
  late.text = "Far after Easter";
  ASSERT_TRUE(writer.Add(late, reason)) << reason;
  ImportEntry mothers;
  mothers.rule = DateRule::kSundayRule;
  mothers.month = 5;
  mothers.nth = 2;
  mothers.text = "Mother's Day";
  ASSERT_TRUE(writer.Add(mothers, reason)) << reason;
  ImportEntry purim = Fixed(3, 7, "Purim");
  purim.rule = DateRule::kOneYearOnly;
  purim.date_year = 2023;  // outside the span, in its own folder
  ASSERT_TRUE(writer.Add(purim, reason)) << reason;
  ImportEntry leap = Fixed(2, 29, "Leap day born");
  leap.kind = 'B';
  leap.year = 1960;
  ASSERT_TRUE(writer.Add(leap, reason)) << reason;
  // Every year's lines stay the library's; only the plain line of 29
  // February is in the database of every year.
  EXPECT_EQ(writer.Database(),
            "*  Imported by orvo-import from BSD calendar files.\n"
            "B02291960 Leap day born\n");
  EXPECT_EQ(writer.Years(), (std::vector<std::int32_t>{2023, 2027, 2028}));
  EXPECT_EQ(writer.line_count(), 2u + 2u + 2u + 1u + 1u + 1u);
  EXPECT_EQ(writer.year_line_count(), 8u);

  TempDir dir;
  const std::string lib = dir / "lib";
  std::vector<DbProblem> problems;
  ASSERT_EQ(writer.WriteLibrary(lib, false, problems), DbWriteResult::kWritten);
  EXPECT_TRUE(problems.empty());
  EXPECT_EQ(ReadFile(lib + "/2027/T.MAR"),
            "*  T.MAR: imported by orvo-import; the dates of March 2027 "
            "alone.\n"
            "S0326     Good Friday\n"
            "B03011960 Leap day born\n");  // a common year: on 1 March
  EXPECT_EQ(ReadFile(lib + "/2028/T.MAR"),
            "*  T.MAR: imported by orvo-import; the dates of March 2028 "
            "alone.\n");
  EXPECT_EQ(AfterHeading(lib + "/2028/T.APR"), "S0414     Good Friday\n");
  EXPECT_EQ(AfterHeading(lib + "/2027/T.JAN"), "S0130     Far after Easter\n");
  EXPECT_EQ(AfterHeading(lib + "/2027/T.MAY"), "S0509     Mother's Day\n");
  EXPECT_EQ(AfterHeading(lib + "/2023/T.MAR"), "S0307     Purim\n");
  EXPECT_EQ(Names(lib + "/2027").size(), 12u);
}

// Every name in the folder with what it holds (a link: where it points).
std::map<std::string, std::string> Snapshot(const std::string& folder) {
  std::map<std::string, std::string> out;
  for (const std::string& name : Names(folder)) {
    const fs::path path = fs::path(folder) / name;
    out[name] = fs::is_symlink(path) ? "-> " + fs::read_symlink(path).string()
                : fs::is_directory(path) ? std::string("<folder>")
                                         : ReadFile(path.string());
  }
  return out;
}

class DbWriterLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string reason;
    ImportEntry moon = Fixed(7, 20, "Apollo 11 lands on the Moon");
    moon.year = 1969;
    ASSERT_TRUE(writer_.Add(moon, reason));
    ASSERT_TRUE(writer_.Add(Fixed(3, 14, "Pi day"), reason));
    lib_ = dir_ / "lib";
  }

  // The library as a first import leaves it.
  std::map<std::string, std::string> FirstImport() {
    std::vector<DbProblem> problems;
    EXPECT_EQ(writer_.WriteLibrary(lib_, false, problems),
              DbWriteResult::kWritten);
    EXPECT_TRUE(problems.empty());
    return Snapshot(lib_);
  }

  TempDir dir_;
  DbWriter writer_{"HISTORY"};
  std::string lib_;
};

TEST_F(DbWriterLibrary, TwelveFilesAndNoTemporaryLeft) {
  const auto files = FirstImport();
  std::vector<std::string> names;
  for (const auto& [name, content] : files) {
    names.push_back(name);
  }
  EXPECT_EQ(names,
            (std::vector<std::string>{
                "HISTORY.APR", "HISTORY.AUG", "HISTORY.DEC", "HISTORY.FEB",
                "HISTORY.JAN", "HISTORY.JUL", "HISTORY.JUN", "HISTORY.MAR",
                "HISTORY.MAY", "HISTORY.NOV", "HISTORY.OCT", "HISTORY.SEP"}));
  EXPECT_EQ(files.at("HISTORY.JUL"),
            "*  HISTORY.JUL: imported by orvo-import; orvo reads it in July "
            "only.\n"
            "S07201969 Apollo 11 lands on the Moon\n");
  EXPECT_EQ(files.at("HISTORY.MAR"),
            "*  HISTORY.MAR: imported by orvo-import; orvo reads it in March "
            "only.\n"
            "S0314     Pi day\n");
  EXPECT_EQ(files.at("HISTORY.JAN"),
            "*  HISTORY.JAN: imported by orvo-import; orvo reads it in "
            "January only.\n");
  // Its own files a second import replaces without a word.
  DbWriter again("HISTORY");
  std::vector<DbProblem> problems;
  EXPECT_EQ(again.WriteLibrary(lib_, false, problems), DbWriteResult::kWritten);
  EXPECT_TRUE(problems.empty());
  EXPECT_EQ(Snapshot(lib_).at("HISTORY.JUL"),
            "*  HISTORY.JUL: imported by orvo-import; orvo reads it in July "
            "only.\n");
}

TEST_F(DbWriterLibrary, AFileItDidNotWriteIsRefusedUnlessForced) {
  FirstImport();
  dir_.Write("lib/HISTORY.MAR", "S0314     Someone's own line\n");
  const auto before = Snapshot(lib_);
  std::vector<DbProblem> problems;
  EXPECT_EQ(writer_.WriteLibrary(lib_, false, problems),
            DbWriteResult::kNothingWritten);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].kind, DbProblemKind::kNotWrittenByUs);
  EXPECT_EQ(problems[0].path, lib_ + "/HISTORY.MAR");
  EXPECT_EQ(Snapshot(lib_), before);

  problems.clear();
  EXPECT_EQ(writer_.WriteLibrary(lib_, true, problems),
            DbWriteResult::kWritten);
  EXPECT_TRUE(problems.empty());
  EXPECT_EQ(ReadFile(lib_ + "/HISTORY.MAR").substr(0, 16), "*  HISTORY.MAR: ");
}

TEST_F(DbWriterLibrary, ALinkAtAnOutputNameIsNeverWrittenThrough) {
  FirstImport();
  const std::string target = dir_.Write("target", "not to be touched\n");
  fs::remove(lib_ + "/HISTORY.JUL");
  fs::create_symlink(target, lib_ + "/HISTORY.JUL");
  const auto before = Snapshot(lib_);
  std::vector<DbProblem> problems;
  EXPECT_EQ(writer_.WriteLibrary(lib_, false, problems),
            DbWriteResult::kNothingWritten);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].kind, DbProblemKind::kNotAPlainFile);
  EXPECT_EQ(Snapshot(lib_), before);

  // Forced, the link itself is replaced; its target stays as it was.
  problems.clear();
  EXPECT_EQ(writer_.WriteLibrary(lib_, true, problems),
            DbWriteResult::kWritten);
  EXPECT_FALSE(fs::is_symlink(lib_ + "/HISTORY.JUL"));
  EXPECT_EQ(ReadFile(target), "not to be touched\n");
  EXPECT_EQ(Names(lib_).size(), 12u);
}

TEST_F(DbWriterLibrary, AWriteFailingMidwayLeavesTheOldFiles) {
  const auto before = FirstImport();
  // July's file grows past the file-size limit; the six before it are
  // written first.
  DbWriter big("HISTORY");
  std::string reason;
  for (int i = 0; i < 2000; ++i) {
    ASSERT_TRUE(
        big.Add(Fixed(7, 1 + i % 28, "A long enough line of text"), reason));
  }
  ReportWriteLimitsAsErrors();
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit limited = saved;
  limited.rlim_cur = 16 * 1024;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  std::vector<DbProblem> problems;
  const DbWriteResult result = big.WriteLibrary(lib_, false, problems);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);
  EXPECT_EQ(result, DbWriteResult::kNothingWritten);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].kind, DbProblemKind::kCannotWrite);
  EXPECT_EQ(problems[0].path, lib_ + "/HISTORY.JUL");
  EXPECT_EQ(problems[0].reason, "File too large");
  EXPECT_EQ(Snapshot(lib_), before);  // temporaries gone as well
}

// Forced over a folder, the one file that cannot be put in place is told;
// the others are put in place.
TEST_F(DbWriterLibrary, AnOutputThatIsAFolderFailsAlone) {
  FirstImport();
  fs::remove(lib_ + "/HISTORY.MAR");
  fs::create_directory(lib_ + "/HISTORY.MAR");
  dir_.Write("lib/HISTORY.MAR/inside", "kept\n");
  DbWriter empty("HISTORY");
  std::vector<DbProblem> problems;
  EXPECT_EQ(empty.WriteLibrary(lib_, true, problems),
            DbWriteResult::kNotAllWritten);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].kind, DbProblemKind::kCannotWrite);
  EXPECT_EQ(problems[0].path, lib_ + "/HISTORY.MAR");
  EXPECT_EQ(ReadFile(lib_ + "/HISTORY.MAR/inside"), "kept\n");
  EXPECT_EQ(Names(lib_).size(), 12u);  // no temporary left
  EXPECT_EQ(ReadFile(lib_ + "/HISTORY.JUL"),
            "*  HISTORY.JUL: imported by orvo-import; orvo reads it in July "
            "only.\n");
}

TEST_F(DbWriterLibrary, YearFilesAreRefusedAndWrittenLikeTheOthers) {
  writer_.SetYears(2027, 2027);
  FirstImport();
  // Another's file in the year folder: nothing is written anywhere.
  dir_.Write("lib/2027/HISTORY.MAR", "S0314     Someone's own line\n");
  dir_.Write("lib/HISTORY.JUL", "*  imported by orvo-import; older\n");
  const auto before = Snapshot(lib_);
  const auto year_before = Snapshot(lib_ + "/2027");
  std::vector<DbProblem> problems;
  EXPECT_EQ(writer_.WriteLibrary(lib_, false, problems),
            DbWriteResult::kNothingWritten);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].kind, DbProblemKind::kNotWrittenByUs);
  EXPECT_EQ(problems[0].path, lib_ + "/2027/HISTORY.MAR");
  EXPECT_EQ(Snapshot(lib_), before);
  EXPECT_EQ(Snapshot(lib_ + "/2027"), year_before);
  // A link where a year folder goes is never followed, not even forced.
  TempDir elsewhere;
  fs::remove_all(lib_ + "/2027");
  fs::create_directory_symlink(elsewhere.path(), lib_ + "/2027");
  problems.clear();
  EXPECT_EQ(writer_.WriteLibrary(lib_, true, problems),
            DbWriteResult::kNothingWritten);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].kind, DbProblemKind::kCannotMakeFolder);
  EXPECT_EQ(problems[0].path, lib_ + "/2027");
  EXPECT_TRUE(Names(elsewhere.path()).empty());
  // A file where it goes is left too.
  fs::remove(lib_ + "/2027");
  dir_.Write("lib/2027", "a file\n");
  problems.clear();
  EXPECT_EQ(writer_.WriteLibrary(lib_, true, problems),
            DbWriteResult::kNothingWritten);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(ReadFile(lib_ + "/2027"), "a file\n");
}

TEST_F(DbWriterLibrary, AFileWhereTheFolderShouldBe) {
  dir_.Write("lib", "a file\n");
  std::vector<DbProblem> problems;
  EXPECT_EQ(writer_.WriteLibrary(lib_, false, problems),
            DbWriteResult::kNothingWritten);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].kind, DbProblemKind::kCannotMakeFolder);
  EXPECT_EQ(ReadFile(lib_), "a file\n");
}

}  // namespace
}  // namespace orvo
