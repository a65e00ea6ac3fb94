#include "files/host_names.h"

namespace orvo {

// A POSIX name is bytes, and so is a path.
std::filesystem::path HostPath(std::string_view name) {
  return std::filesystem::path(name);
}

std::string NameOf(const std::filesystem::path& path) { return path.string(); }

}  // namespace orvo
