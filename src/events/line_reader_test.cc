#include "events/line_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "events/entry_fields.h"

namespace orvo {
namespace {

// The plain way to read the lines: Windows text mode turns each CR LF into
// LF before the program sees it, then fgets takes up to 511 characters at a
// time, and the C string it leaves ends at the first NUL.
std::vector<std::string> ReferenceLines(const std::string& bytes) {
  std::string text;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (!(bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')) {
      text += bytes[i];
    }
  }
  std::vector<std::string> lines;
  if (text.empty()) {
    return lines;
  }
  std::FILE* file = fmemopen(text.data(), text.size(), "r");
  EXPECT_NE(file, nullptr);
  if (file == nullptr) {
    return lines;
  }
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, file) != nullptr) {
    lines.emplace_back(buffer, std::strlen(buffer));
  }
  std::fclose(file);
  return lines;
}

struct MemorySource {
  const std::string* bytes;
  std::size_t position;
  std::size_t most_per_read;  // short reads, as pipes and slow disks give
};

std::size_t ReadMemory(void* context, char* buffer, std::size_t size) {
  auto* source = static_cast<MemorySource*>(context);
  const std::size_t n = std::min(
      {size, source->most_per_read, source->bytes->size() - source->position});
  std::memcpy(buffer, source->bytes->data() + source->position, n);
  source->position += n;
  return n;
}

std::vector<std::string> FastLines(const std::string& bytes,
                                   std::size_t buffer_size,
                                   std::size_t most_per_read) {
  std::vector<char> buffer(buffer_size);
  MemorySource source{&bytes, 0, most_per_read};
  LineReader reader(buffer, &ReadMemory, &source);
  std::vector<std::string> lines;
  RawLine raw;
  while (reader.Next(raw)) {
    EXPECT_LE(raw.length(), kMaxLineLength);
    const RawLine line = CutAtNul(raw);
    lines.emplace_back(line.chars, line.size);
    if (line.line_feed) {
      lines.back() += '\n';
    }
  }
  return lines;
}

std::string Repeat(char c, std::size_t n) { return std::string(n, c); }

TEST(LineReaderTest, CutsLinesAsTextModeFgetsDoes) {
  // Expected lines worked out by hand from the rules: 511 characters at a
  // time, CR LF read as LF, a lone CR kept, a NUL ends the C string.
  const struct {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
  } kCases[] = {
      {"empty file", "", {}},
      {"no final line feed", "ab\ncd", {"ab\n", "cd"}},
      {"empty lines", "\n\n", {"\n", "\n"}},
      {"510 and LF: one line of 511",
       Repeat('a', 510) + "\n",
       {Repeat('a', 510) + "\n"}},
      {"511 and LF: the LF comes alone",
       Repeat('a', 511) + "\nx",
       {Repeat('a', 511), "\n", "x"}},
      {"1023 characters: 511, 511, 1",
       Repeat('a', 1023),
       {Repeat('a', 511), Repeat('a', 511), "a"}},
      {"CR LF is a line feed", "ab\r\ncd\r\n", {"ab\n", "cd\n"}},
      {"a lone CR stays", "a\rb\r", {"a\rb\r"}},
      {"CR CR LF keeps one CR", "a\r\r\n", {"a\r\n"}},
      {"510, CR LF: still one line of 511",
       Repeat('a', 510) + "\r\n",
       {Repeat('a', 510) + "\n"}},
      {"511, CR LF: the CR LF comes as a line",
       Repeat('a', 511) + "\r\n",
       {Repeat('a', 511), "\n"}},
      {"NUL ends the line, the line feed with it",
       std::string("ab\0cd\nef\n", 9),
       {"ab", "ef\n"}},
      {"NUL first", std::string("\0x\n", 3), {""}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ReferenceLines(c.bytes), c.lines) << "the reference itself";
    for (const std::size_t reads : {std::size_t{1}, std::size_t{7},
                                    std::size_t{512}, std::size_t{1} << 20}) {
      SCOPED_TRACE(reads);
      EXPECT_EQ(FastLines(c.bytes, 512, reads), c.lines);
      EXPECT_EQ(FastLines(c.bytes, 4096, reads), c.lines);
    }
  }
}

