#include <string>

#include "ical/ical_module.h"

namespace orvo {

ReadICalendarFunction LoadICalendarReader(std::string& error) {
  error =
      "this Windows build of orvo-import reads no iCalendar files (libical, "
      "which reads them, is not built for Windows); import the file on "
      "Linux, or export the calendar's birthdays as a vCard file";
  return nullptr;
}

}  // namespace orvo
