#include "lls/lls.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "lls/lls_testing.h"

namespace orvo {
namespace {

// One allocated block: the link, then the slot's ItemSize bytes of item.
struct ListNode {
  ListNode* link;  // null in the last node
};

struct ListSlot {
  ListNode* cursor;       // the node before the current item
  ListNode* head;         // carries no item; the items follow it
  std::int32_t ItemSize;  // 0: a free slot, cursor and head null
};

// The list table, absent (null, ListCount 0) until the first ListInit or
// ListCreate; it then lasts until the process ends.
ListSlot* ListTable = nullptr;
std::uint32_t ListCount = 0;

// The report is part of the program's output, so it must not depend on
// NDEBUG, and the abnormal end must skip the exit-time routines: those would
// walk the very lists whose misuse brought us here.
[[noreturn]] void AssertionFailed(const char* condition, unsigned line) {
  std::fflush(stdout);  // what the run printed so far comes first
  std::fprintf(stderr, "Assertion failed: %s, file %s, line %u\n", condition,
               "lls", line);
  std::fflush(nullptr);
  std::abort();
}

void Require(bool condition, const char* text, unsigned line) {
  if (!condition) {
    AssertionFailed(text, line);
  }
}

#define LLS_ASSERT(condition, text) \
  Require(static_cast<bool>(condition), text, __LINE__)

// The slot of a handle that must be in use; `line` is the caller's, so the
// report tells which operation was misused.
ListSlot& UsedSlot(std::int32_t List, unsigned line) {
  // Unsigned on purpose: a negative handle enters as a huge slot number.
  Require(static_cast<std::uint32_t>(List) < ListCount,
          "(unsigned) List < ListCount", line);
  ListSlot& slot = ListTable[static_cast<std::uint32_t>(List)];
  Require(slot.ItemSize != 0, "ListTable[List].ItemSize != 0", line);
  return slot;
}

unsigned char* ItemOf(ListNode* node) {
  return reinterpret_cast<unsigned char*>(node + 1);
}

std::size_t ItemBytes(const ListSlot& slot) {
  return static_cast<std::size_t>(slot.ItemSize);
}

// A node holding a copy of `item`, unlinked; null when out of memory.
ListNode* NewNode(const ListSlot& slot, const void* item) {
  auto* node =
      static_cast<ListNode*>(std::malloc(sizeof(ListNode) + ItemBytes(slot)));
  if (node == nullptr) {
    return nullptr;
  }
  node->link = nullptr;
  std::memcpy(ItemOf(node), item, ItemBytes(slot));
  return node;
}

bool IsEmpty(const ListSlot& slot) { return slot.head->link == nullptr; }

// The node whose link is `node`, found by walking from the head; `node` is
// a node of the list other than the head.
ListNode* NodeBefore(const ListSlot& slot, const ListNode* node) {
  ListNode* before = slot.head;
  while (before->link != node) {
    before = before->link;
  }
  return before;
}

void ReleaseNodes(ListSlot& slot) {
  ListNode* node = slot.head;
  while (node != nullptr) {
    ListNode* next = node->link;
    std::free(node);
    node = next;
  }
  slot = ListSlot{nullptr, nullptr, 0};
}

}  // namespace

std::int32_t ListInit(std::uint32_t ListCountInit) {
  // Unsigned on purpose: 0 wraps to 2^32 - 1 and fails with 21 and above.
  LLS_ASSERT(ListCountInit - 1u <= 20u - 1u, "( ListCountInit -1 ) <= 20 -1");
  if (ListTable != nullptr) {
    return 0;
  }
  auto* table =
      static_cast<ListSlot*>(std::malloc(ListCountInit * sizeof(ListSlot)));
  if (table == nullptr) {
    return -1;
  }
  ListTable = table;
  for (ListCount = 0; ListCount < ListCountInit; ++ListCount) {
    ListTable[ListCount] = ListSlot{nullptr, nullptr, 0};
  }
  LLS_ASSERT(ListCount == ListCountInit, "ListCount == ListCountInit");
  return 0;
}

std::int32_t ListCreate(std::int32_t ItemSize) {
  // Unsigned on purpose: ItemSize - 1 in signed arithmetic would overflow
  // for INT32_MIN; as unsigned, 0 and every negative size fail with >= 1024.
  LLS_ASSERT(static_cast<std::uint32_t>(ItemSize) - 1u < 1024u - 1u,
             "(unsigned) ( ItemSize -1 ) < 1024 -1");
  // The head node comes first: once it exists nothing else can fail after
  // the table has changed, so a failure leaves the table as it was.
  auto* head = static_cast<ListNode*>(
      std::malloc(sizeof(ListNode) + static_cast<std::size_t>(ItemSize)));
  if (head == nullptr) {
    return -1;
  }
  head->link = nullptr;
  if (ListTable == nullptr && ListInit(1) != 0) {
    std::free(head);
    return -1;
  }
  std::uint32_t free_slot = 0;
  while (free_slot < ListCount && ListTable[free_slot].ItemSize != 0) {
    ++free_slot;
  }
  if (free_slot == ListCount) {
    // The new slot's number must still fit a handle.
    if (ListCount > static_cast<std::uint32_t>(INT32_MAX)) {
      std::free(head);
      return -1;
    }
    const std::size_t slots = std::size_t{ListCount} + 1;
    auto* table = static_cast<ListSlot*>(std::malloc(slots * sizeof(ListSlot)));
    if (table == nullptr) {
      std::free(head);
      return -1;
    }
    // The nodes are blocks of their own, so moving the slots keeps every
    // cursor and head valid.
    std::memcpy(table, ListTable, ListCount * sizeof(ListSlot));
    std::free(ListTable);
    ListTable = table;
    ListTable[ListCount] = ListSlot{nullptr, nullptr, 0};
    ++ListCount;
  }
  ListTable[free_slot] = ListSlot{head, head, ItemSize};
  return static_cast<std::int32_t>(free_slot);
}

std::int32_t ListDelete(std::int32_t List) {
  LLS_ASSERT(static_cast<std::uint32_t>(List) < ListCount,
             "(unsigned) List < ListCount");
  // A free slot has no nodes: releasing it again is harmless.
  ReleaseNodes(ListTable[static_cast<std::uint32_t>(List)]);
  return 0;
}

std::int32_t ListFirst(std::int32_t List) {
  ListSlot& slot = UsedSlot(List, __LINE__);
  slot.cursor = slot.head;
  return IsEmpty(slot) ? 0 : 1;
}

std::int32_t ListNext(std::int32_t List) {
  ListSlot& slot = UsedSlot(List, __LINE__);
  if (IsEmpty(slot) || slot.cursor->link->link == nullptr) {
    return 0;
  }
  slot.cursor = slot.cursor->link;
  return 1;
}

std::int32_t ListLast(std::int32_t List) {
  ListSlot& slot = UsedSlot(List, __LINE__);
  if (IsEmpty(slot)) {
    return 0;
  }
  while (slot.cursor->link->link != nullptr) {
    slot.cursor = slot.cursor->link;
  }
  return 1;
}

std::int32_t ListPrev(std::int32_t List) {
  ListSlot& slot = UsedSlot(List, __LINE__);
  if (IsEmpty(slot) || slot.cursor == slot.head) {
    return 0;
  }
  slot.cursor = NodeBefore(slot, slot.cursor);
  return 1;
}

std::int32_t ListGet(std::int32_t List, void* buffer) {
  ListSlot& slot = UsedSlot(List, __LINE__);
  if (buffer != nullptr) {
    if (IsEmpty(slot)) {
      return 0;
    }
    std::memcpy(buffer, ItemOf(slot.cursor->link), ItemBytes(slot));
  }
  return slot.ItemSize;
}

std::int32_t ListPut(std::int32_t List, const void* item) {
  ListSlot& slot = UsedSlot(List, __LINE__);
  if (IsEmpty(slot)) {
    return -1;
  }
  std::memcpy(ItemOf(slot.cursor->link), item, ItemBytes(slot));
  return 0;
}

std::int32_t ListInsertBefore(std::int32_t List, const void* item) {
  ListSlot& slot = UsedSlot(List, __LINE__);
  ListNode* node = NewNode(slot, item);
  if (node == nullptr) {
    return -1;
  }
  node->link = slot.cursor->link;
  slot.cursor->link = node;
  return 0;
}

std::int32_t ListInsertAfter(std::int32_t List, const void* item) {
  ListSlot& slot = UsedSlot(List, __LINE__);
  ListNode* node = NewNode(slot, item);
  if (node == nullptr) {
    return -1;
  }
  if (!IsEmpty(slot)) {
    slot.cursor = slot.cursor->link;
  }
  node->link = slot.cursor->link;
  slot.cursor->link = node;
  return 0;
}

std::int32_t ListInsertFirst(std::int32_t List, const void* item) {
  ListSlot& slot = UsedSlot(List, __LINE__);
  ListNode* node = NewNode(slot, item);
  if (node == nullptr) {
    return -1;
  }
  const bool was_single = !IsEmpty(slot) && slot.head->link->link == nullptr;
  node->link = slot.head->link;
  slot.head->link = node;
  // The item that was alone was current; it keeps that. With more items the
  // cursor stays where it was, even on the head.
  if (was_single) {
    slot.cursor = node;
  }
  return 0;
}

std::int32_t ListAppend(std::int32_t List, const void* item) {
  ListSlot& slot = UsedSlot(List, __LINE__);
  ListNode* node = NewNode(slot, item);
  if (node == nullptr) {
    return -1;
  }
  ListNode* last = slot.cursor;
  while (last->link != nullptr) {
    last = last->link;
  }
  last->link = node;
  return 0;
}

void ListDeleteCurrent(std::int32_t List) {
  ListSlot& slot = UsedSlot(List, __LINE__);
  if (IsEmpty(slot)) {
    return;
  }
  ListNode* current = slot.cursor->link;
  slot.cursor->link = current->link;
  std::free(current);
  // Removing the last item leaves the cursor on the new last node; step back
  // once so that the new last item is current.
  if (slot.cursor->link == nullptr && slot.cursor != slot.head) {
    slot.cursor = NodeBefore(slot, slot.cursor);
  }
}

std::int32_t ListFind(std::int32_t List, ListCompare compare,
                      const void* item) {
  ListSlot& slot = UsedSlot(List, __LINE__);
  if (IsEmpty(slot)) {
    return 2;
  }
  for (;;) {
    const unsigned char* listed = ItemOf(slot.cursor->link);
    std::int32_t r = 0;
    if (compare != nullptr) {
      r = compare(item, listed);
    } else {
      // memcmp promises only the sign; the result here is -1, 0 or +1.
      const auto* mine = static_cast<const unsigned char*>(item);
      for (std::size_t i = 0; i < ItemBytes(slot) && r == 0; ++i) {
        if (mine[i] != listed[i]) {
          r = mine[i] < listed[i] ? -1 : 1;
        }
      }
    }
    if (r == 0 || slot.cursor->link->link == nullptr) {
      return r;
    }
    slot.cursor = slot.cursor->link;
  }
}

std::int32_t ListCheck(std::int32_t List) {
  if (ListTable == nullptr) {
    return 14;
  }
  if (static_cast<std::uint32_t>(List) >= ListCount) {
    return 13;
  }
  const ListSlot& slot = ListTable[static_cast<std::uint32_t>(List)];
  if (slot.ItemSize == 0) {
    return 12;
  }
  if (slot.head == nullptr) {
    return 11;
  }
  if (slot.cursor == nullptr) {
    return 10;
  }
  // The cursor is only compared until the walk has found it on the list: a
  // cursor off the list may point anywhere.
  const ListNode* node = slot.head;
  while (node != nullptr && node != slot.cursor) {
    node = node->link;
  }
  const bool on_list = node != nullptr;
  if (!IsEmpty(slot)) {
    if (!on_list) {
      return 8;
    }
    return slot.cursor->link == nullptr ? 9 : 0;
  }
  return slot.cursor == slot.head ? 1 : 4;
}

std::uint32_t ListCurrentWord(std::int32_t List) {
  ListSlot& slot = UsedSlot(List, __LINE__);
  std::uint32_t word = 0;
  if (IsEmpty(slot)) {
    return word;
  }
  // Items shorter than a word give only their own bytes.
  const std::size_t n =
      ItemBytes(slot) < sizeof word ? ItemBytes(slot) : sizeof word;
  std::memcpy(&word, ItemOf(slot.cursor->link), n);
  return word;
}

namespace lls_internal {

void RequireItemSize(std::int32_t List, std::size_t size) {
  const ListSlot& slot = UsedSlot(List, __LINE__);
  LLS_ASSERT(size == ItemBytes(slot), "sizeof item == ItemSize");
}

}  // namespace lls_internal

void ResetListsForTesting() {
  for (std::uint32_t i = 0; i < ListCount; ++i) {
    ReleaseNodes(ListTable[i]);
  }
  std::free(ListTable);
  ListTable = nullptr;
  ListCount = 0;
}

std::uint32_t ListCountForTesting() { return ListCount; }

}  // namespace orvo
