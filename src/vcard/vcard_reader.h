// The vCard reader of orvo-import: the birthdays and anniversaries of an
// address book export (vCard 2.1, 3.0 and 4.0, one file of many cards) as
// entries for every year. It unfolds lines, decodes quoted-printable and the
// ISO-8859-1 and Windows-1252 charsets into UTF-8, and pairs Apple's
// grouped X-ABDATE with its X-ABLabel. A date it cannot read is skipped with
// the card's name, its line and the reason, never guessed. Pure: bytes in,
// entries out.
#ifndef ORVO_VCARD_VCARD_READER_H_
#define ORVO_VCARD_VCARD_READER_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "entries/import_entry.h"

namespace orvo {

// The reason of a skip of a line that is in no card (between cards, or
// before the first), with no card named.
inline constexpr char kOutsideCard[] = "line outside a card";

// A date, or a card, left out: why, which card, where.
struct VcardSkip {
  ImportSource source;  // the line of the property
  std::string reason;   // counted in the summary ("invalid date", ...)
  std::string card;     // the card's name, empty when it has none
  std::string value;    // what the property said, as written
};

// Something the user should know that leaves the entries as they are: an
// unknown charset (the text kept as bytes), an unknown version.
struct VcardNote {
  ImportSource source;
  std::string message;
  std::string card;
};

// Each date of a card is an entry of kFixedDay: kind 'B' for a birthday
// (the text the card's name), 'S' for an anniversary or another date
// ("Anniversary of NAME", "LABEL of NAME"), year 0 when the card gives
// none. Texts are UTF-8, or the bytes of a charset not converted.
struct VcardResult {
  std::int32_t cards = 0;  // cards begun, closed or not
  std::vector<ImportEntry> entries;
  std::vector<VcardSkip> skips;
  std::vector<VcardNote> notes;
};

// Whether the bytes are a vCard file: the first line that is not blank
// (after a UTF-8 byte order mark) is BEGIN:VCARD, in any letter case.
bool LooksLikeVcard(std::string_view data);

// Reads every card of the file; file names it in the sources.
VcardResult ReadVcards(std::string_view data, const std::string& file);

// Pieces of the reader the tests call directly.
namespace vcard {

// The value of a date property (BDAY, ANNIVERSARY, X-ABDATE) as a date:
// YYYY-MM-DD, YYYYMMDD, --MM-DD, --MMDD, each with an optional time after
// a T. Returns false with the reason of the skip when it is no such date,
// names no day of the month, or names a day the month lacks. A year of
// 0000 is no year (exporters write it for "unknown").
struct CardDate {
  std::int32_t year = 0;
  std::int32_t month = 0;
  std::int32_t day = 0;
};
bool ParseCardDate(std::string_view value, CardDate& date, std::string& reason);

// Quoted-printable to bytes: =XX (either case) is the byte, a = at the end
// of a line (a soft break) is dropped with the line end; any other = stays.
std::string DecodeQuotedPrintable(std::string_view text);

// Text in the named charset to UTF-8. UTF-8 and US-ASCII as they are,
// ISO-8859-1 and Windows-1252 converted (their spellings in any case);
// false for any other charset, leaving the text as it is.
bool ToUtf8(std::string_view charset, std::string& text);

// An Apple label as it is shown: "_$!<Anniversary>!$_" is "Anniversary";
// a user's own label is as written.
std::string ShownLabel(std::string_view label);

}  // namespace vcard

}  // namespace orvo

#endif  // ORVO_VCARD_VCARD_READER_H_
