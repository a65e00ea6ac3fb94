// orvo-check's judgement of database files and library folders: every line
// is cut into the pieces orvo's own LineReader gives and judged by the field
// rules of entry_fields.h, and every folder entry by IsDatabaseFileName, so
// that what is reported is what orvo does. Findings are printed as they are
// made, to the stream of the CheckReport; the report counts them. What only
// describes a library (which files are read in which months, which folders
// are year folders) is printed when the report is verbose, and otherwise
// counted as hidden.
#ifndef ORVO_CHECK_CHECK_H_
#define ORVO_CHECK_CHECK_H_

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace orvo {

struct CheckReport {
  std::FILE* out;
  bool verbose = false;         // also the lines that describe the layout
  std::int32_t files = 0;       // database files whose lines were judged
  std::int32_t folders = 0;     // folders whose names were judged
  std::int64_t lines = 0;       // physical lines of those files
  std::int32_t problems = 0;    // lines and names orvo will not take as meant
  std::int32_t notes = 0;       // worth knowing, but what the author meant
  std::int32_t unreadable = 0;  // paths that could not be read at all
  std::int64_t hidden = 0;      // lines left out for want of verbose
  // Today, against which a reminder of one year is judged: year 0 while it
  // is not known, and then no reminder is said to have passed.
  std::int32_t today_year = 0;
  std::int32_t today_month = 0;
  std::int32_t today_day = 0;
};

// The months in which orvo reads a directory entry called name: 0 for none,
// 13 for every month (.ALL, .OWN), else the month 1..12 of its extension.
inline constexpr std::int32_t kEveryMonth = 13;
std::int32_t MonthsReadIn(std::string_view name);

// Why a name that orvo does not read looks as if it was meant to be read
// ("TRIP.JUNE", "HISTORY.ALL.txt"), or empty when it does not.
std::string NearMissReason(std::string_view name);
// Whether a name that orvo does not read is what an editor or a package
// tool leaves beside a database (MINE.OWN~, #MINE.OWN#, .MINE.OWN.swp,
// MINE.OWN.bak, MINE.OWN.dpkg-old): in a folder, no fault of the library.
bool IsLeftoverName(std::string_view name);

// Judges the lines of one database file. label is the name printed before
// each finding; file_month is the month a monthly file is read in, or 0;
// folder_year the year of the year folder that holds the file, or 0.
// False when the file cannot be opened.
bool CheckDatabaseFile(const std::string& path, std::string_view label,
                       std::int32_t file_month, CheckReport& report,
                       std::int32_t folder_year = 0);

// A path given on the command line: a library folder (its names, and the
// lines of every file orvo reads from it) or a single database file.
void CheckPath(const std::string& path, CheckReport& report);

}  // namespace orvo

#endif  // ORVO_CHECK_CHECK_H_
