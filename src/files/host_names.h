// File names between the programs and the host's file system. Inside, a
// name is the bytes the user typed or the system gave; std::filesystem
// takes and gives them only through these two, since on Windows it would
// read the bytes of a name as Latin-1 on the way in and write UTF-8 on the
// way out.
#ifndef ORVO_FILES_HOST_NAMES_H_
#define ORVO_FILES_HOST_NAMES_H_

#include <filesystem>
#include <string>
#include <string_view>

namespace orvo {

// The path a name stands for. POSIX: the same bytes. Windows: the name
// read in the process's code page (UTF-8 for the programs, whose manifest
// asks for it); a byte that is no character there stands for U+FFFD.
std::filesystem::path HostPath(std::string_view name);

// The name of a path, as HostPath takes it back.
std::string NameOf(const std::filesystem::path& path);

}  // namespace orvo

#endif  // ORVO_FILES_HOST_NAMES_H_
