// Feeds arbitrary bytes as a vCard file to FormatOf and ReadVcards.
// Whatever the input, every entry it hands on names a day its month has, a
// year the year field holds, a text on one line, and a line of the file;
// every skip a reason and a line of the file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "import/contacts_input.h"
#include "vcard/vcard_reader.h"

namespace orvo::fuzzing {
namespace {

constexpr std::int32_t kLongest[] = {31, 29, 31, 30, 31, 30,
                                     31, 31, 30, 31, 30, 31};

std::int32_t Lines(std::string_view data) {
  std::int32_t lines = 1;
  for (std::size_t i = 0; i < data.size(); ++i) {
    if (data[i] == '\n' ||
        (data[i] == '\r' && (i + 1 == data.size() || data[i + 1] != '\n'))) {
      ++lines;
    }
  }
  return lines;
}

void CheckOneLine(const std::string& text) {
  Check(!text.empty(), "an entry without a text");
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    Check(byte >= 0x20 && byte != 0x7F, "a control character in a text");
  }
  Check(text.front() != ' ' && text.back() != ' ', "a text with blanks around");
}

}  // namespace
}  // namespace orvo::fuzzing

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  using namespace orvo::fuzzing;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  // Telling the format looks at the first line only, whatever follows.
  const orvo::InputFormat format = orvo::FormatOf(input);
  Check(format != orvo::InputFormat::kVcard || orvo::LooksLikeVcard(input),
        "a vCard told by FormatOf alone");
  orvo::VcardResult result = orvo::ReadVcards(input, "fuzz.vcf");
  const std::int32_t lines = Lines(input);
  for (const orvo::ImportEntry& entry : result.entries) {
    Check(entry.rule == orvo::DateRule::kFixedDay, "a rule other than a day");
    Check(entry.kind == 'B' || entry.kind == 'S', "a kind other than B, S");
    Check(entry.month >= 1 && entry.month <= 12, "a month outside 1..12");
    Check(entry.day >= 1 && entry.day <= kLongest[entry.month - 1],
          "a day the month never has");
    Check(entry.year >= 0 && entry.year <= 9999, "a year beyond the field");
    Check(entry.year == 0 || entry.month != 2 || entry.day != 29 ||
              (entry.year % 4 == 0 &&
               (entry.year % 100 != 0 || entry.year % 400 == 0)),
          "29 February of a common year");
    Check(entry.source.line >= 1 && entry.source.line <= lines,
          "an entry's line outside the file");
    Check(entry.source.file == "fuzz.vcf", "another file named");
    CheckOneLine(entry.text);
  }
  for (const orvo::VcardSkip& skip : result.skips) {
    Check(!skip.reason.empty(), "a skip without a reason");
    Check(skip.source.line >= 1 && skip.source.line <= lines,
          "a skip's line outside the file");
  }
  Check(result.entries.size() + result.skips.size() <= size,
        "more dates than bytes");
  return 0;
}
