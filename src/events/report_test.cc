#include "events/report.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "events/database.h"
#include "lls/lls.h"
#include "settings/settings.h"
#include "settings/settings_testing.h"
#include "testing/alloc_fault.h"
#include "testing/capture.h"
#include "text/utf8.h"
#include "text/visible.h"

namespace orvo {
namespace {

constexpr std::int32_t kRecordSize =
    static_cast<std::int32_t>(sizeof(EventRecord));

constexpr char kVerseAndMemoryWarning[] =
    "\n"
    "      The heap ran dry, the blocks are spent,\n"
    "      no room to put the day in line;\n"
    "      it prints the way the pages went.\n"
    "\n"
    "warning: unable to initilize linked list for sorting (memory error)\n";

char* CopyText(const std::string& text) {
  char* copy = static_cast<char*>(std::malloc(text.size() + 1));
  std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

std::vector<EventRecord> Records(std::int32_t list) {
  std::vector<EventRecord> records;
  if (ListFirst(list) != 0) {
    do {
      EventRecord record;
      ListGet(list, &record);
      records.push_back(record);
    } while (ListNext(list) != 0);
  }
  return records;
}

// The sort as first built: each record walks the sorted list from its start
// and goes in before the first record that does not sort before it. O(n^2),
// kept as the reference for the order SortEvents must give.
std::int32_t SortsBeforeIncoming(const void* incoming, const void* listed) {
  return CompareEvents(*static_cast<const EventRecord*>(incoming),
                       *static_cast<const EventRecord*>(listed)) < 0
             ? 1
             : 0;
}

std::int32_t InsertionSortReference(std::int32_t list) {
  const std::int32_t sorted = ListCreate(kRecordSize);
  if (ListFirst(list) != 0) {
    do {
      EventRecord incoming;
      ListGet(list, &incoming);
      ListFirst(sorted);
      if (ListFind(sorted, SortsBeforeIncoming, &incoming) == 1) {
        ListInsertAfter(sorted, &incoming);  // ran past every record
      } else {
        ListInsertBefore(sorted, &incoming);
      }
    } while (ListNext(list) != 0);
  }
  ListDelete(list);
  return sorted;
}

class ReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSettingsForTesting();
    SetShowsControls(stdout, false);  // as to a pipe, wherever tests run
    ListInit(2);
    EventList = ListCreate(kRecordSize);
    ASSERT_NE(EventList, -1);
  }

  void TearDown() override {
    for (const EventRecord& record : Records(EventList)) {
      std::free(record.text);
    }
    ListDelete(EventList);
  }

  // Appends as the database reader stores a line: the record owns a copy.
  EventRecord Add(std::int32_t year, std::int32_t kind,
                  const std::string& text) {
    const EventRecord record{year, kind, CopyText(text)};
    ListAppend(EventList, &record);
    ListLast(EventList);  // keeps the next append from walking the list
    ++EventCount;
    return record;
  }

  // The slot the next ListCreate hands out.
  static std::int32_t NextFreeSlot() {
    const std::int32_t slot = ListCreate(kRecordSize);
    ListDelete(slot);
    return slot;
  }

  static std::string PrintGroup(std::int32_t kind) {
    return orvo::testing::CaptureStdout([kind] { PrintEventGroup(kind); });
  }

