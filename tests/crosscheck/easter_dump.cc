// Prints both Easters of every year of a span, one line a year:
// "YEAR WESTERN ORTHODOX" with each date as YYYY-MM-DD, so that a script can
// compare orvo's computus with another program's.
//
//   orvo_easter_dump FIRST_YEAR LAST_YEAR
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "dates/moving_days.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: orvo_easter_dump FIRST_YEAR LAST_YEAR\n");
    return 2;
  }
  const long first = std::strtol(argv[1], nullptr, 10);
  const long last = std::strtol(argv[2], nullptr, 10);
  if (first < orvo::kMinMovingYear || last > orvo::kMaxMovingYear ||
      first > last) {
    std::fprintf(stderr, "orvo_easter_dump: years out of range\n");
    return 2;
  }
  for (long y = first; y <= last; ++y) {
    const auto year = static_cast<std::int32_t>(y);
    const orvo::CivilDate west = orvo::WesternEaster(year);
    const orvo::CivilDate east = orvo::OrthodoxEaster(year);
    std::printf("%d %04d-%02d-%02d %04d-%02d-%02d\n", year, west.year,
                west.month, west.day, east.year, east.month, east.day);
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}