// Bytes that decide where lines end, mixed with plain ones, at lengths
// around the 511-character limit and its multiples.
std::string GenerateInput(std::mt19937& random) {
  static constexpr char kAlphabet[] = {'a',  'S',    ' ',    '\r', '\n',
                                       '\0', '\x80', '\xff', '*'};
  std::uniform_int_distribution<int> lines_dist(0, 12);
  std::uniform_int_distribution<int> kind_dist(0, 5);
  std::uniform_int_distribution<int> near_dist(-3, 3);
  std::uniform_int_distribution<int> any_dist(0, 1200);
  std::uniform_int_distribution<std::size_t> byte_dist(
      0, std::size(kAlphabet) - 1);
  std::uniform_int_distribution<int> rare_dist(0, 19);
  std::string bytes;
  const int lines = lines_dist(random);
  for (int i = 0; i < lines; ++i) {
    int length = 0;
    switch (kind_dist(random)) {
      case 0:
        length = 511 + near_dist(random);
        break;
      case 1:
        length = 1022 + near_dist(random);
        break;
      case 2:
        length = 13 + near_dist(random);
        break;
      case 3:
        length = 3 + near_dist(random);
        break;
      default:
        length = any_dist(random);
        break;
    }
    for (int j = 0; j < length; ++j) {
      // Mostly plain characters, so that long runs without a line end occur.
      bytes += rare_dist(random) == 0 ? kAlphabet[byte_dist(random)] : 'a';
    }
    switch (rare_dist(random) % 4) {
      case 0:
        bytes += "\r\n";
        break;
      case 1:
        bytes += '\r';
        break;
      default:
        bytes += '\n';
        break;
    }
  }
  if (!bytes.empty() && rare_dist(random) < 5) {
    bytes.pop_back();  // no final line feed
  }
  return bytes;
}

TEST(LineReaderTest, AgreesWithTheReferenceOnGeneratedInput) {
  std::mt19937 random(20240720);
  std::uniform_int_distribution<std::size_t> read_dist(1, 1500);
  for (int round = 0; round < 3000; ++round) {
    const std::string bytes = GenerateInput(random);
    const std::vector<std::string> expected = ReferenceLines(bytes);
    const std::size_t reads = read_dist(random);
    SCOPED_TRACE(testing::Message()
                 << "round " << round << ", reads of " << reads << ", "
                 << bytes.size() << " bytes");
    ASSERT_EQ(FastLines(bytes, 512, reads), expected);
    ASSERT_EQ(FastLines(bytes, 1537, reads), expected);
    ASSERT_EQ(FastLines(bytes, 65536, bytes.size() + 1), expected);
  }
}

// What a sieve run hands out, each line NUL-cut as a reader takes it.
struct SieveRun {
  std::vector<std::string>* lines;
};

void Collect(void* context, const RawLine& raw) {
  const RawLine line = CutAtNul(raw);
  auto* run = static_cast<SieveRun*>(context);
  run->lines->emplace_back(line.chars, line.size);
  if (line.line_feed) {
    run->lines->back() += '\n';
  }
}

// Feeds bytes to a siever in windows of the given sizes, used in turn.
std::vector<std::string> SievedLines(const std::string& bytes,
                                     const LineSieve& sieve,
                                     const std::vector<std::size_t>& windows) {
  std::vector<std::string> lines;
  SieveRun run{&lines};
  LineSiever siever(sieve, &Collect, &run);
  std::size_t at = 0;
  std::size_t turn = 0;
  do {
    const std::size_t n =
        std::min(windows[turn++ % windows.size()], bytes.size() - at);
    siever.Feed(std::span<const char>(bytes.data() + at, n),
                at + n == bytes.size());
    at += n;
  } while (at < bytes.size());
  return lines;
}

// The lines a sieve must let through: their date fields, read by the field
// rules, are the date.
bool DateFieldsAre(const std::string& line, std::int32_t month,
                   std::int32_t day, bool any_day = false) {
  return line.size() >= 5 && ReadField(line.data() + kMonthAt, 2) == month &&
         (any_day || ReadField(line.data() + kDayAt, 2) == day);
}

// Hands out `bytes`, then fails instead of ending.
std::size_t ReadThenFail(void* context, char* buffer, std::size_t size) {
  const std::size_t n = ReadMemory(context, buffer, size);
  return n > 0 ? n : LineReader::kReadFailed;
}

