// Feeds arbitrary bytes as an iCalendar file to ReadICalendar over 2027 and
// 2028, in a fixed time zone. Whatever the input, every entry it hands on is
// a valid date (within the span where it is one year's), a time of day
// where it is a reminder, a text on one line and a line of the file; every
// skip has a reason; nothing libical prints reaches the standard streams.
#include <stdlib.h>
#include <time.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "ical/ical_reader.h"

namespace orvo::fuzzing {
namespace {

bool IsLeap(std::int32_t y) {
  return y % 4 == 0 && (y % 100 != 0 || y % 400 == 0);
}

std::int32_t MonthDays(std::int32_t y, std::int32_t m) {
  constexpr std::int32_t kDays[] = {31, 28, 31, 30, 31, 30,
                                    31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

std::int32_t Lines(std::string_view data) {
  std::int32_t lines = 1;
  for (char c : data) {
    lines += c == '\n' ? 1 : 0;
  }
  return lines;
}

}  // namespace
}  // namespace orvo::fuzzing

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("TZ", "Europe/Berlin", 1);
  tzset();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  using namespace orvo::fuzzing;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::string printed = CaptureStdout([&] {
    orvo::CalendarResult result =
        orvo::ReadICalendar(input, "fuzz.ics", {2027, 2028});
    const std::int32_t lines = Lines(input);
    for (const orvo::ImportEntry& e : result.entries) {
      Check(e.kind == 'B' || e.kind == 'S' || e.kind == 'R', "a kind");
      Check(e.month >= 1 && e.month <= 12, "a month outside 1..12");
      if (e.rule == orvo::DateRule::kFixedDay) {
        Check(e.year >= 1 && e.year <= 2027, "an every-year entry's year");
        Check(e.day >= 1 && e.day <= MonthDays(e.year, e.month),
              "a day its first year lacks");
        Check(!e.time.has_value(), "an every-year entry with a time");
      } else {
        Check(e.rule == orvo::DateRule::kOneYearOnly, "a rule");
        Check(e.date_year == 2027 || e.date_year == 2028, "outside the span");
        Check(e.day >= 1 && e.day <= MonthDays(e.date_year, e.month),
              "a day the month lacks");
        Check(e.time.has_value() == (e.kind == 'R'), "a time with its kind");
        if (e.time) {
          Check(e.time->hour >= 0 && e.time->hour < 24 && e.time->minute >= 0 &&
                    e.time->minute < 60,
                "a time of day");
        }
      }
      Check(e.source.line >= 1 && e.source.line <= lines,
            "an entry's line outside the file");
      Check(!e.text.empty(), "an entry without a text");
      for (char c : e.text) {
        auto byte = static_cast<unsigned char>(c);
        Check(byte >= 0x20 && byte != 0x7F, "a control character in a text");
      }
    }
    for (const orvo::CalendarSkip& skip : result.skips) {
      Check(!skip.reason.empty(), "a skip without a reason");
    }
  });
  Check(printed.empty(), "libical printed on standard output");
  return 0;
}
