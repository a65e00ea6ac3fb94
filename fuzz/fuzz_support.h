// Helpers the fuzz targets share: a scratch directory that lives as long as
// the fuzzing process, and capture of what a call prints on standard output.
// One thread, as the program itself.
#ifndef ORVO_FUZZ_FUZZ_SUPPORT_H_
#define ORVO_FUZZ_FUZZ_SUPPORT_H_

#include <stdio.h>
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "events/database.h"
#include "lls/lls.h"
#include "settings/settings.h"

namespace orvo::fuzzing {

// Stops the run with a message libFuzzer shows beside the input; abort() is
// what it reports as a crash.
[[noreturn]] inline void Fail(const char* what) {
  std::fprintf(stderr, "property violated: %s\n", what);
  std::abort();
}

inline void Check(bool condition, const char* what) {
  if (!condition) {
    Fail(what);
  }
}

// Frees the text of every record of EventList, as the program does at exit.
inline void FreeStoredTexts() {
  if (ListFirst(EventList) == 0) {
    return;
  }
  do {
    EventRecord record;
    ListGet(EventList, &record);
    std::free(record.text);
  } while (ListNext(EventList) == 1);
}

// A directory made on first use (under TMPDIR, else /tmp) and removed with
// its contents when the process exits normally.
class ScratchDirectoryHolder {
 public:
  ScratchDirectoryHolder() {
    const char* base = std::getenv("TMPDIR");
    path_ = std::string(base != nullptr && *base != '\0' ? base : "/tmp") +
            "/orvo-fuzz-XXXXXX";
    if (mkdtemp(path_.data()) == nullptr) {
      Fail("cannot make a scratch directory");
    }
  }
  ~ScratchDirectoryHolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

inline const std::string& ScratchDirectory() {
  static const ScratchDirectoryHolder holder;
  return holder.path();
}

// Runs body with standard output going into a memory buffer and returns
// what it printed. The program prints through stdout only (printf, fputs,
// putchar), so swapping the stream catches all of it.
template <typename Body>
std::string CaptureStdout(Body body) {
  char* data = nullptr;
  std::size_t size = 0;
  FILE* memory = open_memstream(&data, &size);
  if (memory == nullptr) {
    Fail("open_memstream");
  }
  FILE* saved = stdout;
  stdout = memory;
  body();
  stdout = saved;
  std::fclose(memory);
  std::string out(data, size);
  std::free(data);
  return out;
}

}  // namespace orvo::fuzzing

#endif  // ORVO_FUZZ_FUZZ_SUPPORT_H_
