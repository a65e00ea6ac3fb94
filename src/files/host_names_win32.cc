#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <climits>

#include "files/host_names.h"

namespace orvo {

// Windows keeps names in UTF-16. The program's bytes are read and written
// in the process's code page, as every "A" call and the C runtime read
// them, so that a name means the same file to all of them: UTF-8 where the
// manifest's code page is honoured, the system's ANSI code page before
// Windows 10 1903. Unlike std::filesystem's own conversions, these never
// throw: a byte that is no character becomes U+FFFD, an unpaired surrogate
// of a name on the disk the same.
std::filesystem::path HostPath(std::string_view name) {
  if (name.empty() || name.size() > INT_MAX) {
    return std::filesystem::path();
  }
  const int size = static_cast<int>(name.size());
  const int length =
      MultiByteToWideChar(CP_ACP, 0, name.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_ACP, 0, name.data(), size, wide.data(), length);
  return std::filesystem::path(std::move(wide));
}

std::string NameOf(const std::filesystem::path& path) {
  const std::wstring& wide = path.native();
  if (wide.empty() || wide.size() > INT_MAX) {
    return std::string();
  }
  const int size = static_cast<int>(wide.size());
  const int length = WideCharToMultiByte(CP_ACP, 0, wide.data(), size,
                                         nullptr, 0, nullptr, nullptr);
  std::string name(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_ACP, 0, wide.data(), size, name.data(), length,
                      nullptr, nullptr);
  return name;
}

}  // namespace orvo
