/*
 * Exercises the list module through its handle interface: table setup and growth, cursor moves,
 * insertion, deletion, search, assertion reports and failed allocations. The lists live in one
 * process-wide table, so the fixture empties it before and after a test. Cases build an int32 list
 * with MakeList, apply an operation and compare the text from Show, which marks the current item
 * and leaves the cursor where it was. Rejected arguments are tested as deaths whose report must
 * match AssertionReport. Out-of-memory paths are driven by ScopedAllocationFault, which makes one
 * chosen allocation fail.
 */
#include "lls/lls.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "lls/lls_testing.h"
#include "testing/alloc_fault.h"

namespace orvo {
namespace {

using ::orvo::testing::ScopedAllocationFault;

// Matches the whole assertion report of the module for `condition`; the
// line number is only required to be one.
MATCHER_P(IsReportFor, condition, "") {
  const std::string prefix =
      std::string("Assertion failed: ") + condition + ", file lls, line ";
  // compare looks only at the first prefix.size() characters, so a shorter report or one with text
  // in front of it fails here.
  if (arg.compare(0, prefix.size(), prefix) != 0) {
    return false;
  }
  std::size_t end = prefix.size();
  while (end < arg.size() && arg[end] >= '0' && arg[end] <= '9') {
    ++end;
  }
  return end > prefix.size() && arg.substr(end) == "\n";
}

::testing::Matcher<const std::string&> AssertionReport(const char* condition) {
  // The std::string copy gives the matcher its own text instead of the caller's pointer.
  return IsReportFor(std::string(condition));
}

// Resetting on both sides keeps a test independent of what ran before it and leaves no lists
// behind for the tests that follow.
class ListTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetListsForTesting(); }
  void TearDown() override { ResetListsForTesting(); }
};
using ListDeathTest = ListTest;

// A list of int32 items with the item at index `current` current (ignored
// for an empty list).
std::int32_t MakeList(const std::vector<std::int32_t>& items, int current) {
  const std::int32_t list = ListCreate(sizeof(std::int32_t));
  // EXPECT is used because the ASSERT macros return without a value and so do not compile in a
  // function that returns one.
  EXPECT_GE(list, 0);
  for (std::int32_t item : items) {
    EXPECT_EQ(ListAppend(list, &item), 0);
  }
  // Sets the start explicitly, so that `current` counts steps from the head: with 2, two ListNext
  // calls reach the third item. An index past the last item makes a step return 0 and fails the
  // expectation below.
  ListFirst(list);
  for (int i = 0; i < current; ++i) {
    EXPECT_EQ(ListNext(list), 1);
  }
  return list;
}

// The items of an int32 list of distinct items, the current one in
// brackets: "1 [2] 3". The cursor is put back where it was.
std::string Show(std::int32_t list) {
  std::int32_t current = 0;
  // The current item is remembered by value, which is why the items have to be distinct. A result
  // of 0 means the list is empty, and then ListCheck must say 1 and ListFirst must find nothing to
  // stand on.
  if (ListGet(list, &current) == 0) {
    EXPECT_EQ(ListCheck(list), 1);
    EXPECT_EQ(ListFirst(list), 0);
    return "";
  }
  EXPECT_EQ(ListCheck(list), 0);
  std::string text;
  std::int32_t more = ListFirst(list);
  while (more == 1) {
    std::int32_t item = 0;
    ListGet(list, &item);
    if (!text.empty()) {
      text += ' ';
    }
    // For items 1, 2, 3 with 2 remembered, the walk builds "1", "1 [2]" and then "1 [2] 3". An
    // item that occurred twice would be bracketed twice.
    text += item == current ? "[" + std::to_string(item) + "]"
                            : std::to_string(item);
    more = ListNext(list);
  }
  // The walk above left the cursor on the last item, so a second walk from the head stops at the
  // remembered value. Callers rely on this to call Show between operations.
  std::int32_t item = 0;
  ListFirst(list);
  while (ListGet(list, &item) > 0 && item != current) {
    ListNext(list);
  }
  return text;
}

// ListCheck tells a free slot (12) from a handle beyond the table (13), so the pair of checks pins
// the table's exact end: with 20 slots, 19 gives 12 and 20 gives 13.
TEST_F(ListTest, InitAcceptsOneToTwentySlots) {
  for (std::uint32_t count : {1u, 20u}) {
    SCOPED_TRACE(count);
    // Needed in each pass, since ListInit leaves an existing table alone and the second count
    // would otherwise have no effect.
    ResetListsForTesting();
    EXPECT_EQ(ListInit(count), 0);
    EXPECT_EQ(ListCountForTesting(), count);
    EXPECT_EQ(ListCheck(static_cast<std::int32_t>(count) - 1), 12);
    EXPECT_EQ(ListCheck(static_cast<std::int32_t>(count)), 13);
  }
}

