// POSIX directory listing over opendir/readdir, with the name matching done
// here since readdir delivers every entry; and files opened with open(2).
#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>
#include <string>
#include <string_view>

#include "events/dir_scan.h"
#include "events/wildcard.h"

namespace orvo {

struct DirScan::State {
  DIR* dir = nullptr;
  std::string name_pattern;
  const char* name = nullptr;
};

DirScan::~DirScan() {
  if (state_ != nullptr) {
    if (state_->dir != nullptr) {
      closedir(state_->dir);
    }
    delete state_;
  }
}

bool DirScan::First(const char* pattern) {
  const std::string_view text(pattern);
  const std::size_t cut = text.rfind(kHostPathStyle.separator);
  // The directory keeps its separator: "/" alone is the root.
  const std::string directory = cut == std::string_view::npos
                                    ? std::string(".")
                                    : std::string(text.substr(0, cut + 1));
  if (state_ == nullptr) {
    state_ = new (std::nothrow) State;
    if (state_ == nullptr) {
      return false;
    }
  } else if (state_->dir != nullptr) {
    closedir(state_->dir);
    state_->dir = nullptr;
  }
  state_->name_pattern =
      std::string(cut == std::string_view::npos ? text : text.substr(cut + 1));
  state_->name = nullptr;
  state_->dir = opendir(directory.c_str());
  if (state_->dir == nullptr) {
    return false;
  }
  if (!Next()) {
    closedir(state_->dir);
    state_->dir = nullptr;
    return false;
  }
  return true;
}

bool DirScan::Next() {
  if (state_ == nullptr || state_->dir == nullptr) {
    return false;
  }
  while (const dirent* entry = readdir(state_->dir)) {
    if (WildcardMatch(state_->name_pattern, entry->d_name)) {
      state_->name = entry->d_name;
      return true;
    }
  }
  state_->name = nullptr;
  return false;
}

const char* DirScan::Name() const {
  return state_ != nullptr ? state_->name : nullptr;
}

ReadOnlyFile::~ReadOnlyFile() {
  if (handle_ >= 0) {
    close(static_cast<int>(handle_));
  }
}

bool ReadOnlyFile::Open(const char* path) {
  if (handle_ >= 0) {
    close(static_cast<int>(handle_));
    handle_ = -1;
  }
  // O_NONBLOCK: opening a FIFO without a writer would otherwise wait for one.
  // The file type is judged on the open descriptor, so nothing can be swapped
  // in between a check and the open.
  const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    return false;
  }
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    return false;
  }
  handle_ = fd;
  return true;
}

std::size_t ReadOnlyFile::Read(char* buffer, std::size_t size) {
  if (handle_ < 0) {
    return 0;
  }
  for (;;) {
    const ssize_t n = read(static_cast<int>(handle_), buffer, size);
    if (n >= 0) {
      return static_cast<std::size_t>(n);
    }
    if (errno != EINTR) {
      return 0;
    }
  }
}

std::uint64_t ReadOnlyFile::Size() const {
  struct stat info;
  if (handle_ < 0 || fstat(static_cast<int>(handle_), &info) != 0 ||
      info.st_size < 0) {
    return 0;
  }
  return static_cast<std::uint64_t>(info.st_size);
}

bool ReadOnlyFile::SeekTo(std::uint64_t offset) {
  return handle_ >= 0 &&
         lseek(static_cast<int>(handle_), static_cast<off_t>(offset),
               SEEK_SET) == static_cast<off_t>(offset);
}

const char* ReadOnlyFile::Map(std::uint64_t offset, std::size_t length) {
  if (handle_ < 0 || length == 0) {
    return nullptr;
  }
#if defined(MAP_POPULATE)
  // The whole window's pages at once, rather than a fault for every few.
  constexpr int kPopulate = MAP_POPULATE;
#else
  constexpr int kPopulate = 0;
#endif
  void* view = mmap(nullptr, length, PROT_READ, MAP_PRIVATE | kPopulate,
                    static_cast<int>(handle_), static_cast<off_t>(offset));
  if (view == MAP_FAILED) {
    return nullptr;
  }
  if (Size() < offset + length) {
    munmap(view, length);
    return nullptr;
  }
  return static_cast<const char*>(view);
}

void ReadOnlyFile::Unmap(const char* view, std::size_t length) {
  munmap(const_cast<char*>(view), length);
}

}  // namespace orvo
