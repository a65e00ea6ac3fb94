// List storage: one process-wide table of list slots, each a singly linked
// list of fixed-size items copied in and out by value, with one cursor per
// list. A handle is a slot number. The module never interprets item bytes and
// never follows pointers held in them. A misuse by the caller (a handle out of
// the table, an item size out of 1..1023) is a programming error: it ends the
// process through the module's own assertion report, never through exit().
#ifndef ORVO_LLS_LLS_H_
#define ORVO_LLS_LLS_H_

#include <cstdint>
#include <type_traits>

namespace orvo {

// Compares the caller's item with a listed item; ListFind stops on 0.
using ListCompare = std::int32_t (*)(const void* item, const void* listed);

std::int32_t ListInit(std::uint32_t ListCountInit);
std::int32_t ListCreate(std::int32_t ItemSize);
std::int32_t ListDelete(std::int32_t List);
std::int32_t ListFirst(std::int32_t List);
std::int32_t ListNext(std::int32_t List);
std::int32_t ListLast(std::int32_t List);
std::int32_t ListPrev(std::int32_t List);
std::int32_t ListGet(std::int32_t List, void* buffer);
std::int32_t ListInsertBefore(std::int32_t List, const void* item);
std::int32_t ListInsertAfter(std::int32_t List, const void* item);
std::int32_t ListInsertFirst(std::int32_t List, const void* item);
std::int32_t ListAppend(std::int32_t List, const void* item);
void ListDeleteCurrent(std::int32_t List);
std::int32_t ListFind(std::int32_t List, ListCompare compare,
                      const void* item);
std::int32_t ListCheck(std::int32_t List);
std::uint32_t ListCurrentWord(std::int32_t List);

}  // namespace orvo

#endif  // ORVO_LLS_LLS_H_