// The accepted range is tested by one unsigned comparison of count - 1 with 19: 21 gives 20 and
// fails. EXPECT_DEATH runs its statement in a child process, so the table of this process is
// untouched and the loop needs no reset.
TEST_F(ListDeathTest, InitRejectsSlotCountsOutsideOneToTwenty) {
  // 0 is the count that wraps in the unsigned test.
  for (std::uint32_t count : {0u, 21u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(count);
    EXPECT_DEATH(ListInit(count),
                 AssertionReport("( ListCountInit -1 ) <= 20 -1"));
  }
}

// A repeated ListInit reports success yet ignores its count: the table keeps 3 slots, not 5, and
// the list made in between survives.
TEST_F(ListTest, SecondInitKeepsTheFirstTable) {
  ASSERT_EQ(ListInit(3), 0);
  const std::int32_t list = MakeList({7}, 0);
  EXPECT_EQ(ListInit(5), 0);
  EXPECT_EQ(ListCountForTesting(), 3u);
  EXPECT_EQ(Show(list), "[7]");
}

// ListInit is optional. Code 14 says there is no table; the first ListCreate then makes one with a
// single slot, returns handle 0 and leaves an empty list (code 1) there.
TEST_F(ListTest, CreateWithoutTableSetsUpOneSlot) {
  EXPECT_EQ(ListCheck(0), 14);
  EXPECT_EQ(ListCreate(4), 0);
  EXPECT_EQ(ListCountForTesting(), 1u);
  EXPECT_EQ(ListCheck(0), 1);
}

// The first two lists fill both slots, so the third creation grows the table to 3 and the fourth
// to 4. The cursor of the first list is put on its second item beforehand, to show that it
// survives both moves.
TEST_F(ListTest, CreateGrowsTheTableOneSlotAtATimeKeepingLists) {
  ASSERT_EQ(ListInit(2), 0);
  const std::int32_t a = MakeList({1, 2}, 1);
  const std::int32_t b = MakeList({3}, 0);
  const std::int32_t c = ListCreate(4);
  const std::int32_t d = ListCreate(4);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 1);
  EXPECT_EQ(c, 2);
  EXPECT_EQ(d, 3);
  EXPECT_EQ(ListCountForTesting(), 4u);
  // The slots moved to a new table; the lists and cursors must not notice.
  EXPECT_EQ(Show(a), "1 [2]");
  EXPECT_EQ(Show(b), "[3]");
}

// Deleting frees the slot but does not shrink the table, so the next creation gets the same handle
// and the count stays 2. The reused slot must take the new item size 1, not keep the earlier 4,
// and must start out empty.
TEST_F(ListTest, DeletedSlotIsHandedOutAgain) {
  ASSERT_EQ(ListInit(2), 0);
  const std::int32_t first = MakeList({1, 2, 3}, 2);
  const std::int32_t second = MakeList({4}, 0);
  EXPECT_EQ(ListDelete(first), 0);
  EXPECT_EQ(ListCheck(first), 12);
  EXPECT_EQ(ListDelete(first), 0);  // a free slot has nothing to release
  EXPECT_EQ(ListCreate(1), first);
  EXPECT_EQ(ListGet(first, nullptr), 1);
  EXPECT_EQ(ListCheck(first), 1);
  EXPECT_EQ(Show(second), "[4]");
  EXPECT_EQ(ListCountForTesting(), 2u);
}

TEST_F(ListTest, ItemSizesOneAndMaximumHoldTheirBytes) {
  std::vector<unsigned char> big(1023);
  for (std::size_t i = 0; i < big.size(); ++i) {
    // The product is cut to one byte, so index 37 gives 259 - 256 = 3. As 7 is odd, 256
    // neighbouring bytes all differ, and a shifted or shortened copy would show.
    big[i] = static_cast<unsigned char>(i * 7);
  }
  const std::int32_t large = ListCreate(1023);
  ASSERT_EQ(ListAppend(large, big.data()), 0);
  std::vector<unsigned char> out(1023, 0);
  EXPECT_EQ(ListGet(large, out.data()), 1023);
  EXPECT_EQ(out, big);

  const std::int32_t small = ListCreate(1);
  const unsigned char byte = 0xA5;
  ASSERT_EQ(ListAppend(small, &byte), 0);
  unsigned char got[2] = {0, 0x11};
  EXPECT_EQ(ListGet(small, got), 1);
  EXPECT_EQ(got[0], 0xA5);
  EXPECT_EQ(got[1], 0x11);  // exactly ItemSize bytes are written
}

// Sizes 1 to 1023 are accepted. Reduced by one and read as unsigned, 1024 becomes 1023, which is
// not below the limit of 1023, and 0 becomes 0xFFFFFFFF, so one comparison rejects both ends.
TEST_F(ListDeathTest, CreateRejectsItemSizesOutsideOneTo1023) {
  // INT32_MIN used to be the trap: ItemSize - 1 overflows in signed
  // arithmetic.
  for (std::int32_t size : {0, 1024, -1, INT32_MIN, INT32_MAX}) {
    SCOPED_TRACE(size);
    EXPECT_DEATH(ListCreate(size),
                 AssertionReport("(unsigned) ( ItemSize -1 ) < 1024 -1"));
  }
}

// Every operation that takes a handle, called with an int32 item.
struct HandleOperation {
  const char* name;
  void (*call)(std::int32_t List);
};

