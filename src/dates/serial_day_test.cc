#include "dates/serial_day.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "dates/gregorian.h"  // DayCount

namespace orvo {
namespace {

struct Date {
  std::int32_t year;
  std::int32_t month;
  std::int32_t day;
  bool operator==(const Date&) const = default;
};

void PrintTo(const Date& d, std::ostream* os) {
  *os << d.year << "-" << d.month << "-" << d.day;
}

Date Julian(std::int32_t serial_day) {
  Date d{-7, -7, -7};
  SerialDayToJulian(serial_day, d.year, d.month, d.day);
  return d;
}

Date French(std::int32_t serial_day) {
  Date d{-7, -7, -7};
  SerialDayToFrench(serial_day, d.year, d.month, d.day);
  return d;
}

constexpr std::int32_t kGregorian = 0;
constexpr std::int32_t kJulian = 1;
constexpr std::int32_t kAutomatic = -1;

TEST(DateToSerialDayTest, Table) {
  const struct {
    Date date;
    std::int32_t mode;
    std::int32_t serial_day;
  } kCases[] = {
      {{2000, 1, 1}, kGregorian, 2451545},
      {{2000, 1, 1}, kJulian, 2451558},
      {{2000, 1, 1}, 5, 2451558},  // any positive mode is Julian
      {{2000, 1, 1}, kAutomatic, 2451545},
      {{1582, 10, 15}, kGregorian, 2299161},
      {{1582, 10, 4}, kJulian, 2299160},
      {{1752, 9, 2}, kAutomatic, 2361221},   // the last Julian day
      {{1752, 9, 14}, kAutomatic, 2361222},  // the first Gregorian one
      {{1752, 9, 3}, kAutomatic, 2361211},   // taken as Gregorian
      {{1752, 9, 2}, -100, 2361221},         // any negative mode is automatic
      {{-4713, 1, 1}, kJulian, 0},
      {{-4714, 11, 24}, kGregorian, 0},
      {{1, 1, 1}, kGregorian, 1721426},
      {{1, 1, 1}, kJulian, 1721424},
      {{-1, 1, 1}, kGregorian, 1721060},
      {{-1, 12, 31}, kGregorian, 1721425},  // the day before 1 January AD 1
      {{1999, 4, 8}, kGregorian, 2451277},
      // Past the year 1465072 the product 1461 * (y + 4800 + a) no longer
      // fits 32 bits; the number still does, exactly.
      {{1465073, 12, 31}, kGregorian, 536828350},
      {{5000000, 12, 31}, kGregorian, 1827933925},
      {{5874897, 12, 31}, kGregorian, 2147483493},
      // The true number 3654146059 does not fit: it wraps modulo 2^32.
      {{9999999, 12, 31}, kGregorian, -640821237},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.date.year << "-" << c.date.month << "-"
                                    << c.date.day << " mode " << c.mode);
    EXPECT_EQ(DateToSerialDay(c.date.year, c.date.month, c.date.day, c.mode),
              c.serial_day);
  }
}

TEST(SerialDayToJulianTest, Table) {
  const struct {
    std::int32_t serial_day;
    Date date;
  } kCases[] = {
      {2451545, {1999, 12, 19}},
      {2451277, {1999, 3, 26}},
      {1721424, {1, 1, 1}},
      {1721423, {-1, 12, 31}},
      {1, {-4713, 1, 2}},
      {0, {0, 0, 0}},
      {-1, {0, 0, 0}},
      {INT32_MIN, {0, 0, 0}},
      // Above 536838829 the term 4 * s + 128331 leaves 32 bits.
      {536838830, {1465072, 8, 12}},
      {INT32_MAX, {5874777, 10, 17}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.serial_day);
    EXPECT_EQ(Julian(c.serial_day), c.date);
  }
}

TEST(SerialDayToFrenchTest, Table) {
  const struct {
    std::int32_t serial_day;
    Date date;
  } kCases[] = {
      {2375840, {1, 1, 1}},    // 22 September 1792
      {2380952, {14, 13, 5}},  // 22 September 1806
      {2378444, {8, 2, 18}},   // 9 November 1799, 18 Brumaire VIII
      {2375839, {0, 0, 0}},   {2380953, {0, 0, 0}},   {0, {0, 0, 0}},
      {INT32_MIN, {0, 0, 0}}, {INT32_MAX, {0, 0, 0}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.serial_day);
    EXPECT_EQ(French(c.serial_day), c.date);
  }
}

TEST(SerialDayToFrenchTest, EveryDayOfTheRange) {
  // Each day follows the one before: thirty-day months, then five
  // complementary days, six in the years 3, 7 and 11.
  Date previous = French(2375840);
  ASSERT_EQ(previous, (Date{1, 1, 1}));
  for (std::int32_t s = 2375841; s <= 2380952; ++s) {
    const Date d = French(s);
    const bool sextile =
        previous.year == 3 || previous.year == 7 || previous.year == 11;
    Date expected{previous.year, previous.month, previous.day + 1};
    if (previous.month < 13 && previous.day == 30) {
      expected = {previous.year, previous.month + 1, 1};
    } else if (previous.month == 13 && previous.day == (sextile ? 6 : 5)) {
      expected = {previous.year + 1, 1, 1};
    }
    ASSERT_EQ(d, expected) << s;
    previous = d;
  }
  EXPECT_EQ(previous, (Date{14, 13, 5}));
}

struct GroupedCase {
  std::size_t size;
  std::int32_t value;
  const char* text;
};

TEST(FormatGroupedNumberTest, Table) {
  const GroupedCase kCases[] = {
      {10, 2451545, "2,451,545"},
      {10, 0, "0"},
      {10, -1234, "-1,234"},
      {10, 999, "999"},
      {10, 1000, "1,000"},
      {10, 9999999, "9,999,999"},
      {10, 10000000, ""},  // 10 characters: one too many
      {10, -9999999, ""},
      {5, 1234, ""},
      {6, 1234, "1,234"},
      {4, -123, ""},
      {5, -123, "-123"},
      {2, 7, "7"},
      {2, 10, ""},
      {1, 0, ""},
      {16, INT32_MIN, "-2,147,483,648"},
      {16, INT32_MAX, "2,147,483,647"},
      {14, INT32_MIN, ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.value << " in " << c.size);
    // The buffer sits in a larger one whose other bytes must stay as they
    // were: nothing may be written outside [0, size).
    char area[32];
    std::memset(area, '#', sizeof area);
    char* buffer = area + 8;
    const std::int32_t length = FormatGroupedNumber(buffer, c.size, c.value);
    EXPECT_STREQ(buffer, c.text);
    EXPECT_EQ(length, static_cast<std::int32_t>(std::strlen(c.text)));
    for (std::size_t i = 0; i < sizeof area; ++i) {
      if (i < 8 || i >= 8 + c.size) {
        ASSERT_EQ(area[i], '#') << "byte " << i;
      }
    }
  }
}

TEST(FormatGroupedNumberTest, SizeZeroWritesNothing) {
  char byte = '#';
  EXPECT_EQ(FormatGroupedNumber(&byte, 0, 5), 0);
  EXPECT_EQ(byte, '#');
}

// The days of the proleptic Gregorian calendar. Below year 1 its leap years
// are those of the astronomical year (1 BC is year 0, a leap year), which is
// what the serial day number follows; the validation reads such years as
// unsigned and has other leap years there, so it cannot list them.
bool IsCalendarDay(std::int32_t year, std::int32_t month, std::int32_t day) {
  const std::int32_t y = year < 0 ? year + 1 : year;
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  const std::int32_t kLengths[] = {31, 28, 31, 30, 31, 30,
                                   31, 31, 30, 31, 30, 31};
  return day <= kLengths[month - 1] + (month == 2 && leap ? 1 : 0);
}

// Every day of -1000..3000 against the day before: the Gregorian number
// rises by one, the Julian date of it converts back to the same number and
// moves on by one day, and where both counts are exact the serial day
// number is the day count plus 1721425 (1 January AD 1 is JDN 1721426).
TEST(SerialDaySweepTest, EveryDayFromMinus1000To3000) {
  bool have_previous = false;
  std::int32_t previous_serial = 0;
  Date previous_julian{};
  for (std::int32_t year = -1000; year <= 3000; ++year) {
    if (year == 0) {
      continue;  // 31 December 1 BC is followed by 1 January AD 1
    }
    for (std::int32_t month = 1; month <= 12; ++month) {
      for (std::int32_t day = 1; day <= 31; ++day) {
        if (!IsCalendarDay(year, month, day)) {
          continue;
        }
        const std::int32_t s = DateToSerialDay(year, month, day, kGregorian);
        const Date julian = Julian(s);
        ASSERT_EQ(
            DateToSerialDay(julian.year, julian.month, julian.day, kJulian), s)
            << year << "-" << month << "-" << day;
        if (year > 0) {
          ASSERT_EQ(s - DayCount(year, month, day), 1721425);
        }
        if (have_previous) {
          ASSERT_EQ(s, previous_serial + 1)
              << year << "-" << month << "-" << day;
          // The Julian date of the next day: the next day of the month, or
          // the first of the next month (and of the next year).
          const bool next_month = julian.day == 1;
          if (next_month) {
            ASSERT_TRUE(julian.month == previous_julian.month % 12 + 1);
            const std::int32_t year_step =
                julian.month == 1 ? (previous_julian.year == -1 ? 2 : 1) : 0;
            ASSERT_EQ(julian.year, previous_julian.year + year_step);
            // The month before ended where the Julian calendar ends it.
            const std::int32_t kLengths[] = {31, 28, 31, 30, 31, 30,
                                             31, 31, 30, 31, 30, 31};
            std::int32_t length = kLengths[previous_julian.month - 1];
            // Julian leap years: every fourth, 1 BC (astronomical 0) included.
            const std::int32_t astronomical = previous_julian.year < 0
                                                  ? previous_julian.year + 1
                                                  : previous_julian.year;
            if (previous_julian.month == 2 && astronomical % 4 == 0) {
              ++length;
            }
            ASSERT_EQ(previous_julian.day, length)
                << year << "-" << month << "-" << day;
          } else {
            ASSERT_EQ(julian, (Date{previous_julian.year, previous_julian.month,
                                    previous_julian.day + 1}));
          }
        }
        have_previous = true;
        previous_serial = s;
        previous_julian = julian;
      }
    }
  }
}

TEST(SerialDayToJulianTest, RoundTripsBeyondThe32BitTerm) {
  for (const std::int32_t s :
       {536838829, 536838830, 1000000000, INT32_MAX - 400, INT32_MAX}) {
    SCOPED_TRACE(s);
    const Date d = Julian(s);
    EXPECT_EQ(DateToSerialDay(d.year, d.month, d.day, kJulian), s);
  }
}

}  // namespace
}  // namespace orvo
