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

// How a path is written: the character between directories, and whether a
// path may begin with a drive ("C:").
struct PathStyle {
  char separator;
  bool has_drives;
};

inline constexpr PathStyle kWindowsPathStyle{'\\', true};
inline constexpr PathStyle kPosixPathStyle{'/', false};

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
  // directory cannot be read or no entry fits; nothing is open then.
  bool First(const char* pattern);
  // Moves on to the next entry that fits; false once every one has been
  // delivered.
  bool Next();
  // The name of the entry at hand (no directory), valid until the next call.
  const char* Name() const;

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
  // read error.
  std::size_t Read(char* buffer, std::size_t size);
  // The size of the file now; 0 when it cannot be told.
  std::uint64_t Size() const;
  // Makes the next Read start at offset; false when it cannot.
  bool SeekTo(std::uint64_t offset);

  // A view of length bytes of the file from offset (a multiple of 2 MiB),
  // looked at where the page cache holds them instead of being copied out;
  // the reading position does not move. Null where the platform maps no
  // files, when the mapping fails, and when the file no longer reaches
  // offset + length: a writer has cut it, and touching the pages cut off
  // would fault. Each view is given back with Unmap.
  const char* Map(std::uint64_t offset, std::size_t length);
  static void Unmap(const char* view, std::size_t length);

 private:
  std::intptr_t handle_ = -1;
};

}  // namespace orvo

#endif  // ORVO_EVENTS_DIR_SCAN_H_
