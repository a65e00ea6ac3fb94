#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "ical/ical_module.h"

namespace orvo {

namespace {

constexpr char kModuleName[] = "orvo-ical.so";

// The folder of the running program, links resolved; empty where the
// system does not say.
std::string ProgramFolder() {
  char path[PATH_MAX];
  ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) {
    return {};
  }
  path[length] = '\0';
  std::string program(path);
  std::size_t slash = program.rfind('/');
  return slash == std::string::npos ? std::string() : program.substr(0, slash);
}

}  // namespace

ReadICalendarFunction LoadICalendarReader(std::string& error) {
  static ReadICalendarFunction loaded = nullptr;
  static std::string failure;
  static bool tried = false;
  if (tried) {
    error = failure;
    return loaded;
  }
  tried = true;
  std::string folder = ProgramFolder();
  std::vector<std::string> candidates;
  if (!folder.empty()) {
    candidates.push_back(folder + "/" + kModuleName);
    candidates.push_back(folder + "/../lib/orvo/" + kModuleName);
  }
  for (const std::string& candidate : candidates) {
    if (access(candidate.c_str(), F_OK) != 0) {
      continue;
    }
    void* module = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
      const char* reason = dlerror();
      failure = "cannot load " + candidate + ": " +
                (reason != nullptr ? reason : "unknown reason");
      error = failure;
      return nullptr;
    }
    auto stamp = reinterpret_cast<const char* (*)()>(
        dlsym(module, "orvo_ical_module_stamp"));
    auto read = reinterpret_cast<ReadICalendarFunction>(
        dlsym(module, "orvo_read_icalendar"));
    if (stamp == nullptr || read == nullptr ||
        std::strcmp(stamp(), ORVO_ICAL_MODULE_STAMP) != 0) {
      dlclose(module);
      failure = candidate + " is not the iCalendar module of this orvo-import";
      error = failure;
      return nullptr;
    }
    loaded = read;
    return loaded;
  }
  failure =
      "reading iCalendar files needs orvo's iCalendar module (orvo-ical.so, "
      "in Debian the package orvo-ical), which is not installed";
  error = failure;
  return nullptr;
}

}  // namespace orvo
