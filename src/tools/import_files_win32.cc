#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "tools/import_files.h"

namespace orvo {

namespace {

std::wstring Wide(const std::string& path) {
  return std::filesystem::path(path).wstring();
}

// FormatMessageA ends its text with a period and a line break, which are stripped so that the
// reason fits inside a longer message. When the system has no text for the code, length is 0 and
// the result is the number, such as "error 1234".
std::string SystemReason(DWORD code) {
  char buffer[256];
  const DWORD length =
      FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, code, 0, buffer, sizeof buffer, nullptr);
  std::string reason(buffer, length);
  while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' ||
                             reason.back() == '.')) {
    reason.pop_back();
  }
  return reason.empty() ? "error " + std::to_string(code) : reason;
}

}  // namespace

InputFile::~InputFile() {
  // Standard input is not owned and stays open; a descriptor made by Open also owns the Windows
  // handle beneath it, so _close releases both.
  if (owned_ && descriptor_ >= 0) {
    _close(descriptor_);
  }
}

bool InputFile::Open(const std::string& path, std::string& error) {
  const std::wstring wide = Wide(path);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  // CreateFileW without backup semantics refuses a folder with a mere access error, so folders are
  // recognized first to give the clearer reason.
  if (attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    error = "Is a directory";
    return false;
  }
  HANDLE handle = CreateFileW(wide.c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    error = SystemReason(GetLastError());
    return false;
  }
  // A device name (AUX, COM1, CON, NUL, in any folder and with any
  // extension) or a pipe opens as well; reading a serial port would never
  // end. Only a file on a disk is read. The type is judged on the open
  // handle, before a byte is read.
  BY_HANDLE_FILE_INFORMATION info{};
  // The folder attribute is tested again here because the path may have come to name something
  // else since GetFileAttributesW looked at it.
  if (GetFileType(handle) != FILE_TYPE_DISK ||
      !GetFileInformationByHandle(handle, &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    CloseHandle(handle);
    error = kNotARegularFile;
    return false;
  }
  identity_.device = info.dwVolumeSerialNumber;
  // Volume serial number and file index together tell whether two paths lead to the same file. The
  // index comes in two 32-bit halves: high 1 and low 5 give 4294967301. The cast must come before
  // the shift, which would otherwise be done in 32 bits.
  identity_.inode = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) |
                    info.nFileIndexLow;
  has_identity_ = true;
  descriptor_ = _open_osfhandle(reinterpret_cast<intptr_t>(handle),
                                _O_RDONLY | _O_BINARY);
  // On success the descriptor has taken over the handle, so CloseHandle belongs to this failure
  // branch alone.
  if (descriptor_ < 0) {
    CloseHandle(handle);
    error = "cannot open";
    return false;
  }
  owned_ = true;
  return true;
}

void InputFile::OpenStandardInput() {
  descriptor_ = _fileno(stdin);
  // In text mode the runtime would turn CR LF into LF and take a Ctrl-Z byte as the end of the
  // input.
  _setmode(descriptor_, _O_BINARY);
  owned_ = false;
  has_identity_ = false;
}

// Reads blocks of up to 65536 bytes until _read returns 0. On failure, bytes still holds what
// arrived before the error, cut to its true length.
bool InputFile::ReadAll(std::string& bytes, std::string& error) {
  bytes.clear();
  std::size_t used = 0;
  for (;;) {
    // Keeps room for one full block. The buffer starts at 131072 bytes, takes two full blocks,
    // then doubles to 262144, so the number of reallocations grows slowly with the file's size.
    if (bytes.size() - used < 65536) {
      bytes.resize(bytes.size() < 65536 ? 131072 : bytes.size() * 2);
    }
    const int got = _read(descriptor_, bytes.data() + used, 65536);
    if (got < 0) {
      error = std::strerror(errno);
      bytes.resize(used);
      return false;
    }
    if (got == 0) {
      break;
    }
    used += static_cast<std::size_t>(got);
  }
  bytes.resize(used);
  return true;
}

OutputState InspectOutput(const std::string& path, std::string& first_line) {
  first_line.clear();
  const std::wstring wide = Wide(path);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD code = GetLastError();
    return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND
               ? OutputState::kMissing
               : OutputState::kOther;
  }
  if ((attributes &
       (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
    return OutputState::kOther;
  }
  std::FILE* file = _wfopen(wide.c_str(), L"rb");
  if (file == nullptr) {
    return OutputState::kOther;
  }
  char buffer[256];
  const std::size_t got = std::fread(buffer, 1, sizeof buffer, file);
  std::fclose(file);
  first_line.assign(buffer, got);
  first_line = first_line.substr(0, first_line.find('\n'));
  return OutputState::kRegular;
}

bool WriteTemporary(const std::string& path, const std::string& content,
                    std::string& temporary, std::string& error) {
  const std::filesystem::path target(path);
  const std::filesystem::path folder = target.has_parent_path()
                                           ? target.parent_path()
                                           : std::filesystem::path(".");
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    const std::filesystem::path candidate =
        folder / (".orvo-import-" + std::to_string(GetCurrentProcessId()) +
                  "-" + std::to_string(attempt));
    HANDLE handle =
        CreateFileW(candidate.wstring().c_str(), GENERIC_WRITE, 0, nullptr,
                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      if (GetLastError() == ERROR_FILE_EXISTS) {
        continue;
      }
      error = SystemReason(GetLastError());
      return false;
    }
    temporary = candidate.string();
    bool ok = true;
    std::size_t done = 0;
    while (ok && done < content.size()) {
      const std::size_t left = content.size() - done;
      const DWORD piece =
          left > (1u << 30) ? (1u << 30) : static_cast<DWORD>(left);
      DWORD written = 0;
      ok = WriteFile(handle, content.data() + done, piece, &written, nullptr) &&
           written == piece;
      done += written;
    }
    ok = ok && FlushFileBuffers(handle);
    const DWORD code = GetLastError();
    ok = CloseHandle(handle) && ok;
    if (!ok) {
      error = SystemReason(code);
      DiscardTemporary(temporary);
      temporary.clear();
    }
    return ok;
  }
  error = "no free temporary name";
  return false;
}

bool CommitTemporary(const std::string& temporary, const std::string& path,
                     std::string& error) {
  if (!MoveFileExW(Wide(temporary).c_str(), Wide(path).c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    error = SystemReason(GetLastError());
    return false;
  }
  return true;
}

void DiscardTemporary(const std::string& temporary) {
  if (!temporary.empty()) {
    DeleteFileW(Wide(temporary).c_str());
  }
}

void ReportWriteLimitsAsErrors() {}

}  // namespace orvo
