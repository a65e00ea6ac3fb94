// orvo-ahead's readings of outside text and its date steps: the stamp of the
// last run (a file anyone may have written into), -t's date, the join of a
// note to a database text, and the span and days missed around any valid
// today. Each result is held to its definition: a stamp read is a valid date
// that writes and reads back the same; a joined text keeps the text it was
// given before the note; stepping a day forward and back returns to it; the
// days missed never exceed the cap.
// Input: a selector byte, then the bytes of the text.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ahead/ahead.h"
#include "dates/gregorian.h"
#include "fuzz/fuzz_support.h"

namespace orvo::fuzzing {
namespace {

bool Valid(const CivilDate& d) {
  return IsValidDate(d.year, d.month, d.day) != 0;
}

void CheckDay(const CivilDate& d) {
  Check(Valid(d), "an invalid date was read");
  const CivilDate next = NextDay(d);
  const CivilDate previous = PreviousDay(d);
  Check(Valid(next) && Valid(previous), "a step left the valid dates");
  Check(PreviousDay(next) == d && NextDay(previous) == d,
        "a step forward and back did not return");
  Check(IsBefore(previous, d) && IsBefore(d, next), "the steps are unordered");
  Check(!DayHeading(d).empty(), "no heading");
  Check(ParseStamp(FormatStamp(d)) == d, "the stamp did not read back");
}

void JoinChecks(std::string_view text, std::string_view note) {
  const std::string joined = JoinNote(text, note);
  std::string_view kept = text;
  while (!kept.empty() &&
         (kept.back() == ' ' || kept.back() == '\t' || kept.back() == '\n')) {
    kept.remove_suffix(1);
  }
  if (note.empty()) {
    Check(joined == kept, "a text without a note changed");
    return;
  }
  if (kept.empty()) {
    Check(joined == note, "an empty text did not give the note alone");
    return;
  }
  Check(joined.compare(0, kept.size(), kept) == 0, "the text was not kept");
  const std::string_view rest = std::string_view(joined).substr(kept.size());
  Check(rest == ", " + std::string(note) ||
            rest == " (" + std::string(note) + ")",
        "the note was not joined as documented");
}

}  // namespace
}  // namespace orvo::fuzzing

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  using namespace orvo;
  using namespace orvo::fuzzing;
  if (size == 0) {
    return 0;
  }
  const std::string_view text(reinterpret_cast<const char*>(data + 1),
                              size - 1);
  switch (data[0] % 4) {
    case 0:
      if (const std::optional<CivilDate> d = ParseStamp(text)) {
        CheckDay(*d);
        // Whatever the stamp says, today's days missed stay within the cap.
        const Missed missed = MissedSince(std::string(text), {2027, 1, 1});
        Check(missed.days >= 0 && missed.days <= kMaxMissedDays,
              "days missed beyond the cap");
      }
      break;
    case 1:
      if (const std::optional<CivilDate> d = ParseTodayOption(text)) {
        CheckDay(*d);
        const Span span = PlanSpan({*d, std::nullopt, std::nullopt, false, 0});
        Check(span.back == 0 && span.ahead >= 1 && span.ahead <= 3,
              "the default span is not calendar's");
      }
      break;
    case 2: {
      const std::size_t cut = text.find('\0');
      JoinChecks(text.substr(0, cut), cut == std::string_view::npos
                                          ? "turns 40"
                                          : text.substr(cut + 1));
      break;
    }
    default: {
      std::uint32_t a = 0;
      std::uint32_t b = 0;
      for (std::size_t i = 0; i < text.size() && i < 8; ++i) {
        (i < 4 ? a : b) =
            ((i < 4 ? a : b) << 8) | static_cast<unsigned char>(text[i]);
      }
      const auto birth = static_cast<std::int32_t>(a);
      const auto year = static_cast<std::int32_t>(b);
      if (const std::optional<std::int32_t> age = AgeIn(birth, year)) {
        Check(*age >= 0, "a negative age");
        Check(birth != 0, "an age without a year of birth");
      }
      DaysNote(year);
      break;
    }
  }
  return 0;
}
