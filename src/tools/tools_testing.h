// A temporary folder for the tools' tests that removes itself, with what
// they need to lay out inputs and look at outputs.
#ifndef ORVO_TOOLS_TOOLS_TESTING_H_
#define ORVO_TOOLS_TOOLS_TESTING_H_

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <system_error>

namespace orvo::tools_testing {

class TempDir {
 public:
  TempDir() {
    std::string name = ::testing::TempDir() + "orvo-tools-XXXXXX";
    if (mkdtemp(name.data()) != nullptr) {
      path_ = name;
    }
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const {
    return path_ + "/" + name;
  }

  // Writes bytes exactly as given, making the folders on the way.
  std::string Write(const std::string& name, const std::string& bytes) const {
    const std::string file = *this / name;
    std::error_code ignored;
    std::filesystem::create_directories(
        std::filesystem::path(file).parent_path(), ignored);
    std::ofstream(file, std::ios::binary) << bytes;
    return file;
  }

 private:
  std::string path_;
};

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

}  // namespace orvo::tools_testing

#endif  // ORVO_TOOLS_TOOLS_TESTING_H_
