#include "events/line_reader.h"

#include <cstdint>
#include <cstring>

// glibc's own record of the processor's features; the header is written
// with C's _Bool, which clang takes only in C (the fuzzing build is clang).
#if defined(__GLIBC__) && !defined(__clang__) && \
    __has_include(<sys/platform/x86.h>)
#define ORVO_GLIBC_CPU_FEATURES 1
#include <sys/platform/x86.h>
#else
#define ORVO_GLIBC_CPU_FEATURES 0
#endif

// The vector helpers below are always inlined, so no call passes a vector:
// the warning about the calling convention for 32-byte vectors without AVX
// (given where templates are instantiated, at the end of the file) has
// nothing to warn of.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace orvo {

RawLine CutAtNul(RawLine line) {
  const void* nul = std::memchr(line.chars, '\0', line.size);
  if (nul == nullptr) {
    return line;
  }
  return RawLine{
      line.chars,
      static_cast<std::size_t>(static_cast<const char*>(nul) - line.chars),
      false};
}

std::size_t CutLine(const char* p, std::size_t available, bool at_end,
                    RawLine& line) {
  // 512 bytes decide every line: 511 characters, or fewer and a line feed,
  // or 510 and a CR LF pair, which text mode reads as one line feed.
  const std::size_t window =
      available < kMaxLineLength + 1 ? available : kMaxLineLength + 1;
  if (const void* hit = std::memchr(p, '\n', window)) {
    const auto k = static_cast<std::size_t>(static_cast<const char*>(hit) - p);
    if (k > 0 && p[k - 1] == '\r') {
      line = RawLine{p, k - 1, true};  // k <= 511 characters in all
      return k + 1;
    }
    if (k < kMaxLineLength) {
      line = RawLine{p, k, true};
      return k + 1;
    }
    // 511 characters fill the buffer; the line feed comes as a line of its
    // own.
    line = RawLine{p, kMaxLineLength, false};
    return kMaxLineLength;
  }
  if (available > kMaxLineLength) {
    line = RawLine{p, kMaxLineLength, false};
    return kMaxLineLength;
  }
  if (at_end && available > 0) {
    line = RawLine{p, available, false};  // the last line has no line feed
    return available;
  }
  return 0;
}

LineReader::LineReader(std::span<char> buffer, Source source, void* context)
    : buffer_(buffer), source_(source), context_(context) {}

bool LineReader::Next(RawLine& line) {
  for (;;) {
    const char* p = buffer_.data() + begin_;
    const std::size_t available = end_ - begin_;
    const std::size_t taken = CutLine(p, available, at_end_ && !failed_, line);
    if (taken > 0) {
      begin_ += taken;
      return true;
    }
    if (at_end_) {
      return false;
    }
    // Fewer than 512 bytes left and no line feed among them: keep them at the
    // front and read on behind them.
    if (begin_ > 0) {
      std::memmove(buffer_.data(), p, available);
      begin_ = 0;
      end_ = available;
    }
    const std::size_t n =
        source_(context_, buffer_.data() + end_, buffer_.size() - end_);
    if (n == 0 || n == kReadFailed) {
      at_end_ = true;
      failed_ = n == kReadFailed;
    } else {
      end_ += n;
    }
  }
}

FieldSieve SieveForField(std::int32_t value) {
  using Test = FieldSieve::Test;
  const auto digit = [](std::int32_t d) { return static_cast<char>('0' + d); };
  if (value >= 10 && value <= 99) {
    // Two characters hold such a number only as its two digits.
    return {Test::kBoth, digit(value / 10), digit(value % 10)};
  }
  if (value >= 1 && value <= 9) {
    // "0d", or the digit after a blank, tab or '+', or the digit before
    // anything that is not one: the digit stands in one of the two places.
    return {Test::kEither, digit(value), digit(value)};
  }
  if (value >= -9 && value <= -1) {
    return {Test::kBoth, '-', digit(-value)};
  }
  if (value == 0) {
    return {Test::kAny, '\0', '\0'};
  }
  return {Test::kNever, '\0', '\0'};
}

bool PassesNothing(const LineSieve& sieve) {
  return sieve.month.test == FieldSieve::Test::kNever ||
         sieve.day.test == FieldSieve::Test::kNever;
}

