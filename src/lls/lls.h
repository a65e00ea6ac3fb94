// List storage: one process-wide table of list slots, each a singly linked
// list of fixed-size items copied in and out by value, with one cursor per
// list. A handle is a slot number. The module never interprets item bytes and
// never follows pointers held in them. A misuse by the caller (a handle out of
// the table, an item size out of 1..1023) is a programming error: it ends the
// process through the module's own assertion report, never through exit().
#ifndef ORVO_LLS_LLS_H_
#define ORVO_LLS_LLS_H_

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace orvo {

// Compares the caller's item with a listed item; ListFind stops on 0.
using ListCompare = std::int32_t (*)(const void* item, const void* listed);

// The cursor stands on the node before the current item; a list with items
// always has a current item. Every operation below that takes a handle except
// ListCheck asserts that it names a slot of the table, and every one except
// ListCheck and ListDelete that the slot is in use. Allocation failures give
// -1 and leave the table and the list as they were.

// Sets the table up with 1..20 free slots; a later call changes nothing.
std::int32_t ListInit(std::uint32_t ListCountInit);
// A new empty list for items of 1..1023 bytes: the lowest free slot, or one
// added to the table. Sets up a one-slot table when there is none.
std::int32_t ListCreate(std::int32_t ItemSize);
std::int32_t ListDelete(std::int32_t List);
std::int32_t ListFirst(std::int32_t List);
std::int32_t ListNext(std::int32_t List);
std::int32_t ListLast(std::int32_t List);
std::int32_t ListPrev(std::int32_t List);
// Copies the current item into `buffer` (ItemSize bytes) unless it is null,
// and returns ItemSize. An empty list has nothing to copy: the buffer is left
// alone and the result is 0 (with a null buffer, still ItemSize).
std::int32_t ListGet(std::int32_t List, void* buffer);
// Overwrites the current item with ItemSize bytes from `item`, in place: no
// node is made or freed, so it cannot fail for want of memory. 0, or -1 for
// an empty list (which has no current item; nothing is written).
std::int32_t ListPut(std::int32_t List, const void* item);
std::int32_t ListInsertBefore(std::int32_t List, const void* item);
std::int32_t ListInsertAfter(std::int32_t List, const void* item);
std::int32_t ListInsertFirst(std::int32_t List, const void* item);
std::int32_t ListAppend(std::int32_t List, const void* item);
void ListDeleteCurrent(std::int32_t List);
// Searches from the current item on; a null `compare` compares the bytes.
std::int32_t ListFind(std::int32_t List, ListCompare compare, const void* item);
// Status of a handle and its list, never asserting: 0 or 1 for a sound list
// in use (with items, empty), 12 free slot, 13 no such slot, 14 no table;
// 4 and 8 to 11 name a damaged slot.
std::int32_t ListCheck(std::int32_t List);
// The first four bytes of the current item in host byte order; an item of
// fewer bytes fills the low-addressed bytes and leaves the rest zero. 0 for
// an empty list.
std::uint32_t ListCurrentWord(std::int32_t List);

namespace lls_internal {
// Asserts that a by-value item has exactly the list's item size.
void RequireItemSize(std::int32_t List, std::size_t size);
}  // namespace lls_internal

// An item handed over by value: its bytes are what gets stored. Pointers and
// arrays (which decay to pointers) take the address forms above instead.
template <typename T>
concept ListItemValue =
    std::is_trivially_copyable_v<T> && !std::is_pointer_v<T> &&
    !std::is_null_pointer_v<T>;

// The by-value inserts and ListPut copy exactly sizeof(T) bytes, so T must be
// as large as the list's items: a smaller T would have the copy read past the
// argument, a larger one would be cut short. A mismatch is asserted, like a
// bad handle.
template <ListItemValue T>
std::int32_t ListInsertBefore(std::int32_t List, T item) {
  lls_internal::RequireItemSize(List, sizeof item);
  return ListInsertBefore(List, static_cast<const void*>(&item));
}

template <ListItemValue T>
std::int32_t ListInsertAfter(std::int32_t List, T item) {
  lls_internal::RequireItemSize(List, sizeof item);
  return ListInsertAfter(List, static_cast<const void*>(&item));
}

template <ListItemValue T>
std::int32_t ListInsertFirst(std::int32_t List, T item) {
  lls_internal::RequireItemSize(List, sizeof item);
  return ListInsertFirst(List, static_cast<const void*>(&item));
}

template <ListItemValue T>
std::int32_t ListPut(std::int32_t List, T item) {
  lls_internal::RequireItemSize(List, sizeof item);
  return ListPut(List, static_cast<const void*>(&item));
}

template <ListItemValue T>
std::int32_t ListAppend(std::int32_t List, T item) {
  lls_internal::RequireItemSize(List, sizeof item);
  return ListAppend(List, static_cast<const void*>(&item));
}

}  // namespace orvo

#endif  // ORVO_LLS_LLS_H_
