#include "events/line_reader.h"

#include <cstring>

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

LineReader::LineReader(std::span<char> buffer, Source source, void* context)
    : buffer_(buffer), source_(source), context_(context) {}

bool LineReader::Next(RawLine& line) {
  for (;;) {
    const char* p = buffer_.data() + begin_;
    const std::size_t available = end_ - begin_;
    // 512 bytes decide every line: 511 characters, or fewer and a line feed,
    // or 510 and a CR LF pair, which text mode reads as one line feed.
    const std::size_t window =
        available < kMaxLineLength + 1 ? available : kMaxLineLength + 1;
    if (const void* hit = std::memchr(p, '\n', window)) {
      const auto k =
          static_cast<std::size_t>(static_cast<const char*>(hit) - p);
      if (k > 0 && p[k - 1] == '\r') {
        line = RawLine{p, k - 1, true};  // k <= 511 characters in all
        begin_ += k + 1;
        return true;
      }
      if (k < kMaxLineLength) {
        line = RawLine{p, k, true};
        begin_ += k + 1;
        return true;
      }
      // 511 characters fill the buffer; the line feed comes as a line of
      // its own.
      line = RawLine{p, kMaxLineLength, false};
      begin_ += kMaxLineLength;
      return true;
    }
    if (available > kMaxLineLength) {
      line = RawLine{p, kMaxLineLength, false};
      begin_ += kMaxLineLength;
      return true;
    }
    if (at_end_) {
      if (available == 0) {
        return false;
      }
      line = RawLine{p, available, false};  // the last line has no line feed
      begin_ = end_;
      return true;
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
    if (n == 0) {
      at_end_ = true;
    }
    end_ += n;
  }
}

}  // namespace orvo
