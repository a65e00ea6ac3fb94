// The file operations of orvo-import that differ between POSIX and
// Windows: reading an input once it is known which file it is, and
// replacing an output file whole or not at all.
#ifndef ORVO_TOOLS_IMPORT_FILES_H_
#define ORVO_TOOLS_IMPORT_FILES_H_

#include <cstdint>
#include <string>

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

// What stands at an output name, looked at without following a link.
enum class OutputState {
  kMissing,
  kRegular,  // a plain file: first_line holds its first line
  kOther,    // a link, a folder, a device: never written through
};
OutputState InspectOutput(const std::string& path, std::string& first_line);

// Writes content to a new temporary file in the folder of `path` and makes
// sure it reached the disk; gives the temporary's name. False with the
// reason when any of it failed; nothing is then left behind.
bool WriteTemporary(const std::string& path, const std::string& content,
                    std::string& temporary, std::string& error);
// Puts the temporary in the place of `path` in one step, replacing what was
// there (a link itself, never its target).
bool CommitTemporary(const std::string& temporary, const std::string& path,
                     std::string& error);
void DiscardTemporary(const std::string& temporary);

// A write past the file-size limit fails with an error instead of ending
// the process, so that the failure can be reported and cleaned up.
void ReportWriteLimitsAsErrors();

}  // namespace orvo

#endif  // ORVO_TOOLS_IMPORT_FILES_H_
