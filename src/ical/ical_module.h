// orvo-import's way to its iCalendar reader. libical brings ICU and GLib
// with it, so the reader lives in a module of its own (orvo-ical.so, in
// Debian the package orvo-ical) that orvo-import loads only when it meets a
// calendar file: a user who imports none needs neither, and orvo and
// orvo-check never link it. The module is looked for beside the program
// (a build tree) and in ../lib/orvo/ from it (an installed tree), never
// anywhere the environment or the working directory could choose. There
// is no libical for the Windows build: there loading always fails.
#ifndef ORVO_ICAL_ICAL_MODULE_H_
#define ORVO_ICAL_ICAL_MODULE_H_

#include <string>
#include <string_view>

#include "ical/ical_reader.h"

namespace orvo {

using ReadICalendarFunction = void (*)(std::string_view data,
                                       const std::string& file,
                                       CalendarSpan span,
                                       CalendarResult& result);

// The reader of the module, loaded on first use; nullptr with the reason
// when there is none or it is of another build.
ReadICalendarFunction LoadICalendarReader(std::string& error);

// What the module and the program it is loaded into must agree on: the
// version and the compiler they were built with.
#define ORVO_ICAL_MODULE_STAMP ORVO_VERSION_TEXT " " __VERSION__

}  // namespace orvo

#endif  // ORVO_ICAL_ICAL_MODULE_H_
