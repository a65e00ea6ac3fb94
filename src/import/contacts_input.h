// orvo-import's address books and calendar files: which format an input is
// in, told by its content, and the vCard and iCalendar readers' results
// handed on as entries, skips and messages, as the BSD reader hands on its
// own. A date a card or an event gives that cannot be read is told as a
// message naming the card or event, and counted as a skip.
#ifndef ORVO_IMPORT_CONTACTS_INPUT_H_
#define ORVO_IMPORT_CONTACTS_INPUT_H_

#include <string>
#include <string_view>

#include "entries/import_entry.h"
#include "ical/ical_reader.h"

namespace orvo {

enum class InputFormat {
  kBsdCalendar,  // anything else
  kVcard,        // the first line that is not blank is BEGIN:VCARD
  kICalendar,    // ... BEGIN:VCALENDAR, or BEGIN:VEVENT and the like
};

InputFormat FormatOf(std::string_view data);

// Text saved as UTF-16 (a byte order mark FF FE or FE FF, or a first line
// of ASCII with a NUL beside each letter), as Windows tools save it,
// converted to UTF-8 in place; a pair of bytes that is no character
// becomes U+FFFD. Returns empty, or why the text cannot be read (UTF-32),
// and then leaves it as it is.
std::string ConvertWideText(std::string& data);

class ContactsSink {
 public:
  virtual ~ContactsSink() = default;
  virtual void Entry(ImportEntry entry) = 0;
  virtual void Skip(const ImportSkip& skip) = 0;
  // Something about the input worth a line of its own, at a line of it
  // (line 0: the file as a whole).
  virtual void Message(const ImportSource& at, const std::string& message) = 0;
};

// Each date of each card; each skip told as a message too.
void ImportVcards(std::string_view data, const std::string& file,
                  ContactsSink& sink);

// Each date of each event within span (see ical_reader.h). A timed event's
// text starts with its time ("09:30 Dentist"). False with the reason, and
// nothing handed on, when there is no iCalendar reader to load.
bool ImportICalendar(std::string_view data, const std::string& file,
                     CalendarSpan span, ContactsSink& sink, std::string& error);

}  // namespace orvo

#endif  // ORVO_IMPORT_CONTACTS_INPUT_H_
