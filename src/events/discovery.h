// Turning a library option's value into a directory search, and handing each
// database file of the month in force to SearchDatabase. No state between
// calls.
#ifndef ORVO_EVENTS_DISCOVERY_H_
#define ORVO_EVENTS_DISCOVERY_H_

namespace orvo {

// Searches the library named by path (possibly empty).
void SearchLibrary(const char* path);

}  // namespace orvo

#endif  // ORVO_EVENTS_DISCOVERY_H_
