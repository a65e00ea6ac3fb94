#include "writer/db_writer.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "files/files_testing.h"
#include "files/import_files.h"

namespace orvo {
namespace {

namespace fs = std::filesystem;
using files_testing::Names;
using files_testing::ReadFile;
using files_testing::TempDir;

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
            "*  Imported by orvo-import.\n"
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

ImportEntry FromEaster(std::int32_t offset, const char* text) {
  ImportEntry entry;
  entry.rule = DateRule::kEasterOffset;
  entry.offset = offset;
  entry.text = text;
  return entry;
}

TEST(DbWriterAdd, WhatMovesGoesToTheYearsOfTheSpan) {
  DbWriter writer("T");
  writer.SetYears(2027, 2028);
  std::string reason;
  const ImportEntry good_friday = FromEaster(-2, "Good Friday");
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
            "*  Imported by orvo-import.\n"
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

TEST(DbWriterAdd, TheSpansLastYearGetsWhatTheYearAfterGives) {
  DbWriter writer("T");
  writer.SetYears(2027, 2027);
  std::string reason;
  // 120 days before Easter 2028 (16 April) is 18 December 2027.
  ASSERT_TRUE(writer.Add(FromEaster(-120, "Four months before Easter"), reason))
      << reason;
  // 2027, the last year of the span, is a common year: 1 March.
  ASSERT_TRUE(writer.Add(Fixed(2, 29, "Leap day"), reason)) << reason;
  EXPECT_EQ(writer.Years(), (std::vector<std::int32_t>{2027}));
  TempDir dir;
  const std::string lib = dir / "lib";
  std::vector<DbProblem> problems;
  ASSERT_EQ(writer.WriteLibrary(lib, false, problems), DbWriteResult::kWritten);
  EXPECT_NE(AfterHeading(lib + "/2027/T.DEC")
                .find("S1218     Four months before Easter\n"),
            std::string::npos);
  EXPECT_EQ(AfterHeading(lib + "/2027/T.MAR"), "S0301     Leap day\n");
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

  void TearDown() override { SetFileStepHook(nullptr, nullptr); }

  TempDir dir_;
  DbWriter writer_{"HISTORY"};
  std::string lib_;
};

// Makes the step fail with its error from the given call on, for `times`
// calls.
struct StepFault {
  FileStep step;
  int from;
  int error;
  int times = 1;
  static int Hook(FileStep step, int count, void* context) {
    const auto* fault = static_cast<const StepFault*>(context);
    return step == fault->step && count >= fault->from &&
                   count < fault->from + fault->times
               ? fault->error
               : 0;
  }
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
  PrepareForWriting();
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

// Forced over a folder, the file that cannot be put in place is told, and
// none is: the library stays one import.
TEST_F(DbWriterLibrary, AnOutputThatIsAFolderLeavesEveryFileAsItWas) {
  FirstImport();
  fs::remove(lib_ + "/HISTORY.MAR");
  fs::create_directory(lib_ + "/HISTORY.MAR");
  dir_.Write("lib/HISTORY.MAR/inside", "kept\n");
  const auto before = Snapshot(lib_);
  DbWriter empty("HISTORY");
  std::vector<DbProblem> problems;
  EXPECT_EQ(empty.WriteLibrary(lib_, true, problems),
            DbWriteResult::kNothingWritten);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].kind, DbProblemKind::kCannotKeepOld);
  EXPECT_EQ(problems[0].path, lib_ + "/HISTORY.MAR");
  EXPECT_EQ(ReadFile(lib_ + "/HISTORY.MAR/inside"), "kept\n");
  EXPECT_EQ(Snapshot(lib_), before);  // no temporary left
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

TEST_F(DbWriterLibrary, TheHeaderRecordsTheSourcesAndAnotherSourceIsRefused) {
  // A source with a line feed, a '%' and a path longer than a line.
  const std::string odd = "/odd/na\nme %41/" + std::string(700, 'x');
  writer_.set_sources({"/cal/de_AT/calendar.feiertag", odd});
  FirstImport();
  const std::string july = ReadFile(lib_ + "/HISTORY.JUL");
  EXPECT_EQ(july.substr(0, july.find("S0720")),
            "*  HISTORY.JUL: imported by orvo-import; orvo reads it in July "
            "only.\n"
            "*  source: /cal/de_AT/calendar.feiertag\n"
            "*  source: /odd/na%0Ame %2541/" +
                std::string(400 - 19, 'x') + "\n*  source+ " +
                std::string(700 - 381, 'x') + "\n");
  // The same sources in another order: its own files.
  DbWriter again("HISTORY");
  again.set_sources({odd, "/cal/de_AT/calendar.feiertag", odd});
  std::vector<DbProblem> problems;
  EXPECT_EQ(again.WriteLibrary(lib_, false, problems), DbWriteResult::kWritten);
  EXPECT_TRUE(problems.empty());
  EXPECT_TRUE(again.MayWriteAs(lib_, "HISTORY"));

  // Another source under the same name: refused, each file named with
  // the sources it records; free under another name; forced, replaced.
  const auto before = Snapshot(lib_);
  DbWriter other("HISTORY");
  other.set_sources({"/cal/de_DE/calendar.feiertag"});
  EXPECT_FALSE(other.MayWriteAs(lib_, "HISTORY"));
  EXPECT_TRUE(other.MayWriteAs(lib_, "HISTORY_2"));
  EXPECT_EQ(other.WriteLibrary(lib_, false, problems),
            DbWriteResult::kNothingWritten);
  ASSERT_EQ(problems.size(), 12u);
  EXPECT_EQ(problems[0].kind, DbProblemKind::kFromOtherSource);
  EXPECT_EQ(problems[0].path, lib_ + "/HISTORY.JAN");
  EXPECT_EQ(problems[0].sources,
            (std::vector<std::string>{"/cal/de_AT/calendar.feiertag", odd}));
  EXPECT_EQ(Snapshot(lib_), before);
  problems.clear();
  EXPECT_EQ(other.WriteLibrary(lib_, true, problems), DbWriteResult::kWritten);
  EXPECT_NE(ReadFile(lib_ + "/HISTORY.JUL")
                .find("*  source: /cal/de_DE/calendar.feiertag\n"),
            std::string::npos);
}

TEST_F(DbWriterLibrary, AFileOfTheSameNameDoesNotReplaceStandardInput) {
  writer_.set_sources({"-"});
  const auto before = FirstImport();
  DbWriter file("HISTORY");
  std::string reason;
  ASSERT_TRUE(file.Add(Fixed(7, 21, "From a file"), reason));
  file.set_sources({"/home/you/HISTORY"});
  std::vector<DbProblem> problems;
  EXPECT_EQ(file.WriteLibrary(lib_, false, problems),
            DbWriteResult::kNothingWritten);
  ASSERT_EQ(problems.size(), 12u);
  EXPECT_EQ(problems[0].kind, DbProblemKind::kFromOtherSource);
  EXPECT_EQ(problems[0].sources, (std::vector<std::string>{"-"}));
  EXPECT_EQ(Snapshot(lib_), before);
}

TEST_F(DbWriterLibrary, AFileFromBeforeSourcesWereRecordedIsItsOwn) {
  dir_.Write("lib/HISTORY.JUL",
             "*  HISTORY.JUL: imported by orvo-import; orvo reads it in July "
             "only.\nS07201969 Apollo 11 lands on the Moon\n");
  writer_.set_sources({"/usr/share/calendar/calendar.history"});
  std::vector<DbProblem> problems;
  EXPECT_EQ(writer_.WriteLibrary(lib_, false, problems),
            DbWriteResult::kWritten);
  EXPECT_TRUE(problems.empty());
}

TEST_F(DbWriterLibrary, AReplacedFileKeepsItsMode) {
  FirstImport();
  ASSERT_EQ(chmod((lib_ + "/HISTORY.JUL").c_str(), 0600), 0);
  ASSERT_EQ(chmod((lib_ + "/HISTORY.MAR").c_str(), 0640), 0);
  std::vector<DbProblem> problems;
  ASSERT_EQ(writer_.WriteLibrary(lib_, false, problems),
            DbWriteResult::kWritten);
  const auto mode = [&](const char* name) {
    struct stat status {};
    EXPECT_EQ(stat((lib_ + "/" + name).c_str(), &status), 0);
    return status.st_mode & 07777;
  };
  EXPECT_EQ(mode("HISTORY.JUL"), 0600u);
  EXPECT_EQ(mode("HISTORY.MAR"), 0640u);
  const mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(mode("HISTORY.JAN"), 0666u & ~mask);
}

// A rename that fails (an immutable file, a busy one) after others were put
// in place: those are put back, and the library is the old one, byte for
// byte, with no temporary or kept file left.
TEST_F(DbWriterLibrary, AFailedRenamePutsBackWhatWasPutInPlace) {
  for (const int nth : {1, 7, 12}) {
    SCOPED_TRACE(nth);
    TempDir dir;
    const std::string lib = dir / "lib";
    std::vector<DbProblem> problems;
    ASSERT_EQ(writer_.WriteLibrary(lib, false, problems),
              DbWriteResult::kWritten);
    fs::remove(lib + "/HISTORY.AUG");  // one file is new to the library
    const auto before = Snapshot(lib);
    DbWriter again("HISTORY");
    std::string reason;
    ASSERT_TRUE(again.Add(Fixed(7, 21, "A second import"), reason));
    StepFault fault{FileStep::kRename, nth, EPERM};
    SetFileStepHook(StepFault::Hook, &fault);
    EXPECT_EQ(again.WriteLibrary(lib, false, problems),
              DbWriteResult::kNothingWritten);
    SetFileStepHook(nullptr, nullptr);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].kind, DbProblemKind::kCannotWrite);
    EXPECT_EQ(problems[0].path, lib + "/" + again.FileName(nth));
    EXPECT_EQ(problems[0].reason, "Operation not permitted");
    EXPECT_EQ(Snapshot(lib), before);
  }
}

// The year folders' files are put in place with the month files, and put
// back with them; a year folder the run made goes again.
TEST_F(DbWriterLibrary, AFailedRenameInAYearFolderPutsBackEverything) {
  const auto before = FirstImport();
  DbWriter years("HISTORY");
  years.SetYears(2027, 2028);
  // The 12 files of the library, then 2027's, then 2028's: the 30th rename
  // is June 2028.
  StepFault fault{FileStep::kRename, 30, EPERM};
  SetFileStepHook(StepFault::Hook, &fault);
  std::vector<DbProblem> problems;
  EXPECT_EQ(years.WriteLibrary(lib_, false, problems),
            DbWriteResult::kNothingWritten);
  SetFileStepHook(nullptr, nullptr);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].path, lib_ + "/2028/HISTORY.JUN");
  EXPECT_EQ(Snapshot(lib_), before);  // no year folder, no temporary
}

