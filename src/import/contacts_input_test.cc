#include "import/contacts_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvo {
namespace {

class Recorder : public ContactsSink {
 public:
  void Entry(ImportEntry entry) override {
    lines.push_back(std::string(1, entry.kind) + " " + entry.text);
  }
  void Skip(const ImportSkip& skip) override {
    lines.push_back("skip " + skip.source.file + ":" +
                    std::to_string(skip.source.line) + " " + skip.reason +
                    (skip.reported ? " (told)" : ""));
  }
  void Message(const ImportSource& at, const std::string& message) override {
    lines.push_back(at.file + ":" + std::to_string(at.line) + ": " + message);
  }
  std::vector<std::string> lines;
};

TEST(ContactsInputTest, FormatByContent) {
  EXPECT_EQ(FormatOf("BEGIN:VCARD\r\nVERSION:3.0\r\n"), InputFormat::kVcard);
  EXPECT_EQ(FormatOf("\n\xEF\xBB\xBF begin:vcalendar\n"),
            InputFormat::kBsdCalendar);
  EXPECT_EQ(FormatOf("\xEF\xBB\xBF\nbegin:vcalendar\n"),
            InputFormat::kICalendar);
  EXPECT_EQ(FormatOf("07/20\tMoon landing\n"), InputFormat::kBsdCalendar);
  EXPECT_EQ(FormatOf("BEGIN:VCARDS\n"), InputFormat::kBsdCalendar);
  // A component without its calendar, as some programs copy one out.
  for (const char* first :
       {"BEGIN:VEVENT\r\n", "begin:vtodo\n", "\r\nBEGIN : VJOURNAL\r\n",
        "BEGIN:VALARM\n", "BEGIN:VTIMEZONE\n", "BEGIN:VFREEBUSY\n"}) {
    EXPECT_EQ(FormatOf(first), InputFormat::kICalendar) << first;
  }
  EXPECT_EQ(FormatOf("BEGIN:VEVENTS\n"), InputFormat::kBsdCalendar);
  EXPECT_EQ(FormatOf("BEGIN:STANDARD\n"), InputFormat::kBsdCalendar);
  EXPECT_EQ(FormatOf(""), InputFormat::kBsdCalendar);
}

TEST(ContactsInputTest, WideTextBecomesUtf8) {
  using namespace std::string_literals;
  struct WideCase {
    std::string in, out, reason;
  };
  const WideCase cases[] = {
      {"\xFF\xFE"
       "B\0:\0\xE9\0\n\0"s,
       "\xEF\xBB\xBF"
       "B:\xC3\xA9\n",
       ""},
      {"\xFE\xFF\0B\0:\x20\xAC\0\n"s,
       "\xEF\xBB\xBF"
       "B:\xE2\x82\xAC\n",
       ""},
      {"B\0E\0\n\0"s, "BE\n", ""},
      {"\0B\0E\0\n"s, "BE\n", ""},
      // A pair of surrogates, a lone one, an odd byte at the end.
      {"\xFF\xFE\x3D\xD8\x00\xDE\x00\xD8\x41\0\x42"s,
       "\xEF\xBB\xBF\xF0\x9F\x98\x80\xEF\xBF\xBD"
       "A\xEF\xBF\xBD",
       ""},
      {"\xFF\xFE\0\0B\0\0\0"s, "\xFF\xFE\0\0B\0\0\0"s,
       "UTF-32 text; orvo-import reads UTF-8 (and UTF-16)"},
      {"\0\0\xFE\xFF\0\0\0B"s, "\0\0\xFE\xFF\0\0\0B"s,
       "UTF-32 text; orvo-import reads UTF-8 (and UTF-16)"},
      // Not wide: UTF-8, a NUL only after the first line, all NULs.
      {"\xEF\xBB\xBF"
       "07/20\tA\n",
       "\xEF\xBB\xBF"
       "07/20\tA\n",
       ""},
      {"07/20\tA\n\0B"s, "07/20\tA\n\0B"s, ""},
      {"\0\0\0\0"s, "\0\0\0\0"s, ""},
      {"", "", ""},
  };
  for (const WideCase& c : cases) {
    std::string data = c.in;
    EXPECT_EQ(ConvertWideText(data), c.reason);
    EXPECT_EQ(data, c.out);
  }
}

TEST(ContactsInputTest, CardSkipsAreToldWithTheCard) {
  Recorder sink;
  ImportVcards(
      "BEGIN:VCARD\nVERSION:3.0\nFN:Lea\nBDAY:1990-02-31\nEND:VCARD\n"
      "BEGIN:VCARD\nVERSION:3.0\nBDAY:1990-02-01\nEND:VCARD\n"
      "BEGIN:VCARD\nVERSION:2.1\nFN;CHARSET=KOI8-R:X\nBDAY:19900101\n"
      "END:VCARD\nFN:Stray\n",
      "a.vcf", sink);
  const std::vector<std::string> expected = {
      "B X",
      "skip a.vcf:15 line outside a card",
      "a.vcf:4: card \"Lea\": invalid date \"1990-02-31\", skipped",
      "skip a.vcf:4 invalid date (told)",
      "a.vcf:8: a card without a name: \"1990-02-01\", skipped",
      "skip a.vcf:8 card without a name (told)",
      "a.vcf:12: card \"X\": charset \"KOI8-R\" not converted; the text is "
      "kept as it is",
  };
  EXPECT_EQ(sink.lines, expected);
}

}  // namespace
}  // namespace orvo