TEST(LineReaderTest, AFailedReadEndsTheInputAfterTheWholeLines) {
  // It used to read as the end of the file: the bytes of the line the
  // failure cut short came out as a last line without a line feed.
  const struct {
    std::string bytes;
    std::vector<std::string> lines;
  } kCases[] = {
      {"", {}},
      {"S07201969 whole\nS07201969 cut sh", {"S07201969 whole\n"}},
      {"one\r\ntwo\n", {"one\n", "two\n"}},
      {"ends in CR\r", {}},  // a CR LF pair may have been cut
      // 511 characters are a line whatever follows.
      {Repeat('x', 600), {Repeat('x', 511)}},
  };
  for (const auto& c : kCases) {
    for (const std::size_t most :
         {std::size_t{1}, std::size_t{7}, c.bytes.size() + 1}) {
      SCOPED_TRACE(::testing::Message()
                   << c.bytes.substr(0, 40) << " by " << most);
      std::vector<char> buffer(1024);
      MemorySource source{&c.bytes, 0, most};
      LineReader reader(buffer, &ReadThenFail, &source);
      std::vector<std::string> lines;
      RawLine line;
      while (reader.Next(line)) {
        lines.emplace_back(line.chars, line.size);
        if (line.line_feed) {
          lines.back() += '\n';
        }
      }
      EXPECT_EQ(lines, c.lines);
      EXPECT_TRUE(reader.Failed());
      EXPECT_FALSE(reader.Next(line));
    }
  }
  std::vector<char> buffer(1024);
  const std::string bytes = "a\nb";
  MemorySource source{&bytes, 0, 100};
  LineReader reader(buffer, &ReadMemory, &source);
  RawLine line;
  while (reader.Next(line)) {
  }
  EXPECT_FALSE(reader.Failed());  // a plain end is no failure
}

TEST(LineSieveTest, FieldTests) {
  using FieldTest = FieldSieve::Test;
  const struct {
    std::int32_t value;
    FieldTest test;
    char first, second;
  } kCases[] = {
      {20, FieldTest::kBoth, '2', '0'},
      {99, FieldTest::kBoth, '9', '9'},
      {10, FieldTest::kBoth, '1', '0'},
      {7, FieldTest::kEither, '7', '7'},
      {1, FieldTest::kEither, '1', '1'},
      {-3, FieldTest::kBoth, '-', '3'},
      {-9, FieldTest::kBoth, '-', '9'},
      {0, FieldTest::kAny, '\0', '\0'},
      {100, FieldTest::kNever, '\0', '\0'},
      {-10, FieldTest::kNever, '\0', '\0'},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.value);
    const FieldSieve sieve = SieveForField(c.value);
    EXPECT_EQ(sieve.test, c.test);
    if (c.test == FieldTest::kBoth || c.test == FieldTest::kEither) {
      EXPECT_EQ(sieve.first, c.first);
      EXPECT_EQ(sieve.second, c.second);
    }
  }
  // Every pair of characters that reads as the value passes the test: all
  // 2-character fields over the characters that matter to the rules.
  const std::string kChars = std::string(" \t+-0123456789x\0\n", 18);
  for (std::int32_t value = -12; value <= 101; ++value) {
    const FieldSieve sieve = SieveForField(value);
    for (const char a : kChars) {
      for (const char b : kChars) {
        const char field[2] = {a, b};
        if (ReadField(field, 2) != value) {
          continue;
        }
        SCOPED_TRACE(testing::Message() << value << " '" << a << b << "'");
        const bool first = a == sieve.first;
        const bool second = b == sieve.second;
        switch (sieve.test) {
          case FieldTest::kBoth:
            EXPECT_TRUE(first && second);
            break;
          case FieldTest::kEither:
            EXPECT_TRUE(first || second);
            break;
          case FieldTest::kAny:
            break;
          case FieldTest::kNever:
            ADD_FAILURE();
            break;
        }
      }
    }
  }
}

