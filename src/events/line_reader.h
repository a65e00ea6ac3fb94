// Cuts the bytes of a database file into the lines the matcher judges, in
// large blocks, the same lines as reading the file in Windows text mode with
// fgets into a 512-byte buffer would give: a line ends after its line feed; a
// carriage return right before a line feed is part of the line end and is
// dropped; at most 511 characters are taken at once, and the rest of a
// longer line comes as the next line. Holds no more than its caller's buffer,
// whatever the size of the file.
#ifndef ORVO_EVENTS_LINE_READER_H_
#define ORVO_EVENTS_LINE_READER_H_

#include <cstddef>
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

class LineReader {
 public:
  // Fills buffer with up to size bytes; 0 at the end of the input.
  using Source = std::size_t (*)(void* context, char* buffer, std::size_t size);

  // buffer needs room for more than one line: at least 512 bytes.
  LineReader(std::span<char> buffer, Source source, void* context);

  // The next line, before any NUL cut; false at the end of the input.
  bool Next(RawLine& line);

 private:
  std::span<char> buffer_;
  Source source_;
  void* context_;
  std::size_t begin_ = 0;  // first byte not yet delivered
  std::size_t end_ = 0;    // end of the bytes read so far
  bool at_end_ = false;    // the source has nothing more
};

}  // namespace orvo

#endif  // ORVO_EVENTS_LINE_READER_H_
