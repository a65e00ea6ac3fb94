// Turns import entries into orvo databases: each entry laid out as lines
// that orvo reads back exactly (checked through orvo's own LineReader and
// field rules), kept by month, then written as one database for standard
// output or as NAME.JAN .. NAME.DEC in a folder. Writing a folder replaces
// only files the writer wrote itself (or, when forced, whatever stands
// there, never through a link), and puts nothing in place until every file
// has been written whole beside its place.
#ifndef ORVO_TOOLS_DB_WRITER_H_
#define ORVO_TOOLS_DB_WRITER_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tools/import_entry.h"

namespace orvo {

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
  kNotAPlainFile,     // path: a link, a folder or a device
  kCannotWrite,       // path: the file; reason: the system's
};

struct DbProblem {
  DbProblemKind kind;
  std::string path;
  std::string reason;
};

enum class DbWriteResult {
  kWritten,
  kNothingWritten,  // every old file is as it was
  kNotAllWritten,   // some files could not be put in place; the rest were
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

  // Writes the twelve month files into folder, made if missing, and the
  // twelve of each year into folder/YYYY/. force replaces files the writer
  // did not write. Each problem is added to problems in the order it was
  // met.
  DbWriteResult WriteLibrary(const std::string& folder, bool force,
                             std::vector<DbProblem>& problems) const;

 private:
  struct Line {
    std::int32_t year;  // 0: a line of every year
    std::int32_t month;
    std::string text;
  };

  std::string name_;
  std::int32_t first_year_ = 0;  // 0: no year folders
  std::int32_t last_year_ = 0;
  std::vector<Line> lines_;
};

}  // namespace orvo

#endif  // ORVO_TOOLS_DB_WRITER_H_
