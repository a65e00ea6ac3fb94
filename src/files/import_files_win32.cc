#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <vector>

#include "files/host_names.h"
#include "files/import_files.h"

namespace orvo {

namespace {

std::wstring Wide(const std::string& path) { return HostPath(path).wstring(); }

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
  if (owned_ && descriptor_ >= 0) {
    _close(descriptor_);
  }
}

bool InputFile::Open(const std::string& path, std::string& error) {
  const std::wstring wide = Wide(path);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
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
  if (GetFileType(handle) != FILE_TYPE_DISK ||
      !GetFileInformationByHandle(handle, &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    CloseHandle(handle);
    error = kNotARegularFile;
    return false;
  }
  identity_.device = info.dwVolumeSerialNumber;
  identity_.inode = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) |
                    info.nFileIndexLow;
  has_identity_ = true;
  descriptor_ = _open_osfhandle(reinterpret_cast<intptr_t>(handle),
                                _O_RDONLY | _O_BINARY);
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
  _setmode(descriptor_, _O_BINARY);
  owned_ = false;
  has_identity_ = false;
}

bool InputFile::ReadAll(std::string& bytes, std::string& error) {
  bytes.clear();
  std::size_t used = 0;
  for (;;) {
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

std::string RealPath(const std::string& path) {
  // The path made absolute, and, where the file can be opened, in the
  // letter case of its folders and name as the disk keeps them.
  const std::wstring wide = Wide(path);
  wchar_t full[32768];
  const DWORD length = GetFullPathNameW(wide.c_str(), 32768, full, nullptr);
  if (length == 0 || length >= 32768) {
    return path;
  }
  std::wstring absolute(full, length);
  if (absolute.size() >= 2 && absolute[1] == L':' && absolute[0] >= L'a' &&
      absolute[0] <= L'z') {
    absolute[0] = static_cast<wchar_t>(absolute[0] - L'a' + L'A');
  }
  std::filesystem::path out(absolute);
  std::error_code error;
  if (std::filesystem::exists(out, error)) {
    std::filesystem::path cased = out.root_path();
    for (const std::filesystem::path& part : out.relative_path()) {
      WIN32_FIND_DATAW found;
      const HANDLE find =
          FindFirstFileW((cased / part).wstring().c_str(), &found);
      if (find == INVALID_HANDLE_VALUE) {
        cased /= part;
        continue;
      }
      FindClose(find);
      cased /= found.cFileName;
    }
    out = cased;
  }
  return NameOf(out);
}

namespace {

// CON, AUX, COM1.JAN and their like: Windows makes the full path of such a
// name the device's own, \\.\NAME.
bool NamesADevice(const std::wstring& path) {
  wchar_t full[32768];
  const DWORD length = GetFullPathNameW(path.c_str(), 32768, full, nullptr);
  return length >= 4 && length < 32768 &&
         std::wstring_view(full, 4) == L"\\\\.\\";
}

}  // namespace

OutputInfo InspectOutput(const std::string& path) {
  OutputInfo info;
  const std::wstring wide = Wide(path);
  if (NamesADevice(wide)) {
    info.state = OutputState::kDevice;
    return info;
  }
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD code = GetLastError();
    info.state = code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND
                     ? OutputState::kMissing
                     : OutputState::kOther;
    return info;
  }
  if ((attributes &
       (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
    info.state = OutputState::kOther;
    return info;
  }
  // AUX.JAN and COM1.JAN name devices in every folder: opened with no
  // access to read or write, they are known by their type without a byte
  // going to or from the device.
  const HANDLE handle = CreateFileW(
      wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    info.state = OutputState::kOther;
    return info;
  }
  const DWORD type = GetFileType(handle);
  CloseHandle(handle);
  if (type != FILE_TYPE_DISK) {
    info.state =
        type == FILE_TYPE_CHAR ? OutputState::kDevice : OutputState::kOther;
    return info;
  }
  std::FILE* file = _wfopen(wide.c_str(), L"rb");
  if (file == nullptr) {
    info.state = OutputState::kOther;
    return info;
  }
  info.state = OutputState::kRegular;
  constexpr std::size_t kMostHeader = std::size_t{1} << 20;
  bool at_line_start = true;
  for (int c;
       info.header.size() < kMostHeader && (c = std::fgetc(file)) != EOF;) {
    if (at_line_start && c != '*') {
      break;
    }
    info.header += static_cast<char>(c);
    at_line_start = c == '\n';
  }
  std::fclose(file);
  return info;
}

bool IsHostFileName(const std::string& name, std::string& reason) {
  for (const char c : name) {
    if (static_cast<unsigned char>(c) < 0x20 ||
        std::strchr("<>:\"/\\|?*", c) != nullptr) {
      reason =
          "Windows allows no control character and none of < > : \" / "
          "\\ | ? * in a file name";
      return false;
    }
  }
  return true;
}

namespace {

FileStepHook step_hook = nullptr;
void* step_context = nullptr;
int step_counts[4] = {};

// The error the test hook gives the step, 0 to go on.
DWORD Fault(FileStep step) {
  if (step_hook == nullptr) {
    return 0;
  }
  const int count = ++step_counts[static_cast<int>(step)];
  const int error = step_hook(step, count, step_context);
  if (error != 0) {
    SetLastError(ERROR_ACCESS_DENIED);
  }
  return error != 0 ? ERROR_ACCESS_DENIED : 0;
}

// .orvo-import-PID-N (or another owner's) in the folder of `path`; ".old"
// after a kept file's.
std::filesystem::path TemporaryName(const std::string& path, unsigned n,
                                    bool old,
                                    const char* owner = kImportTemporaries) {
  const std::filesystem::path target = HostPath(path);
  const std::filesystem::path folder = target.has_parent_path()
                                           ? target.parent_path()
                                           : std::filesystem::path(".");
  return folder / (owner + std::to_string(GetCurrentProcessId()) +
                   "-" + std::to_string(n) + (old ? ".old" : ""));
}

unsigned next_temporary = 0;

// Every temporary and kept old file of the run that exists, for the
// console's control handler; changed only under the lock, which the handler
// takes as well, so that it waits while InterruptsHeld holds it.
CRITICAL_SECTION& LiveLock() {
  static CRITICAL_SECTION* const lock = [] {
    auto* made = new CRITICAL_SECTION;
    InitializeCriticalSection(made);
    return made;
  }();
  return *lock;
}
std::vector<std::wstring> live_names;

void Remember(const std::filesystem::path& name) {
  const InterruptsHeld held;
  live_names.push_back(name.wstring());
}

void Forget(const std::string& name) {
  const InterruptsHeld held;
  const auto found =
      std::find(live_names.begin(), live_names.end(), Wide(name));
  if (found != live_names.end()) {
    live_names.erase(found);
  }
}

// Ctrl-C, Ctrl-Break and the console window closed: every temporary of the
// run goes, then the system's own handler ends the process as it would
// have. The lock is not given back: no new temporary is made meanwhile.
BOOL WINAPI RemoveLiveNames(DWORD event) {
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT ||
      event == CTRL_CLOSE_EVENT) {
    EnterCriticalSection(&LiveLock());
    for (const std::wstring& name : live_names) {
      // A temporary still open is deleted when its handle closes, as the
      // process ends.
      DeleteFileW(name.c_str());
    }
    live_names.clear();
  }
  return FALSE;
}

}  // namespace

bool WriteTemporary(const std::string& path, const std::string& content,
                    int /*mode*/, std::string& temporary, std::string& error,
                    const char* owner) {
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    const std::filesystem::path candidate =
        TemporaryName(path, next_temporary++, false, owner);
    HANDLE handle = INVALID_HANDLE_VALUE;
    {
      // Made and remembered as one step. Shared for deleting, so that an
      // interrupt can remove it while it is written.
      const InterruptsHeld held;
      handle = CreateFileW(candidate.wstring().c_str(), GENERIC_WRITE,
                           FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
      if (handle != INVALID_HANDLE_VALUE) {
        Remember(candidate);
      }
    }
    if (handle == INVALID_HANDLE_VALUE) {
      if (GetLastError() == ERROR_FILE_EXISTS) {
        continue;
      }
      error = SystemReason(GetLastError());
      return false;
    }
    temporary = NameOf(candidate);
    bool ok = Fault(FileStep::kWrite) == 0;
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
    ok = ok && Fault(FileStep::kSync) == 0 && FlushFileBuffers(handle);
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

bool KeepOld(const std::string& path, std::string& kept, std::string& error) {
  // A second link to the old file where the disk has them; else a copy.
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    const std::filesystem::path candidate =
        TemporaryName(path, next_temporary++, true);
    if (Fault(FileStep::kKeepOld) != 0) {
      error = SystemReason(GetLastError());
      return false;
    }
    const InterruptsHeld held;
    if (CreateHardLinkW(candidate.wstring().c_str(), Wide(path).c_str(),
                        nullptr) ||
        (GetLastError() != ERROR_ALREADY_EXISTS &&
         GetLastError() != ERROR_FILE_EXISTS &&
         CopyFileW(Wide(path).c_str(), candidate.wstring().c_str(), TRUE))) {
      Remember(candidate);
      kept = NameOf(candidate);
      return true;
    }
    const DWORD code = GetLastError();
    if (code != ERROR_ALREADY_EXISTS && code != ERROR_FILE_EXISTS) {
      error = SystemReason(code);
      return false;
    }
  }
  error = "no free temporary name";
  return false;
}

bool CommitTemporary(const std::string& temporary, const std::string& path,
                     std::string& error) {
  if (Fault(FileStep::kRename) != 0 ||
      !MoveFileExW(Wide(temporary).c_str(), Wide(path).c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    error = SystemReason(GetLastError());
    return false;
  }
  Forget(temporary);
  return true;
}

void DiscardTemporary(const std::string& temporary) {
  if (!temporary.empty()) {
    DeleteFileW(Wide(temporary).c_str());
    Forget(temporary);
  }
}

void KeepAfterExit(const std::string& kept) { Forget(kept); }

void RemoveStaleTemporaries(
    const std::string& folder,
    const std::function<bool(const std::string& old)>& stands_whole,
    std::vector<std::string>& kept, const char* owner) {
  const std::string prefix = owner;
  WIN32_FIND_DATAW found;
  const std::filesystem::path base = HostPath(folder);
  const HANDLE find =
      FindFirstFileW((base / (prefix + "*")).wstring().c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) {
    return;
  }
  const DWORD own = GetCurrentProcessId();
  do {
    // .orvo-import-PID-N, as WriteTemporary names them, and
    // .orvo-import-PID-N.old for a kept old file.
    const std::string name = NameOf(std::filesystem::path(found.cFileName));
    const bool old =
        name.size() > 4 && name.compare(name.size() - 4, 4, ".old") == 0;
    const std::string rest =
        name.substr(prefix.size(), name.size() - prefix.size() - (old ? 4 : 0));
    const std::size_t dash = rest.find('-');
    if (dash == 0 || dash == std::string::npos || dash > 9 ||
        dash + 1 == rest.size() ||
        rest.find_first_not_of("0123456789") != dash ||
        rest.find_first_not_of("0123456789", dash + 1) != std::string::npos ||
        (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      continue;
    }
    const DWORD pid = static_cast<DWORD>(std::stoul(rest.substr(0, dash)));
    if (pid == own) {
      continue;
    }
    const HANDLE process =
        OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (process != nullptr) {
      DWORD code = 0;
      const bool running =
          GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
      CloseHandle(process);
      if (running) {
        continue;
      }
    } else if (GetLastError() != ERROR_INVALID_PARAMETER) {
      continue;  // there, but not ours to look at
    }
    const std::filesystem::path path = base / found.cFileName;
    if (!old || stands_whole(NameOf(path))) {
      DeleteFileW(path.wstring().c_str());
    } else {
      kept.push_back(NameOf(path));
    }
  } while (FindNextFileW(find, &found));
  FindClose(find);
}

// Windows has no file-size limit signal to turn off; an interrupt comes
// through the console.
void PrepareForWriting() { SetConsoleCtrlHandler(RemoveLiveNames, TRUE); }

InterruptsHeld::InterruptsHeld() { EnterCriticalSection(&LiveLock()); }
InterruptsHeld::~InterruptsHeld() { LeaveCriticalSection(&LiveLock()); }

void SetFileStepHook(FileStepHook hook, void* context) {
  step_hook = hook;
  step_context = context;
  for (int& count : step_counts) {
    count = 0;
  }
}

}  // namespace orvo