// The lambdas capture nothing and drop the results, so that operations with different signatures
// fit one function pointer type. Address and by-value forms are listed separately because they are
// separate overloads. A new operation that takes a handle belongs here to be covered by both
// handle tests below.
const HandleOperation kHandleOperations[] = {
    {"ListDelete", [](std::int32_t l) { ListDelete(l); }},
    {"ListFirst", [](std::int32_t l) { ListFirst(l); }},
    {"ListNext", [](std::int32_t l) { ListNext(l); }},
    {"ListLast", [](std::int32_t l) { ListLast(l); }},
    {"ListPrev", [](std::int32_t l) { ListPrev(l); }},
    {"ListGet",
     [](std::int32_t l) {
       std::int32_t item;
       ListGet(l, &item);
     }},
    {"ListGet null", [](std::int32_t l) { ListGet(l, nullptr); }},
    {"ListPut",
     [](std::int32_t l) {
       const std::int32_t item = 1;
       ListPut(l, &item);
     }},
    {"ListPut by value", [](std::int32_t l) { ListPut(l, 1); }},
    {"ListInsertBefore",
     [](std::int32_t l) {
       const std::int32_t item = 1;
       ListInsertBefore(l, &item);
     }},
    {"ListInsertAfter",
     [](std::int32_t l) {
       const std::int32_t item = 1;
       ListInsertAfter(l, &item);
     }},
    {"ListInsertFirst",
     [](std::int32_t l) {
       const std::int32_t item = 1;
       ListInsertFirst(l, &item);
     }},
    {"ListAppend",
     [](std::int32_t l) {
       const std::int32_t item = 1;
       ListAppend(l, &item);
     }},
    {"ListAppend by value", [](std::int32_t l) { ListAppend(l, 1); }},
    {"ListInsertBefore by value",
     [](std::int32_t l) { ListInsertBefore(l, 1); }},
    {"ListDeleteCurrent", [](std::int32_t l) { ListDeleteCurrent(l); }},
    {"ListFind",
     [](std::int32_t l) {
       const std::int32_t item = 1;
       ListFind(l, nullptr, &item);
     }},
    {"ListCurrentWord", [](std::int32_t l) { ListCurrentWord(l); }},
};

// One unsigned comparison covers both directions: -1 becomes 0xFFFFFFFF and INT32_MIN becomes
// 0x80000000, both far above the slot count. The by-value forms also assert the item size, but the
// handle has to be reported first, since without a valid slot there is no size to compare.
TEST_F(ListDeathTest, HandleOutsideTheTableIsAsserted) {
  for (const HandleOperation& op : kHandleOperations) {
    SCOPED_TRACE(op.name);
    ResetListsForTesting();
    EXPECT_DEATH(op.call(0), AssertionReport("(unsigned) List < ListCount"))
        << "without a table";
    // With no table after the reset, the first list creates one slot and the second grows it to
    // two, which makes 2 the first handle outside.
    MakeList({5}, 0);
    MakeList({6}, 0);
    for (std::int32_t handle : {2, -1, INT32_MIN}) {
      EXPECT_DEATH(op.call(handle),
                   AssertionReport("(unsigned) List < ListCount"))
          << handle;
    }
  }
}

// An ItemSize of 0 marks a free slot. ListDelete accepts such a slot and returns 0, so it is left
// out of the loop and checked at the end. By-value calls must report the free slot rather than a
// size mismatch.
TEST_F(ListDeathTest, FreeSlotIsAssertedExceptByDeleteAndCheck) {
  ASSERT_EQ(ListInit(2), 0);
  for (const HandleOperation& op : kHandleOperations) {
    if (std::string(op.name) == "ListDelete") {
      continue;
    }
    SCOPED_TRACE(op.name);
    EXPECT_DEATH(op.call(1), AssertionReport("ListTable[List].ItemSize != 0"));
  }
  EXPECT_EQ(ListCheck(1), 12);
  EXPECT_EQ(ListDelete(1), 0);
}

// One operation on an int32 list, with 9 as the item inserted; the result
// of ListDeleteCurrent is reported as 0.
struct CursorCase {
  // `items` and `current` go to MakeList, `result` is what the operation must return, and `after`
  // is the text Show must give afterwards.
  const char* name;
  std::vector<std::int32_t> items;
  int current;
  std::int32_t (*op)(std::int32_t List);
  std::int32_t result;
  const char* after;
};

// The wrappers bring the insertions to the one signature the tables use. The value 9 does not
// occur in the prepared lists, which keeps the items distinct as Show requires.
std::int32_t Before(std::int32_t l) { return ListInsertBefore(l, 9); }
std::int32_t After(std::int32_t l) { return ListInsertAfter(l, 9); }
std::int32_t First(std::int32_t l) { return ListInsertFirst(l, 9); }
std::int32_t Append(std::int32_t l) { return ListAppend(l, 9); }
std::int32_t DeleteCurrent(std::int32_t l) {
  ListDeleteCurrent(l);
  return 0;
}

