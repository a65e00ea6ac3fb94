#include "events/line_reader.h"

#include <cstdint>
#include <cstring>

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

// The quick sieve looks at many line positions at once, with the compiler's
// vector types: 32 with AVX2 where the processor has it, else 16, the width
// every x86-64 (SSE2) and ARM (NEON) processor has.
typedef signed char Bytes16 __attribute__((vector_size(16)));
typedef signed char Bytes32 __attribute__((vector_size(32)));

// Lines are sieved a span at a time. A line that starts in a span and runs
// on for more than 511 characters covers every position from the last of
// that span to the last of the next one, so a line feed among those tells
// that each line starting in the span ends within 512 bytes: its line
// starts are exactly the positions after its line feeds.
constexpr std::size_t kSpan = 256;
// The loads for a span reach one byte before it and 4 past its end; the
// span after it is loaded too.
constexpr std::size_t kSpanPairReach = 2 * kSpan + 4;

constexpr std::size_t kNoEnd = SIZE_MAX;
constexpr std::size_t kCacheLine = 64;
constexpr std::size_t kPrefetchAhead = 2048;

template <class Bytes>
[[gnu::always_inline]] inline Bytes Load(const char* p) {
  Bytes v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

template <class Bytes>
[[gnu::always_inline]] inline bool Any(const Bytes& v) {
  std::uint64_t words[sizeof v / 8];
  std::memcpy(words, &v, sizeof v);
  std::uint64_t any = 0;
  for (const std::uint64_t w : words) {
    any |= w;
  }
  return any != 0;
}

template <class Bytes>
struct Splats {
  Bytes line_feed;
  Bytes month_first, month_second;
  Bytes day_first, day_second;
  // What may stand before a lone digit ("07", " 7", "\t7", "+7"), and the
  // bounds of the digits that may not follow one ("7 " reads 7, "71" not).
  Bytes zero, blank, tab, plus, nine;
};

template <class Bytes>
[[gnu::always_inline]] inline void Splat(char c, Bytes& v) {
  for (std::size_t i = 0; i < sizeof v; ++i) {
    v[i] = static_cast<signed char>(c);
  }
}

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

// A lone digit d in one of the two places: a quick test that lets through
// every field reading as d and a few that do not ("17", "71").
template <class Bytes>
[[gnu::always_inline]] inline Bytes HoldsDigit(const Bytes& first,
                                               const Bytes& second,
                                               const Bytes& digit) {
  return (first == digit) | (second == digit);
}

template <class Bytes>
[[gnu::always_inline]] inline Bytes HoldsBoth(const Bytes& first,
                                              const Bytes& second,
                                              const Bytes& first_digit,
                                              const Bytes& second_digit) {
  return (first == first_digit) & (second == second_digit);
}

// Lanes (all bits set) of the positions from p on that follow a line feed
// and whose date characters pass the field tests; line_feeds gets the lanes
// that follow a line feed. The scan over the whole input takes the quick
// test for a lone digit; the spans it stops at are looked at again with the
// exact one, so that only lines that read as the date are handed out.
template <class Bytes, bool kMonthEither, bool kDayEither, bool kExact>
[[gnu::always_inline]] inline Bytes Candidates(const char* p,
                                               const Splats<Bytes>& s,
                                               Bytes& line_feeds) {
  const Bytes starts = Load<Bytes>(p - 1) == s.line_feed;
  const Bytes c1 = Load<Bytes>(p + 1);
  const Bytes c2 = Load<Bytes>(p + 2);
  const Bytes c3 = Load<Bytes>(p + 3);
  const Bytes c4 = Load<Bytes>(p + 4);
  Bytes month;
  if constexpr (!kMonthEither) {
    month = HoldsBoth(c1, c2, s.month_first, s.month_second);
  } else if constexpr (kExact) {
    month = ReadsAsDigit(c1, c2, s.month_first, s);
  } else {
    month = HoldsDigit(c1, c2, s.month_first);
  }
  Bytes day;
  if constexpr (!kDayEither) {
    day = HoldsBoth(c3, c4, s.day_first, s.day_second);
  } else if constexpr (kExact) {
    day = ReadsAsDigit(c3, c4, s.day_first, s);
  } else {
    day = HoldsDigit(c3, c4, s.day_first);
  }
  line_feeds = starts;
  return starts & month & day;
}

struct SpanScan {
  bool line_feed;
  bool candidate;
};

template <class Bytes, bool kMonthEither, bool kDayEither>
[[gnu::always_inline]] inline SpanScan ScanSpan(const char* p,
                                                const Splats<Bytes>& s) {
  Bytes line_feeds = {};
  Bytes candidates = {};
  // Mapped file pages come in 4 KiB pieces, where the processor's own
  // prefetching stops: asking for the bytes 2 KiB ahead keeps the loads from
  // waiting on memory at each page.
  for (std::size_t c = 0; c < kSpan; c += kCacheLine) {
    __builtin_prefetch(p + c + kPrefetchAhead);
  }
  for (std::size_t c = 0; c < kSpan; c += sizeof(Bytes)) {
    Bytes starts;
    candidates |=
        Candidates<Bytes, kMonthEither, kDayEither, false>(p + c, s, starts);
    line_feeds |= starts;
  }
  return {Any(line_feeds), Any(candidates)};
}

enum class SpanKind {
  kCandidates,  // lines of the span may pass; all of them are short
  kLongLine,    // a line starting in the span may run on past 511
  kEnd,         // too near the end of the data for a whole span and the next
};

struct Found {
  std::size_t at;
  SpanKind kind;
};

// From the span at base (base follows a line feed, or the span before it
// was passed over) on, the first span that asks for more than passing over.
template <class Bytes, bool kMonthEither, bool kDayEither>
[[gnu::always_inline]] inline Found FindSpanWith(const char* data,
                                                 std::size_t size,
                                                 std::size_t base,
                                                 const LineSieve& sieve) {
  if (size < kSpanPairReach || base > size - kSpanPairReach) {
    return {base, SpanKind::kEnd};
  }
  Splats<Bytes> s;
  FillSplats(sieve, s);
  bool here =
      ScanSpan<Bytes, kMonthEither, kDayEither>(data + base, s).candidate;
  while (base <= size - kSpanPairReach) {
    const SpanScan next =
        ScanSpan<Bytes, kMonthEither, kDayEither>(data + base + kSpan, s);
    if (!next.line_feed || here) {
      return {base,
              next.line_feed ? SpanKind::kCandidates : SpanKind::kLongLine};
    }
    here = next.candidate;
    base += kSpan;
  }
  return {base, SpanKind::kEnd};
}

// Hands out the candidate lines of the span at `at`; the span's lines are
// short, so each is there whole.
template <class Bytes, bool kMonthEither, bool kDayEither>
[[gnu::always_inline]] inline void HandOutSpanWith(
    const char* data, std::size_t size, bool at_end, std::size_t at,
    const LineSieve& sieve, LineSink sink, void* context) {
  Splats<Bytes> s;
  FillSplats(sieve, s);
  for (std::size_t c = 0; c < kSpan; c += sizeof(Bytes)) {
    Bytes starts;
    const Bytes lanes = Candidates<Bytes, kMonthEither, kDayEither, true>(
        data + at + c, s, starts);
    if (!Any(lanes)) {
      continue;
    }
    signed char flags[sizeof(Bytes)];
    std::memcpy(flags, &lanes, sizeof flags);
    for (std::size_t i = 0; i < sizeof(Bytes); ++i) {
      if (flags[i] != 0) {
        const std::size_t start = at + c + i;
        RawLine line;
        if (CutLine(data + start, size - start, at_end, line) > 0) {
          sink(context, line);
        }
      }
    }
  }
}

struct SpanFunctions {
  Found (*find)(const char* data, std::size_t size, std::size_t base,
                const LineSieve& sieve);
  void (*hand_out)(const char* data, std::size_t size, bool at_end,
                   std::size_t at, const LineSieve& sieve, LineSink sink,
                   void* context);
};

template <class Bytes, bool kMonthEither, bool kDayEither>
Found FindSpanPlain(const char* data, std::size_t size, std::size_t base,
                    const LineSieve& sieve) {
  return FindSpanWith<Bytes, kMonthEither, kDayEither>(data, size, base, sieve);
}

template <class Bytes, bool kMonthEither, bool kDayEither>
void HandOutSpanPlain(const char* data, std::size_t size, bool at_end,
                      std::size_t at, const LineSieve& sieve, LineSink sink,
                      void* context) {
  HandOutSpanWith<Bytes, kMonthEither, kDayEither>(data, size, at_end, at,
                                                   sieve, sink, context);
}

#if defined(__x86_64__) || defined(__i386__)
#define ORVO_SIEVE_AVX2 1
template <bool kMonthEither, bool kDayEither>
[[gnu::target("avx2")]] Found FindSpanAvx2(const char* data, std::size_t size,
                                           std::size_t base,
                                           const LineSieve& sieve) {
  return FindSpanWith<Bytes32, kMonthEither, kDayEither>(data, size, base,
                                                         sieve);
}

template <bool kMonthEither, bool kDayEither>
[[gnu::target("avx2")]] void HandOutSpanAvx2(const char* data, std::size_t size,
                                             bool at_end, std::size_t at,
                                             const LineSieve& sieve,
                                             LineSink sink, void* context) {
  HandOutSpanWith<Bytes32, kMonthEither, kDayEither>(data, size, at_end, at,
                                                     sieve, sink, context);
}
#else
#define ORVO_SIEVE_AVX2 0
#endif

template <bool kMonthEither, bool kDayEither>
SpanFunctions PickSpanFunctions() {
#if ORVO_SIEVE_AVX2
  if (__builtin_cpu_supports("avx2")) {
    return {&FindSpanAvx2<kMonthEither, kDayEither>,
            &HandOutSpanAvx2<kMonthEither, kDayEither>};
  }
#endif
  return {&FindSpanPlain<Bytes16, kMonthEither, kDayEither>,
          &HandOutSpanPlain<Bytes16, kMonthEither, kDayEither>};
}

SpanFunctions PickSpanFunctions(const LineSieve& sieve) {
  const bool month = sieve.month.test == FieldSieve::Test::kEither;
  const bool day = sieve.day.test == FieldSieve::Test::kEither;
  if (month) {
    return day ? PickSpanFunctions<true, true>()
               : PickSpanFunctions<true, false>();
  }
  return day ? PickSpanFunctions<false, true>()
             : PickSpanFunctions<false, false>();
}

struct Stop {
  std::size_t next;  // where the first line not handed out begins
  bool done;         // the data gives no further line
};

// Hands out the lines from the line start `from` on, every one, until one
// that ends in a line feed leaves the next start at or past min_end.
Stop EveryLine(const char* data, std::size_t size, bool at_end,
               std::size_t from, std::size_t min_end, LineSink sink,
               void* context) {
  std::size_t next = from;
  for (;;) {
    RawLine line;
    const std::size_t taken = CutLine(data + next, size - next, at_end, line);
    if (taken == 0) {
      return {next, true};
    }
    sink(context, line);
    next += taken;
    if (line.line_feed && next >= min_end) {
      return {next, false};
    }
  }
}

// The first line start at or after from - 1 that follows a line feed; the
// spans make sure there is one.
std::size_t AfterLineFeed(const char* data, std::size_t size,
                          std::size_t from) {
  const void* hit = std::memchr(data + from - 1, '\n', size - (from - 1));
  return hit == nullptr
             ? size
             : static_cast<std::size_t>(static_cast<const char*>(hit) - data) +
                   1;
}

}  // namespace

