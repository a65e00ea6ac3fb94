// The file operations of orvo-import that differ between POSIX and
// Windows: reading an input once it is known which file it is, and
// replacing an output file whole or not at all.
#ifndef ORVO_FILES_IMPORT_FILES_H_
#define ORVO_FILES_IMPORT_FILES_H_

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace orvo {

// Which file a name led to: the same file reached under two names, or
// through a link, has the same identity.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool operator==(const FileIdentity& other) const {
    return device == other.device && inode == other.inode;
  }
  bool operator<(const FileIdentity& other) const {
    return device != other.device ? device < other.device : inode < other.inode;
  }
};

// The reason given for an input that is neither a regular file nor
// standard input.
inline constexpr const char kNotARegularFile[] = "is not a regular file";

// An input opened for reading; its identity is known before a byte is read.
class InputFile {
 public:
  InputFile() = default;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  ~InputFile();

  // Opens a regular file without waiting on it. A path that leads to the
  // file standard input is (/dev/stdin, /dev/fd/0) gives standard input
  // itself, pipe or not, so that it is read once. False with the reason when
  // the file cannot be opened, is a folder, or is anything else that is not
  // a regular file (a FIFO, a device): kNotARegularFile.
  bool Open(const std::string& path, std::string& error);
  // Standard input, whatever it is (a pipe, a file, a terminal).
  void OpenStandardInput();
  bool is_standard_input() const { return !owned_; }
  // Standard input has an identity only where the system tells one.
  bool has_identity() const { return has_identity_; }
  const FileIdentity& identity() const { return identity_; }
  // Reads to the end; false with the reason on a read error.
  bool ReadAll(std::string& bytes, std::string& error);

 private:
  int descriptor_ = -1;
  bool owned_ = false;
  bool has_identity_ = false;
  FileIdentity identity_;
};

// The absolute path of a file named by the user, links resolved; the
// path made absolute when the system cannot tell.
std::string RealPath(const std::string& path);

// What stands at an output name, looked at without following a link.
enum class OutputState {
  kMissing,
  kRegular,  // a plain file
  kDevice,   // a name the system gives a device (Windows: AUX, COM1.JAN):
             // nothing can be put in its place
  kOther,    // a link, a folder, a FIFO, a device node: never written
             // through
};
struct OutputInfo {
  OutputState state = OutputState::kMissing;
  // kRegular: its first lines while they start with '*', up to 1 MiB.
  std::string header;
  int mode = -1;  // kRegular: its permission bits where the system has them
};
OutputInfo InspectOutput(const std::string& path);

// Whether `name` can be a file name on this system, with the reason when it
// cannot (Windows refuses some characters; POSIX, only the separator).
bool IsHostFileName(const std::string& name, std::string& reason);

// How a temporary's name begins, a program's own: orvo-import takes only
// its own for the stale temporaries of an ended run, and whoever finds one
// left knows whose it is.
inline constexpr const char kImportTemporaries[] = ".orvo-import-";
inline constexpr const char kAheadTemporaries[] = ".orvo-ahead-";

// Writes content to a new temporary file in the folder of `path` and makes
// sure it reached the disk; gives the temporary's name, which begins with
// `owner` and holds the process id. The file gets the permission bits
// `mode`, or those new files get when it is -1. False with the reason when
// any of it failed; nothing is then left behind.
bool WriteTemporary(const std::string& path, const std::string& content,
                    int mode, std::string& temporary, std::string& error,
                    const char* owner = kImportTemporaries);
// Keeps what stands at `path` under a temporary name beside it as well,
// leaving `path` as it is, so that it can be put back; gives that name.
bool KeepOld(const std::string& path, std::string& kept, std::string& error);
// Puts the temporary (or a kept old file) in the place of `path` in one
// step, replacing what was there (a link itself, never its target).
bool CommitTemporary(const std::string& temporary, const std::string& path,
                     std::string& error);
// Removes a temporary or a kept old file, or a file just put in place.
void DiscardTemporary(const std::string& temporary);
// Leaves a kept old file where it is for good: an interrupt no longer
// removes it.
void KeepAfterExit(const std::string& kept);

// Removes the temporaries in `folder` that an earlier run of orvo-import
// left when it was ended, known by the process id in their names: only
// those of processes that are gone, never another running import's. Such
// a run's kept old files (named as KeepOld names them) may hold the only
// copy of a file after a crash: each goes only when `stands_whole` says the
// file it was kept for is in place and whole, and is otherwise left and
// added to `kept`.
// `owner` says whose temporaries they are, as WriteTemporary was told.
void RemoveStaleTemporaries(
    const std::string& folder,
    const std::function<bool(const std::string& old)>& stands_whole,
    std::vector<std::string>& kept, const char* owner = kImportTemporaries);

// Process set-up before writing: a write past the file-size limit fails
// with an error instead of ending the process, so that it can be reported
// and cleaned up; and SIGINT, SIGTERM and SIGHUP (unless ignored) remove
// every temporary of the run before the process ends as they would end it.
void PrepareForWriting();

// While one exists, those signals wait: the files are put in place, or put
// back, as one step.
class InterruptsHeld {
 public:
  InterruptsHeld();
  ~InterruptsHeld();
  InterruptsHeld(const InterruptsHeld&) = delete;
  InterruptsHeld& operator=(const InterruptsHeld&) = delete;
};

// For tests: each step of writing an output asks the hook first, with the
// count of that step's calls so far (from 1); a hook that returns an error
// number makes the step fail with it, 0 lets it go on. nullptr removes it.
enum class FileStep { kWrite, kSync, kKeepOld, kRename };
using FileStepHook = int (*)(FileStep step, int count, void* context);
void SetFileStepHook(FileStepHook hook, void* context);

}  // namespace orvo

#endif  // ORVO_FILES_IMPORT_FILES_H_
