// What the tools' tests need besides the shared temporary folder: looking
// at the files and folders a run wrote.
#ifndef ORVO_FILES_FILES_TESTING_H_
#define ORVO_FILES_FILES_TESTING_H_

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <system_error>

#include "testing/temp_dir.h"

namespace orvo::files_testing {

using ::orvo::testing::TempDir;

// The whole content of a file, or "<missing>".
inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    return "<missing>";
  }
  return std::string(std::istreambuf_iterator<char>(in),
                     std::istreambuf_iterator<char>());
}

// The names in a folder.
inline std::set<std::string> Names(const std::string& folder) {
  std::set<std::string> names;
  std::error_code ignored;
  for (const auto& entry :
       std::filesystem::directory_iterator(folder, ignored)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

}  // namespace orvo::files_testing

#endif  // ORVO_FILES_FILES_TESTING_H_