// Inputs for the sieve: many ordinary entry lines (so that it runs its
// quick path over long stretches) and among them what trips up a quick
// path: fields with blanks, tabs and signs, lines of 510 to 512 and 1022 to
// 1024 characters with a date at the start of a 511-character piece, runs
// of CRs, NULs, the date characters in the middle of lines, short lines and
// no final line feed.
std::string GenerateDatabase(std::mt19937& random) {
  const auto below = [&random](int n) {
    return std::uniform_int_distribution<int>(0, n - 1)(random);
  };
  // Among them, for the quick test of a lone digit: the digit before the
  // characters next to the digits ('/' and ':'), before a digit and beside
  // a byte from 0x80 on ("\200"), and after what is not a lead.
  static const char* const kFields[] = {
      "07", "20", " 7", "7 ", "+7",  "\t7", "-7",  "17", "70",    "00",
      "  ", "12", "31", "7x", "2\0", "\n7", "\r7", "0",  "7/",    "7:",
      "79", "/7", ":7", "01", " 1",  "1 ",  "11",  "1:", "\2001", "1\200"};
  static const char* const kEnds[] = {"\n",   "\n", "\n",     "\n",    "\n",
                                      "\r\n", "\r", "\r\r\n", "\r\r\r"};
  const auto field = [&] {
    const char* f = kFields[below(static_cast<int>(std::size(kFields)))];
    return std::string(f, f[0] == '2' && f[1] == '\0' ? 2 : std::strlen(f));
  };
  const auto head = [&] {
    std::string h;
    h += "BS*x"[below(4) == 0 ? 2 + below(2) : below(2)];
    // Mostly plain two-digit dates, often the date sieved for.
    if (below(4) != 0) {
      h += below(3) == 0 ? "0720" : (below(2) == 0 ? "1231" : "0305");
    } else {
      h += field() + field();
      h.resize(5, ' ');
    }
    h += "1969 ";
    return h;
  };
  std::string bytes;
  const int lines = below(400);
  for (int i = 0; i < lines; ++i) {
    std::string line = head();
    const int kind = below(40);
    if (kind == 0) {
      // Long: the next 511-character piece begins with a date of its own.
      static const int kLengths[] = {509,  510,  511,  512,  1021, 1022,
                                     1023, 1024, 1533, 3000, 4100, 9000};
      const int length = kLengths[below(static_cast<int>(std::size(kLengths)))];
      while (static_cast<int>(line.size()) < length) {
        line += static_cast<int>(line.size()) % 511 == 0 ? head() : "y";
      }
      line.resize(static_cast<std::size_t>(length));
    } else if (kind == 1) {
      line.resize(static_cast<std::size_t>(below(15)));
    } else {
      const int length = below(130);
      for (int j = 0; j < length; ++j) {
        const int roll = below(60);
        line += roll == 0   ? '\0'
                : roll == 1 ? '\r'
                : roll == 2 ? '\n'
                : roll == 3 ? '7'
                            : 'a';
      }
      if (below(10) == 0) {
        line += "S0720 mid-line";
      }
    }
    line += kEnds[below(static_cast<int>(std::size(kEnds)))];
    bytes += line;
  }
  if (!bytes.empty() && below(4) == 0) {
    bytes.pop_back();  // no final line feed
  }
  return bytes;
}

TEST(LineSieveTest, HandsOutWhatTheReferenceReadsAndMightMatch) {
  std::mt19937 random(19690720);
  // any_day: the month alone, as a reading for a month's days sieves.
  const struct {
    std::int32_t month, day;
    bool any_day = false;
  } kDates[] = {{7, 20},      {12, 31},     {7, 7}, {3, 5},       {-7, 20},
                {0, 20},      {7, 0},       {1, 1}, {1, 11},      {11, 1},
                {1, 7},       {7, 1},       {3, 2}, {7, 0, true}, {12, 0, true},
                {1, 0, true}, {-7, 0, true}};
  const std::vector<std::vector<std::size_t>> kWindows = {
      {std::size_t{1} << 30}, {1}, {7, 600}, {517, 1024, 3}, {4096}, {1500}};
  for (int round = 0; round < 1500; ++round) {
    const std::string bytes = GenerateDatabase(random);
    const std::vector<std::string> reference = ReferenceLines(bytes);
    const auto& date =
        kDates[static_cast<std::size_t>(round) % std::size(kDates)];
    const auto& windows =
        kWindows[static_cast<std::size_t>(round / 7) % kWindows.size()];
    SCOPED_TRACE(testing::Message()
                 << "round " << round << ", " << bytes.size() << " bytes, "
                 << date.month << "/" << date.day
                 << (date.any_day ? " any day" : ""));
    const LineSieve sieve{SieveForField(date.month),
                          date.any_day
                              ? FieldSieve{FieldSieve::Test::kAny, '\0', '\0'}
                              : SieveForField(date.day)};
    const std::vector<std::string> sieved = SievedLines(bytes, sieve, windows);
    // Each line handed out is one of the reference's, in its order...
    std::size_t next = 0;
    for (const std::string& line : sieved) {
      while (next < reference.size() && reference[next] != line) {
        ++next;
      }
      ASSERT_LT(next, reference.size()) << "not a line of the reference";
      ++next;
    }
    // ...and none that might match is left out.
    std::vector<std::string> wanted;
    std::vector<std::string> got;
    for (const std::string& line : reference) {
      if (DateFieldsAre(line, date.month, date.day, date.any_day)) {
        wanted.push_back(line);
      }
    }
    for (const std::string& line : sieved) {
      if (DateFieldsAre(line, date.month, date.day, date.any_day)) {
        got.push_back(line);
      }
    }
    ASSERT_EQ(got, wanted);
  }
}

TEST(LineSieveTest, AFieldNoTwoCharactersHoldPassesNothing) {
  EXPECT_TRUE(PassesNothing({SieveForField(100), SieveForField(20)}));
  EXPECT_TRUE(PassesNothing({SieveForField(7), SieveForField(-10)}));
  EXPECT_FALSE(PassesNothing({SieveForField(0), SieveForField(0)}));
}

}  // namespace
}  // namespace orvo
