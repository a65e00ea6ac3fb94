// POSIX directory listing over opendir/readdir, with the name matching done
// here since readdir delivers every entry; and files opened with open(2).
#include <dirent.h>
#include <fcntl.h>
#include <setjmp.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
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
  int error = 0;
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
  state_->error = 0;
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
  for (;;) {
    // readdir returns null both at the end and on a failure; only errno
    // tells them apart, and it is left alone at the end.
    errno = 0;
    const dirent* entry = readdir(state_->dir);
    if (entry == nullptr) {
      state_->error = errno;
      break;
    }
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

int DirScan::Error() const { return state_ != nullptr ? state_->error : 0; }

namespace {

std::int64_t Nanoseconds(const timespec& t) {
  return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// The window being looked at, for the SIGBUS handler: a fault at an address
// inside it means the file was cut under the mapping (the pages past its new
// end have nothing to show), and the visit goes back to its sigsetjmp.
sigjmp_buf window_fault;
volatile std::uintptr_t fault_window = 0;
volatile std::size_t fault_window_size = 0;
struct sigaction displaced_bus_action;

extern "C" void OnBusError(int signal, siginfo_t* info, void* /*context*/) {
  const auto at = reinterpret_cast<std::uintptr_t>(info->si_addr);
  const std::uintptr_t window = fault_window;
  if (window != 0 && at - window < fault_window_size) {
    fault_window = 0;
    siglongjmp(window_fault, 1);
  }
  // Not a fault of the window: whatever would have happened without this
  // handler. A fault comes again when the instruction is retried; a signal
  // sent by another process is raised again, to arrive once this returns.
  sigaction(SIGBUS, &displaced_bus_action, nullptr);
  if (info->si_code <= 0) {
    raise(signal);
  }
}

}  // namespace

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
  read_error_ = 0;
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
  size_at_open_ =
      info.st_size > 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
  modified_at_open_ = Nanoseconds(info.st_mtim);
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
      read_error_ = errno != 0 ? errno : EIO;
      return 0;
    }
  }
}

bool ReadOnlyFile::Changed() const {
  // The change time is no evidence: chmod, chown, a new hard link (as backup
  // tools make) and an access time set by hand move it without touching a
  // byte. A write that adds to the file sets the content time before its
  // new size is in place, so for a moment an append looks like a rewrite in
  // place: a file written to without growing is looked at again, a few
  // milliseconds later, before it is called changed.
  constexpr int kLooks = 4;
  for (int look = 1;; ++look) {
    struct stat info;
    if (handle_ < 0 || fstat(static_cast<int>(handle_), &info) != 0 ||
        info.st_size < 0) {
      return true;
    }
    const auto size = static_cast<std::uint64_t>(info.st_size);
    if (size != size_at_open_) {
      return size < size_at_open_;
    }
    if (Nanoseconds(info.st_mtim) == modified_at_open_) {
      return false;
    }
    if (look == kLooks) {
      return true;
    }
    const timespec pause{0, 1000000};
    nanosleep(&pause, nullptr);
  }
}

bool ReadOnlyFile::SeekTo(std::uint64_t offset) {
  if (handle_ >= 0 &&
      lseek(static_cast<int>(handle_), static_cast<off_t>(offset), SEEK_SET) ==
          static_cast<off_t>(offset)) {
    return true;
  }
  read_error_ = errno != 0 ? errno : EIO;
  return false;
}

ReadOnlyFile::MappedReading ReadOnlyFile::VisitMapped(std::size_t window,
                                                      WindowVisitor visit,
                                                      void* context) {
  const std::uint64_t size = size_at_open_;
  if (handle_ < 0 || size == 0 || window == 0) {
    return {0, false};
  }
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_sigaction = &OnBusError;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  if (sigaction(SIGBUS, &action, &displaced_bus_action) != 0) {
    return {0, false};  // no guard: the file is read instead
  }
  // No MAP_POPULATE: filling in a window's page table up front goes page by
  // page, while the faults of a first touch map the page cache's pages
  // around them in batches, and came out 10-15% quicker over whole scans.
  // A fault past a cut end comes during the visit, where the guard is.
  // Kept in memory, not in registers, so that they hold their last values
  // when a fault comes back through siglongjmp.
  volatile std::uint64_t done = 0;
  volatile std::uintptr_t view = 0;
  volatile std::size_t length = 0;
  volatile bool changed = false;
  if (sigsetjmp(window_fault, 1) != 0) {
    changed = true;
  } else {
    while (done < size) {
      length =
          static_cast<std::size_t>(size - done < window ? size - done : window);
      void* mapped = mmap(nullptr, length, PROT_READ, MAP_PRIVATE,
                          static_cast<int>(handle_), static_cast<off_t>(done));
      if (mapped == MAP_FAILED) {
        break;
      }
      view = reinterpret_cast<std::uintptr_t>(mapped);
      fault_window_size = length;
      fault_window = view;
      visit(context, static_cast<const char*>(mapped), length,
            done + length == size);
      fault_window = 0;
      munmap(mapped, length);
      view = 0;
      done = done + length;
      if (Changed()) {
        changed = true;
        break;
      }
    }
  }
  if (view != 0) {
    munmap(reinterpret_cast<void*>(view), length);
  }
  sigaction(SIGBUS, &displaced_bus_action, nullptr);
  return {done, changed};
}

}  // namespace orvo
