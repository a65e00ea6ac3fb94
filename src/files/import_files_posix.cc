#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

#include "files/import_files.h"

namespace orvo {

namespace {

std::string Reason(int error) { return std::strerror(error); }

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".")
                                    : path.substr(0, slash + 1);
}

bool WriteAll(int descriptor, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(descriptor, data, size);
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      return false;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

}  // namespace

InputFile::~InputFile() {
  if (owned_ && descriptor_ >= 0) {
    ::close(descriptor_);
  }
}

bool InputFile::Open(const std::string& path, std::string& error) {
  struct stat standard {};
  const bool standard_known = ::fstat(STDIN_FILENO, &standard) == 0;
  const auto is_standard = [&](const struct stat& status) {
    return standard_known && status.st_dev == standard.st_dev &&
           status.st_ino == standard.st_ino;
  };
  // Judged by name first, so that no device and no FIFO is ever opened.
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) {
    error = Reason(errno);
    return false;
  }
  if (is_standard(status)) {
    OpenStandardInput();
    return true;
  }
  if (S_ISDIR(status.st_mode)) {
    error = Reason(EISDIR);
    return false;
  }
  if (!S_ISREG(status.st_mode)) {
    error = kNotARegularFile;
    return false;
  }
  // O_NONBLOCK: should a FIFO take the file's place meanwhile, the open
  // does not wait for a writer; the type is judged again on what opened.
  const int descriptor =
      ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (descriptor < 0) {
    error = Reason(errno);
    return false;
  }
  if (::fstat(descriptor, &status) != 0) {
    error = Reason(errno);
    ::close(descriptor);
    return false;
  }
  if (!S_ISREG(status.st_mode)) {
    error = S_ISDIR(status.st_mode) ? Reason(EISDIR) : kNotARegularFile;
    ::close(descriptor);
    return false;
  }
  descriptor_ = descriptor;
  owned_ = true;
  has_identity_ = true;
  identity_.device = static_cast<std::uint64_t>(status.st_dev);
  identity_.inode = static_cast<std::uint64_t>(status.st_ino);
  return true;
}

void InputFile::OpenStandardInput() {
  descriptor_ = STDIN_FILENO;
  owned_ = false;
  struct stat status {};
  has_identity_ = ::fstat(STDIN_FILENO, &status) == 0;
  if (has_identity_) {
    identity_.device = static_cast<std::uint64_t>(status.st_dev);
    identity_.inode = static_cast<std::uint64_t>(status.st_ino);
  }
}

