#include "calendars/moon.h"

#include "calendars/era.h"

namespace orvo {

namespace {

// Quotient and remainder rounded toward minus infinity; for the non-negative
// operands of the years from 1 on they are the ordinary ones.
constexpr std::int32_t FloorDiv(std::int32_t a, std::int32_t b) {
  return a / b - (a % b < 0 ? 1 : 0);
}
// For b > 0. Not a - b * FloorDiv(a, b): that product leaves int32 near
// INT32_MIN.
constexpr std::int32_t FloorMod(std::int32_t a, std::int32_t b) {
  const std::int32_t r = a % b;
  return r < 0 ? r + b : r;
}
static_assert(FloorDiv(-1, 100) == -1 && FloorMod(-1, 19) == 18);

}  // namespace

std::int32_t MoonEpact(std::int32_t year) {
  // Years below 1 are counted astronomically (1 BC is year 0, 2 BC year -1),
  // and with floored quotient and remainder the 19-year cycle and the
  // century terms run on backwards without a break: 1 BC comes out 11 below
  // AD 1, as any year of a cycle does against the next one.
  const std::int32_t y = AstronomicalYear(year);
  const std::int32_t g = FloorMod(y, 19);       // [0, 18], place in the cycle
  const std::int32_t k = FloorDiv(y, 100) + 1;  // century: 20 for 1900..1999
  // |k| stays below 2^25, so 8 * k cannot overflow.
  std::int32_t e =
      (11 * g) % 30 - FloorDiv(3 * k, 4) + FloorDiv(8 * k + 5, 25) + 8;
  if (e > 30) {
    e -= 30;  // once only: a negative number is left as it is
  }
  return e;
}

std::int32_t MoonPhase(std::int32_t year, std::int32_t day_of_year) {
  const std::int32_t e = MoonEpact(year);
  // Truncating remainder and quotient: far from the present the epact can
  // make t negative, and the low three bits below still name a phase.
  const std::int32_t t = (6 * (e + day_of_year) + 11) % 177;
  const std::int32_t q = t / 22;  // [0, 8] for t >= 0; 8 (t 176) is new moon
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(q) & 7u);
}

}  // namespace orvo
