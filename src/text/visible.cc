#include "text/visible.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "text/utf8.h"

#if defined(_WIN32)
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace orvo {
namespace {

constexpr bool IsC0OrDel(unsigned char c) { return c < 0x20u || c == 0x7Fu; }

// A raw byte of 0x80..0x9F, outside any UTF-8 character: where bytes are
// read as UTF-8, a terminal may take it for a C1 control.
bool IsRawC1(unsigned char c) {
  return c >= 0x80u && c < 0xA0u && !TextColumnsAreBytes();
}

bool IsTerminal(std::FILE* stream) {
#if defined(_WIN32)
  return _isatty(_fileno(stream)) != 0;
#else
  return isatty(fileno(stream)) != 0;
#endif
}

// -1 not asked yet, else 0 or 1.
int stdout_shows = -1;
int stderr_shows = -1;

void AppendHex(std::string& out, unsigned char c) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  out += "\\x";
  // High half first: 0x9B becomes \x9B, four characters, which is the 4 that EscapeColumns
  // reports.
  out += kDigits[c >> 4];
  out += kDigits[c & 0x0Fu];
}

}  // namespace

std::size_t EscapeColumns(const char* p, std::size_t length) {
  const auto first = static_cast<unsigned char>(p[0]);
  if (length == 1) {
    if (IsC0OrDel(first)) {
      return 2;
    }
    return IsRawC1(first) ? 4 : 0;
  }
  // U+0080..U+009F are encoded as C2 80..C2 9F, so no other lead byte can start a C1 control. C2
  // A0, the no-break space, gives 0.
  if (length == 2 && first == 0xC2u && !TextColumnsAreBytes()) {
    const auto second = static_cast<unsigned char>(p[1]);
    return second >= 0x80u && second < 0xA0u ? 4 : 0;
  }
  return 0;
}

void AppendVisible(std::string& out, const char* p, std::size_t n,
                   EscapeSet set) {
  std::size_t i = 0;
  while (i < n) {
    const auto c = static_cast<unsigned char>(p[i]);
    // Where columns are bytes, the high bytes take this branch as well and are copied without
    // being decoded.
    if (c < 0x80u || TextColumnsAreBytes()) {
      if (IsC0OrDel(c) &&
          !(set == EscapeSet::kText && (c == '\t' || c == '\n'))) {
        out += '^';
        // Flipping bit 0x40 gives the caret letter for both ranges: 0x1B becomes '[' (0x5B) and
        // 0x7F becomes '?' (0x3F).
        out += static_cast<char>(c ^ 0x40u);
      } else {
        out += static_cast<char>(c);
      }
      ++i;
      continue;
    }
    const Utf8Char decoded = DecodeUtf8(p + i, n - i);
    if (decoded.fault != Utf8Fault::kNone) {
      // Byte by byte: a bad sequence may hide a byte that is a control.
      if (IsRawC1(c)) {
        AppendHex(out, c);
      } else {
        out += static_cast<char>(c);
      }
      // Steps one byte, not decoded.length: in E2 9B '!' the E2 is copied, then 9B is examined by
      // itself and becomes \x9B.
      ++i;
      continue;
    }
    if (decoded.code_point >= 0x80 && decoded.code_point < 0xA0) {
      AppendHex(out, static_cast<unsigned char>(decoded.code_point));
    } else {
      out.append(p + i, decoded.length);
    }
    i += decoded.length;
  }
}

std::string Visible(std::string_view text, EscapeSet set) {
  std::string out;
  out.reserve(text.size());
  AppendVisible(out, text.data(), text.size(), set);
  return out;
}

bool ShowsControls(std::FILE* stream) {
  int* cached = stream == stdout   ? &stdout_shows
                : stream == stderr ? &stderr_shows
                                   : nullptr;
  if (cached == nullptr) {
    return false;
  }
  if (*cached < 0) {
    *cached = IsTerminal(stream) ? 1 : 0;
  }
  return *cached == 1;
}

bool TakesTextAttributes(std::FILE* stream) {
  if (!ShowsControls(stream)) {
    return false;
  }
#if defined(_WIN32)
  // The console acts on escape sequences only once asked to (Windows 10
  // and later); an older one would print them.
  const HANDLE console = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
  DWORD mode = 0;
  return GetConsoleMode(console, &mode) != 0 &&
         ((mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0 ||
          SetConsoleMode(console, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0);
#else
  // A terminal that says it is none that shows attributes, or says
  // nothing, gets none, as cal sends them only where terminfo has them.
  const char* const term = std::getenv("TERM");
  return term != nullptr && term[0] != '\0' && std::strcmp(term, "dumb") != 0;
#endif
}

// Fills the cache directly, so ShowsControls no longer asks the system about that stream. Streams
// other than stdout and stderr are ignored.
void SetShowsControls(std::FILE* stream, bool shown) {
  if (stream == stdout) {
    stdout_shows = shown ? 1 : 0;
  } else if (stream == stderr) {
    stderr_shows = shown ? 1 : 0;
  }
}

std::string ShownName(std::FILE* stream, std::string_view name) {
  if (!ShowsControls(stream)) {
    return std::string(name);
  }
  return Visible(name, EscapeSet::kName);
}

std::size_t WriteShown(std::FILE* stream, const char* p, std::size_t n) {
  if (!ShowsControls(stream)) {
    return std::fwrite(p, 1, n, stream);
  }
  std::string shown;
  shown.reserve(n);
  AppendVisible(shown, p, n, EscapeSet::kText);
  // Escapes make the written length differ from n, so fwrite's count would mean nothing to the
  // caller. A short write gives 0, even if part of the text went out.
  return std::fwrite(shown.data(), 1, shown.size(), stream) == shown.size()
             ? n
             : 0;
}

}  // namespace orvo