LineSiever::LineSiever(const LineSieve& sieve, LineSink sink, void* context)
    : sieve_(sieve), sink_(sink), context_(context) {}

std::size_t LineSiever::Sieve(const char* data, std::size_t size, bool at_end) {
  using Test = FieldSieve::Test;
  if (PassesNothing(sieve_)) {
    return size;
  }
  if (sieve_.month.test == Test::kAny || sieve_.day.test == Test::kAny) {
    return EveryLine(data, size, at_end, 0, kNoEnd, sink_, context_).next;
  }
  const SpanFunctions spans = PickSpanFunctions(sieve_);
  // The data may begin in the middle of a long line: up to the first line
  // feed, every line.
  Stop stop = EveryLine(data, size, at_end, 0, 1, sink_, context_);
  if (stop.done) {
    return stop.next;
  }
  std::size_t base = stop.next;
  for (;;) {
    const Found found = spans.find(data, size, base, sieve_);
    switch (found.kind) {
      case SpanKind::kCandidates:
        spans.hand_out(data, size, at_end, found.at, sieve_, sink_, context_);
        base = found.at + kSpan;
        break;
      case SpanKind::kLongLine:
        // Every line, until the next line after the long one.
        stop =
            EveryLine(data, size, at_end, AfterLineFeed(data, size, found.at),
                      found.at + 2 * kSpan, sink_, context_);
        if (stop.done) {
          return stop.next;
        }
        base = stop.next;
        break;
      case SpanKind::kEnd:
        return EveryLine(data, size, at_end,
                         AfterLineFeed(data, size, found.at), kNoEnd, sink_,
                         context_)
            .next;
    }
  }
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
