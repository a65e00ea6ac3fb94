// The two functions orvo-ical.so offers the orvo-import that loads it: its
// build stamp, and the iCalendar reader.
#include <string>
#include <string_view>

#include "ical/ical_module.h"
#include "ical/ical_reader.h"

extern "C" __attribute__((visibility("default"))) const char*
orvo_ical_module_stamp() {
  return ORVO_ICAL_MODULE_STAMP;
}

extern "C" __attribute__((visibility("default"))) void orvo_read_icalendar(
    std::string_view data, const std::string& file, orvo::CalendarSpan span,
    orvo::CalendarResult& result) {
  result = orvo::ReadICalendar(data, file, span);
}