// A library the run made, and the folders above it, go again too, so that
// no empty folder is left for orvo-check to call a problem.
TEST_F(DbWriterLibrary, AFailedWriteLeavesNoFolderItMade) {
  writer_.SetYears(2027, 2028);
  const std::string lib = dir_ / "new/lib";
  for (const FileStep step : {FileStep::kWrite, FileStep::kRename}) {
    // The 20th write is August 2027's file; the 20th rename puts it in place.
    StepFault fault{step, 20, EIO};
    SetFileStepHook(StepFault::Hook, &fault);
    std::vector<DbProblem> problems;
    EXPECT_EQ(writer_.WriteLibrary(lib, false, problems),
              DbWriteResult::kNothingWritten);
    SetFileStepHook(nullptr, nullptr);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].path, lib + "/2027/HISTORY.AUG");
    EXPECT_TRUE(Names(dir_.path()).empty());
  }
  // A folder that was there before stays, empty as it was.
  fs::create_directories(lib);
  StepFault fault{FileStep::kWrite, 1, EIO};
  SetFileStepHook(StepFault::Hook, &fault);
  std::vector<DbProblem> problems;
  EXPECT_EQ(writer_.WriteLibrary(lib, false, problems),
            DbWriteResult::kNothingWritten);
  SetFileStepHook(nullptr, nullptr);
  EXPECT_TRUE(fs::is_directory(lib));
  EXPECT_TRUE(Names(lib).empty());
}

