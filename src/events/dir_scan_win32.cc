// Windows directory listing over FindFirstFileW/FindNextFileW, with the name
// matching done here, as on POSIX: Windows would match '?' against one UTF-16
// unit, fold the case of every letter, and look at the short 8.3 names as
// well. Names are handed over in the process's code page (files/host_names.h);
// files are opened with CreateFileW.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <cerrno>
#include <cstdint>
#include <limits>
#include <new>
#include <string>
#include <string_view>

#include "events/dir_scan.h"
#include "events/wildcard.h"
#include "files/host_names.h"

namespace orvo {

namespace {

// A file time (100-nanosecond steps since 1601) as one number.
std::int64_t FileTime(const FILETIME& t) {
  return static_cast<std::int64_t>((std::uint64_t{t.dwHighDateTime} << 32) |
                                   t.dwLowDateTime);
}

// The "no handle" value of both APIs, without the C cast inside the
// INVALID_HANDLE_VALUE macro.
HANDLE NoHandle() {
  return reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1));
}

// Where the folder of a pattern ends: after its last separator, or after
// the drive of a drive-relative pattern ("Q:*.ALL").
std::size_t NamePatternStart(std::string_view pattern) {
  const std::size_t cut = pattern.find_last_of("\\/");
  if (cut != std::string_view::npos) {
    return cut + 1;
  }
  return pattern.size() >= 2 && pattern[1] == ':' ? 2 : 0;
}

}  // namespace

struct DirScan::State {
  HANDLE find = nullptr;
  WIN32_FIND_DATAW entry{};
  std::string name_pattern;
  std::string name;  // the entry at hand
  bool open = false;
  int error = 0;

  // Whether the entry just found fits; it is then the one at hand. One rule
  // of Windows' own stays, which its users know from "*.*": a final ".*"
  // fits a name without an extension as well.
  bool Fits() {
    name = NameOf(std::filesystem::path(entry.cFileName));
    if (WildcardMatch(name_pattern, name)) {
      return true;
    }
    const std::string_view pattern(name_pattern);
    return pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" &&
           name.find('.') == std::string::npos &&
           WildcardMatch(pattern.substr(0, pattern.size() - 2), name);
  }
};

DirScan::~DirScan() {
  if (state_ != nullptr) {
    if (state_->open) {
      FindClose(state_->find);
    }
    delete state_;
  }
}

bool DirScan::First(const char* pattern) {
  if (state_ == nullptr) {
    state_ = new (std::nothrow) State;
    if (state_ == nullptr) {
      return false;
    }
  } else if (state_->open) {
    FindClose(state_->find);
    state_->open = false;
  }
  state_->error = 0;
  const std::string_view text(pattern);
  const std::size_t start = NamePatternStart(text);
  state_->name_pattern = std::string(text.substr(start));
  const std::string every = std::string(text.substr(0, start)) + '*';
  const HANDLE find =
      FindFirstFileW(HostPath(every).c_str(), &state_->entry);
  if (find == NoHandle()) {
    return false;
  }
  state_->find = find;
  state_->open = true;
  return state_->Fits() || Next();
}

bool DirScan::Next() {
  if (state_ == nullptr || !state_->open) {
    return false;
  }
  while (FindNextFileW(state_->find, &state_->entry) != 0) {
    if (state_->Fits()) {
      return true;
    }
  }
  // Only ERROR_NO_MORE_FILES is the end of the listing; any other failure
  // (a network folder gone, a disk error) leaves entries undelivered. The C
  // runtime's EIO stands for it, as for a failed read.
  if (GetLastError() != ERROR_NO_MORE_FILES) {
    state_->error = EIO;
  }
  // Once the last entry is gone the enumeration is closed, so that Next stays
  // false and Name has nothing to show.
  FindClose(state_->find);
  state_->open = false;
  return false;
}

const char* DirScan::Name() const {
  return state_ != nullptr && state_->open ? state_->name.c_str() : nullptr;
}

int DirScan::Error() const { return state_ != nullptr ? state_->error : 0; }

ReadOnlyFile::~ReadOnlyFile() {
  if (handle_ != -1) {
    CloseHandle(reinterpret_cast<HANDLE>(handle_));
  }
}

bool ReadOnlyFile::Open(const char* path) {
  if (handle_ != -1) {
    CloseHandle(reinterpret_cast<HANDLE>(handle_));
    handle_ = -1;
  }
  // Without FILE_FLAG_BACKUP_SEMANTICS a directory cannot be opened at all.
  // Others may go on reading, writing or renaming the file meanwhile, as they
  // could with a C runtime open.
  const HANDLE file =
      CreateFileW(HostPath(path).c_str(), GENERIC_READ,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == NoHandle()) {
    return false;
  }
  // Device names such as CON or NUL open in any directory and with any
  // extension, and a pipe opens as well: only a file on a disk is a database.
  // The type is judged on the open handle, so nothing can be swapped in
  // between a check and the open.
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileType(file) != FILE_TYPE_DISK ||
      GetFileInformationByHandle(file, &info) == 0 ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    CloseHandle(file);
    return false;
  }
  handle_ = reinterpret_cast<std::intptr_t>(file);
  read_error_ = 0;
  size_at_open_ = (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
  modified_at_open_ = FileTime(info.ftLastWriteTime);
  return true;
}

std::size_t ReadOnlyFile::Read(char* buffer, std::size_t size) {
  if (handle_ == -1) {
    return 0;
  }
  // One ReadFile call takes at most a DWORD's worth; the caller asks again.
  const DWORD wanted = size > std::numeric_limits<DWORD>::max()
                           ? std::numeric_limits<DWORD>::max()
                           : static_cast<DWORD>(size);
  DWORD got = 0;
  if (ReadFile(reinterpret_cast<HANDLE>(handle_), buffer, wanted, &got,
               nullptr) == 0) {
    // The C runtime's number for a failed read; its text is what strerror
    // gives.
    read_error_ = EIO;
    return 0;
  }
  return got;
}

bool ReadOnlyFile::Changed() const {
  BY_HANDLE_FILE_INFORMATION info;
  if (handle_ == -1 || GetFileInformationByHandle(
                           reinterpret_cast<HANDLE>(handle_), &info) == 0) {
    return true;
  }
  const std::uint64_t size =
      (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
  return size < size_at_open_ ||
         (size == size_at_open_ &&
          FileTime(info.ftLastWriteTime) != modified_at_open_);
}

bool ReadOnlyFile::SeekTo(std::uint64_t offset) {
  LARGE_INTEGER to;
  to.QuadPart = static_cast<LONGLONG>(offset);
  if (handle_ != -1 && SetFilePointerEx(reinterpret_cast<HANDLE>(handle_), to,
                                        nullptr, FILE_BEGIN) != 0) {
    return true;
  }
  read_error_ = EIO;
  return false;
}

// Files are read, not mapped, here: the reading is quick enough for the
// libraries a console user keeps, and a file cut by another program while it
// is read shows as a short read instead of a fault.
ReadOnlyFile::MappedReading ReadOnlyFile::VisitMapped(std::size_t /*window*/,
                                                      WindowVisitor /*visit*/,
                                                      void* /*context*/) {
  return {0, false};
}

}  // namespace orvo
