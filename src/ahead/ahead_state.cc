#include "ahead/ahead_state.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "files/host_names.h"
#include "files/import_files.h"
#include "settings/settings.h"
#include "text/visible.h"

namespace orvo {
namespace {

// Says something that does not make the run fail.
void Note(const std::string& message) {
  std::fflush(stdout);
  std::fprintf(stderr, "orvo-ahead: %s\n", message.c_str());
}

// Makes the folders of path that are missing, readable by their owner
// alone: what is kept there is nobody else's business.
bool MakeFolders(const std::string& path, std::string& reason) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path folder = HostPath(path).parent_path();
  // From the root on: a drive ("C:") alone is no folder to make.
  fs::path made = folder.root_path();
  for (const fs::path& part : folder.relative_path()) {
    made /= part;
    if (fs::is_directory(made, error)) {
      continue;
    }
    if (!fs::create_directory(made, error) && error) {
      reason = error.message();
      return false;
    }
    fs::permissions(made, fs::perms::owner_all, fs::perm_options::replace,
                    error);
  }
  return true;
}

}  // namespace

LastRun ReadLastRun(const StateEnvironment& env, bool windows) {
  const std::string folder = StateFolder(env, windows);
  LastRun last;
  if (folder.empty()) {
    ReportError(windows ? "--since-last: LOCALAPPDATA is not set, so "
                          "there is no place to keep the last run"
                        : "--since-last: neither XDG_STATE_HOME nor HOME "
                          "is set, so there is no place to keep the "
                          "last run");
    return last;
  }
  last.path = folder + kStateFileName;
  std::FILE* file = std::fopen(last.path.c_str(), "rb");
  if (file == nullptr) {
    // No file, or a file where a folder on the way should be: no stamp yet,
    // and writing one says what is wrong.
    if (errno != ENOENT && errno != ENOTDIR) {
      ReportError("cannot read %s: %s", ShownName(stderr, last.path).c_str(),
                  std::strerror(errno));
    }
    return last;
  }
  // A stamp is a few bytes; more than this is damage, not a date.
  char buffer[64];
  const std::size_t n = std::fread(buffer, 1, sizeof buffer, file);
  if (std::ferror(file) != 0) {
    ReportError("cannot read %s: %s", ShownName(stderr, last.path).c_str(),
                std::strerror(errno));
  } else {
    last.stamp = std::string(buffer, n);
  }
  std::fclose(file);
  return last;
}

namespace {

// A run ended before it could remove its temporary (killed, the power
// gone) leaves it beside the stamp; the next run takes it away. orvo-ahead
// keeps no old files, so there is nothing else to judge.
void RemoveEndedRunsTemporaries(const std::string& path) {
  std::vector<std::string> kept;
  RemoveStaleTemporaries(
      NameOf(HostPath(path).parent_path()),
      [](const std::string&) { return false; }, kept, kAheadTemporaries);
}

}  // namespace

void WriteLastRun(const std::string& path, const CivilDate& today) {
  std::string reason;
  std::string temporary;
  const bool folders = MakeFolders(path, reason);
  if (folders) {
    RemoveEndedRunsTemporaries(path);
  }
  if (!folders ||
      // For its owner alone, as the folder is.
      !WriteTemporary(path, FormatStamp(today), 0600, temporary, reason,
                      kAheadTemporaries) ||
      !CommitTemporary(temporary, path, reason)) {
    DiscardTemporary(temporary);
    ReportError("cannot keep the date of this run in %s: %s",
                ShownName(stderr, path).c_str(), reason.c_str());
  }
}

Missed DaysMissed(const LastRun& last, const CivilDate& today) {
  const Missed missed = MissedSince(last.stamp, today);
  const std::string shown = ShownName(stderr, last.path);
  switch (missed.kind) {
    case Missed::Kind::kNone:
    case Missed::Kind::kDays:
    case Missed::Kind::kCut:  // the report says so
      break;
    case Missed::Kind::kDamaged:
      Note(shown + " does not hold the date of a run; it is replaced");
      break;
    case Missed::Kind::kFuture:
      Note("the last run, on " + DayHeading(*missed.last) +
           ", lies after today; the date in " + shown + " is replaced");
      break;
  }
  return missed;
}

}  // namespace orvo