// On a disk without second links (FAT) the old files are kept as copies,
// and put back all the same.
TEST_F(DbWriterLibrary, WithoutLinksTheOldFilesAreCopiedToBePutBack) {
  FirstImport();
  ASSERT_EQ(chmod((lib_ + "/HISTORY.FEB").c_str(), 0600), 0);
  const auto before = Snapshot(lib_);
  DbWriter again("HISTORY");
  std::string reason;
  ASSERT_TRUE(again.Add(Fixed(7, 21, "A second import"), reason));
  struct Faults {
    static int Hook(FileStep step, int count, void*) {
      return step == FileStep::kKeepOld  ? EOPNOTSUPP
             : step == FileStep::kRename ? (count == 9 ? EBUSY : 0)
                                         : 0;
    }
  };
  SetFileStepHook(Faults::Hook, nullptr);
  std::vector<DbProblem> problems;
  EXPECT_EQ(again.WriteLibrary(lib_, false, problems),
            DbWriteResult::kNothingWritten);
  SetFileStepHook(nullptr, nullptr);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].path, lib_ + "/HISTORY.SEP");
  EXPECT_EQ(problems[0].reason, "Device or resource busy");
  EXPECT_EQ(Snapshot(lib_), before);
  struct stat status {};
  ASSERT_EQ(stat((lib_ + "/HISTORY.FEB").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u);
  // Without a failure the copies go as well.
  SetFileStepHook(
      [](FileStep step, int, void*) {
        return step == FileStep::kKeepOld ? EOPNOTSUPP : 0;
      },
      nullptr);
  EXPECT_EQ(again.WriteLibrary(lib_, false, problems), DbWriteResult::kWritten);
  SetFileStepHook(nullptr, nullptr);
  EXPECT_EQ(Names(lib_).size(), 12u);
}

