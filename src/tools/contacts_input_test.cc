#include "tools/contacts_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvo {
namespace {

class Recorder : public ContactsSink {
 public:
  void Entry(ImportEntry entry) override {
    // Only kind and text are kept, so a wrong date in an entry would not show here.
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
  // A byte order mark counts only at the very start; after a line feed it makes the line something
  // other than BEGIN.
  EXPECT_EQ(FormatOf("\n\xEF\xBB\xBF begin:vcalendar\n"),
            InputFormat::kBsdCalendar);
  EXPECT_EQ(FormatOf("\xEF\xBB\xBF\nbegin:vcalendar\n"),
            InputFormat::kICalendar);
  EXPECT_EQ(FormatOf("07/20\tMoon landing\n"), InputFormat::kBsdCalendar);
  EXPECT_EQ(FormatOf("BEGIN:VCARDS\n"), InputFormat::kBsdCalendar);
  EXPECT_EQ(FormatOf(""), InputFormat::kBsdCalendar);
}

TEST(ContactsInputTest, CardSkipsAreToldWithTheCard) {
  Recorder sink;
  ImportVcards(
      "BEGIN:VCARD\nVERSION:3.0\nFN:Lea\nBDAY:1990-02-31\nEND:VCARD\n"
      "BEGIN:VCARD\nVERSION:3.0\nBDAY:1990-02-01\nEND:VCARD\n"
      "BEGIN:VCARD\nVERSION:2.1\nFN;CHARSET=KOI8-R:X\nBDAY:19900101\n"
      "END:VCARD\n",
      "a.vcf", sink);
  const std::vector<std::string> expected = {
      "B X",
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
