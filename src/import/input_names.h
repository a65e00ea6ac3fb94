// The names that orvo-import's inputs give: the name of the files an import
// writes, by default that of its first input, and for a folder given as an
// input, which it does not read (a calendar folder's calendar.all includes
// its other files), the command that reads what the folder holds.
#ifndef ORVO_IMPORT_INPUT_NAMES_H_
#define ORVO_IMPORT_INPUT_NAMES_H_

#include <optional>
#include <string>

#include "import/import_run.h"

namespace orvo {

// calendar.history gives HISTORY, history.txt HISTORY, calendar.judaic.2024
// JUDAIC_2024, the folder de_DE/ DE_DE, standard input IMPORT.
std::string DefaultImportName(const std::string& input);

// Whether an input names a folder (standard input never), by the name as
// the system keeps it.
bool IsFolder(const std::string& input);

// A command for the user, with what it reads: "its calendar.all" and
// "orvo-import -o lib -n DE_DE cal/de_DE/calendar.all".
struct InputHint {
  std::string what;
  std::string command;
};

// For a folder among options.files: its calendar.all, else its calendar.*
// files, else all its files, written into files named after the folder
// (or, when it is the one folder and -n was given, by that name), with
// the run's other options.
InputHint FolderHint(const ImportOptions& options, const std::string& folder);

// For the files given beside the folders, when they are calendar files of
// the folder that holds the folders, as a shell's * gives them: that
// folder's calendar.*.
std::optional<InputHint> FilesBesideFoldersHint(const ImportOptions& options);

}  // namespace orvo

#endif  // ORVO_IMPORT_INPUT_NAMES_H_
