#include "bsd/bsd_reader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "files/files_testing.h"

namespace orvo {
namespace {

using files_testing::TempDir;

// Everything the reader hands on, one line each, in the order it came:
// "E 7/20 S 1969 [text|continuation] @LINE xLINES" for an entry,
// "K reason xLINES @LINE" for skipped lines ("K!" when already reported),
// "P kind name @LINE" for a problem.
class Recorder final : public BsdSink {
 public:
  std::vector<std::string> log;

  void Entry(ImportEntry entry) override {
    std::string line = "E ";
    if (entry.rule == DateRule::kWeekdayRule ||
        entry.rule == DateRule::kSundayRule) {
      line += std::to_string(entry.month) + "/wd" +
              std::to_string(entry.weekday) + "n" + std::to_string(entry.nth);
    } else if (entry.rule == DateRule::kEasterOffset ||
               entry.rule == DateRule::kPaskhaOffset) {
      line += entry.rule == DateRule::kEasterOffset ? "easter" : "paskha";
      line += (entry.offset < 0 ? "" : "+") + std::to_string(entry.offset);
    } else {
      line += std::to_string(entry.month) + "/" + std::to_string(entry.day);
    }
    line += ' ';
    line += entry.kind;
    line += " " + std::to_string(entry.year) + " [" + entry.text;
    for (const std::string& part : entry.continuations) {
      line += "|" + part;
    }
    line += "] @" + std::to_string(entry.source.line) + " x" +
            std::to_string(entry.source_lines);
    if (entry.date_year != 0) {
      line += " in " + std::to_string(entry.date_year);
    }
    EXPECT_FALSE(entry.time.has_value());
    log.push_back(line);
  }
  void Skip(const ImportSkip& skip) override {
    log.push_back(std::string(skip.reported ? "K! " : "K ") + skip.reason +
                  " x" + std::to_string(skip.lines) + " @" +
                  std::to_string(skip.source.line));
  }
  void Problem(const BsdProblem& problem) override {
    static constexpr const char* kKinds[] = {"not-found", "too-deep",
                                             "unreadable", "cycle", "comment"};
    log.push_back("P " + std::string(kKinds[static_cast<int>(problem.kind)]) +
                  " " + problem.name + " @" + std::to_string(problem.at.line) +
                  (problem.lines != 0 ? " x" + std::to_string(problem.lines)
                                      : std::string()));
  }
};

TEST(BsdReader, AFileThatNamesItsYearHoldsThatYearsDatesAlone) {
  TempDir dir;
  const std::string file =
      dir.Write("calendar.judaic.2023",
                "03/07*\tPurim\nEaster\tEaster Sunday\nMay Sun+2\tSunday\n"
                "01/01/2024\tits own year\n");
  Recorder recorder;
  BsdReader reader({}, recorder);
  std::string error;
  ASSERT_TRUE(reader.Read(file, error)) << error;
  EXPECT_EQ(recorder.log, (std::vector<std::string>{
                              "E 3/7 S 0 [Purim] @1 x1 in 2023",
                              "E easter+0 S 0 [Easter Sunday] @2 x1 in 2023",
                              "E 5/wd0n2 S 0 [Sunday] @3 x1 in 2023",
                              "E 1/1 S 0 [its own year] @4 x1 in 2024"}));
}

TEST(YearOfFileName, TheYearAfterTheLastDot) {
  TempDir dir;
  const std::string year_file = dir.Write("calendar.judaic.2023", "");
  const std::string link = dir.path() + "/calendar.judaic";
  std::filesystem::create_symlink(year_file, link);
  EXPECT_EQ(YearOfFileName(year_file), 2023);
  EXPECT_EQ(YearOfFileName(link), 2023);  // through the link
  EXPECT_EQ(YearOfFileName("/nowhere/calendar.2027"), 2027);
  EXPECT_EQ(YearOfFileName("/nowhere/calendar.history"), 0);
  EXPECT_EQ(YearOfFileName("/nowhere/calendar.judaic.202"), 0);
  EXPECT_EQ(YearOfFileName("/nowhere/calendar.judaic.20234"), 0);
  EXPECT_EQ(YearOfFileName("/nowhere/calendar.0999"), 0);
  EXPECT_EQ(YearOfFileName("/nowhere/calendar.20x3"), 0);
  EXPECT_EQ(YearOfFileName("/nowhere/.2023"), 0);
}

TEST(BsdReader, LinesOfOneFile) {
  const struct {
    const char* name;
    const char* input;
    std::vector<std::string> log;
  } kCases[] = {
      {"a comment over lines, one at the end of a line, a // line",
       "/* opening\nstill */07/20\tApollo 11 lands on the Moon, 1969\n"
       "// a line comment\nMar 14\tPi day /* closing */  \n",
       {"E 7/20 S 1969 [Apollo 11 lands on the Moon] @2 x1",
        "E 3/14 S 0 [Pi day] @4 x1"}},
      // The line a comment ends on goes on the line it began on, the
      // comment gone without a trace, as calendar shows it.
      {"text after a comment over lines",
       "07/12\tText /* a note\nthat goes on */ and the rest\n"
       "07/13\tOne /* c */ two /* d\n*/\n"
       "07/14\tA /* x */ /* y\nz */ B /* w\n*/\n"
       "07/18\tY /* a\n\tcont */ more\n"
       "07/19\tFirst\n/* a\n*/\tsecond\n",
       {"E 7/12 S 0 [Text  and the rest] @1 x1", "E 7/13 S 0 [One  two] @3 x1",
        "E 7/14 S 0 [A   B] @5 x1", "E 7/18 S 0 [Y  more] @8 x1",
        "E 7/19 S 0 [First|second] @10 x2"}},
      // Slashes that stand inside a comment are part of it.
      {"// inside a comment over lines",
       "/* open\n//*/07/16\tAfter slashes\n/*\n// x */ 07/17\tAfter too\n",
       {"E 7/16 S 0 [After slashes] @2 x1", "E 7/17 S 0 [After too] @4 x1"}},
      // calendar shows no blanks at the end of a line, comment or none.
      {"blanks at the end of a line",
       "07/15\tBlanks at the end  \t\v\n\tand here too \n07/16\tTab\t\n",
       {"E 7/15 S 0 [Blanks at the end|and here too] @1 x2",
        "E 7/16 S 0 [Tab] @3 x1"}},
      // An apostrophe opens a quotation too, to the end of the line.
      {"a comment marker after a single quote is text",
       "07/20\tDon't /* miss */ it\n07/21\tplain /* gone */ text\n",
       {"E 7/20 S 0 [Don't /* miss */ it] @1 x1",
        "E 7/21 S 0 [plain  text] @2 x1"}},
      {"a comment marker inside quotes is text",
       "07/20\tHe said \"/* not a comment */\"\n",
       {"E 7/20 S 0 [He said \"/* not a comment */\"] @1 x1"}},
      // A line of blanks is passed over like an empty one.
      {"continuation lines, a blank one among them",
       "Jul 4\tFirst line\n\tsecond line\n\t\n\t  third\n",
       {"E 7/4 S 0 [First line|second line|third] @1 x3"}},
      {"a continuation without an event",
       "\torphan\n",
       {"K continuation without an event x1 @1"}},
      {"LANG= names the language of the dates after it; C names none",
       "LANG=de_DE.UTF-8\n3. Okt\tTag der Einheit\nLANG=C\n3. Okt\tnot read\n",
       {"E 10/3 S 0 [Tag der Einheit] @2 x1", "K unrecognised date x1 @4"}},
      {"a birth, and a weekday rule, which keeps the year in its text",
       "Jan 15\tMartin Luther King born, 1929\nNov ThuFourth\tThanks, 1863\n",
       {"E 1/15 B 1929 [Martin Luther King born] @1 x1",
        "E 11/wd4n4 S 0 [Thanks, 1863] @2 x1"}},
      {"a skip counts its continuation lines",
       "NewMoon\tNew moon\n\tcontinued\n",
       {"K sun or moon rule x2 @1"}},
      {"Easter, Paskha and Sunday rules are rules without a year",
       "Easter\tEaster Sunday\n\tcontinued\nPaskha+49\tTrinity, 1900\n"
       "May Sun+2\tMother's Day\n",
       {"E easter+0 S 0 [Easter Sunday|continued] @1 x2",
        "E paskha+49 S 0 [Trinity, 1900] @3 x1",
        "E 5/wd0n2 S 0 [Mother's Day] @4 x1"}},
      {"Easter= names the feast for the lines after it",
       "Easter=Ostern\nOstern-2\tKarfreitag\n",
       {"E easter-2 S 0 [Karfreitag] @2 x1"}},
      {"a date of one year",
       "07/20/1969\tApollo 11 lands\n",
       {"E 7/20 S 0 [Apollo 11 lands] @1 x1 in 1969"}},
      {"no tab, an unknown directive, an ignored one",
       "07/20 no tab\n#frobnicate\n#ifndef X\n",
       {"K no tab after the date x1 @1", "K unknown directive x1 @2"}},
      {"an event of blanks only", "07/20\t  \n", {"K empty text x1 @1"}},
      {"a comment left open",
       "07/01\tbefore\n/* left open\nline\n",
       {"E 7/1 S 0 [before] @1 x1", "P comment  @2 x2",
        "K! unterminated comment x2 @2"}},
      // What stood before it is still read.
      {"a comment left open after a text",
       "07/01\tbefore /* left open\nline\n",
       {"E 7/1 S 0 [before] @1 x1", "P comment  @1 x2",
        "K! unterminated comment x2 @1"}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string file = dir.Write("calendar.test", c.input);
    Recorder recorder;
    BsdReader reader({}, recorder);
    std::string error;
    ASSERT_TRUE(reader.Read(file, error)) << error;
    EXPECT_EQ(recorder.log, c.log);
    EXPECT_FALSE(reader.missed_include());
    EXPECT_EQ(reader.left_comment_open(),
              std::string(c.input).find("/* left open") != std::string::npos);
  }
}

TEST(BsdReader, IncludesAreFollowedOnceAndACycleIsNot) {
  TempDir dir;
  const std::string main =
      dir.Write("cal/calendar.main",
                "#include \"sub/a.cal\"\n"
                "# include <b.cal>\n"       // found in the include folder
                "#include \"sub/a.cal\"\n"  // read already: not again
                "#include \"missing.cal\"\n"
                "#include <calendar.main>\n"  // itself
                "#include broken\n"
                "07/01\tafter the includes\n");
  const std::string a = dir.Write("cal/sub/a.cal", "07/02\tfrom a\n");
  dir.Write("extra/b.cal", "07/03\tfrom b\n\t  and on\n");
  Recorder recorder;
  BsdReader reader({dir / "extra"}, recorder);
  std::string error;
  ASSERT_TRUE(reader.Read(main, error)) << error;
  EXPECT_EQ(recorder.log, (std::vector<std::string>{
                              "E 7/2 S 0 [from a] @1 x1",
                              "E 7/3 S 0 [from b|and on] @1 x2",
                              "P not-found \"missing.cal\" @4",
                              "P cycle " + dir / "cal/calendar.main" + " @5",
                              "K! include cycle x1 @5",
                              "K malformed include x1 @6",
                              "E 7/1 S 0 [after the includes] @7 x1",
                          }));
  EXPECT_TRUE(reader.missed_include());
  EXPECT_FALSE(reader.left_comment_open());

  // A file read already through an include is not read again when named.
  recorder.log.clear();
  ASSERT_TRUE(reader.Read(a, error)) << error;
  EXPECT_TRUE(recorder.log.empty());
}

TEST(BsdReader, IncludesNestThirtyTwoDeep) {
  // level0 includes level1, which includes level2, ... level33: the 32nd
  // include is read, the 33rd refused.
  TempDir dir;
  for (int level = 0; level <= 33; ++level) {
    dir.Write("level" + std::to_string(level),
              "#include \"level" + std::to_string(level + 1) +
                  "\"\n07/20\tlevel " + std::to_string(level) + "\n");
  }
  Recorder recorder;
  BsdReader reader({}, recorder);
  std::string error;
  ASSERT_TRUE(reader.Read(dir / "level0", error)) << error;
  ASSERT_EQ(recorder.log.size(), 34u);
  EXPECT_EQ(recorder.log.front(), "P too-deep  @1");
  EXPECT_EQ(recorder.log[1], "E 7/20 S 0 [level 32] @2 x1");
  EXPECT_EQ(recorder.log.back(), "E 7/20 S 0 [level 0] @2 x1");
  EXPECT_TRUE(reader.missed_include());
}

TEST(BsdReader, AFileThatCannotBeReadIsAResult) {
  TempDir dir;
  Recorder recorder;
  BsdReader reader({}, recorder);
  std::string error;
  EXPECT_FALSE(reader.Read(dir / "no-such-file", error));
  EXPECT_EQ(error, "No such file or directory");
  EXPECT_FALSE(reader.Read(dir.path(), error));
  EXPECT_EQ(error, "Is a directory");
  EXPECT_TRUE(recorder.log.empty());
  EXPECT_FALSE(reader.missed_include());
}

}  // namespace
}  // namespace orvo