// Moves return 1 when they land on an item; ListNext at the last item and ListPrev at the first
// return 0 and stay. ListInsertBefore and ListInsertAfter make the new item current, while
// ListAppend keeps the cursor unless the list was empty. Deletion moves on to the following item,
// or back to the preceding one when the last was removed: "1 2 [3]" becomes "1 [2]".
const CursorCase kCursorCases[] = {
    {"first empty", {}, 0, ListFirst, 0, ""},
    {"first from middle", {1, 2, 3}, 1, ListFirst, 1, "[1] 2 3"},
    {"next empty", {}, 0, ListNext, 0, ""},
    {"next single", {1}, 0, ListNext, 0, "[1]"},
    {"next moves on", {1, 2}, 0, ListNext, 1, "1 [2]"},
    {"next at last", {1, 2}, 1, ListNext, 0, "1 [2]"},
    {"last empty", {}, 0, ListLast, 0, ""},
    {"last single", {1}, 0, ListLast, 1, "[1]"},
    {"last from first", {1, 2, 3}, 0, ListLast, 1, "1 2 [3]"},
    {"last at last", {1, 2, 3}, 2, ListLast, 1, "1 2 [3]"},
    {"prev empty", {}, 0, ListPrev, 0, ""},
    {"prev at first", {1, 2}, 0, ListPrev, 0, "[1] 2"},
    {"prev from last", {1, 2, 3}, 2, ListPrev, 1, "1 [2] 3"},
    {"prev from second", {1, 2, 3}, 1, ListPrev, 1, "[1] 2 3"},

    {"before empty", {}, 0, Before, 0, "[9]"},
    {"before single", {1}, 0, Before, 0, "[9] 1"},
    {"before middle", {1, 2, 3}, 1, Before, 0, "1 [9] 2 3"},
    {"before last", {1, 2, 3}, 2, Before, 0, "1 2 [9] 3"},
    {"after empty", {}, 0, After, 0, "[9]"},
    {"after single", {1}, 0, After, 0, "1 [9]"},
    {"after first", {1, 2, 3}, 0, After, 0, "1 [9] 2 3"},
    {"after last", {1, 2, 3}, 2, After, 0, "1 2 3 [9]"},
    {"first into empty", {}, 0, First, 0, "[9]"},
    // The one item keeps being current...
    {"first before single", {1}, 0, First, 0, "9 [1]"},
    // ...but with more items a cursor on the head stays there, so the new
    // first item becomes current.
    {"first with first current", {1, 2}, 0, First, 0, "[9] 1 2"},
    {"first with second current", {1, 2}, 1, First, 0, "9 1 [2]"},
    {"first with middle current", {1, 2, 3}, 1, First, 0, "9 1 [2] 3"},
    {"append empty", {}, 0, Append, 0, "[9]"},
    {"append single", {1}, 0, Append, 0, "[1] 9"},
    {"append from first", {1, 2, 3}, 0, Append, 0, "[1] 2 3 9"},
    {"append from third", {1, 2, 3}, 2, Append, 0, "1 2 [3] 9"},
    {"delete empty", {}, 0, DeleteCurrent, 0, ""},
    {"delete only", {1}, 0, DeleteCurrent, 0, ""},
    {"delete first", {1, 2, 3}, 0, DeleteCurrent, 0, "[2] 3"},
    {"delete middle", {1, 2, 3}, 1, DeleteCurrent, 0, "1 [3]"},
    {"delete last of three", {1, 2, 3}, 2, DeleteCurrent, 0, "1 [2]"},
    {"delete last of two", {1, 2}, 1, DeleteCurrent, 0, "[1]"},
};

// Show also runs ListCheck, so a case fails on damaged links as well as on a wrong order or
// cursor. Deleting the list at the end lets the next case reuse its slot.
TEST_F(ListTest, CursorRulesOfEveryOperation) {
  for (const CursorCase& c : kCursorCases) {
    SCOPED_TRACE(c.name);
    const std::int32_t list = MakeList(c.items, c.current);
    EXPECT_EQ(c.op(list), c.result);
    EXPECT_EQ(Show(list), c.after);
    ListDelete(list);
  }
}

// The result is the item size, 4 for an int32. A null address asks for the size alone and copies
// nothing.
TEST_F(ListTest, GetCopiesTheCurrentItemWithoutMovingTheCursor) {
  const std::int32_t list = MakeList({1, 2, 3}, 1);
  std::int32_t item = 0;
  EXPECT_EQ(ListGet(list, &item), 4);
  EXPECT_EQ(item, 2);
  EXPECT_EQ(ListGet(list, nullptr), 4);
  EXPECT_EQ(Show(list), "1 [2] 3");
}

TEST_F(ListTest, ReadingAnEmptyListGivesNothing) {
  const std::int32_t list = MakeList({}, 0);
  // The value 77 is a marker: it must still be there after the read, since a result of 0 promises
  // that the buffer was not written.
  std::int32_t item = 77;
  EXPECT_EQ(ListGet(list, &item), 0);
  EXPECT_EQ(item, 77);
  EXPECT_EQ(ListGet(list, nullptr), 4);  // the item size is still known
  EXPECT_EQ(ListCurrentWord(list), 0u);
}