// When putting back fails as well, the problems say exactly what is where.
TEST_F(DbWriterLibrary, WhatCannotBePutBackIsNamedWithTheOldFile) {
  const auto before = FirstImport();
  DbWriter again("HISTORY");
  std::vector<DbProblem> problems;
  // The fourth rename fails, and the first putting back (of March) too.
  StepFault fault{FileStep::kRename, 4, EIO, 2};
  SetFileStepHook(StepFault::Hook, &fault);
  EXPECT_EQ(again.WriteLibrary(lib_, false, problems),
            DbWriteResult::kNotAllWritten);
  SetFileStepHook(nullptr, nullptr);
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_EQ(problems[0].kind, DbProblemKind::kCannotWrite);
  EXPECT_EQ(problems[0].path, lib_ + "/HISTORY.APR");
  EXPECT_EQ(problems[1].kind, DbProblemKind::kNotPutBack);
  EXPECT_EQ(problems[1].path, lib_ + "/HISTORY.MAR");
  EXPECT_EQ(problems[1].reason, "Input/output error");
  EXPECT_EQ(ReadFile(problems[1].kept), before.at("HISTORY.MAR"));
  const auto after = Snapshot(lib_);
  EXPECT_EQ(after.size(), 13u);  // the twelve and the kept March
  EXPECT_EQ(after.at("HISTORY.JAN"), before.at("HISTORY.JAN"));
  EXPECT_EQ(after.at("HISTORY.FEB"), before.at("HISTORY.FEB"));
  EXPECT_NE(after.at("HISTORY.MAR"), before.at("HISTORY.MAR"));
  EXPECT_EQ(after.at("HISTORY.APR"), before.at("HISTORY.APR"));
}

TEST_F(DbWriterLibrary, AFailingSyncLeavesTheOldFiles) {
  const auto before = FirstImport();
  DbWriter again("HISTORY");
  std::vector<DbProblem> problems;
  StepFault fault{FileStep::kSync, 5, EIO};
  SetFileStepHook(StepFault::Hook, &fault);
  EXPECT_EQ(again.WriteLibrary(lib_, false, problems),
            DbWriteResult::kNothingWritten);
  SetFileStepHook(nullptr, nullptr);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].kind, DbProblemKind::kCannotWrite);
  EXPECT_EQ(problems[0].path, lib_ + "/HISTORY.MAY");
  EXPECT_EQ(problems[0].reason, "Input/output error");
  EXPECT_EQ(Snapshot(lib_), before);
}

// An interrupt while the temporaries are written removes them, and the
// process ends by the signal; one while the files are put in place waits
// until all are.
int RaiseAt(FileStep step, int count, void* context) {
  const auto* at = static_cast<const std::pair<FileStep, int>*>(context);
  if (step == at->first && count == at->second) {
    raise(at->first == FileStep::kWrite ? SIGTERM : SIGINT);
  }
  return 0;
}

TEST_F(DbWriterLibrary, AnInterruptLeavesOneImportAndNoTemporary) {
  const auto before = FirstImport();
  DbWriter again("HISTORY");
  std::string reason;
  ASSERT_TRUE(again.Add(Fixed(7, 21, "A second import"), reason));
  for (const auto& at :
       {std::pair{FileStep::kWrite, 5}, std::pair{FileStep::kRename, 3}}) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      PrepareForWriting();
      std::pair<FileStep, int> where = at;
      SetFileStepHook(RaiseAt, &where);
      std::vector<DbProblem> problems;
      again.WriteLibrary(lib_, false, problems);
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status),
              at.first == FileStep::kWrite ? SIGTERM : SIGINT);
    const auto after = Snapshot(lib_);
    if (at.first == FileStep::kWrite) {
      EXPECT_EQ(after, before);
    } else {
      EXPECT_EQ(after.size(), 12u);
      EXPECT_NE(after.at("HISTORY.JUL").find("A second import"),
                std::string::npos);
    }
  }
}

}  // namespace
}  // namespace orvo