namespace {

// The sieve looks at the input 64 bytes at a time, with the compiler's
// vector types: 32 bytes at once with AVX2 where the processor has it, else
// 16, the width every x86-64 (SSE2) and ARM (NEON) processor has. Each block
// gives two masks of 64 bits: its line feeds, and the line feeds after which
// a line starts whose date characters read as the date wanted.
typedef signed char Bytes16 __attribute__((vector_size(16)));
typedef signed char Bytes32 __attribute__((vector_size(32)));

constexpr std::size_t kBlock = 64;
// The loads for a block reach the date characters of a line that starts
// after its last byte: 5 bytes past it.
constexpr std::size_t kBlockReach = kBlock + 5;
// Mapped file pages come in 4 KiB pieces, where the processor's own
// prefetching stops: asking for the bytes 2 KiB ahead keeps the loads from
// waiting on memory at each page.
constexpr std::size_t kPrefetchAhead = 2048;

template <class Bytes>
[[gnu::always_inline]] inline Bytes Load(const char* p) {
  Bytes v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// The top bit of each lane, lane 0 in bit 0.
#if defined(__x86_64__) || defined(__i386__)
typedef char Chars16 __attribute__((vector_size(16)));
typedef char Chars32 __attribute__((vector_size(32)));

[[gnu::always_inline]] inline std::uint64_t Mask(const Bytes16& v) {
  Chars16 chars;
  std::memcpy(&chars, &v, sizeof chars);
  return static_cast<std::uint32_t>(__builtin_ia32_pmovmskb128(chars));
}

// Not forced inline: it is inlined where the caller has become an AVX2
// function, once the vector loop has been inlined into one.
[[gnu::target("avx2")]] inline std::uint64_t Mask(const Bytes32& v) {
  Chars32 chars;
  std::memcpy(&chars, &v, sizeof chars);
  return static_cast<std::uint32_t>(__builtin_ia32_pmovmskb256(chars));
}
#else
template <class Bytes>
[[gnu::always_inline]] inline std::uint64_t Mask(const Bytes& v) {
  std::uint64_t mask = 0;
  for (std::size_t i = 0; i < sizeof v; ++i) {
    mask |= std::uint64_t{v[i] < 0} << i;
  }
  return mask;
}
#endif

template <class Bytes>
struct Splats {
  Bytes line_feed;
  Bytes month_first, month_second;
  Bytes day_first, day_second;
  // What may stand before a lone digit ("07", " 7", "\t7", "+7"), and the
  // bounds of the digits that may not follow one ("7 " reads 7, "71" not).
  Bytes zero, blank, tab, plus, nine;
  // '0' + 128 and -119: what tells digits from the rest in two steps.
  Bytes digits_low, digits_high;
};

template <class Bytes>
[[gnu::always_inline]] inline void Splat(char c, Bytes& v) {
  for (std::size_t i = 0; i < sizeof v; ++i) {
    v[i] = static_cast<signed char>(c);
  }
}

// -119, read as a variable: seen as a constant, the compiler turns the
// subtraction and comparison of MayReadAsDigit into a test of the range
// '0' to '9' that takes three instructions.
volatile const char kDigitsHigh = static_cast<char>(-119);

template <class Bytes>
[[gnu::always_inline]] inline void FillSplats(const LineSieve& sieve,
                                              Splats<Bytes>& s) {
  Splat('\n', s.line_feed);
  Splat(sieve.month.first, s.month_first);
  Splat(sieve.month.second, s.month_second);
  Splat(sieve.day.first, s.day_first);
  Splat(sieve.day.second, s.day_second);
  Splat('0', s.zero);
  Splat(' ', s.blank);
  Splat('\t', s.tab);
  Splat('+', s.plus);
  Splat('9', s.nine);
  Splat(static_cast<char>('0' + 128), s.digits_low);
  Splat(kDigitsHigh, s.digits_high);
}

// Lanes whose two characters read as the digit d of `digit`, exactly as the
// field rule reads them: d after '0', a blank, a tab or '+', or d before
// anything that is not a digit. Bytes from 0x80 on are negative here, below
// '0', and so no digit, as they should be.
template <class Bytes>
[[gnu::always_inline]] inline Bytes ReadsAsDigit(const Bytes& first,
                                                 const Bytes& second,
                                                 const Bytes& digit,
                                                 const Splats<Bytes>& s) {
  const Bytes leads = (first == s.zero) | (first == s.blank) |
                      (first == s.tab) | (first == s.plus);
  const Bytes no_digit_after = (second < s.zero) | (second > s.nine);
  return ((second == digit) & leads) | ((first == digit) & no_digit_after);
}

// How the quick test takes a date field. A lone digit d either stands in
// one of the two places, or, where the field's values of two digits begin
// with d (10 to 12 for a month of 1, 10 to 31 for a day of 1, 2 or 3, most
// of a library's lines), stands second, or first before no digit: that lets
// through about as many lines as the test of two digits by the second
// alone, where d in either place would let through every tenth block for
// the exact test, at a mispredicted branch each.
// kAny: no test of the field (a day sieved for any day: a month's days read
// once together).
enum class Field { kTwoDigits, kLone, kLoneLeading, kAny };

template <Field kField, class Bytes>
[[gnu::always_inline]] inline Bytes MayReadAsDigit(const Bytes& first,
                                                   const Bytes& second,
                                                   const Bytes& digit,
                                                   const Splats<Bytes>& s) {
  if constexpr (kField == Field::kLoneLeading) {
    // second - '0' - 128, wrapping: the digits become -128 to -119. The
    // wrap is done unsigned, where it is defined.
    typedef unsigned char Unsigned __attribute__((vector_size(sizeof(Bytes))));
    Unsigned wrapped;
    Unsigned low;
    std::memcpy(&wrapped, &second, sizeof wrapped);
    std::memcpy(&low, &s.digits_low, sizeof low);
    wrapped -= low;
    Bytes from_digits;
    std::memcpy(&from_digits, &wrapped, sizeof from_digits);
    return (second == digit) |
           ((first == digit) & (from_digits > s.digits_high));
  } else {
    return (second == digit) | (first == digit);
  }
}

// Lanes whose two characters are the two given.
template <class Bytes>
[[gnu::always_inline]] inline Bytes HoldsBoth(const Bytes& first,
                                              const Bytes& second,
                                              const Bytes& first_digit,
                                              const Bytes& second_digit) {
  return (first == first_digit) & (second == second_digit);
}

// The date test of the lanes of one vector: bytes c to c + sizeof(Bytes) of
// the block at p, each taken as a line feed that a line may follow.
//
// With kExact false, the quick test: a field of two digits by its second
// character alone, a field of a lone digit by MayReadAsDigit. It lets through
// every line that reads as the date and a few that do not ("17" for 7, "27" for
// 17); the blocks with such candidates are looked at again with the exact test.
template <class Bytes, Field kMonth, Field kDay, bool kExact>
[[gnu::always_inline]] inline Bytes DateLanes(const char* p,
                                              const Splats<Bytes>& s) {
  // After a line feed at i: the kind letter at i + 1, the month at i + 2
  // and i + 3, the day at i + 4 and i + 5.
  const Bytes m2 = Load<Bytes>(p + 3);
  const Bytes d2 = Load<Bytes>(p + 5);
  Bytes month;
  if constexpr (kMonth != Field::kTwoDigits && kExact) {
    month = ReadsAsDigit(Load<Bytes>(p + 2), m2, s.month_first, s);
  } else if constexpr (kMonth != Field::kTwoDigits) {
    month = MayReadAsDigit<kMonth>(Load<Bytes>(p + 2), m2, s.month_first, s);
  } else if constexpr (kExact) {
    month = HoldsBoth(Load<Bytes>(p + 2), m2, s.month_first, s.month_second);
  } else {
    month = m2 == s.month_second;
  }
  if constexpr (kDay == Field::kAny) {
    return month;
  }
  Bytes day;
  if constexpr (kDay != Field::kTwoDigits && kExact) {
    day = ReadsAsDigit(Load<Bytes>(p + 4), d2, s.day_first, s);
  } else if constexpr (kDay != Field::kTwoDigits) {
    day = MayReadAsDigit<kDay>(Load<Bytes>(p + 4), d2, s.day_first, s);
  } else if constexpr (kExact) {
    day = HoldsBoth(Load<Bytes>(p + 4), d2, s.day_first, s.day_second);
  } else {
    day = d2 == s.day_second;
  }
  return month & day;
}

// Whether the block at p holds a line feed, and whether one of them may
// start a line of the date (the quick test): each an OR of the vectors'
// lanes, put into one mask, so that a block costs no more than two
// compare-and-mask steps beside the tests themselves.
struct QuickMasks {
  std::uint64_t line_feeds;  // non-zero: some byte of the block is one
  std::uint64_t candidates;  // non-zero: some line after one may be
};

template <class Bytes, Field kMonth, Field kDay>
[[gnu::always_inline]] inline QuickMasks QuickBlock(const char* p,
                                                    const Splats<Bytes>& s) {
  Bytes line_feeds{};
  Bytes candidates{};
#pragma GCC unroll 4
  for (std::size_t c = 0; c < kBlock; c += sizeof(Bytes)) {
    const Bytes here = Load<Bytes>(p + c) == s.line_feed;
    line_feeds |= here;
    candidates |= here & DateLanes<Bytes, kMonth, kDay, false>(p + c, s);
  }
  return {Mask(line_feeds), Mask(candidates)};
}

// Bit i: byte i of the block is a line feed (and, with kDate, the line after
// it reads as the date, by the exact test).
template <class Bytes, Field kMonth, Field kDay, bool kDate>
[[gnu::always_inline]] inline std::uint64_t ExactMask(const char* p,
                                                      const Splats<Bytes>& s) {
  std::uint64_t mask = 0;
#pragma GCC unroll 4
  for (std::size_t c = 0; c < kBlock; c += sizeof(Bytes)) {
    Bytes lanes = Load<Bytes>(p + c) == s.line_feed;
    if constexpr (kDate) {
      lanes &= DateLanes<Bytes, kMonth, kDay, true>(p + c, s);
    }
    mask |= Mask(lanes) << c;
  }
  return mask;
}

// Where the line after the last line feed before the block at `end` (a
// multiple of the block size) starts. Bit k of `line_feed_blocks` is set
// when the block k + 1 blocks before `end` holds a line feed, or lies
// before the data, which starts a line.
template <class Bytes>
[[gnu::always_inline]] inline std::size_t LineStartBefore(
    const char* data, std::size_t end, std::uint64_t line_feed_blocks,
    const Splats<Bytes>& s) {
  std::size_t at = end;
  if (line_feed_blocks != 0) {
    const std::size_t back =
        (static_cast<std::size_t>(__builtin_ctzll(line_feed_blocks)) + 1) *
        kBlock;
    if (back > end) {
      return 0;
    }
    at = end - back + kBlock;
  } else {
    at = end - 63 * kBlock;  // none in the 63 blocks before, at least
  }
  while (at >= kBlock) {
    at -= kBlock;
    const std::uint64_t line_feeds =
        ExactMask<Bytes, Field::kTwoDigits, Field::kTwoDigits, false>(data + at,
                                                                      s);
    if (line_feeds != 0) {
      return at + kBlock -
             static_cast<std::size_t>(__builtin_clzll(line_feeds));
    }
  }
  return 0;
}

// Hands out every line from the line start `from` on.
std::size_t EveryLine(const char* data, std::size_t size, bool at_end,
                      std::size_t from, LineSink sink, void* context) {
  std::size_t next = from;
  for (;;) {
    RawLine line;
    const std::size_t taken = CutLine(data + next, size - next, at_end, line);
    if (taken == 0) {
      return next;
    }
    sink(context, line);
    next += taken;
  }
}

// The pieces CutLine makes of the stretch from the line start `from` to the
// line feed at `line_feed`, with no line feed between: hands out every piece
// but the first and returns where the line after the line feed begins.
inline std::size_t CutPieces(const char* data, std::size_t from,
                             std::size_t line_feed, LineSink sink,
                             void* context) {
  std::size_t at = from;
  while (at <= line_feed) {
    const std::size_t before = line_feed - at;  // characters before it
    RawLine piece;
    std::size_t taken;
    if (before < kMaxLineLength ||
        (before == kMaxLineLength && data[line_feed - 1] == '\r')) {
      // Ends with the line feed, a carriage return before it dropped.
      const bool cr = before > 0 && data[line_feed - 1] == '\r';
      piece = RawLine{data + at, cr ? before - 1 : before, true};
      taken = before + 1;
    } else {
      piece = RawLine{data + at, kMaxLineLength, false};
      taken = kMaxLineLength;
    }
    if (at != from) {
      sink(context, piece);
    }
    at += taken;
  }
  return at;
}

// Hands out the lines of data (which begins at a line start) that may read
// as the date, and the first line whatever it reads; returns where the first
// line not yet handed out or passed over begins.
//
// Every line feed ends a line, so every byte after one starts a line. Other
// line starts there are only inside a stretch of 511 characters or more
// without a line feed, where the buffer of 512 cuts the line: such a stretch
// shows as a gap between two line feeds (or after the last one), and its
// lines are all handed out, in their place among the others.
template <class Bytes, Field kMonth, Field kDay>
[[gnu::always_inline]] inline std::size_t SieveWith(const char* data,
                                                    std::size_t size,
                                                    bool at_end,
                                                    const LineSieve& sieve,
                                                    LineSink sink,
                                                    void* context) {
  RawLine line;
  std::size_t taken = CutLine(data, size, at_end, line);
  if (taken == 0) {
    return 0;
  }
  sink(context, line);
  std::size_t handed_end = taken;  // after the last line handed out
  Splats<Bytes> s;
  FillSplats(sieve, s);
  // Which of the last blocks held a line feed, the latest in bit 0; what
  // lies before the data counts as one, as the data starts a line. A line
  // that runs on past 511 characters holds at least seven whole blocks
  // without one, so only a block with a line feed after seven without needs
  // a closer look, and where the line after the last line feed starts is
  // looked for only then.
  constexpr unsigned kLongGapBlocks = (kMaxLineLength - (kBlock - 1)) / kBlock;
  constexpr std::uint64_t kLongGapSeen =
      (std::uint64_t{2} << kLongGapBlocks) - 1;
  std::uint64_t line_feed_blocks = ~std::uint64_t{0};
  for (std::size_t b = 0; size >= kBlockReach && b <= size - kBlockReach;
       b += kBlock) {
    __builtin_prefetch(data + b + kPrefetchAhead);
    const QuickMasks quick = QuickBlock<Bytes, kMonth, kDay>(data + b, s);
    line_feed_blocks = line_feed_blocks << 1 | (quick.line_feeds != 0);
    if ((line_feed_blocks & kLongGapSeen) == 1) [[unlikely]] {
      const std::size_t from =
          LineStartBefore<Bytes>(data, b, line_feed_blocks >> 1, s);
      const auto first =
          b + static_cast<std::size_t>(__builtin_ctzll(
                  ExactMask<Bytes, kMonth, kDay, false>(data + b, s)));
      if (first - from >= kMaxLineLength) {
        // The line before this line feed is cut: every piece after the
        // first. No line feed lies before `first`, so the pieces are
        // known without looking for one.
        handed_end = CutPieces(data, from, first, sink, context);
      }
    }
    if (quick.candidates == 0) [[likely]] {
      continue;
    }
    for (std::uint64_t c = ExactMask<Bytes, kMonth, kDay, true>(data + b, s);
         c != 0; c &= c - 1) {
      const std::size_t start =
          b + static_cast<std::size_t>(__builtin_ctzll(c)) + 1;
      taken = CutLine(data + start, size - start, at_end, line);
      if (taken == 0) {
        return start;
      }
      sink(context, line);
      handed_end = start + taken;
    }
  }
  const std::size_t last_start = LineStartBefore<Bytes>(
      data,
      size >= kBlockReach ? (size - kBlockReach) / kBlock * kBlock + kBlock : 0,
      line_feed_blocks, s);
  // Too near the end for a block: every line from the first one not decided.
  return EveryLine(data, size, at_end,
                   handed_end > last_start ? handed_end : last_start, sink,
                   context);
}

using SieveFunction = std::size_t (*)(const char* data, std::size_t size,
                                      bool at_end, const LineSieve& sieve,
                                      LineSink sink, void* context);

template <class Bytes, Field kMonth, Field kDay>
std::size_t SievePlain(const char* data, std::size_t size, bool at_end,
                       const LineSieve& sieve, LineSink sink, void* context) {
  return SieveWith<Bytes, kMonth, kDay>(data, size, at_end, sieve, sink,
                                        context);
}

#if defined(__x86_64__) || defined(__i386__)
#define ORVO_SIEVE_AVX2 1
template <Field kMonth, Field kDay>
[[gnu::target("avx2")]] std::size_t SieveAvx2(const char* data,
                                              std::size_t size, bool at_end,
                                              const LineSieve& sieve,
                                              LineSink sink, void* context) {
  return SieveWith<Bytes32, kMonth, kDay>(data, size, at_end, sieve, sink,
                                          context);
}
#else
#define ORVO_SIEVE_AVX2 0
#endif

#if ORVO_SIEVE_AVX2
// glibc has looked at the processor already, as it starts every program;
// the compiler's own test would ask the processor again, in a constructor
// run at every start-up, and CPUID is slow where a hypervisor answers it.
bool HasAvx2() {
#if ORVO_GLIBC_CPU_FEATURES
  return CPU_FEATURE_ACTIVE(AVX2);
#else
  return __builtin_cpu_supports("avx2");
#endif
}
#endif

template <Field kMonth, Field kDay>
SieveFunction PickSieveFunction() {
#if ORVO_SIEVE_AVX2
  if (HasAvx2()) {
    return &SieveAvx2<kMonth, kDay>;
  }
#endif
  return &SievePlain<Bytes16, kMonth, kDay>;
}

// The quick test of a field, by its sieve; `leading` holds the digits that
// begin the field's values of two digits.
Field FieldTestOf(const FieldSieve& field, const char* leading) {
  if (field.test == FieldSieve::Test::kAny) {
    return Field::kAny;
  }
  if (field.test != FieldSieve::Test::kEither) {
    return Field::kTwoDigits;
  }
  return std::strchr(leading, field.first) != nullptr ? Field::kLoneLeading
                                                      : Field::kLone;
}

template <Field kMonth>
SieveFunction PickSieveFunction(Field day) {
  switch (day) {
    case Field::kTwoDigits:
      return PickSieveFunction<kMonth, Field::kTwoDigits>();
    case Field::kLone:
      return PickSieveFunction<kMonth, Field::kLone>();
    case Field::kAny:
      return PickSieveFunction<kMonth, Field::kAny>();
    case Field::kLoneLeading:
      break;
  }
  return PickSieveFunction<kMonth, Field::kLoneLeading>();
}

SieveFunction PickSieveFunction(const LineSieve& sieve) {
  const Field day = FieldTestOf(sieve.day, "123");
  switch (FieldTestOf(sieve.month, "1")) {
    case Field::kTwoDigits:
      return PickSieveFunction<Field::kTwoDigits>(day);
    case Field::kLone:
      return PickSieveFunction<Field::kLone>(day);
    case Field::kAny:  // Sieve hands every line out itself
    case Field::kLoneLeading:
      break;
  }
  return PickSieveFunction<Field::kLoneLeading>(day);
}

}  // namespace

LineSiever::LineSiever(const LineSieve& sieve, LineSink sink, void* context)
    : sieve_(sieve), sink_(sink), context_(context) {}

std::size_t LineSiever::Sieve(const char* data, std::size_t size, bool at_end) {
  using Test = FieldSieve::Test;
  if (PassesNothing(sieve_)) {
    return size;
  }
  // A month sieved for any day is sieved by the month alone.
  if (sieve_.month.test == Test::kAny) {
    return EveryLine(data, size, at_end, 0, sink_, context_);
  }
  return PickSieveFunction(sieve_)(data, size, at_end, sieve_, sink_, context_);
}

void LineSiever::Feed(std::span<const char> window, bool last) {
  std::size_t from = 0;
  if (carry_size_ > 0) {
    const std::size_t take =
        window.size() < kJoinBytes ? window.size() : kJoinBytes;
    std::memcpy(carry_ + carry_size_, window.data(), take);
    const std::size_t joined = carry_size_ + take;
    const bool joined_end = last && take == window.size();
    const std::size_t used = Sieve(carry_, joined, joined_end);
    if (used < carry_size_) {
      // The whole window went into the join without finishing the line
      // begun before it (at most 511 bytes are left undecided).
      std::memmove(carry_, carry_ + used, joined - used);
      carry_size_ = joined - used;
      return;
    }
    from = used - carry_size_;
    carry_size_ = 0;
    if (joined_end) {
      return;
    }
  }
  const std::size_t rest =
      from + Sieve(window.data() + from, window.size() - from, last);
  carry_size_ = window.size() - rest;  // under 512, 0 after the last
  std::memcpy(carry_, window.data() + rest, carry_size_);
}

}  // namespace orvo
