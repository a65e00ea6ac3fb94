#include "dates/local_today.h"

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>
#include <string_view>

namespace orvo {
namespace {

bool IsAsciiLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The letters at the front of text, at most `most` of them, taken off it;
// false when there are fewer than three.
bool TakeName(std::string_view& text, std::size_t most) {
  std::size_t letters = 0;
  while (letters < text.size() && letters < most &&
         IsAsciiLetter(text[letters])) {
    ++letters;
  }
  if (letters < 3) {
    return false;
  }
  text.remove_prefix(letters);
  return true;
}

// One or two digits of a value up to `most` at the front of text, taken off
// it.
bool TakeNumber(std::string_view& text, unsigned most) {
  unsigned value = 0;
  std::size_t digits = 0;
  while (digits < text.size() && digits < 2 && text[digits] >= '0' &&
         text[digits] <= '9') {
    value = value * 10 + static_cast<unsigned>(text[digits] - '0');
    ++digits;
  }
  if (digits == 0 || value > most) {
    return false;
  }
  text.remove_prefix(digits);
  return true;
}

bool LocalTime(const std::time_t& now, std::tm& local) {
#if defined(_WIN32)
  // The Windows C runtime has the reentrant form under another name and
  // with its arguments the other way round.
  return localtime_s(&local, &now) == 0;
#else
  return localtime_r(&now, &local) != nullptr;
#endif
}

}  // namespace

bool IsRuntimeTimeZoneRule(std::string_view tz) {
  // Without hours the runtime counts 0, which only these names mean.
  if (tz == "UTC" || tz == "GMT") {
    return true;
  }
  // The runtime takes the first three characters for the name, whatever
  // follows them.
  if (!TakeName(tz, 3)) {
    return false;
  }
  if (!tz.empty() && (tz[0] == '+' || tz[0] == '-')) {
    tz.remove_prefix(1);
  }
  if (!TakeNumber(tz, 24)) {
    return false;
  }
  for (int part = 0; part < 2 && !tz.empty() && tz[0] == ':'; ++part) {
    tz.remove_prefix(1);
    if (!TakeNumber(tz, 59)) {
      return false;
    }
  }
  // Of the daylight-saving name it only looks whether there is one.
  return tz.empty() || (TakeName(tz, tz.size()) && tz.empty());
}

bool LocalToday(std::int32_t& year, std::int32_t& month, std::int32_t& day) {
#if defined(_WIN32)
  // The C runtime knows no zone names of the tz database: for TZ=Asia/Tokyo
  // it would count the hours of a zone "Asi" at UTC. Without TZ it takes the
  // time zone set in Windows, which is then what such a value is taken to
  // mean. TZ is put back at once, for whatever shows it (orvo's information
  // screen); the zone rules stay as set up here.
  const char* tz = std::getenv("TZ");
  const std::string passed_over =
      tz != nullptr && !IsRuntimeTimeZoneRule(tz) ? tz : "";
  if (!passed_over.empty()) {
    _putenv_s("TZ", "");
  }
  _tzset();
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  const bool converted = LocalTime(now, local);
  if (!passed_over.empty()) {
    _putenv_s("TZ", passed_over.c_str());
  }
#else
  tzset();
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  const bool converted = LocalTime(now, local);
#endif
  if (!converted) {
    return false;
  }
  year = local.tm_year + 1900;
  month = local.tm_mon + 1;
  day = local.tm_mday;
  return true;
}

}  // namespace orvo