// Rewriting must touch only the current item, wherever the cursor stands,
// and never allocate: the sort relies on it to reorder a list that it can no
// longer give up half way.
TEST_F(ListTest, PutRewritesTheCurrentItemInPlace) {
  const struct {
    std::vector<std::int32_t> items;
    int current;
    const char* after;
  } kCases[] = {
      {{1}, 0, "[9]"},
      {{1, 2, 3}, 0, "[9] 2 3"},
      {{1, 2, 3}, 1, "1 [9] 3"},
      {{1, 2, 3}, 2, "1 2 [9]"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.after);
    const std::int32_t list = MakeList(c.items, c.current);
    const std::int32_t item = 9;
    {
      // Armed for the very next allocation, the fault stays pending only if ListPut makes none.
      // The block ends before Show is called, because the strings built there may allocate.
      ScopedAllocationFault fault(1);
      EXPECT_EQ(ListPut(list, &item), 0);
      EXPECT_TRUE(fault.Pending());  // nothing was allocated
    }
    EXPECT_EQ(Show(list), c.after);
    ListDelete(list);
  }
}

// There is no current item to overwrite, so ListPut returns -1 and must not create one: the list
// still checks as empty, and a later append works as on a new list.
TEST_F(ListTest, PutOnAnEmptyListFailsAndWritesNothing) {
  const std::int32_t list = MakeList({}, 0);
  EXPECT_EQ(ListPut(list, std::int32_t{9}), -1);
  EXPECT_EQ(ListCheck(list), 1);
  EXPECT_EQ(ListFirst(list), 0);
  // The item goes in as before.
  ASSERT_EQ(ListAppend(list, std::int32_t{5}), 0);
  EXPECT_EQ(Show(list), "[5]");
}

