// Sorting the day's events and printing them in their groups, word-wrapped so
// that no output line exceeds 77 display columns (a UTF-8 character takes
// the columns it fills on a terminal; see text/utf8.h). The sort reorders the records of
// EventList within its own nodes (texts move with them); wrapping rewrites
// the stored texts in place, turning blanks, tabs and line feeds into one
// another but never adding, dropping or moving a byte. Nothing here frees a
// text.
#ifndef ORVO_EVENTS_REPORT_H_
#define ORVO_EVENTS_REPORT_H_

#include <cstddef>
#include <cstdint>

#include "events/database.h"

namespace orvo {

// Puts the records of EventList in order, keeping its handle and its nodes;
// 1 on success, 0 when it was left as it was (after a warning on standard
// error). The order is ascending by year (a record without a year counts as
// year 0) and then by case-blind text; records that compare equal come out
// in the reverse of their reading order.
std::int32_t SortEvents();

// Negative when `listed` sorts before `incoming`; 0 when the two are equal in
// year and case-blind text. Only the sign is meaningful.
std::int32_t CompareEvents(const EventRecord& incoming,
                           const EventRecord& listed);

// Whether EventList holds a record of the group code kind.
bool HasEventGroup(std::int32_t kind);

// Prints the records of one group code (kEventGroup, kReminderGroup,
// kBirthdayGroup) under the group's heading; a group without records prints
// nothing.
void PrintEventGroup(std::int32_t kind);

// Wraps `text` in place to 78 - indent columns and prints it, continuation
// lines indented by `indent` blanks (0 to 76).
void PrintWrapped(char* text, std::int32_t indent);

// Columns are counted as standard output shows them: where it is a terminal,
// a control character takes the columns of its visible escape.

// Rewrites `text` in place so that its lines hold at most width - 1 columns,
// breaking at blanks. A word that does not fit on a line of its own is left
// in one piece here: its line is longer, and PrintWrapped cuts it (see
// CutLength) since a cut needs a line break where there is no blank to
// replace. Returns `text`.
char* WrapText(char* text, std::size_t width);

// Width in columns of the blank run and the word that start at `p`; 0 at the
// end of the text. Tabs and line feeds of the blank run become blanks.
std::size_t MeasureWord(char* p);

// How many bytes a line that starts at `line` takes when the word on it is
// too wide for a line of `width` columns: the characters that fill at most
// width - 1 columns (at least one), never part of a UTF-8 sequence.
std::size_t CutLength(const char* line, std::size_t width);

}  // namespace orvo

#endif  // ORVO_EVENTS_REPORT_H_
