// One run of orvo-import, options parsed: every input read through its
// reader, the entries laid out by the writer, the result written as one
// database to standard output or into a library folder. What no reader or
// the writer could take is told on standard error as it is met and counted
// for the summary, which the caller prints from what the run hands back.
#ifndef ORVO_IMPORT_IMPORT_RUN_H_
#define ORVO_IMPORT_IMPORT_RUN_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace orvo {

struct ImportOptions {
  std::string output_dir;       // -o; empty: standard output
  std::int32_t first_year = 0;  // --years; 0 when not given
  std::int32_t last_year = 0;
  std::string name;  // -n, or the default from the first input
  bool name_given = false;               // by -n
  std::vector<std::string> system_dirs;  // -I
  std::vector<std::string> files;        // "-" for standard input
  bool verbose = false;                  // -v
  bool force = false;
  bool keep_going = false;
  bool allow_empty = false;  // write an import that gave no date
};

// What the summary tells of a run.
struct ImportCounts {
  int entries = 0;                  // entries the writer took
  int with_year = 0;                // of them, those with a year of their own
  std::size_t lines = 0;            // lines laid out
  std::size_t year_lines = 0;       // of them, lines of year folders
  std::vector<std::int32_t> years;  // the year folders, in order
  int skipped_total = 0;            // lines skipped
  // The reasons and their counts of lines, the most first, ties in the
  // order of the reasons' names.
  std::vector<std::pair<std::string, int>> skipped;
};

struct ImportOutcome {
  bool written = false;          // the whole import is in place
  bool nothing_written = false;  // no file written, nothing on standard output
  bool failed = false;  // an input or include unread, a comment left open
  ImportCounts counts;
};

// Reads options.files in order and writes what they give. Standard output
// is written and flushed, not closed.
ImportOutcome RunImport(const ImportOptions& options);

}  // namespace orvo

#endif  // ORVO_IMPORT_IMPORT_RUN_H_
