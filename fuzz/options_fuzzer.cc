// Applies an arbitrary argument vector, one argument at a time, the way the
// run hands them to ApplyOption, and holds Settings against a model of the
// option grammar written here. The input is the arguments separated by NUL
// bytes (empty ones included), after one control byte.
//
// The usage and information screens end the process. An argument the model
// says ends the run is therefore applied, when the control byte asks for it,
// in a forked child whose exit status and first output are checked; the run
// stops there, as the real one does. An argument the model wrongly takes as
// harmless ends the fuzzer itself, which libFuzzer reports ("fuzz target
// exited").
//
// A library option never reaches a real directory: its directory text is
// rewritten to lie inside the empty scratch directory (separators dropped),
// which is also the working directory, so the empty text stays there too.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "driver/options.h"
#include "driver/today.h"
#include "events/database.h"
#include "fuzz/fuzz_support.h"
#include "lls/lls.h"
#include "lls/lls_testing.h"
#include "settings/settings.h"
#include "settings/settings_testing.h"

namespace orvo::fuzzing {
namespace {

struct Model {
  bool Sorting = true;
  bool ShowMoon = true, ShowDiscordian = true, ShowFrenchRepublican = true,
       ShowGoddessLunar = true, ShowGreatEmpire = true, ShowGregorian = true,
       ShowJusanotoron = true, ShowJulian = true, ShowIlluminati = true,
       ShowThelemic = false;
  bool LibEvents = true, LibBirthdays = true, LibReminders = true;
  std::int32_t Debug = 0;
  std::int32_t Day = 23, Month = 12, Year = 2026;
};

enum class Ending { kNone, kUsage, kInformation };

char Upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}

std::int32_t Number(std::string_view field) {
  std::size_t i = 0;
  while (i < field.size() && (field[i] == ' ' || field[i] == '\t')) {
    ++i;
  }
  bool negative = false;
  if (i < field.size() && (field[i] == '+' || field[i] == '-')) {
    negative = field[i++] == '-';
  }
  std::int64_t value = 0;
  for (; i < field.size() && field[i] >= '0' && field[i] <= '9'; ++i) {
    value = value * 10 + (field[i] - '0');
  }
  return static_cast<std::int32_t>(negative ? -value : value);
}

bool IsLibraryDirectoryOption(std::string_view arg) {
  return arg.size() >= 4 && Upper(arg[1]) == 'L' && Upper(arg[2]) == 'I' &&
         Upper(arg[3]) == 'B';
}

// What the argument does to the model, or which screen it ends the run with.
Ending ApplyToModel(std::string_view arg, Model& m) {
  if (arg.size() > 99 || arg.empty() ||
      (arg[0] != '/' && arg[0] != '-' && arg[0] != '+')) {
    return Ending::kUsage;
  }
  const bool on = arg[0] == '+';
  const char third = arg.size() > 2 ? Upper(arg[2]) : '\0';
  switch (arg.size() > 1 ? Upper(arg[1]) : '\0') {
    case 'C': {
      bool* const flags[] = {&m.ShowDiscordian,       &m.ShowGreatEmpire,
                             &m.ShowFrenchRepublican, &m.ShowGregorian,
                             &m.ShowIlluminati,       &m.ShowJulian,
                             &m.ShowGoddessLunar,     &m.ShowMoon,
                             &m.ShowThelemic,         &m.ShowJusanotoron};
      const char* letters = "DEFGIJLMTU";
      const char* hit = third != '\0' ? std::strchr(letters, third) : nullptr;
      if (hit != nullptr) {
        *flags[hit - letters] = on;
      } else {
        for (bool* flag : flags) {
          *flag = on;
        }
      }
      return Ending::kNone;
    }
    case 'D':
      m.Debug = on ? 1 : 0;
      return Ending::kNone;
    case 'F': {
      const std::string_view t = arg.substr(2);
      m.Day = Number(t.substr(0, 2));
      if (t.size() >= 4) {
        m.Month = Number(t.substr(2, 2));
      }
      if (t.size() >= 7) {
        m.Year = Number(t.substr(4, 7));
      }
      return Ending::kNone;
    }
    case 'I':
      return Ending::kInformation;
    case 'L':
      if (IsLibraryDirectoryOption(arg)) {
        return Ending::kNone;  // searches; no flag changes
      }
      if (third == 'B') {
        m.LibBirthdays = on;
      } else if (third == 'E') {
        m.LibEvents = on;
      } else if (third == 'R') {
        m.LibReminders = on;
      } else {
        m.LibBirthdays = m.LibEvents = m.LibReminders = on;
      }
      return Ending::kNone;
    case 'S':
      m.Sorting = on;
      return Ending::kNone;
    default:
      return Ending::kUsage;
  }
}

void CheckSettings(const Model& m) {
  const SettingsRecord& s = Settings;
  Check(s.Sorting == m.Sorting, "Sorting");
  Check(s.ShowMoon == m.ShowMoon && s.ShowDiscordian == m.ShowDiscordian &&
            s.ShowFrenchRepublican == m.ShowFrenchRepublican &&
            s.ShowGoddessLunar == m.ShowGoddessLunar &&
            s.ShowGreatEmpire == m.ShowGreatEmpire &&
            s.ShowGregorian == m.ShowGregorian &&
            s.ShowJusanotoron == m.ShowJusanotoron &&
            s.ShowJulian == m.ShowJulian &&
            s.ShowIlluminati == m.ShowIlluminati &&
            s.ShowThelemic == m.ShowThelemic,
        "calendar flags");
  Check(s.LibEvents == m.LibEvents && s.LibBirthdays == m.LibBirthdays &&
            s.LibReminders == m.LibReminders,
        "library flags");
  Check(s.Debug == m.Debug, "Debug");
  Check(s.Day == m.Day && s.Month == m.Month && s.Year == m.Year, "date");
}

// The status the screen ended the child with, handed over before any other
// exit-time routine (libFuzzer's among them) runs.
void ExitWithStatus(int status, void*) {
  std::fflush(stdout);
  _exit(status);
}

void CheckScreenInChild(const std::string& arg, Ending ending) {
  int fds[2];
  Check(pipe(fds) == 0, "pipe");
  std::fflush(stdout);
  std::fflush(stderr);
  const pid_t pid = fork();
  Check(pid >= 0, "fork");
  if (pid == 0) {
    close(fds[0]);
    dup2(fds[1], STDOUT_FILENO);
    on_exit(ExitWithStatus, nullptr);
    ApplyOption(arg.c_str());
    _exit(99);  // the screen did not end the run
  }
  close(fds[1]);
  std::string out;
  char chunk[4096];
  for (ssize_t n; (n = read(fds[0], chunk, sizeof chunk)) > 0;) {
    out.append(chunk, static_cast<std::size_t>(n));
  }
  close(fds[0]);
  int status = 0;
  Check(waitpid(pid, &status, 0) == pid, "waitpid");
  Check(WIFEXITED(status) && WEXITSTATUS(status) == 0,
        "a screen must end the run with status 0");
  const char* start =
      ending == Ending::kUsage ? "\nUsage:\n" : "\nCompiled on ";
  Check(out.rfind(start, 0) == 0, "the wrong screen");
}

}  // namespace
}  // namespace orvo::fuzzing

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Relative library paths, the empty one included, stay in the scratch
  // directory.
  if (chdir(orvo::fuzzing::ScratchDirectory().c_str()) != 0) {
    orvo::fuzzing::Fail("chdir");
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  using namespace orvo;
  using namespace orvo::fuzzing;
  if (size == 0) {
    return 0;
  }
  // A fork costs far more than a run, so one input in eight tries it.
  const bool try_screens = (data[0] & 7) == 7;
  const std::string_view rest(reinterpret_cast<const char*>(data) + 1,
                              size - 1);
  std::vector<std::string> arguments;
  for (std::size_t at = 0; at <= rest.size() && arguments.size() < 32;) {
    const std::size_t nul = std::min(rest.find('\0', at), rest.size());
    arguments.emplace_back(rest.substr(at, nul - at));
    at = nul + 1;
  }

  ResetSettingsForTesting();
  ResetListsForTesting();
  ListInit(2);
  EventList = ListCreate(static_cast<std::int32_t>(sizeof(EventRecord)));
  Model model;
  // The model's "today" stands in for the clock's.
  TodayNoLongerWanted();
  Settings.Day = model.Day;
  Settings.Month = model.Month;
  Settings.Year = model.Year;

  for (std::string arg : arguments) {
    if (arg.size() <= 99 && arg.size() >= 2 &&
        (arg[0] == '/' || arg[0] == '-' || arg[0] == '+') &&
        IsLibraryDirectoryOption(arg)) {
      std::string directory = ScratchDirectory() + "/";
      for (std::size_t i = 5; i < arg.size(); ++i) {
        if (arg[i] != '/') {
          directory += arg[i];
        }
      }
      arg = arg.substr(0, std::min<std::size_t>(arg.size(), 5)) +
            (arg.size() > 5 ? directory : std::string());
    }
    const Ending ending = ApplyToModel(arg, model);
    if (ending != Ending::kNone) {
      if (try_screens) {
        CheckScreenInChild(arg, ending);
      }
      break;
    }
    ApplyOption(arg.c_str());
    CheckSettings(model);
    Check(EventCount == 0, "an empty library stored something");
  }

  FreeStoredTexts();
  ResetListsForTesting();
  return 0;
}
