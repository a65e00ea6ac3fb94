// Turns import entries into orvo databases: each entry laid out as lines
// that orvo reads back exactly (checked through orvo's own LineReader and
// field rules), kept by month, then written as one database for standard
// output or as NAME.JAN .. NAME.DEC in a folder. Writing a folder replaces
// only files the writer wrote itself (or, when forced, whatever stands
// there, never through a link), and puts nothing in place until every file
// has been written whole beside its place.
#ifndef ORVO_WRITER_DB_WRITER_H_
#define ORVO_WRITER_DB_WRITER_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "entries/import_entry.h"
#include "files/import_files.h"

namespace orvo {

struct LibraryOutput;  // one file of a library being written

// An entry as one orvo line holds it: its kind letter, date, year (0 for
// none), the weekday marker (0 for none) and its text parts (the event's
// first line and its continuation lines).
struct OrvoEntry {
  char kind;
  std::int32_t month;
  std::int32_t day;
  std::int32_t year;
  std::int32_t weekday;
  std::vector<std::string> parts;
};

// The lines of the entry, each ending in a line feed, shorter than 512 and
// at least 13 characters: the first part on the entry line, each further
// part on a continuation line, any part too long for a line cut at a blank
// so that orvo's join gives the same text back. A weekday-restricted entry
// cannot be continued (a continuation line has no weekday of its own), so
// its parts go on one line, joined by the blank orvo would print between
// them. Returns false with a reason when the text cannot be laid out so.
bool LayOutEntry(const OrvoEntry& entry, std::vector<std::string>& lines,
                 std::string& reason);

enum class DbProblemKind {
  kCannotMakeFolder,  // path: the folder; reason: the system's, or empty
                      // when a file has its name
  kNotWrittenByUs,    // path: a plain file another hand wrote
  kFromOtherSource,   // path: a file the writer wrote from other inputs;
                      // sources: those inputs
  kNotAPlainFile,     // path: a link, a folder, a FIFO or a device node
  kIsADevice,         // path: a name the system keeps for a device
  kCannotWrite,       // path: the file; reason: the system's
  kCannotKeepOld,     // path: the file that could not be kept to be put
                      // back; reason: the system's
  kNotPutBack,        // path: holds the new file, the old one could not be
                      // put back (reason); kept: where the old one is
  kOldFileKept,       // path: an old file an ended run kept, left where
                      // it is: the file it was kept for is not in place
                      // whole, or it does not say which that was
};

struct DbProblem {
  DbProblemKind kind;
  std::string path;
  std::string reason;
  std::vector<std::string> sources;
  std::string kept;
};

enum class DbWriteResult {
  kWritten,
  kNothingWritten,  // every old file is as it was
  kNotAllWritten,   // a failure could not be undone: the problems say what
                    // is left where
};

class DbWriter {
 public:
  // name: the NAME of NAME.JAN .. NAME.DEC.
  explicit DbWriter(std::string name) : name_(std::move(name)) {}

  // Year folders for first..last (kMinMovingYear..kMaxMovingYear): what no
  // line of every year holds is reckoned for each of these years and kept
  // for its year's folder. Without them such an entry is refused.
  void SetYears(std::int32_t first, std::int32_t last);

  // Lays the entry out for each day it stands for: lines of every year for
  // the library itself, dates of one year for that year's folder. False
  // with the reason, and nothing kept, when one of them cannot be laid out
  // or (without year folders) the entry needs one.
  bool Add(const ImportEntry& entry, std::string& reason);

  std::size_t line_count() const { return lines_.size(); }
  // Of them, the lines of year folders.
  std::size_t year_line_count() const;

  // The years whose folders WriteLibrary writes, in order: the span given
  // and every year a date of one year alone named.
  std::vector<std::int32_t> Years() const;

  // Every line of every year kept, under a heading, as one database.
  std::string Database() const;

  // NAME.MMM for month 1..12.
  std::string FileName(std::int32_t month) const;

  // What the entries come from, as the header of every month file records
  // it: the real paths of the inputs named by the user ("-" for standard
  // input). A file that records other sources is another import's.
  void set_sources(std::vector<std::string> sources);

  // Writes the twelve month files into folder, made if missing, and the
  // twelve of each year into folder/YYYY/. A file is replaced when it is
  // missing or the writer's own from the same sources (or from before
  // sources were recorded); force replaces others, but never a device.
  // Every file is put in place, or none: when one cannot be, those already
  // put in place are put back, and when nothing is written the folders the
  // run made go again. Each problem is added to problems in the order it
  // was met.
  DbWriteResult WriteLibrary(const std::string& folder, bool force,
                             std::vector<DbProblem>& problems) const;

  // Whether WriteLibrary under `name` would replace nothing but files of
  // its own from the same sources.
  bool MayWriteAs(const std::string& folder, const std::string& name) const;

  // Whether orvo reads files called NAME.JAN .. NAME.DEC, and this system
  // can make them; the reason when not.
  static bool IsNameOrvoReads(const std::string& name, std::string& reason);

 private:
  struct Line {
    std::int32_t year;  // 0: a line of every year
    std::int32_t month;
    std::string text;
  };

  enum class Ownership {
    kFree,         // nothing there
    kOwn,          // the writer's, from the same sources
    kOtherSource,  // the writer's, from others: recorded names them
    kNotOurs,      // a plain file another hand wrote
    kNotPlain,     // a link, a folder, a FIFO
    kDevice,
  };
  Ownership Judge(const OutputInfo& info,
                  std::vector<std::string>& recorded) const;

  // The steps of WriteLibrary that need the lines and the sources.
  bool InspectOutputs(const std::string& folder,
                      const std::vector<std::int32_t>& years, bool force,
                      std::vector<LibraryOutput>& outputs,
                      std::vector<DbProblem>& problems) const;
  std::string FileContent(const LibraryOutput& output,
                          const std::string& source_lines) const;
  bool WriteTemporaries(std::vector<LibraryOutput>& outputs,
                        std::vector<DbProblem>& problems) const;

  std::string name_;
  std::int32_t first_year_ = 0;  // 0: no year folders
  std::int32_t last_year_ = 0;
  std::vector<Line> lines_;
  std::vector<std::string> sources_;  // sorted
};

}  // namespace orvo

#endif  // ORVO_WRITER_DB_WRITER_H_
