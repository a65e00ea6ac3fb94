// A temporary folder for a unit test that removes itself, whatever the test
// left in it, with a way to lay out input files in it.
#ifndef ORVO_TESTING_TEMP_DIR_H_
#define ORVO_TESTING_TEMP_DIR_H_

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace orvo::testing {

class TempDir {
 public:
  TempDir() {
    std::string name = ::testing::TempDir() + "orvo-test-XXXXXX";
    if (mkdtemp(name.data()) != nullptr) {
      path_ = name;
    }
  }
  ~TempDir() {
    // A test of an unreadable folder may have taken the rights away.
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

  // Writes bytes exactly as given (binary: no line ends translated), making
  // the folders on the way.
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

}  // namespace orvo::testing

#endif  // ORVO_TESTING_TEMP_DIR_H_