bool InputFile::ReadAll(std::string& bytes, std::string& error) {
  bytes.clear();
  std::size_t used = 0;
  for (;;) {
    if (bytes.size() - used < 65536) {
      bytes.resize(bytes.size() < 65536 ? 131072 : bytes.size() * 2);
    }
    const ssize_t got =
        ::read(descriptor_, bytes.data() + used, bytes.size() - used);
    if (got < 0) {
      if (errno == EINTR) {
        continue;
      }
      error = Reason(errno);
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

OutputInfo InspectOutput(const std::string& path) {
  OutputInfo info;
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0) {
    info.state = errno == ENOENT ? OutputState::kMissing : OutputState::kOther;
    return info;
  }
  // A FIFO is never opened: it would wait for a writer.
  if (!S_ISREG(status.st_mode)) {
    info.state = OutputState::kOther;
    return info;
  }
  const int descriptor = ::open(
      path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (descriptor < 0 || ::fstat(descriptor, &status) != 0 ||
      !S_ISREG(status.st_mode)) {
    if (descriptor >= 0) {
      ::close(descriptor);
    }
    info.state = OutputState::kOther;
    return info;
  }
  info.state = OutputState::kRegular;
  info.mode = static_cast<int>(status.st_mode & 0777);
  // The header: the first lines while they are comments.
  constexpr std::size_t kMostHeader = std::size_t{1} << 20;
  char buffer[4096];
  bool at_line_start = true;
  while (info.header.size() < kMostHeader) {
    const ssize_t got = ::read(descriptor, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got <= 0) {
      break;
    }
    bool done = false;
    for (ssize_t i = 0; i < got && !done; ++i) {
      if (at_line_start && buffer[i] != '*') {
        done = true;
        break;
      }
      info.header += buffer[i];
      at_line_start = buffer[i] == '\n';
    }
    if (done) {
      break;
    }
  }
  ::close(descriptor);
  return info;
}

std::string RealPath(const std::string& path) {
  if (char* real = ::realpath(path.c_str(), nullptr)) {
    std::string out(real);
    std::free(real);
    return out;
  }
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  return error ? path : absolute.lexically_normal().string();
}

bool IsHostFileName(const std::string& name, std::string& reason) {
  if (name.find('/') != std::string::npos) {
    reason = "a name without a folder";
    return false;
  }
  return true;
}

namespace {

FileStepHook step_hook = nullptr;
void* step_context = nullptr;
int step_counts[4] = {};

// The error the test hook gives the step, 0 to go on.
int StepFault(FileStep step) {
  if (step_hook == nullptr) {
    return 0;
  }
  const int count = ++step_counts[static_cast<int>(step)];
  return step_hook(step, count, step_context);
}

// The system calls that a test may make fail: each asks the hook first
// and fails as the system call would, errno set.
int Fault(FileStep step) {
  const int fault = StepFault(step);
  errno = fault != 0 ? fault : errno;
  return fault;
}
bool Write(int descriptor, const std::string& content) {
  return Fault(FileStep::kWrite) == 0 &&
         WriteAll(descriptor, content.data(), content.size());
}
int Sync(int descriptor) {
  return Fault(FileStep::kSync) != 0 ? -1 : ::fsync(descriptor);
}
int Link(const std::string& from, const std::string& to) {
  return Fault(FileStep::kKeepOld) != 0 ? -1 : ::link(from.c_str(), to.c_str());
}
int Rename(const std::string& from, const std::string& to) {
  return Fault(FileStep::kRename) != 0 ? -1
                                       : ::rename(from.c_str(), to.c_str());
}

// Every temporary and kept old file of the run that exists, for the signal
// handler; changed only while the signals wait.
std::vector<std::string> live_names;
// Holders of InterruptsHeld nest; the outermost one blocks the signals and
// sets the mask back as it found it.
int held_depth = 0;
sigset_t mask_before_holding;
constexpr int kInterrupts[] = {SIGINT, SIGTERM, SIGHUP};

sigset_t InterruptSet() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal : kInterrupts) {
    sigaddset(&set, signal);
  }
  return set;
}

void RemoveLiveNames(int signal) {
  // Only unlink, signal and raise: each may be called from a handler.
  for (const std::string& name : live_names) {
    ::unlink(name.c_str());
  }
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

void Remember(const std::string& name) {
  const InterruptsHeld held;
  live_names.push_back(name);
}

void Forget(const std::string& name) {
  const InterruptsHeld held;
  const auto found = std::find(live_names.begin(), live_names.end(), name);
  if (found != live_names.end()) {
    live_names.erase(found);
  }
}

// ".orvo-import-PID-" (or another owner's) in the folder of `path`.
std::string TemporaryPrefix(const std::string& path, const char* owner) {
  return FolderOf(path) + owner + std::to_string(::getpid()) + "-";
}

// Opens a new file of its own under a fresh temporary name; -1 with errno.
// A kept old file's name ends in ".old": after a crash it may hold the only
// copy of the old file, and a later run tells it from a stale temporary.
int NewTemporary(const std::string& path, std::string& name, bool old = false,
                 const char* owner = kImportTemporaries) {
  std::string pattern =
      TemporaryPrefix(path, owner) + "XXXXXX" + (old ? ".old" : "");
  // Made and remembered as one step: an interrupt in between would leave
  // a file no handler knows of.
  const InterruptsHeld held;
  const int descriptor = ::mkstemps(pattern.data(), old ? 4 : 0);
  if (descriptor >= 0) {
    name = pattern;
    Remember(name);
  }
  return descriptor;
}

}  // namespace

bool WriteTemporary(const std::string& path, const std::string& content,
                    int mode, std::string& temporary, std::string& error,
                    const char* owner) {
  const int descriptor = NewTemporary(path, temporary, false, owner);
  if (descriptor < 0) {
    error = Reason(errno);
    return false;
  }
  bool ok = Write(descriptor, content);
  int saved = errno;
  if (ok) {
    // A file orvo reads: readable by whoever may read the folder's files,
    // or by whoever could read the file it replaces.
    if (mode < 0) {
      const mode_t mask = ::umask(0);
      ::umask(mask);
      mode = static_cast<int>(0666 & ~mask);
    }
    ok = ::fchmod(descriptor, static_cast<mode_t>(mode)) == 0;
    saved = errno;
  }
  if (ok) {
    ok = Sync(descriptor) == 0;
    saved = errno;
  }
  if (::close(descriptor) != 0 && ok) {
    ok = false;
    saved = errno;
  }
  if (!ok) {
    error = Reason(saved);
    DiscardTemporary(temporary);
    temporary.clear();
  }
  return ok;
}

namespace {

// Copies the regular file at `path` into the new file `descriptor`, with
// its permissions, for a disk that has no second links (FAT); false with
// errno.
bool CopyInto(const std::string& path, int descriptor) {
  const int source =
      ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  struct stat status {};
  if (source < 0) {
    return false;
  }
  bool ok = ::fstat(source, &status) == 0 && S_ISREG(status.st_mode);
  if (!ok) {
    errno = EPERM;
  }
  char buffer[65536];
  while (ok) {
    const ssize_t got = ::read(source, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got <= 0) {
      ok = got == 0;
      break;
    }
    ok = WriteAll(descriptor, buffer, static_cast<std::size_t>(got));
  }
  const int saved = errno;
  ::close(source);
  ok = ok && ::fchmod(descriptor, status.st_mode & 0777) == 0 &&
       Sync(descriptor) == 0;
  errno = ok ? 0 : (errno != 0 ? errno : saved);
  return ok;
}

}  // namespace

bool KeepOld(const std::string& path, std::string& kept, std::string& error) {
  // A second link to the old file: the file stays in place, untouched, and
  // can be put back exactly as it was. A link of the link, not of its target.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const int descriptor = NewTemporary(path, kept, true);
    if (descriptor < 0) {
      error = Reason(errno);
      return false;
    }
    ::close(descriptor);
    ::unlink(kept.c_str());
    if (Link(path, kept) == 0) {
      return true;
    }
    const int saved = errno;
    Forget(kept);
    if (saved == EEXIST) {
      continue;
    }
    // No second links on this disk: a copy, where the old file is a plain
    // file (a link or a folder cannot be copied so).
    const int copy = NewTemporary(path, kept, true);
    if (copy >= 0) {
      const bool copied = CopyInto(path, copy);
      const int copy_error = errno;
      if (::close(copy) == 0 && copied) {
        return true;
      }
      DiscardTemporary(kept);
      errno = copy_error;
    }
    error = Reason(saved);
    kept.clear();
    return false;
  }
  error = Reason(EEXIST);
  kept.clear();
  return false;
}

bool CommitTemporary(const std::string& temporary, const std::string& path,
                     std::string& error) {
  if (Rename(temporary, path) != 0) {
    error = Reason(errno);
    return false;
  }
  Forget(temporary);
  return true;
}

void DiscardTemporary(const std::string& temporary) {
  if (!temporary.empty()) {
    ::unlink(temporary.c_str());
    Forget(temporary);
  }
}

void KeepAfterExit(const std::string& kept) { Forget(kept); }

void RemoveStaleTemporaries(
    const std::string& folder,
    const std::function<bool(const std::string& old)>& stands_whole,
    std::vector<std::string>& kept, const char* owner) {
  DIR* listing = ::opendir(folder.c_str());
  if (listing == nullptr) {
    return;
  }
  const std::string prefix = owner;
  const std::string own = std::to_string(::getpid());
  while (const dirent* entry = ::readdir(listing)) {
    // .orvo-import-PID-XXXXXX, and .orvo-import-PID-XXXXXX.old for a kept
    // old file, as NewTemporary names them.
    const std::string_view name = entry->d_name;
    if (name.compare(0, prefix.size(), prefix) != 0) {
      continue;
    }
    const std::string_view rest = name.substr(prefix.size());
    const std::size_t dash = rest.find('-');
    if (dash == 0 || dash == std::string_view::npos || dash > 9 ||
        rest.find_first_not_of("0123456789") != dash) {
      continue;
    }
    const std::string_view tail = rest.substr(dash + 1);
    const bool old = tail.size() == 10 && tail.substr(6) == ".old";
    if (tail.size() != 6 && !old) {
      continue;
    }
    const std::string pid(rest.substr(0, dash));
    if (pid == own) {
      continue;
    }
    // Gone: no such process. A process that runs, whoever's it is, keeps
    // its files.
    if (::kill(static_cast<pid_t>(std::stol(pid)), 0) == 0 || errno != ESRCH) {
      continue;
    }
    const std::string path =
        (folder.empty() || folder.back() == '/' ? folder : folder + "/") +
        std::string(name);
    struct stat status {};
    if (::lstat(path.c_str(), &status) == 0 &&
        (S_ISREG(status.st_mode) || S_ISLNK(status.st_mode)) &&
        status.st_uid == ::geteuid()) {
      if (!old || stands_whole(path)) {
        ::unlink(path.c_str());
      } else {
        kept.push_back(path);
      }
    }
  }
  ::closedir(listing);
}

void PrepareForWriting() {
  ::signal(SIGXFSZ, SIG_IGN);
  for (const int signal : kInterrupts) {
    struct sigaction action {};
    if (::sigaction(signal, nullptr, &action) != 0 ||
        action.sa_handler == SIG_IGN) {
      continue;  // nohup's SIGHUP stays ignored
    }
    action = {};
    action.sa_handler = RemoveLiveNames;
    sigemptyset(&action.sa_mask);
    for (const int other : kInterrupts) {
      sigaddset(&action.sa_mask, other);
    }
    ::sigaction(signal, &action, nullptr);
  }
}

InterruptsHeld::InterruptsHeld() {
  if (held_depth++ == 0) {
    const sigset_t set = InterruptSet();
    ::sigprocmask(SIG_BLOCK, &set, &mask_before_holding);
  }
}

InterruptsHeld::~InterruptsHeld() {
  if (--held_depth == 0) {
    ::sigprocmask(SIG_SETMASK, &mask_before_holding, nullptr);
  }
}

void SetFileStepHook(FileStepHook hook, void* context) {
  step_hook = hook;
  step_context = context;
  for (int& count : step_counts) {
    count = 0;
  }
}

}  // namespace orvo
