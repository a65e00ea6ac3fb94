// Control characters made visible. Text from a database or a file name can
// hold bytes that a terminal obeys instead of showing: ESC sequences that
// clear the screen or set the window title, a carriage return that lets
// the rest of a line overwrite its start, BEL, backspace. Written to a
// terminal, each such character is shown as an escape instead:
//
//   C0 controls 0x00..0x1F   ^@ ^A ... ^I ^J ... ^[ ^\ ^] ^^ ^_
//   DEL 0x7F                  ^?
//   C1 controls U+0080..U+009F (UTF-8 C2 80..C2 9F), and the bytes
//   0x80..0x9F that are not part of a UTF-8 character   \x80 ... \x9F
//
// In text, TAB and LF stay as they are; in a name every control is shown.
// Written to a pipe or a file, bytes go out as they are. On Windows the
// bytes 0x80..0x9F are characters of the console's code page and are
// shown as they are.
#ifndef ORVO_TEXT_VISIBLE_H_
#define ORVO_TEXT_VISIBLE_H_

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

namespace orvo {

enum class EscapeSet {
  kText,  // TAB and LF kept: the line structure of a text
  kName,  // every control shown: a name has no lines of its own
};

// Columns of the escape that shows the character of `length` bytes at p
// (a single byte, or a whole valid UTF-8 sequence), or 0 when it is shown
// as it is. TAB and LF count as escapes here (the kName set); a caller
// that keeps them looks at them first.
std::size_t EscapeColumns(const char* p, std::size_t length);

// Appends the n bytes at p to `out`, controls as escapes.
void AppendVisible(std::string& out, const char* p, std::size_t n,
                   EscapeSet set);

// The text with every control shown as an escape, whatever the stream: for
// a name in a line-oriented report, where a line feed must not start a line.
std::string Visible(std::string_view text, EscapeSet set = EscapeSet::kName);

// Whether text written to `stream` shows controls as escapes: true when it
// is standard output or standard error and a terminal. Asked of the system
// once per stream.
bool ShowsControls(std::FILE* stream);
// Whether bold and reverse video may be sent to the stream: a terminal
// that takes them (on POSIX one whose TERM is set and not "dumb"; on
// Windows a console that acts on escape sequences, asked to where it can).
bool TakesTextAttributes(std::FILE* stream);

// Overrides what ShowsControls answers for standard output or standard
// error (tests, and a caller that knows better).
void SetShowsControls(std::FILE* stream, bool shown);

// The name as it is written to `stream`: escaped where the stream shows
// controls, unchanged otherwise.
std::string ShownName(std::FILE* stream, std::string_view name);

// Writes the n bytes at p to `stream`, controls of text (TAB and LF kept)
// as escapes where the stream shows them. Returns what fwrite returns for
// the unescaped case: n when all went out.
std::size_t WriteShown(std::FILE* stream, const char* p, std::size_t n);

}  // namespace orvo

#endif  // ORVO_TEXT_VISIBLE_H_
