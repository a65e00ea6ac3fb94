// The file system services the library search needs from the platform: the
// host's path notation, listing the entries of one directory that fit a
// wildcard pattern, and opening a regular file for reading. Each platform
// supplies these in its own dir_scan_<platform>.cc; nothing above this header
// knows which one is in use.
#ifndef ORVO_EVENTS_DIR_SCAN_H_
#define ORVO_EVENTS_DIR_SCAN_H_

#include <cstddef>
#include <cstdint>

namespace orvo {

// How a path is written: the character put between directories, whether a
// path may begin with a drive ("C:"), and the other character, if any, that
// separates directories as well: Windows takes '/' wherever it takes '\\'.
struct PathStyle {
  char separator;
  bool has_drives;
  char other_separator;  // the separator again where there is no other

  constexpr bool IsSeparator(char c) const {
    return c == separator || c == other_separator;
  }
};

inline constexpr PathStyle kWindowsPathStyle{'\\', true, '/'};
inline constexpr PathStyle kPosixPathStyle{'/', false, '/'};

#if defined(_WIN32)
inline constexpr PathStyle kHostPathStyle = kWindowsPathStyle;
#else
inline constexpr PathStyle kHostPathStyle = kPosixPathStyle;
#endif

// One enumeration of a directory, open from a successful First until the
// object goes. The pattern is a directory (everything up to its last
// separator; the current directory when there is none) followed by a name
// pattern in which '*' stands for any run of characters and '?' for any one,
// letters matching without regard to case. Entries of every kind are
// delivered, subdirectories and "." and ".." included, in the platform's
// order.
class DirScan {
 public:
  DirScan() = default;
  DirScan(const DirScan&) = delete;
  DirScan& operator=(const DirScan&) = delete;
  ~DirScan();

  // Starts the enumeration at the first entry that fits. False when the
  // directory cannot be opened, when no entry fits, or when the listing
  // fails before one does (Error then tells); nothing is open then.
  bool First(const char* pattern);
  // Moves on to the next entry that fits; false once every one has been
  // delivered, and when the listing fails on the way (Error then tells).
  bool Next();
  // The name of the entry at hand (no directory), valid until the next call.
  const char* Name() const;
  // The errno value of a listing that failed after its directory was opened
  // (EIO where the platform has no such number): the entries delivered
  // before it are all there is. 0 when the listing reached its end, when
  // the directory could not be opened at all, and while it goes on.
  int Error() const;

 private:
  struct State;
  State* state_ = nullptr;
};

// A regular file open for reading, its bytes exactly as stored.
class ReadOnlyFile {
 public:
  ReadOnlyFile() = default;
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
  ~ReadOnlyFile();

  // False when path cannot be opened, or names something other than a
  // regular file (a directory, a FIFO, a device). Never blocks: a FIFO
  // without a writer is refused at once.
  bool Open(const char* path);
  // Reads up to size bytes into buffer; 0 at the end of the file and on a
  // read error, which ReadError then tells.
  std::size_t Read(char* buffer, std::size_t size);
  // The errno value of the read that failed (EIO where the platform has no
  // such number), 0 while none has.
  int ReadError() const { return read_error_; }
  // The size of the file when it was opened.
  std::uint64_t SizeAtOpen() const { return size_at_open_; }
  // True when what the file held at open may no longer be there: it is
  // shorter now, or it was written to (as far as the platform's content
  // time tells) without growing. A file that only grew was added to at its
  // end, and its first SizeAtOpen bytes are as they were; a new mode, link
  // or access time changes no byte at all.
  bool Changed() const;
  // Makes the next Read start at offset; false when it cannot (ReadError
  // then tells why).
  bool SeekTo(std::uint64_t offset);

  // Receives one window of the file: size bytes from a multiple of the
  // window size; last: the window ends where the file ended when opened.
  using WindowVisitor = void (*)(void* context, const char* bytes,
                                 std::size_t size, bool last);
  struct MappedReading {
    std::uint64_t done;  // bytes of the file handed to the visitor whole
    bool changed;        // the file changed under a window; stop there
  };
  // Hands the file, from its start to its size at open, to visit in windows
  // of `window` bytes mapped one at a time, so that its bytes are looked at
  // where the page cache holds them instead of being copied out. A writer
  // that cuts the file under a window does not end the process: the visit
  // of that window is abandoned at the byte it was touching (so the visitor
  // must hold nothing that needs undoing, such as a lock or an allocation,
  // while it reads the window) and `changed` is set; `changed` is also set
  // when the file is found changed after a window. Stops early, without
  // `changed`, where a window cannot be mapped (or the platform maps no
  // files, done 0): the rest may be read from `done` on.
  MappedReading VisitMapped(std::size_t window, WindowVisitor visit,
                            void* context);

 private:
  std::intptr_t handle_ = -1;
  int read_error_ = 0;
  std::uint64_t size_at_open_ = 0;
  // The file's last-write time at open, in the platform's units.
  std::int64_t modified_at_open_ = 0;
};

}  // namespace orvo

#endif  // ORVO_EVENTS_DIR_SCAN_H_
