// Sorting the day's events and printing them in their groups, word-wrapped so
// that no output line exceeds 77 columns. Wrapping rewrites the stored texts
// in place; nothing here frees a text.
#ifndef ORVO_EVENTS_REPORT_H_
#define ORVO_EVENTS_REPORT_H_

#include <cstdint>

namespace orvo {

// Replaces EventList by a sorted copy; 1 on success, 0 when it was left as
// it was (after a warning on standard error).
std::int32_t SortEvents();

// Prints the records of one group code (kEventGroup, kBirthdayGroup).
void PrintEventGroup(std::int32_t kind);

}  // namespace orvo

#endif  // ORVO_EVENTS_REPORT_H_