  // Prints a single record and returns what came out, heading left off.
  std::string PrintOne(std::int32_t year, const std::string& text) {
    Add(year, kEventGroup, text);
    const std::string out = PrintGroup(kEventGroup);
    const std::string heading = "\nOn this day...\n";
    EXPECT_EQ(out.substr(0, heading.size()), heading);
    return out.substr(heading.size());
  }
};

// A record that only CompareEvents reads: the text is never written.
EventRecord Rec(std::int32_t year, const char* text) {
  return {year, kEventGroup, const_cast<char*>(text)};
}

TEST(CompareEventsTest, SignTellsWhetherListedSortsFirst) {
  const struct {
    const char* why;
    EventRecord incoming;
    EventRecord listed;
    int sign;  // of CompareEvents(incoming, listed)
  } kCases[] = {
      {"earlier year first", Rec(1969, "Zoo opens\n"),
       Rec(1850, "Bridge built\n"), -1},
      {"later year after", Rec(1850, "Bridge built\n"),
       Rec(1969, "Zoo opens\n"), +1},
      {"same year: text, blind to case", Rec(1969, "Zoo opens\n"),
       Rec(1969, "airport opens\n"), -1},
      {"texts differing only in case are equal", Rec(1900, "Fair\n"),
       Rec(1900, "fAIR\n"), 0},
      // '[' is 0x5B, between 'Z' (0x5A) and 'a' (0x61): only a lowered 'A'
      // sorts after it.
      {"letters are lowered before comparing", Rec(1, "A"), Rec(1, "["), -1},
      {"a beginning sorts before the longer text", Rec(1, "abcd"),
       Rec(1, "abc"), -1},
      {"bytes compare unsigned", Rec(1, "z"), Rec(1, "\xC3\xA9"), +1},
      {"line feeds take part as stored", Rec(1, "ab c"), Rec(1, "ab\nd"), -1},
      {"no year counts as year 0 when listed", Rec(1969, "b"), Rec(0, "z"), -1},
      {"no year counts as year 0 when incoming", Rec(0, "b"), Rec(1969, "a"),
       +1},
      {"negative years before year 0", Rec(0, "a"), Rec(-44, "z"), -1},
      {"no overflow on extreme years", Rec(INT32_MAX, "a"), Rec(INT32_MIN, "a"),
       -1},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    const std::int32_t result = CompareEvents(c.incoming, c.listed);
    EXPECT_EQ((result > 0) - (result < 0), c.sign) << result;
  }
}

TEST_F(ReportTest, SortOrders) {
  const struct {
    const char* why;
    std::vector<std::pair<std::int32_t, const char*>> read;  // reading order
    std::vector<int> sorted;  // indices into `read`
  } kCases[] = {
      {"years ascend, then text without regard to case",
       {{1969, "Zoo opens\n"},
        {1850, "Bridge built\n"},
        {1969, "airport opens\n"}},
       {1, 2, 0}},
      {"case-only differences in reverse reading order",
       {{1900, "Fair\n"}, {1900, "FAIR\n"}, {1900, "fair\n"}},
       {2, 1, 0}},
      {"year 0 sorts as year 0, ties reversed there too",
       {{1969, "b\n"}, {0, "x\n"}, {-44, "Caesar\n"}, {0, "a\n"}, {0, "A\n"}},
       {2, 4, 3, 1, 0}},
      {"equal records reversed",
       {{7, "same"}, {7, "same"}, {7, "same"}},
       {2, 1, 0}},
      {"one record", {{0, "alone\n"}}, {0}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    std::vector<char*> texts;
    for (const auto& [year, text] : c.read) {
      texts.push_back(Add(year, kEventGroup, text).text);
    }
    ASSERT_EQ(SortEvents(), 1);
    const std::vector<EventRecord> records = Records(EventList);
    ASSERT_EQ(records.size(), c.sorted.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
      EXPECT_EQ(records[i].text, texts[static_cast<std::size_t>(c.sorted[i])])
          << "at " << i << ": " << records[i].text;
    }
    TearDown();
    SetUp();
  }
}

// Many random lists, heavy on ties: years drawn from a few values (0 and
// negatives included), texts from a few words in random case.
TEST_F(ReportTest, SortEventsGivesTheInsertionSortOrder) {
  std::mt19937 random(20240720);
  const std::int32_t kYears[] = {0, 0, -1, -44, 1, 1969, 1969, 2000, 9999};
  const char* const kWords[] = {"fair", "fair\n", "zoo", "a", "ab", "b", ""};
  for (int round = 0; round < 300; ++round) {
    // The largest lists give merges where neither run fits the scratch.
    const unsigned limit = round < 250 ? 40 : round < 295 ? 400 : 3000;
    const int size = 1 + static_cast<int>(random() % limit);
    for (int i = 0; i < size; ++i) {
      std::string text = kWords[random() % std::size(kWords)];
      for (char& ch : text) {
        if (random() % 2 != 0 && ch >= 'a' && ch <= 'z') {
          ch = static_cast<char>(ch - 'a' + 'A');
        }
      }
      Add(kYears[random() % std::size(kYears)],
          random() % 2 != 0 ? kEventGroup : kBirthdayGroup, text);
    }
    std::int32_t copy = ListCreate(kRecordSize);
    for (const EventRecord& record : Records(EventList)) {
      ListAppend(copy, &record);
      ListLast(copy);
    }
    copy = InsertionSortReference(copy);
    ASSERT_EQ(SortEvents(), 1);

    const std::vector<EventRecord> expected = Records(copy);
    const std::vector<EventRecord> actual = Records(EventList);
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
      ASSERT_EQ(actual[i].text, expected[i].text)
          << "round " << round << ", position " << i;
    }
    ListDelete(copy);
    TearDown();
    SetUp();
  }
}

TEST_F(ReportTest, SortingAnEmptyListWarnsAndChangesNothing) {
  const std::int32_t list = EventList;
  const std::int32_t free_slot = NextFreeSlot();
  std::int32_t result = -1;
  const std::string err =
      orvo::testing::CaptureStderr([&] { result = SortEvents(); });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(err, "warning: unable to initilize linked list for sorting\n");
  EXPECT_EQ(EventList, list);
  EXPECT_EQ(ListFirst(EventList), 0);
  // No list is left behind: the next free slot is the one it was.
  EXPECT_EQ(NextFreeSlot(), free_slot);
}

// The sort keeps EventList's handle and nodes: a run's report and its final
// release go on using the very list the search filled. One block is all it
// allocates, and it is given back.
TEST_F(ReportTest, SortKeepsTheListAndAllocatesOneBlock) {
  for (int i = 0; i < 50; ++i) {
    Add(2000 - i, kEventGroup, "entry\n");
  }
  const std::int32_t list = EventList;
  const std::int32_t free_slot = NextFreeSlot();
  {
    orvo::testing::ScopedAllocationFault fault(2);
    ASSERT_EQ(SortEvents(), 1);
    EXPECT_TRUE(fault.Pending());
    EXPECT_EQ(orvo::testing::AllocationCount(), 1);
  }
  EXPECT_EQ(EventList, list);
  EXPECT_EQ(NextFreeSlot(), free_slot);
  const std::vector<EventRecord> records = Records(EventList);
  ASSERT_EQ(records.size(), 50u);
  for (std::size_t i = 0; i < records.size(); ++i) {
    EXPECT_EQ(records[i].year, 1951 + static_cast<std::int32_t>(i));
  }
}

// Fails each allocation of the sort in turn (there is one, the record
// array). Each failure leaves the list in reading order, with every record,
// and says so.
TEST_F(ReportTest, SortMemoryFailuresLeaveTheReadingOrder) {
  std::vector<char*> texts;
  for (const auto& [year, text] : {std::pair{1969, "Zoo opens\n"},
                                   {1850, "Bridge built\n"},
                                   {1969, "airport opens\n"},
                                   {0, "no year\n"}}) {
    texts.push_back(Add(year, kEventGroup, text).text);
  }
  const std::int32_t list = EventList;
  const std::int32_t free_slot = NextFreeSlot();
  long failures = 0;
  for (long n = 1;; ++n) {
    SCOPED_TRACE(n);
    std::int32_t result = -1;
    bool pending = false;
    const std::string err = orvo::testing::CaptureStderr([&] {
      orvo::testing::ScopedAllocationFault fault(n);
      result = SortEvents();
      pending = fault.Pending();
    });
    if (pending) {
      // The sort made fewer than n allocations: it ran clean.
      EXPECT_EQ(result, 1);
      EXPECT_EQ(err, "");
      break;
    }
    ++failures;
    EXPECT_EQ(result, 0);
    EXPECT_EQ(err, kVerseAndMemoryWarning);
    EXPECT_EQ(EventList, list);
    const std::vector<EventRecord> records = Records(EventList);
    ASSERT_EQ(records.size(), texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
      EXPECT_EQ(records[i].text, texts[i]);
    }
    EXPECT_EQ(NextFreeSlot(), free_slot);
  }
  EXPECT_EQ(failures, 1);
}

TEST_F(ReportTest, GroupsPrintUnderTheirHeadings) {
  Add(1879, kBirthdayGroup, "Founder of the chess club\n");
  Add(1969, kEventGroup, "Hi\n");
  Add(0, kBirthdayGroup, "Neighbour's daughter\n");
  EXPECT_EQ(PrintGroup(kBirthdayGroup),
            "\nHappy Birthday to...\n"
            "In 1879 Founder of the chess club \n"
            "Neighbour's daughter \n");
  EXPECT_EQ(PrintGroup(kEventGroup), "\nOn this day...\nIn 1969 Hi \n");
}

TEST_F(ReportTest, GroupWithoutRecordsPrintsNothing) {
  EXPECT_EQ(PrintGroup(kEventGroup), "");
  Add(1969, kBirthdayGroup, "Only a birthday\n");
  EXPECT_EQ(PrintGroup(kEventGroup), "");
}

TEST_F(ReportTest, RemindersPrintUnderTheirOwnHeading) {
  EXPECT_FALSE(HasEventGroup(kReminderGroup));
  Add(1969, kEventGroup, "Hi\n");
  Add(0, kReminderGroup, "Tax return due\n");
  Add(0, kReminderGroup,
      "Renew the library card before the summer reading list comes out at "
      "the end of the month\n");
  EXPECT_TRUE(HasEventGroup(kReminderGroup));
  EXPECT_TRUE(HasEventGroup(kEventGroup));
  EXPECT_FALSE(HasEventGroup(kBirthdayGroup));
  EXPECT_EQ(PrintGroup(kReminderGroup),
            "\nDon't forget...\n"
            "Tax return due \n"
            "Renew the library card before the summer reading list comes out "
            "at the end\n"
            "  of the month \n");
  EXPECT_EQ(PrintGroup(kEventGroup), "\nOn this day...\nIn 1969 Hi \n");
}

TEST_F(ReportTest, YearPrefix) {
  const struct {
    std::int32_t year;
    const char* printed;
  } kCases[] = {
      {1969, "In 1969 x \n"}, {5, "In    5 x \n"},    {1, "In    1 x \n"},
      {-44, "In  -44 x \n"},  {-999, "In -999 x \n"}, {0, "x \n"},
      // Past four columns the prefix grows, as printf's %4i does.
      {-1000, "In -1000 x \n"},
      {12345, "In 12345 x \n"},
      {INT32_MAX, "In 2147483647 x \n"},
      {INT32_MIN, "In -2147483648 x \n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.year);
    EXPECT_EQ(PrintOne(c.year, "x\n"), c.printed);
    TearDown();
    SetUp();
  }
}

TEST_F(ReportTest, DatedExampleBlock) {
  Add(1969, kEventGroup,
      "The town library opens its doors; the mayor reads the\n"
      "first chapter aloud.\n");
  EXPECT_EQ(PrintGroup(kEventGroup),
            "\n"
            "On this day...\n"
            "In 1969 The town library opens its doors; the mayor reads the "
            "first chapter\n"
            "        aloud. \n");
}

TEST_F(ReportTest, UndatedExampleBlock) {
  Add(0, kBirthdayGroup,
      "Day of the river festival: boats are decorated with lanterns and the "
      "old bridge is closed to carts until sunset.\n");
  EXPECT_EQ(PrintGroup(kBirthdayGroup),
            "\n"
            "Happy Birthday to...\n"
            "Day of the river festival: boats are decorated with lanterns and "
            "the old\n"
            "  bridge is closed to carts until sunset. \n");
}

TEST_F(ReportTest, WrappedLayouts) {
  // 68 and 69 columns of words before the final line feed.
  const std::string k68 =
      "abcdefghi abcdefghi abcdefghi abcdefghi abcdefghi abcdefghi abcdefgh";
  const std::string k69 = k68 + "i";
  ASSERT_EQ(k68.size(), 68u);
  const std::string blanks8(8, ' ');
  const struct {
    const char* why;
    std::int32_t year;
    std::string text;
    std::string printed;
  } kCases[] = {
      {"68 columns: one line, the final blank kept", 1969, k68 + "\n",
       "In 1969 " + k68 + " \n"},
      {"69 columns: the final blank breaks, an indent-only line follows", 1969,
       k69 + "\n", "In 1969 " + k69 + "\n" + blanks8 + "\n"},
      {"tabs print as single blanks", 1969, "a\tb\t\tc\n", "In 1969 a b  c \n"},
      {"no final line feed, no final blank", 1969, "no line feed",
       "In 1969 no line feed\n"},
      {"a long blank run keeps its blanks", 0, "a  b\n", "a  b \n"},
      {"empty text", 1969, "", "In 1969 \n"},
      {"an overlong word is cut at 69 columns", 1969,
       std::string(100, 'x') + "\n",
       "In 1969 " + std::string(69, 'x') + "\n" + blanks8 +
           std::string(31, 'x') + " \n"},
      {"an overlong word after a short one, with words after it", 1969,
       "short " + std::string(150, 'x') + " tail\n",
       "In 1969 short\n" + blanks8 + std::string(69, 'x') + "\n" + blanks8 +
           std::string(69, 'x') + "\n" + blanks8 + std::string(12, 'x') +
           " tail \n"},
      {"an undated overlong word is cut at 75 columns", 0,
       std::string(200, 'y') + "\n",
       std::string(75, 'y') + "\n  " + std::string(75, 'y') + "\n  " +
           std::string(50, 'y') + " \n"},
      // The rest of the blank run after the break at its first blank is
      // itself too long: it is cut like a word, no blank lost.
      {"a blank run longer than a line", 1969,
       "a" + std::string(100, ' ') + "b\n",
       "In 1969 a\n" + blanks8 + std::string(69, ' ') + "\n" + blanks8 +
           std::string(30, ' ') + "b \n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(PrintOne(c.year, c.text), c.printed);
    TearDown();
    SetUp();
  }
}

std::string Repeat(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) {
    out += piece;
  }
  return out;
}

// UTF-8 text wraps by the columns it fills: an accented letter or a Cyrillic
// one is one column, a CJK character two, a combining mark none; a byte
// that is not UTF-8 is one column, as before. An overlong word is cut
// before the character that would pass 69 columns.
TEST_F(ReportTest, Utf8WrapsByDisplayColumns) {
  if (TextColumnsAreBytes()) {
    GTEST_SKIP() << "this build counts one column a byte";
  }
  const std::string e_acute = "\xC3\xA9";          // é, 1 column
  const std::string zhe = "\xD0\x96";              // Ж, 1 column
  const std::string zhong = "\xE4\xB8\xAD";        // 中, 2 columns
  const std::string e_combined = "e\xCC\x81";      // e + combining acute
  const std::string latin1 = "\xE9";               // é in Latin-1, 1 column
  const std::string blanks8(8, ' ');
  // "Caf\xC3\xA9 " is 5 columns: 12 of them fill 60, and "end" passes 69
  // only if a word is counted by its bytes.
  const std::string cafes = Repeat("Caf" + e_acute + " ", 13);
  const struct {
    const char* why;
    std::int32_t year;
    std::string text;
    std::string printed;
  } kCases[] = {
      {"Latin accents count one column each", 1969, cafes + "end\n",
       "In 1969 " + cafes + "end \n"},
      {"Cyrillic words fill a line as ASCII ones do", 1969,
       Repeat(Repeat(zhe, 9) + " ", 7) + Repeat(zhe, 9) + "\n",
       "In 1969 " + Repeat(Repeat(zhe, 9) + " ", 6) + Repeat(zhe, 9) + "\n" +
           blanks8 + Repeat(zhe, 9) + " \n"},
      {"CJK characters are two columns", 1969,
       Repeat(Repeat(zhong, 4) + " ", 6) + Repeat(zhong, 4) + "\n",
       "In 1969 " + Repeat(Repeat(zhong, 4) + " ", 6) + Repeat(zhong, 4) +
           " \n"},
      {"CJK: the line breaks before passing 69 columns", 1969,
       Repeat(Repeat(zhong, 4) + " ", 7) + Repeat(zhong, 4) + "\n",
       "In 1969 " + Repeat(Repeat(zhong, 4) + " ", 6) + Repeat(zhong, 4) +
           "\n" + blanks8 + Repeat(zhong, 4) + " \n"},
      {"combining marks take no column", 1969,
       Repeat(Repeat(e_combined, 9) + " ", 5) + Repeat(e_combined, 9) + "\n",
       "In 1969 " + Repeat(Repeat(e_combined, 9) + " ", 5) +
           Repeat(e_combined, 9) + " \n"},
      {"bytes that are not UTF-8 are one column each", 1969,
       Repeat("caf" + latin1 + " ", 14) + "end\n",
       "In 1969 " + Repeat("caf" + latin1 + " ", 13) + "caf" + latin1 + "\n" +
           blanks8 + "end \n"},
      {"an overlong Latin word is cut at 69 columns", 1969,
       Repeat(e_acute, 100) + "\n",
       "In 1969 " + Repeat(e_acute, 69) + "\n" + blanks8 +
           Repeat(e_acute, 31) + " \n"},
      {"an overlong Cyrillic word is cut at 69 columns", 0,
       Repeat(zhe, 80) + "\n",
       Repeat(zhe, 75) + "\n  " + Repeat(zhe, 5) + " \n"},
      {"an overlong CJK word is cut before the character passing 69", 1969,
       Repeat(zhong, 40) + "\n",
       "In 1969 " + Repeat(zhong, 34) + "\n" + blanks8 + Repeat(zhong, 6) +
           " \n"},
      {"an odd column before CJK: the cut leaves 69 filled", 1969,
       "a" + Repeat(zhong, 40) + "\n",
       "In 1969 a" + Repeat(zhong, 34) + "\n" + blanks8 + Repeat(zhong, 6) +
           " \n"},
      {"an overlong word of combining letters is cut after its marks", 1969,
       Repeat(e_combined, 70) + "\n",
       "In 1969 " + Repeat(e_combined, 69) + "\n" + blanks8 + e_combined +
           " \n"},
      {"an overlong word of invalid bytes is cut at 69 bytes", 1969,
       Repeat(latin1, 70) + "\n",
       "In 1969 " + Repeat(latin1, 69) + "\n" + blanks8 + latin1 + " \n"},
      {"a cut-off sequence is its bytes, each one column", 1969,
       Repeat("\xE4\xB8", 35) + "\n",
       "In 1969 " + Repeat("\xE4\xB8", 34) + "\xE4" + "\n" + blanks8 +
           "\xB8" + " \n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(PrintOne(c.year, c.text), c.printed);
    TearDown();
    SetUp();
  }
}

// On a terminal, control characters print as escapes and are measured as
// such; to a pipe or a file they go out as they are.
TEST_F(ReportTest, ControlsShowAsEscapesOnATerminal) {
  const std::string text = "Title\x1B]0;owned\x07 and\x1B[2J a CR\rhere\n";
  SetShowsControls(stdout, true);
  EXPECT_EQ(PrintOne(1969, text),
            "In 1969 Title^[]0;owned^G and^[[2J a CR^Mhere \n");
  TearDown();
  SetUp();
  SetShowsControls(stdout, false);
  EXPECT_EQ(PrintOne(1969, text),
            "In 1969 Title\x1B]0;owned\x07 and\x1B[2J a CR\rhere \n");
  TearDown();
  SetUp();
  // 34 ESC bytes are 68 columns as escapes: with the blank and 'x' the line
  // would pass 69, so the word moves to the next line.
  SetShowsControls(stdout, true);
  EXPECT_EQ(PrintOne(1969, std::string(34, '\x1B') + " x\n"),
            "In 1969 " + Repeat("^[", 34) + "\n        x \n");
  SetShowsControls(stdout, false);
}

// On a terminal DEL in a word, and VT, FF and CR in a blank run, take the
// two columns of their escapes (^?, ^K, ^L, ^M), so a line that fits with
// them counted as one column each does not fit there.
TEST_F(ReportTest, DelAndBlankRunControlsTakeTheirEscapesColumns) {
  const std::string x66(66, 'x');
  const std::string x67(67, 'x');
  const struct {
    std::string text;
    std::string on_a_terminal;
    std::string through_a_pipe;
  } kCases[] = {
      {x66 + "\x7F y\n", "In 1969 " + x66 + "^?\n        y \n",
       "In 1969 " + x66 + "\x7F y\n        \n"},
      {x67 + "\vy\n", "In 1969 " + x67 + "\n        y \n",
       "In 1969 " + x67 + "\vy\n        \n"},
      {x67 + "\fy\n", "In 1969 " + x67 + "\n        y \n",
       "In 1969 " + x67 + "\fy\n        \n"},
      {x67 + "\ry\n", "In 1969 " + x67 + "\n        y \n",
       "In 1969 " + x67 + "\ry\n        \n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text.substr(66));
    for (const bool terminal : {true, false}) {
      TearDown();
      SetUp();
      SetShowsControls(stdout, terminal);
      EXPECT_EQ(PrintOne(1969, c.text),
                terminal ? c.on_a_terminal : c.through_a_pipe);
    }
  }
  SetShowsControls(stdout, false);
}

TEST(MeasureWordTest, CountsBlankRunAndWord) {
  SetShowsControls(stdout, false);
  const struct {
    const char* text;
    std::size_t measure;
    const char* after;  // the text as MeasureWord leaves it
  } kCases[] = {
      {"", 0, ""},
      {"word", 4, "word"},
      {"  ab cd", 4, "  ab cd"},
      {"\t\nab\tc\n", 4, "  ab\tc\n"},  // only the run before the word
      {"\v\f\r x", 5, "\v\f\r x"},      // counted, left as they are
      {"\xC3\xA9t\xC3\xA9 x", 3, "\xC3\xA9t\xC3\xA9 x"},  // columns
      {"\n", 1, " "},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    std::string text = c.text;
    EXPECT_EQ(MeasureWord(text.data()), c.measure);
    EXPECT_EQ(text, c.after);
  }
}

TEST(WrapTextTest, RewritesInPlace) {
  SetShowsControls(stdout, false);
  const struct {
    const char* why;
    std::string text;
    std::size_t width;
    std::string after;
  } kCases[] = {
      {"breaks replace blanks; inner and final line feeds become blanks",
       "The town library opens its doors; the mayor reads the\n"
       "first chapter aloud.\n",
       70,
       "The town library opens its doors; the mayor reads the first chapter\n"
       "aloud. "},
      {"a final blank exactly at the width becomes the break", "abc\n", 4,
       "abc\n"},
      {"a word too long for a line keeps every byte", std::string(100, 'x'), 70,
       std::string(100, 'x')},
      {"greedy: a word goes on the line while it fits", "aa bb cc dd", 6,
       "aa bb\ncc dd"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    std::string text = c.text;
    EXPECT_EQ(WrapText(text.data(), c.width), text.data());
    EXPECT_EQ(text, c.after);
  }
}

bool IsValidUtf8(const std::string& s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto lead = static_cast<unsigned char>(s[i]);
    std::size_t length = lead < 0x80    ? 1
                         : lead >= 0xF0 ? 4
                         : lead >= 0xE0 ? 3
                         : lead >= 0xC0 ? 2
                                        : 0;
    if (length == 0 || i + length > s.size()) {
      return false;
    }
    for (std::size_t k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) {
        return false;
      }
    }
    i += length;
  }
  return true;
}

// The columns of a line built from the letters of the test below, by their
// lead bytes: the emoji and the CJK character two, the combining mark none,
// every other character (the Latin-1 byte too) one.
std::size_t Columns(const std::string& line) {
  if (TextColumnsAreBytes()) {
    return line.size();
  }
  std::size_t columns = 0;
  for (const char c : line) {
    const auto byte = static_cast<unsigned char>(c);
    columns += byte == 0xF0 || byte == 0xE4 ? 2
               : byte == 0xCC || (byte >= 0x80 && byte < 0xC0) ? 0
                                                               : 1;
  }
  return columns;
}

std::string NonBlankBytes(const std::string& s) {
  std::string kept;
  for (char c : s) {
    if (c != ' ' && c != '\t' && c != '\n') {
      kept += c;
    }
  }
  return kept;
}

// Random texts of short and overlong words, ASCII and UTF-8, separated by
// runs of blanks, tabs and line feeds (some longer than a line).
TEST_F(ReportTest, WrappingKeepsEveryByteAndTheLineWidth) {
  std::mt19937 random(77);
  const char* const kLetters[] = {
      "a", "Z", "9", ";", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80",
      "\xE4\xB8\xAD", "\xCC\x81", "\xE9"};
  const char kBlanks[] = {' ', ' ', ' ', '\t', '\n'};
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    const int pieces = static_cast<int>(random() % 30);
    for (int p = 0; p < pieces; ++p) {
      const int blanks = random() % 20 == 0
                             ? static_cast<int>(random() % 120)
                             : static_cast<int>(random() % 3) + (p > 0 ? 1 : 0);
      for (int b = 0; b < blanks; ++b) {
        text += kBlanks[random() % std::size(kBlanks)];
      }
      const int letters = random() % 10 == 0
                              ? static_cast<int>(random() % 200)
                              : 1 + static_cast<int>(random() % 12);
      for (int l = 0; l < letters; ++l) {
        text += kLetters[random() % std::size(kLetters)];
      }
    }
    if (random() % 4 != 0) {
      text += '\n';
    }
    const std::int32_t year = random() % 2 != 0 ? 1969 : 0;
    SCOPED_TRACE(::testing::Message() << "round " << round << ": " << text);

    const EventRecord record = Add(year, kEventGroup, text);
    std::string out = PrintGroup(kEventGroup);
    ASSERT_EQ(out.substr(0, 16), "\nOn this day...\n");
    ASSERT_EQ(out.back(), '\n');
    out = out.substr(16, out.size() - 17);
    const std::string indent = year != 0 ? "        " : "  ";
    if (year != 0) {
      ASSERT_EQ(out.substr(0, 8), "In 1969 ");
      out = out.substr(8);
    }
    std::size_t start = 0;
    bool first = true;
    for (;;) {
      const std::size_t end = out.find('\n', start);
      std::string line = out.substr(start, end - start);
      if (!first) {
        ASSERT_EQ(line.substr(0, indent.size()), indent);
        line = line.substr(indent.size());
      }
      first = false;
      // A first line without a year has no indent but the same limit.
      EXPECT_LE(Columns(line) + indent.size(), 77u);
      EXPECT_TRUE(IsValidUtf8(line) || !IsValidUtf8(text)) << line;
      if (end == std::string::npos) {
        break;
      }
      start = end + 1;
    }
    EXPECT_EQ(NonBlankBytes(out), NonBlankBytes(text));
    // The stored text changed only where blanks, tabs and line feeds were.
    ASSERT_EQ(std::strlen(record.text), text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (record.text[i] != text[i]) {
        EXPECT_NE(std::strchr(" \t\n", text[i]), nullptr) << i;
        EXPECT_NE(std::strchr(" \n", record.text[i]), nullptr) << i;
      }
    }
    TearDown();
    SetUp();
  }
}

}  // namespace
}  // namespace orvo
