// Reads BSD calendar(1) files as calendar's C preprocessor and parser see
// them: comments stripped, #include followed (each file read once, a cycle
// not followed), LANG= choosing the language of the dates that follow,
// Easter= and Paskha= naming the feasts, an event line with the tab-led
// continuation lines after it. Hands each entry, each skipped line and each
// problem to its sink as it meets them, in the order of the input.
#ifndef ORVO_BSD_BSD_READER_H_
#define ORVO_BSD_BSD_READER_H_

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bsd/bsd_import.h"
#include "entries/import_entry.h"
#include "files/import_files.h"

namespace orvo {

// What goes wrong in reading, besides lines skipped.
enum class BsdProblemKind {
  kIncludeNotFound,    // name: what the include named, brackets and all
  kIncludeTooDeep,     // includes nested deeper than any sensible calendar
  kIncludeUnreadable,  // name: the file found; reason: the system's
  kIncludeCycle,       // name: the file already being read
  kCommentNotClosed,   // at: where it opened; lines: the lines after it
};

struct BsdProblem {
  BsdProblemKind kind;
  ImportSource at;  // the include line, or where the comment opened
  std::string name;
  std::string reason;
  std::int32_t lines = 0;
};

class BsdSink {
 public:
  virtual ~BsdSink() = default;
  virtual void Entry(ImportEntry entry) = 0;
  virtual void Skip(const ImportSkip& skip) = 0;
  virtual void Problem(const BsdProblem& problem) = 0;
  // A file the user named, read whole and not yet taken as a calendar
  // file: true when the sink took it as one of another format (an address
  // book), which is then not read here. The sink may recode the bytes
  // that are read here (UTF-16 to UTF-8).
  virtual bool TakeOtherFormat(const std::string& path, std::string& bytes) {
    (void)path;
    (void)bytes;
    return false;
  }
};

// The year a calendar file's name ends in, after a link is followed
// (calendar.judaic.2023, 1000..9999): its dates are that year's alone. 0
// for any other name.
std::int32_t YearOfFileName(const std::string& path);

class BsdReader {
 public:
  // include_dirs are searched for an include after the including file's
  // folder, ~/.calendar, /etc/calendar and /usr/share/calendar.
  BsdReader(std::vector<std::string> include_dirs, BsdSink& sink)
      : include_dirs_(std::move(include_dirs)), sink_(sink) {}

  // Reads a file named by the user ("-" for standard input) and what it
  // includes. False with the system's reason when the file itself cannot
  // be read; what went wrong inside it went to the sink. Files read before
  // are not read again, and the names Easter= and Paskha= gave stay known.
  bool Read(const std::string& path, std::string& error);

  // An include was not found, nested too deeply or could not be read.
  bool missed_include() const { return missed_include_; }
  // A file ended inside a comment.
  bool left_comment_open() const { return left_comment_open_; }

 private:
  struct Pending;
  struct FileState;

  bool ReadFile(const std::string& given, int depth, std::string& error,
                const ImportSource& included_at);
  // False when the file is being read (a cycle, told to the sink) or was
  // read before.
  bool FirstVisit(const InputFile& input, const std::string& path,
                  const ImportSource& included_at);
  void ReadLines(const std::string& bytes, FileState& file);
  void TakeLine(FileState& file, std::string code, const ImportSource& at);
  void Directive(FileState& file, std::string_view directive,
                 const ImportSource& at);
  static bool IsSetting(std::string_view code);
  void Setting(FileState& file, std::string_view code);
  void Include(const std::string& including, const ImportSource& where,
               std::string_view rest, int depth);
  bool ResolveInclude(const std::string& including, const std::string& name,
                      std::string& found) const;
  void Finish(Pending& pending);
  void Skip(const ImportSource& where, std::string reason, std::int32_t lines);

  std::vector<std::string> include_dirs_;
  BsdSink& sink_;
  bool missed_include_ = false;
  bool left_comment_open_ = false;
  std::set<FileIdentity> seen_;
  std::vector<FileIdentity> reading_;  // the include chain
  BsdAliases aliases_;
};

}  // namespace orvo

#endif  // ORVO_BSD_BSD_READER_H_
