#include "events/line_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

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

}  // namespace
}  // namespace orvo