// The expected words are given as bytes in memory order and compared through memcpy, so the cases
// hold on either byte order. Items shorter than four bytes are filled up with zeros: AB CD gives
// AB CD 00 00.
TEST_F(ListTest, CurrentWordIsTheFirstFourBytesOfTheItem) {
  const struct {
    const char* name;
    std::vector<unsigned char> item;
    unsigned char word[4];
  } kCases[] = {
      {"word", {0x78, 0x56, 0x34, 0x12}, {0x78, 0x56, 0x34, 0x12}},
      {"longer item", {1, 2, 3, 4, 5, 6}, {1, 2, 3, 4}},
      // Shorter items must not be read past their end.
      {"two bytes", {0xAB, 0xCD}, {0xAB, 0xCD, 0, 0}},
      {"one byte", {0xFF}, {0xFF, 0, 0, 0}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::int32_t list =
        ListCreate(static_cast<std::int32_t>(c.item.size()));
    ASSERT_EQ(ListAppend(list, c.item.data()), 0);
    const std::uint32_t word = ListCurrentWord(list);
    unsigned char bytes[4];
    std::memcpy(bytes, &word, sizeof bytes);
    EXPECT_EQ(std::memcmp(bytes, c.word, 4), 0);
    ListDelete(list);
  }
}

// Records what ListFind hands the comparison.
struct FindLog {
  // `listed` keeps the compared list items in call order. `caller_item_first` turns false as soon
  // as a first argument is not the address in `caller_item`, which catches swapped arguments as
  // well as a copied search item.
  std::vector<std::int32_t> listed;
  bool caller_item_first = true;
  const void* caller_item = nullptr;
};
// Global because the comparison receives only the two items and has no parameter through which a
// log could be passed.
FindLog find_log;

// A mismatch returns 100 plus the listed value, so the result tells which comparison ListFind
// passed on: 103 means the one with item 3. The values are copied out with memcpy, which asks
// nothing of the alignment of either address.
std::int32_t LoggingCompare(const void* item, const void* listed) {
  std::int32_t mine;
  std::int32_t theirs;
  std::memcpy(&mine, item, sizeof mine);
  std::memcpy(&theirs, listed, sizeof theirs);
  find_log.listed.push_back(theirs);
  if (item != find_log.caller_item) {
    find_log.caller_item_first = false;
  }
  return mine == theirs ? 0 : 100 + theirs;
}

// The search begins with the current item and stops on the first result of 0, leaving the cursor
// there. Without a match it returns the last comparison's result and stays on the last item:
// looking for 1 from the second of 1, 2, 3 compares 2 and 3 and gives 103. An empty list returns 2
// without a comparison.
TEST_F(ListTest, FindSearchesOnFromTheCurrentItem) {
  const struct {
    const char* name;
    std::vector<std::int32_t> items;
    int current;
    std::int32_t wanted;
    std::int32_t result;
    std::vector<std::int32_t> compared;
    const char* after;
  } kCases[] = {
      {"empty never compares", {}, 0, 1, 2, {}, ""},
      {"found", {1, 2, 3}, 0, 2, 0, {1, 2}, "1 [2] 3"},
      {"found at current", {1, 2, 3}, 2, 3, 0, {3}, "1 2 [3]"},
      {"nothing equal: last result",
       {1, 2, 3},
       0,
       7,
       103,
       {1, 2, 3},
       "1 2 [3]"},
      {"items before the cursor are not seen",
       {1, 2, 3},
       1,
       1,
       103,
       {2, 3},
       "1 2 [3]"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::int32_t list = MakeList(c.items, c.current);
    // The log is emptied for each case, then told the same address that is passed to ListFind,
    // since LoggingCompare checks the pointer and not the value.
    find_log = FindLog{};
    find_log.caller_item = &c.wanted;
    EXPECT_EQ(ListFind(list, LoggingCompare, &c.wanted), c.result);
    EXPECT_EQ(find_log.listed, c.compared);
    EXPECT_TRUE(find_log.caller_item_first);
    EXPECT_EQ(Show(list), c.after);
    ListDelete(list);
  }
}

// With a null comparison the result is exactly -1, 0 or 1 and describes the wanted item against
// the listed one: wanted 2 0 0 against listed 1 FF 0 gives 1, decided by the first byte.
TEST_F(ListTest, FindWithoutComparisonComparesUnsignedBytes) {
  using Bytes = std::vector<unsigned char>;
  const struct {
    const char* name;
    Bytes listed;
    Bytes wanted;
    std::int32_t result;
  } kCases[] = {
      // A signed char would make 0x80 the smaller one.
      {"0x80 against 0x7F", {1, 0x7F, 0}, {1, 0x80, 0}, 1},
      {"0x7F against 0x80", {1, 0x80, 0}, {1, 0x7F, 0}, -1},
      {"first difference decides", {1, 0xFF, 0}, {2, 0, 0}, 1},
      {"last byte counts", {1, 1, 2}, {1, 1, 1}, -1},
      {"equal", {9, 8, 7}, {9, 8, 7}, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::int32_t list = ListCreate(3);
    ASSERT_EQ(ListAppend(list, c.listed.data()), 0);
    ListFirst(list);
    EXPECT_EQ(ListFind(list, nullptr, c.wanted.data()), c.result);
    ListDelete(list);
  }

  // The cases above hold one item each; this list shows that the built-in comparison also steps
  // from item to item and leaves the cursor on the match.
  const unsigned char items[3][2] = {{1, 1}, {2, 2}, {3, 3}};
  const std::int32_t list = ListCreate(2);
  for (const auto& item : items) {
    ASSERT_EQ(ListAppend(list, item), 0);
  }
  ListFirst(list);
  EXPECT_EQ(ListFind(list, nullptr, items[1]), 0);
  unsigned char current[2];
  ListGet(list, current);
  EXPECT_EQ(current[0], 2);
}

// GoesBefore looks at `key` alone. `arrival` only makes equal keys distinguishable in the final
// order.
struct Keyed {
  std::int32_t key;
  std::int32_t arrival;
};

// 0 when the new item goes before the listed one: equal keys keep their
// order of arrival.
std::int32_t GoesBefore(const void* item, const void* listed) {
  Keyed mine;
  Keyed theirs;
  std::memcpy(&mine, item, sizeof mine);
  std::memcpy(&theirs, listed, sizeof theirs);
  return mine.key < theirs.key ? 0 : 1;
}

// ListFind stops at the first item with a larger key, and the new one goes before it. If there is
// none, the cursor is on the last item and inserting after it appends; an empty list also takes
// that branch, as its result is 2. The second 1 passes 1@1, stops at 4@2 and so lands between
// them.
TEST_F(ListTest, OrderedInsertionByFindAndInsert) {
  const std::int32_t keys[] = {5, 1, 4, 1, 5, 9, 2, 6, 5, 3};
  const std::int32_t list = ListCreate(sizeof(Keyed));
  std::int32_t arrival = 0;
  for (std::int32_t key : keys) {
    const Keyed item{key, arrival++};
    // The previous insertion left the cursor on its own item, and ListFind looks only forward, so
    // the search has to be sent back to the head.
    ListFirst(list);
    if (ListFind(list, GoesBefore, &item) == 0) {
      ASSERT_EQ(ListInsertBefore(list, &item), 0);
    } else {
      ASSERT_EQ(ListInsertAfter(list, &item), 0);
    }
  }
  std::string order;
  for (std::int32_t more = ListFirst(list); more == 1; more = ListNext(list)) {
    Keyed item;
    ListGet(list, &item);
    order +=
        std::to_string(item.key) + "@" + std::to_string(item.arrival) + " ";
  }
  EXPECT_EQ(order, "1@1 1@3 2@6 3@9 4@2 5@0 5@4 5@8 6@7 9@5 ");
}

// Follows one handle through its states: 14 without a table, 12 for a free slot, 1 for an empty
// list, 0 once it holds items, and back. Handles outside the table give 13, so ListCheck can be
// asked about numbers on which the other operations would assert.
TEST_F(ListTest, CheckCodesOfSoundHandles) {
  EXPECT_EQ(ListCheck(0), 14);
  ASSERT_EQ(ListInit(2), 0);
  EXPECT_EQ(ListCheck(0), 12);
  EXPECT_EQ(ListCheck(2), 13);
  EXPECT_EQ(ListCheck(-1), 13);
  EXPECT_EQ(ListCheck(INT32_MIN), 13);
  const std::int32_t list = MakeList({}, 0);
  EXPECT_EQ(ListCheck(list), 1);
  ListAppend(list, 1);
  ListAppend(list, 2);
  ListAppend(list, 3);
  EXPECT_EQ(ListCheck(list), 0);
  ListLast(list);
  EXPECT_EQ(ListCheck(list), 0);
  // The cursor is on the last item, and deleting that moves it back to the preceding one, so three
  // deletions empty the list from its end.
  ListDeleteCurrent(list);
  ListDeleteCurrent(list);
  ListDeleteCurrent(list);
  EXPECT_EQ(ListCheck(list), 1);
  ListDelete(list);
  EXPECT_EQ(ListCheck(list), 12);
}

struct Pair {
  std::int32_t a;
  std::int32_t b;
};
// Pointers and nullptr_t must not count as item values, or a call that passes an item's address
// could store the pointer's own bytes. A std::string is refused too, because its bytes alone do
// not make a valid copy.
static_assert(ListItemValue<Pair>);
static_assert(ListItemValue<std::int32_t>);
static_assert(!ListItemValue<const Pair*>);
static_assert(!ListItemValue<std::nullptr_t>);
static_assert(!ListItemValue<std::string>);

TEST_F(ListTest, ByValueFormsStoreTheArgumentsBytes) {
  const std::int32_t list = ListCreate(sizeof(Pair));
  EXPECT_EQ(ListAppend(list, Pair{3, 30}), 0);        // [3]
  EXPECT_EQ(ListInsertFirst(list, Pair{1, 10}), 0);   // 1 [3]
  EXPECT_EQ(ListInsertAfter(list, Pair{2, 20}), 0);   // 1 3 [2]
  EXPECT_EQ(ListInsertBefore(list, Pair{4, 40}), 0);  // 1 3 [4] 2
  std::string order;
  // Show reads int32 items only, so the pairs are collected by an explicit walk.
  for (std::int32_t more = ListFirst(list); more == 1; more = ListNext(list)) {
    Pair item;
    ListGet(list, &item);
    order += std::to_string(item.a) + ":" + std::to_string(item.b) + " ";
  }
  EXPECT_EQ(order, "1:10 3:30 4:40 2:20 ");
}

// Both members are checked to show that all eight bytes are replaced, and the first pair is read
// again to show that its neighbour was left alone.
TEST_F(ListTest, PutCopiesTheWholeItem) {
  const std::int32_t list = ListCreate(sizeof(Pair));
  ASSERT_EQ(ListAppend(list, Pair{1, 10}), 0);
  ASSERT_EQ(ListAppend(list, Pair{2, 20}), 0);
  ListNext(list);
  EXPECT_EQ(ListPut(list, Pair{7, 70}), 0);
  Pair item{};
  ListGet(list, &item);
  EXPECT_EQ(item.a, 7);
  EXPECT_EQ(item.b, 70);
  ListFirst(list);
  ListGet(list, &item);
  EXPECT_EQ(item.a, 1);
  EXPECT_EQ(item.b, 10);
}

// The size check protects the copy in both directions: taking 8 bytes from a 4-byte argument would
// read past its end, and taking 4 bytes from an 8-byte one would cut it short.
TEST_F(ListDeathTest, ByValueItemMustHaveTheListsItemSize) {
  const std::int32_t word_list = ListCreate(4);
  const std::int32_t pair_list = ListCreate(sizeof(Pair));
  EXPECT_DEATH(ListAppend(word_list, std::int64_t{1}),
               AssertionReport("sizeof item == ItemSize"));
  EXPECT_DEATH(ListInsertAfter(pair_list, std::int32_t{1}),
               AssertionReport("sizeof item == ItemSize"));
  EXPECT_DEATH(ListInsertFirst(word_list, Pair{}),
               AssertionReport("sizeof item == ItemSize"));
  EXPECT_DEATH(ListPut(pair_list, std::int32_t{1}),
               AssertionReport("sizeof item == ItemSize"));
}

TEST(AllocationFault, FailsExactlyTheChosenMalloc) {
  // The volatile pointers keep the optimizer from removing the allocations, whose results would
  // otherwise hardly be used.
  void* volatile blocks[3];
  {
    ScopedAllocationFault fault(2);
    EXPECT_TRUE(fault.Pending());
    for (auto& block : blocks) {
      block = std::malloc(16);
    }
    EXPECT_FALSE(fault.Pending());
    // The failed request is counted as well, so three calls give 3 although only two blocks exist.
    EXPECT_EQ(::orvo::testing::AllocationCount(), 3);
  }
  EXPECT_NE(blocks[0], nullptr);
  EXPECT_EQ(blocks[1], nullptr);
  EXPECT_NE(blocks[2], nullptr);
  for (auto& block : blocks) {
    std::free(block);
  }
}

// The optimizer may turn malloc plus zero-filling into calloc.
TEST(AllocationFault, CallocCountsAsAnAllocation) {
  // malloc and calloc share one count, so the second calloc is the one that fails.
  ScopedAllocationFault fault(2);
  void* volatile first = std::calloc(4, 4);
  void* volatile second = std::calloc(4, 4);
  EXPECT_NE(first, nullptr);
  EXPECT_EQ(second, nullptr);
  EXPECT_EQ(::orvo::testing::AllocationCount(), 2);
  std::free(first);
}

// A fault that was not reached must not leak into later code: the guard disarms it on leaving its
// scope, and FailNthAllocation(0) does so by hand. The final malloc would return null if either
// had failed to.
TEST(AllocationFault, GuardDisarmsWhenItEnds) {
  { ScopedAllocationFault fault(1000); }
  EXPECT_FALSE(::orvo::testing::AllocationFaultPending());
  ::orvo::testing::FailNthAllocation(1);
  ::orvo::testing::FailNthAllocation(0);
  void* volatile block = std::malloc(8);
  EXPECT_NE(block, nullptr);
  std::free(block);
}

// Since ListInit keeps an existing table, getting 3 slots afterwards proves that the failed call
// for 2 left none behind.
TEST_F(ListTest, InitFailureLeavesNoTable) {
  {
    ScopedAllocationFault fault(1);
    EXPECT_EQ(ListInit(2), -1);
    EXPECT_FALSE(fault.Pending());
  }
  EXPECT_EQ(ListCheck(0), 14);
  EXPECT_EQ(ListInit(3), 0);
  EXPECT_EQ(ListCountForTesting(), 3u);
}

TEST_F(ListTest, CreateFailureLeavesTheTableAsItWas) {
  // No table yet: the head node and then the table are allocated.
  for (long n : {1, 2}) {
    SCOPED_TRACE(n);
    ScopedAllocationFault fault(n);
    EXPECT_EQ(ListCreate(4), -1);
    EXPECT_FALSE(fault.Pending());
    EXPECT_EQ(ListCheck(0), 14);
  }

  // A free slot: only the head node is allocated.
  ASSERT_EQ(ListInit(1), 0);
  {
    ScopedAllocationFault fault(1);
    EXPECT_EQ(ListCreate(4), -1);
    // A count of 1 shows that creation gave up at the head node and asked for nothing more.
    EXPECT_EQ(::orvo::testing::AllocationCount(), 1);
    EXPECT_EQ(ListCheck(0), 12);
  }

  // A full table: the head node, then the larger table.
  const std::int32_t list = MakeList({1, 2}, 1);
  for (long n : {1, 2}) {
    SCOPED_TRACE(n);
    ScopedAllocationFault fault(n);
    EXPECT_EQ(ListCreate(4), -1);
    EXPECT_FALSE(fault.Pending());
    EXPECT_EQ(ListCountForTesting(), 1u);
    // Calling Show inside the guard is fine here, as the single failure has already been used up.
    EXPECT_EQ(Show(list), "1 [2]");
  }
  // Creation works again once memory is available, and handle 1 shows that the failed attempts
  // used up no slot.
  EXPECT_EQ(ListCreate(4), 1);
}

TEST_F(ListTest, InsertFailureLeavesTheListAsItWas) {
  const struct {
    const char* name;
    std::int32_t (*op)(std::int32_t List);
  } kInserts[] = {
      {"before", Before},
      {"after", After},
      {"first", First},
      {"append", Append},
      {"before by address",
       [](std::int32_t l) {
         const std::int32_t item = 9;
         return ListInsertBefore(l, &item);
       }},
  };
  for (const auto& insert : kInserts) {
    SCOPED_TRACE(insert.name);
    const std::int32_t list = MakeList({1, 2, 3}, 1);
    {
      ScopedAllocationFault fault(1);
      EXPECT_EQ(insert.op(list), -1);
      // An insertion needs one node, and a failed one must not be tried again. The guard ends
      // before Show, as its strings may allocate.
      EXPECT_EQ(::orvo::testing::AllocationCount(), 1);
    }
    EXPECT_EQ(Show(list), "1 [2] 3");
    ListDelete(list);
  }
}

// Fails each allocation of a short session in turn: every failure must come
// back as -1 from the call that allocated, and nothing may break.
TEST_F(ListTest, EveryAllocationFailureIsReported) {
  // Each pass fails a later allocation than the one before, until a pass completes with the fault
  // still pending.
  long n = 1;
  for (;; ++n) {
    ResetListsForTesting();
    ScopedAllocationFault fault(n);
    // Once a call has failed, short-circuiting skips the rest of the session, so -1 is not used as
    // a handle.
    bool failed = ListInit(1) == -1;
    std::int32_t a = failed ? -1 : ListCreate(4);
    failed = failed || a == -1;
    std::int32_t b = failed ? -1 : ListCreate(4);  // grows the table
    failed = failed || b == -1;
    failed = failed || ListAppend(a, 1) == -1;
    failed = failed || ListAppend(b, 2) == -1;
    failed = failed || ListInsertFirst(b, 3) == -1;
    // A session must report failure exactly when the fault was used up: neither a swallowed
    // failure nor a -1 without one is accepted.
    EXPECT_EQ(failed, !fault.Pending()) << n;
    if (fault.Pending()) {
      break;
    }
  }
  // Table, head, head and larger table, and one node per item.
  EXPECT_EQ(n - 1, 7);
}

}  // namespace
}  // namespace orvo
