#include "import/input_names.h"

#include <gtest/gtest.h>

#include <string>

#include "files/files_testing.h"

namespace orvo {
namespace {

using files_testing::TempDir;

TEST(InputNamesTest, TheDefaultNameOfAnImport) {
  const struct {
    const char* input;
    const char* name;
  } kCases[] = {
      {"/usr/share/calendar/calendar.history", "HISTORY"},
      {"history.txt", "HISTORY"},
      {"calendar.judaic.2024", "JUDAIC_2024"},
      {"de_DE", "DE_DE"},
      {"-", "IMPORT"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(DefaultImportName(c.input), c.name);
  }
}

TEST(InputNamesTest, AFolderIsReadThroughWhatItHolds) {
  const TempDir dir;
  dir.Write("cal/calendar.all", "#include <calendar.a>\n");
  dir.Write("cal/de_AT/calendar.feiertag", "10/26\tNationalfeiertag\n");
  dir.Write("cal/misc/days.txt", "10/26\tA day\n");
  ImportOptions options;
  options.output_dir = "/home/o'neil/my days";
  options.first_year = 2027;
  options.last_year = 2036;
  options.files = {dir / "cal"};
  const std::string quoted_output = "-o '/home/o'\\''neil/my days' ";
  const InputHint all = FolderHint(options, dir / "cal");
  EXPECT_EQ(all.what, "its calendar.all");
  EXPECT_EQ(all.command, "orvo-import " + quoted_output +
                             "--years 2027-2036 -n CAL " + dir.path() +
                             "/cal/calendar.all");
  // The name given is the one folder's; several folders get their own.
  options.name = "MINE";
  options.name_given = true;
  EXPECT_NE(FolderHint(options, dir / "cal").command.find(" -n MINE "),
            std::string::npos);
  options.files = {dir / "cal/de_AT/", dir / "cal/misc"};
  EXPECT_EQ(FolderHint(options, dir / "cal/de_AT/").command,
            "orvo-import " + quoted_output + "--years 2027-2036 -n DE_AT " +
                dir.path() + "/cal/de_AT/calendar.*");
  const InputHint misc = FolderHint(options, dir / "cal/misc");
  EXPECT_EQ(misc.what, "its files");
  EXPECT_EQ(misc.command, "orvo-import " + quoted_output +
                              "--years 2027-2036 -n MISC " + dir.path() +
                              "/cal/misc/*");
  // To standard output: no name.
  options.output_dir.clear();
  options.first_year = options.last_year = 0;
  EXPECT_EQ(FolderHint(options, dir / "cal/misc").command,
            "orvo-import " + dir.path() + "/cal/misc/*");
}

TEST(InputNamesTest, TheFilesBesideTheFoldersAsAShellsStarGivesThem) {
  const TempDir dir;
  const std::string a = dir.Write("cal/calendar.a", "07/20\tMoon day\n");
  dir.Write("cal/de_AT/calendar.feiertag", "10/26\tNationalfeiertag\n");
  const std::string other = dir.Write("notes.txt", "08/01\tA day\n");
  ImportOptions options;
  options.output_dir = "lib";
  options.files = {a, dir / "cal/de_AT"};
  const std::optional<InputHint> rest = FilesBesideFoldersHint(options);
  ASSERT_TRUE(rest.has_value());
  EXPECT_EQ(rest->command,
            "orvo-import -o lib -n CAL " + dir.path() + "/cal/calendar.*");
  // A file that is no calendar file of that folder: no such command.
  options.files = {a, other, dir / "cal/de_AT"};
  EXPECT_FALSE(FilesBesideFoldersHint(options).has_value());
  options.files = {a};
  EXPECT_FALSE(FilesBesideFoldersHint(options).has_value());
}

}  // namespace
}  // namespace orvo
