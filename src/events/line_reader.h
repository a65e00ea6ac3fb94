// Cuts the bytes of a database file into the lines the matcher judges, in
// large blocks, the same lines as reading the file in Windows text mode with
// fgets into a 512-byte buffer would give: a line ends after its line feed; a
// carriage return right before a line feed is part of the line end and is
// dropped; at most 511 characters are taken at once, and the rest of a
// longer line comes as the next line. Holds no more than its caller's buffer
// (and a join of 1.5 KiB), whatever the size of the file.
//
// Most lines of a library are for other days. The sieve skips them without
// cutting them out: it looks only at the five characters after each line
// feed, 64 bytes at a time, and hands out only lines whose date characters
// read as the date wanted, and every piece of a line over 511 characters
// (which it finds from the distance between line feeds).
#ifndef ORVO_EVENTS_LINE_READER_H_
#define ORVO_EVENTS_LINE_READER_H_

#include <cstddef>
#include <cstdint>
#include <span>

namespace orvo {

// What fgets takes at once into a buffer of 512: 511 characters and the NUL.
inline constexpr std::size_t kMaxLineLength = 511;

// One line as read. The characters stand in the reader's buffer and stay
// valid until the next call of Next; the line feed that ends them, if any, is
// not among them (it may have had a carriage return before it in the file).
struct RawLine {
  const char* chars;
  std::size_t size;  // of chars, line feed not counted; at most 511
  bool line_feed;    // a line feed follows the characters
  // What was read counts the line feed: 1..511.
  std::size_t length() const { return size + (line_feed ? 1 : 0); }
};

// A C string ends at its first NUL: a NUL inside what was read ends the line
// there, and the line feed, lying past it, is no longer part of it.
RawLine CutAtNul(RawLine line);

// The line that begins at p, with available bytes of the input from p on;
// at_end: nothing follows them. Returns the bytes the line takes up (its CR
// LF or LF included), or 0 when they do not yet decide where it ends, or when
// nothing is left at the end.
std::size_t CutLine(const char* p, std::size_t available, bool at_end,
                    RawLine& line);

class LineReader {
 public:
  // Fills buffer with up to size bytes; 0 at the end of the input,
  // kReadFailed when the input cannot be read on.
  using Source = std::size_t (*)(void* context, char* buffer, std::size_t size);
  static constexpr std::size_t kReadFailed = SIZE_MAX;

  // buffer needs room for more than one line: at least 512 bytes.
  LineReader(std::span<char> buffer, Source source, void* context);

  // The next line, before any NUL cut; false at the end of the input, and
  // after a failed read once the lines read whole before it are delivered
  // (the bytes of a line the failure cut short are not a line).
  bool Next(RawLine& line);
  // A read of the source failed: the input ended early.
  bool Failed() const { return failed_; }

 private:
  std::span<char> buffer_;
  Source source_;
  void* context_;
  std::size_t begin_ = 0;  // first byte not yet delivered
  std::size_t end_ = 0;    // end of the bytes read so far
  bool at_end_ = false;    // the source has nothing more
  bool failed_ = false;    // it ended on a failed read
};

// A quick test of the two characters of a date field (month at positions 1-2,
// day at 3-4) that passes every field reading as a given value.
struct FieldSieve {
  enum class Test {
    kBoth,    // first and second are the field's characters
    kEither,  // a lone digit 1-9: after 0, blank, tab or +, or before no digit
    kAny,     // no quick test (0 is also what a field without digits reads)
    kNever,   // no field of two characters reads so
  };
  Test test;
  char first;
  char second;
};

FieldSieve SieveForField(std::int32_t value);

struct LineSieve {
  FieldSieve month;
  FieldSieve day;
};

// No line of any file can pass: a search may skip reading.
bool PassesNothing(const LineSieve& sieve);

// Receives the lines the sieve lets through, in the order of the input.
using LineSink = void (*)(void* context, const RawLine& line);

// Hands every line of the input that may pass the sieve to the sink, in
// order, and some others; never a line twice, never anything but a line as
// LineReader cuts it. The input comes in windows, each right after the one
// before; a window may be as short as the caller likes, but sieving is quick
// only in long ones.
class LineSiever {
 public:
  LineSiever(const LineSieve& sieve, LineSink sink, void* context);

  // Bytes that follow the previous window; last: nothing follows them. The
  // window need only stay valid during the call.
  void Feed(std::span<const char> window, bool last);

 private:
  // The bytes of the next window taken in to finish a line begun at the end
  // of the one before: more than one line of 511.
  static constexpr std::size_t kJoinBytes = 1024;

  // Sieves the lines of data (which begins at a line start); returns where
  // the first line not yet handed out begins.
  std::size_t Sieve(const char* data, std::size_t size, bool at_end);

  LineSieve sieve_;
  LineSink sink_;
  void* context_;
  // The undecided end of the previous window, then the join.
  char carry_[kMaxLineLength + kJoinBytes];
  std::size_t carry_size_ = 0;
};

}  // namespace orvo

#endif  // ORVO_EVENTS_LINE_READER_H_
