#include "import/input_names.h"

#include <algorithm>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

#include "files/host_names.h"

namespace orvo {

namespace {

namespace fs = std::filesystem;

// The system's own separator: a command is written for its shell.
constexpr char kSeparator = static_cast<char>(fs::path::preferred_separator);
constexpr bool kWindowsShell = kSeparator == '\\';

bool IsSeparator(char c) { return c == '/' || (kWindowsShell && c == '\\'); }

// A folder's name without the separators after it: "cal" of "cal/".
std::string WithoutTrailingSeparators(std::string folder) {
  while (folder.size() > 1 && IsSeparator(folder.back())) {
    folder.pop_back();
  }
  return folder;
}

// A word as a shell takes it back: quoted unless it holds only characters
// that no shell reads as anything but themselves.
std::string ShellWord(std::string_view word) {
  const bool plain =
      !word.empty() &&
      std::all_of(word.begin(), word.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
               (c >= '0' && c <= '9') ||
               std::string_view("_-./,:+@%=").find(c) !=
                   std::string_view::npos ||
               (kWindowsShell && c == '\\');
      });
  if (plain) {
    return std::string(word);
  }
  // Built piece by piece: GCC 12 warns wrongly (-Wrestrict) of a literal
  // added in front of a temporary string.
  std::string quoted(1, kWindowsShell ? '"' : '\'');
  for (const char c : word) {
    if (!kWindowsShell && c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  quoted += kWindowsShell ? '"' : '\'';
  return quoted;
}

// A name in a folder as the shell is to read it: the folder quoted where it
// must be, the name (which may be a pattern) as it is.
std::string InFolder(const std::string& folder, std::string_view name) {
  if (folder.empty()) {
    return std::string(name);
  }
  std::string path = ShellWord(folder);
  if (!IsSeparator(folder.back())) {
    path += kSeparator;
  }
  return path + std::string(name);
}

// orvo-import with the run's options, the files named `name`, reading what.
std::string Command(const ImportOptions& options, const std::string& name,
                    const std::string& what) {
  std::string command = "orvo-import";
  if (!options.output_dir.empty()) {
    command += " -o " + ShellWord(options.output_dir);
  }
  if (options.first_year != 0) {
    command += " --years ";
    command += std::to_string(options.first_year);
    if (options.last_year != options.first_year) {
      command += '-';
      command += std::to_string(options.last_year);
    }
  }
  for (const std::string& dir : options.system_dirs) {
    command += " -I " + ShellWord(dir);
  }
  command += options.verbose ? " -v" : "";
  command += options.force ? " --force" : "";
  command += options.keep_going ? " --keep-going" : "";
  command += options.allow_empty ? " --allow-empty" : "";
  if (!options.output_dir.empty()) {
    command += " -n " + ShellWord(name);
  }
  return command + " " + what;
}

// The inputs that are folders, and the others.
void SortInputs(const ImportOptions& options, std::vector<std::string>& folders,
                std::vector<std::string>& files) {
  for (const std::string& input : options.files) {
    (IsFolder(input) ? folders : files).push_back(input);
  }
}

// The name of the files of a folder's import: its own, as the user would
// have it from the folder ("." and ".." by the folder they lead to).
std::string FolderImportName(const std::string& folder) {
  std::string name =
      NameOf(HostPath(WithoutTrailingSeparators(folder)).filename());
  if (name.empty() || name == "." || name == "..") {
    std::error_code error;
    name = NameOf(
        fs::weakly_canonical(HostPath(folder.empty() ? "." : folder), error)
            .filename());
  }
  return DefaultImportName(name);
}

}  // namespace

bool IsFolder(const std::string& input) {
  std::error_code error;
  return input != "-" && fs::is_directory(HostPath(input), error);
}

std::string DefaultImportName(const std::string& input) {
  std::string name =
      input == "-" ? std::string("IMPORT")
                   : NameOf(HostPath(input).filename());
  if (name.compare(0, 9, "calendar.") == 0 && name.size() > 9) {
    name.erase(0, 9);
  } else if (const std::size_t dot = name.find('.');
             dot != std::string::npos && dot > 0) {
    name.erase(dot);
  }
  for (char& c : name) {
    if (c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 'a' + 'A');
    } else if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                 c == '_')) {
      c = '_';
    }
  }
  return name.empty() ? std::string("IMPORT") : name;
}

InputHint FolderHint(const ImportOptions& options, const std::string& folder) {
  std::vector<std::string> folders;
  std::vector<std::string> files;
  SortInputs(options, folders, files);
  // The name given goes to the files given beside the folders, or else to
  // the one folder; several folders get a name each.
  const std::string name =
      options.name_given && folders.size() == 1 && files.empty()
          ? options.name
          : FolderImportName(folder);
  std::error_code error;
  if (fs::is_regular_file(HostPath(folder) / "calendar.all", error)) {
    return {"its calendar.all",
            Command(options, name, InFolder(folder, "calendar.all"))};
  }
  bool calendar_files = false;
  fs::directory_iterator listing(HostPath(folder), error);
  for (; !error && listing != fs::directory_iterator();
       listing.increment(error)) {
    const std::string entry = NameOf(listing->path().filename());
    std::error_code ignored;
    if (entry.compare(0, 9, "calendar.") == 0 &&
        listing->is_regular_file(ignored)) {
      calendar_files = true;
      break;
    }
  }
  return {"its files", Command(options, name,
                               InFolder(folder, calendar_files ? "calendar.*"
                                                               : "*"))};
}

std::optional<InputHint> FilesBesideFoldersHint(const ImportOptions& options) {
  std::vector<std::string> folders;
  std::vector<std::string> files;
  SortInputs(options, folders, files);
  if (folders.empty() || files.empty()) {
    return std::nullopt;
  }
  const fs::path parent =
      HostPath(WithoutTrailingSeparators(folders.front())).parent_path();
  for (const std::string& folder : folders) {
    if (HostPath(WithoutTrailingSeparators(folder)).parent_path() != parent) {
      return std::nullopt;
    }
  }
  for (const std::string& file : files) {
    const fs::path path = HostPath(file);
    if (path.parent_path() != parent ||
        NameOf(path.filename()).compare(0, 9, "calendar.") != 0) {
      return std::nullopt;
    }
  }
  const std::string folder = NameOf(parent);
  const std::string name =
      options.name_given ? options.name : FolderImportName(folder);
  return InputHint{"the files beside the folders",
                   Command(options, name, InFolder(folder, "calendar.*"))};
}

}  // namespace orvo
