#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "tools/import_files.h"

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

OutputState InspectOutput(const std::string& path, std::string& first_line) {
  first_line.clear();
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0) {
    return errno == ENOENT ? OutputState::kMissing : OutputState::kOther;
  }
  if (!S_ISREG(status.st_mode)) {
    return OutputState::kOther;
  }
  const int descriptor =
      ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (descriptor < 0) {
    return OutputState::kOther;
  }
  char buffer[256];
  const ssize_t got = ::read(descriptor, buffer, sizeof buffer);
  ::close(descriptor);
  if (got > 0) {
    first_line.assign(buffer, static_cast<std::size_t>(got));
    first_line = first_line.substr(0, first_line.find('\n'));
  }
  return OutputState::kRegular;
}

bool WriteTemporary(const std::string& path, const std::string& content,
                    std::string& temporary, std::string& error) {
  std::string pattern = FolderOf(path) + ".orvo-import-XXXXXX";
  const int descriptor = ::mkstemp(pattern.data());
  if (descriptor < 0) {
    error = Reason(errno);
    return false;
  }
  temporary = pattern;
  bool ok = WriteAll(descriptor, content.data(), content.size());
  int saved = errno;
  // A file orvo reads: readable by whoever may read the folder's files.
  if (ok) {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ok = ::fchmod(descriptor, 0666 & ~mask) == 0 && ::fsync(descriptor) == 0;
    saved = errno;
  }
  if (::close(descriptor) != 0 && ok) {
    ok = false;
    saved = errno;
  }
  if (!ok) {
    error = Reason(saved);
    ::unlink(temporary.c_str());
    temporary.clear();
  }
  return ok;
}

bool CommitTemporary(const std::string& temporary, const std::string& path,
                     std::string& error) {
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    error = Reason(errno);
    return false;
  }
  return true;
}

void DiscardTemporary(const std::string& temporary) {
  if (!temporary.empty()) {
    ::unlink(temporary.c_str());
  }
}

void ReportWriteLimitsAsErrors() { ::signal(SIGXFSZ, SIG_IGN); }

}  // namespace orvo
