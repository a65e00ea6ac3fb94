#include "check/check.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "text/utf8.h"

namespace orvo {
namespace {

TEST(MonthsReadIn, TheRuleOrvoUsesForNames) {
  const struct {
    const char* name;
    std::int32_t months;
  } kCases[] = {
      {"HISTORY.ALL", kEveryMonth}, {"mine.own", kEveryMonth},
      {"TRIP.JUL", 7},              {"trip.dec", 12},
      {"TRIP.JUNE", 0},             {".ALL", 0},
      {"HISTORY.ALL.txt", 0},       {"README", 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MonthsReadIn(c.name), c.months);
  }
}

TEST(NearMissReason, NamesThatLookMeantToBeRead) {
  const struct {
    const char* name;
    bool near_miss;
  } kCases[] = {
      {"TRIP.JUNE", true},       {"HISTORY.ALL.txt", true},
      {"NOTES.AL", true},        {"DAYS.JNU", true},
      {".ALL", true},            {"DIARY.OKT", true},
      {"PLANS.MAYBE", true},     {"BACKUP.ALL~", true},
      {"SOURCES.md", false},     {"README", false},
      {"NOTES.DOC", false},      {"photo.jpg", false},
      {"HISTORY.ALL", false},    {"archive.tar", false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(!NearMissReason(c.name).empty(), c.near_miss);
  }
}

TEST(IsLeftoverName, WhatEditorsAndPackageToolsLeaveBesideADatabase) {
  const struct {
    const char* name;
    bool leftover;
  } kCases[] = {
      {"MINE.OWN~", true},          {"#MINE.OWN#", true},
      {".MINE.OWN.swp", true},      {".MINE.OWN.swo", true},
      {"HISTORY.JAN.bak", true},    {"SKY.ALL.dpkg-old", true},
      {"SKY.ALL.dpkg-dist", true},  {"MINE.OWN.orig", true},
      // Beside no name orvo reads, or a name meant to be read: not theirs.
      {"notes.txt.bak", false},     {"MINE.bak", false},
      {"HISTORY.ALL.txt", false},   {"TRIP.JUNE", false},
      {"MINE.OWN", false},          {".swp", false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsLeftoverName(c.name), c.leftover);
  }
}

// What orvo-check -v prints for a file holding `lines`, labelled "F", on a
// today given as year, month and day (a year 0 for none known); without
// verbose, into *quiet the report as it is then.
std::string CheckLines(const std::string& lines, std::int32_t today_year = 0,
                       std::int32_t today_month = 0,
                       std::int32_t today_day = 0, bool verbose = true,
                       CheckReport* quiet = nullptr) {
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() /
      ("orvo_check_test_" + std::to_string(getpid()) + "_" +
       ::testing::UnitTest::GetInstance()->current_test_info()->name() +
       ".ALL");
  {
    std::ofstream file(path, std::ios::binary);
    file << lines;
  }
  std::FILE* out = std::tmpfile();
  CheckReport report{out};
  report.verbose = verbose;
  report.today_year = today_year;
  report.today_month = today_month;
  report.today_day = today_day;
  EXPECT_TRUE(CheckDatabaseFile(path.string(), "F", 0, report));
  std::filesystem::remove(path);
  std::string printed(static_cast<std::size_t>(std::ftell(out)), '\0');
  std::rewind(out);
  printed.resize(std::fread(printed.data(), 1, printed.size(), out));
  std::fclose(out);
  if (quiet != nullptr) {
    *quiet = report;
  }
  return printed;
}

TEST(CheckDatabaseFile, ValidUtf8IsAcceptedWithoutAWord) {
  EXPECT_EQ(CheckLines("S07201969 Caf\xC3\xA9 \xC3\xA0 la cr\xC3\xA8me, 58 \xC2\xB0" "C\n"
                       "S07201969 \xD0\x90\xD1\x82\xD0\xBE\xD0\xBC\n"
                       "S07201969 \xE4\xB8\xAD\xE6\x96\x87 \xF0\x9F\x98\x80\n"
                       "S07201969 e\xCC\x81 tab\there\r\n"),
            "");
}

TEST(CheckDatabaseFile, CtrlZAloneOnTheLastLineIsTheEndOfFileMark) {
  const std::string entry = "S07201969 Written with CR LF line ends\r\n";
  EXPECT_EQ(CheckLines(entry + "\x1a"), "");
  // Anywhere else it is a line of its own that orvo skips.
  EXPECT_EQ(CheckLines(entry + "\x1a\n"),
            "F:2: line of 2 characters (line feed counted) is shorter than "
            "13: orvo skips it\n");
  EXPECT_EQ(CheckLines(entry + "\x1a\x1a"),
            "F:2: line of 2 characters (line feed counted) is shorter than "
            "13: orvo skips it (the last line has no line feed)\n");
}

TEST(CheckDatabaseFile, EachBadSequenceAndControlOnceWithItsColumn) {
  const struct {
    const char* why;
    std::string line;
    std::string printed;
  } kCases[] = {
      {"a Latin-1 byte", "S07201969 caf\xE9 au lait\n",
       "F:1: byte 0xE9 at column 14 is not UTF-8 (Latin-1 text?)\n"},
      {"two Latin-1 bytes, each once", "S07201969 \xE9t\xE9\n",
       "F:1: byte 0xE9 at column 11 is not UTF-8 (Latin-1 text?)\n"
       "F:1: byte 0xE9 at column 13 is not UTF-8 (Latin-1 text?)\n"},
      {"a sequence cut short", "S07201969 x\xE4\xB8 y\n",
       "F:1: UTF-8 sequence E4 B8 at column 12 is cut short\n"},
      {"a sequence cut short by the end of the line", "S07201969 x\xF0\x9F\x98\n",
       "F:1: UTF-8 sequence F0 9F 98 at column 12 is cut short\n"},
      {"an overlong form", "S07201969 \xC0\xAF\n",
       "F:1: UTF-8 sequence C0 AF at column 11 is an overlong form\n"},
      {"an overlong form of three bytes", "S07201969 \xE0\x80\xAF\n",
       "F:1: UTF-8 sequence E0 80 AF at column 11 is an overlong form\n"},
      {"a surrogate", "S07201969 \xED\xA0\x80\n",
       "F:1: UTF-8 sequence ED A0 80 at column 11 encodes a UTF-16 "
       "surrogate\n"},
      {"beyond Unicode", "S07201969 \xF4\x90\x80\x80\n",
       "F:1: UTF-8 sequence F4 90 80 80 at column 11 is beyond U+10FFFF\n"},
      {"a lone continuation byte", "S07201969 a\xA9\n",
       "F:1: byte 0xA9 at column 12 is not UTF-8 (Latin-1 text?)\n"},
      {"ESC of a window-title sequence, and BEL",
       "S07201969 \x1B]0;x\x07\n",
       "F:1: control character 0x1B at column 11: a terminal acts on it "
       "instead of showing it (orvo shows it as ^[ on a terminal)\n"
       "F:1: control character 0x07 at column 16: a terminal acts on it "
       "instead of showing it (orvo shows it as ^G on a terminal)\n"},
      {"a CR in mid-line", "S07201969 ab\rcd\n",
       "F:1: control character 0x0D at column 13: a terminal acts on it "
       "instead of showing it (orvo shows it as ^M on a terminal)\n"},
      {"BS and DEL", "S07201969 a\bb\x7F\n",
       "F:1: control character 0x08 at column 12: a terminal acts on it "
       "instead of showing it (orvo shows it as ^H on a terminal)\n"
       "F:1: control character 0x7F at column 14: a terminal acts on it "
       "instead of showing it (orvo shows it as ^? on a terminal)\n"},
      {"a C1 control in UTF-8", "S07201969 a\xC2\x9B" "2J\n",
       "F:1: control character U+009B at column 12: a terminal acts on it "
       "instead of showing it (orvo shows it as \\x9B on a terminal)\n"},
      {"a raw C1 byte", "S07201969 a\x9B" "2J\n",
       "F:1: byte 0x9B at column 12 is not UTF-8 (and a control to some "
       "terminals)\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    std::string expected = c.printed;
    if (TextColumnsAreBytes()) {
      continue;  // the Windows console's code page decides there
    }
    EXPECT_EQ(CheckLines(c.line), expected);
  }
}

TEST(CheckDatabaseFile, ASequenceAcrossTheReadersCutIsOneCharacter) {
  // 510 bytes, then a two-byte character whose second byte is the 512th:
  // the reader's cut falls inside it, the file holds it whole.
  const std::string line =
      "S07201969 " + std::string(500, 'x') + "\xC3\xA9" + "tail\n";
  const std::string printed = CheckLines(line);
  EXPECT_EQ(printed.find("UTF-8"), std::string::npos) << printed;
  EXPECT_EQ(printed.find("not UTF-8"), std::string::npos) << printed;
  EXPECT_NE(printed.find("longer than 511"), std::string::npos) << printed;
}

TEST(CheckDatabaseFile, EverySequenceCutByTheReaderIsOneCharacter) {
  // The reader's first piece of a long line is 511 bytes: each character of
  // two, three and four bytes, with 1 to all but one of its bytes in that
  // piece and the rest in the next.
  for (const std::string character :
       {"\xC3\xA9", "\xE4\xB8\xAD", "\xF0\x9F\x98\x80"}) {
    for (std::size_t before = 1; before < character.size(); ++before) {
      SCOPED_TRACE(::testing::Message() << character.size() << " bytes, "
                                        << before << " before the cut");
      const std::string line =
          "S07201969 " + std::string(501 - before, 'x') + character + "tail\n";
      EXPECT_EQ(CheckLines(line),
                "F:1: line of " + std::to_string(line.size()) +
                    " characters (line feed counted) is longer than 511: "
                    "orvo reads its first 511 as one line (cutting the "
                    "text) and the rest as 1 more line\n");
    }
  }
}

TEST(CheckDatabaseFile, ALongCommentWhosePieceLooksLikeAnEntry) {
  // orvo reads the rest of a line past 511 characters as a line of its own:
  // behind a comment's first 511 characters it is an entry line.
  const std::string comment = "* " + std::string(509, '-');
  const std::string entry = comment + "S07201969 read as an entry\n";
  EXPECT_EQ(CheckLines(entry),
            "F:1: line of " + std::to_string(entry.size()) +
                " characters (line feed counted) is longer than 511: orvo "
                "reads its first 511 as one line and the rest as 1 more "
                "line\n");
  // A rest that is no entry line does nothing.
  EXPECT_EQ(CheckLines(comment + "S0720 short\n"), "");
  EXPECT_EQ(CheckLines(comment + std::string(40, '-') + "\n"), "");
}

TEST(CheckDatabaseFile, ContinuationsOfAnEntryKeptToAWeekday) {
  // The continuation has no weekday of its own: on the days the entry is not
  // stored, it joins whatever was stored last.
  for (const char marker : {'1', '6'}) {
    SCOPED_TRACE(marker);
    const std::string lines = std::string("S0901    ") + marker +
                              "Market day\n"
                              "S0901    Cin the square\n"
                              "S0901    Cuntil noon\n";
    EXPECT_EQ(CheckLines(lines),
              "F:2: continuation of an entry kept to a weekday (line 1): on "
              "the other days orvo joins it to whatever it stored last\n"
              "F:3: continuation of an entry kept to a weekday (line 1): on "
              "the other days orvo joins it to whatever it stored last\n");
  }
  EXPECT_EQ(CheckLines("S0901    0Every 1 September\n"
                       "S0901    Cin the square\n"),
            "");
}

TEST(CheckDatabaseFile, RemindersAreJudgedAsOrvoMatchesThem) {
  // Today is 25 December 2026, a Friday.
  const struct {
    const char* why;
    std::string lines;
    std::string printed;
  } kCases[] = {
      {"reminders of every year, of a year to come and of today",
       "R0315     Water the plants\n"
       "R03152027 Tax return due\n"
       "R12252026 Today's\n"
       "R1225    5On a Friday 25 December\n"
       "R122520265This very Friday\n",
       ""},
      {"a day that has passed, this year or before",
       "R12242026 Yesterday\n"
       "R03152020 Long ago\n"
       "R0315-044 The Ides\n",
       "F:1: note: reminder for 24 December 2026, a day that has passed: orvo "
       "never shows it again\n"
       "F:2: note: reminder for 15 March 2020, a day that has passed: orvo "
       "never shows it again\n"
       "F:3: note: reminder for 15 March 44 BC, a day that has passed: orvo "
       "never shows it again\n"},
      {"the field checks of the other kinds",
       "R13012027 month 13\n"
       "R02302027 30 February\n"
       "R02292027 no leap year\n"
       "R0229     leap years\n"
       "R0101202x stray year\n"
       "r01012027 lower case\n",
       "F:1: month field \"13\" reads as 13, outside 1..12: orvo never shows "
       "the line\n"
       "F:2: day field \"30\" reads as 30, and February has no such day: orvo "
       "never shows the line\n"
       "F:3: 29 February 2027 never was: 2027 is no leap year\n"
       "F:4: note: 29 February: orvo shows the line in leap years only\n"
       "F:5: year field \"202x\" holds stray characters: orvo reads it as 202\n"
       "F:5: note: reminder for 1 January 202, a day that has passed: orvo "
       "never shows it again\n"
       "F:6: kind letter 'r' is lower case: orvo skips the line (only 'R' "
       "marks a reminder)\n"},
      {"a weekday marker on a reminder of one year",
       "R031520275Tax return, Friday\n"
       "R031520271Tax return, Monday\n",
       "F:1: weekday marker '5' on a reminder for 15 March 2027, which is a "
       "Monday: orvo never shows it\n"},
      {"continuations of one year and kind join",
       "R03152027 Tax return\n"
       "R03152027Cdue\n"
       "R0315     Every year\n"
       "R0315    Cand its second line\n",
       ""},
      {"a continuation of another year",
       "R03152027 Tax return\n"
       "R03152028Cnext year's\n",
       "F:2: continuation for 2028 follows a reminder for 2027 (line 1): orvo "
       "never shows the two together, and in 2028 it joins whatever it "
       "stored last\n"},
      {"a continuation of one year after an entry of every year",
       "R0315     Water the plants\n"
       "R03152027Cand in 2027 the roses\n"
       "S03151969 An event\n"
       "R03152027Cremembered in 2027\n",
       "F:2: continuation for 2027 only follows a reminder of every year "
       "(line 1): in the other years orvo shows the entry without it\n"
       "F:4: continuation for 2027 only follows an event of every year (line "
       "3): in the other years orvo shows the entry without it\n"},
      {"a continuation of every year after a reminder of one year",
       "R03152027 Tax return\n"
       "S03151969Cand an event\n",
       "F:2: continuation of every year follows a reminder for 2027 only "
       "(line 1): in the other years orvo joins it to whatever it stored "
       "last\n"},
      {"a continuation of another kind",
       "S03151969 An event\n"
       "R0315    Cthat becomes a reminder\n"
       "R0315     A reminder\n"
       "B03151900Cthat becomes a birthday\n",
       "F:2: continuation of kind R follows an event (line 1): the joined "
       "entry becomes a reminder\n"
       "F:4: continuation of kind B follows a reminder (line 3): the joined "
       "entry becomes a birthday\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(CheckLines(c.lines, 2026, 12, 25), c.printed);
  }
  // Without a known today no day has passed.
  EXPECT_EQ(CheckLines("R03152020 Long ago\n"), "");
}

TEST(CheckDatabaseFile, APassedReminderIsForVerboseOnly) {
  // Its day came and went as its author meant: only -v says so, and the
  // summary counts it among the lines -v shows.
  CheckReport quiet{nullptr};
  EXPECT_EQ(CheckLines("R12242026 Yesterday\n"
                       "R0229     leap years\n",
                       2026, 12, 25, false, &quiet),
            "F:2: note: 29 February: orvo shows the line in leap years only\n");
  EXPECT_EQ(quiet.notes, 1);
  EXPECT_EQ(quiet.hidden, 1);
}

}  // namespace
}  // namespace orvo
