// Writes event libraries for scripts/bench to time orvo on: never part of a
// build that ships, and its output is never kept.
//
//   make_library synthetic DIR LINES FILES SEED
//       LINES realistic database lines in FILES files DIR/PARTnn.ALL: kinds B
//       and S, random dates and years, texts of 20 to 120 characters, a few
//       comments and continuations.
//   make_library busy DIR LINES MATCHES SEED
//       LINES lines in DIR/BUSY.ALL, MATCHES of them for 20 July.
//   make_library sample SOURCE DIR ENTRIES SEED
//       The entry lines of the library in SOURCE, each file's lines
//       replicated and shuffled with new dates until DIR holds about ENTRIES
//       entries, under the same file names; comment lines are kept once.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int kDaysInMonth[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

constexpr const char* kWords[] = {
    "the",     "of",         "first",      "town",      "river",    "opens",
    "library", "American",   "French",     "writer",    "composer", "born",
    "treaty",  "signed",     "between",    "and",       "a",        "new",
    "bridge",  "over",       "railway",    "station",   "king",     "queen",
    "crowned", "in",         "Cathedral",  "founded",   "company",  "war",
    "ends",    "battle",     "near",       "city",      "fire",     "destroys",
    "half",    "parliament", "votes",      "for",       "women",    "suffrage",
    "painter", "physicist",  "discovers",  "element",   "launch",   "orbit",
    "Moon",    "landing",    "expedition", "reaches",   "pole",     "North",
    "South",   "university", "is",         "chartered", "by",       "charter",
};

class Lines {
 public:
  explicit Lines(std::uint32_t seed) : random_(seed) {}

  int Below(int n) {
    return std::uniform_int_distribution<int>(0, n - 1)(random_);
  }

  // A text of 20 to 120 characters, longer ones more likely (the mean is
  // about 87), made of words and ended by a full stop.
  std::string Text() {
    const int a = 20 + Below(101);
    const int b = 20 + Below(101);
    const auto length = static_cast<std::size_t>(std::max(a, b));
    std::string text;
    while (text.size() + 1 < length) {
      if (!text.empty()) {
        text += ' ';
      }
      text += kWords[Below(static_cast<int>(std::size(kWords)))];
    }
    text.resize(length - 1);
    text += '.';
    return text;
  }

  // Kind, month and day of an entry line; 20 July when forced.
  std::string Head(bool july_20) {
    const int month = july_20 ? 7 : 1 + Below(12);
    const int day = july_20 ? 20 : 1 + Below(kDaysInMonth[month - 1]);
    char head[32];
    std::snprintf(head, sizeof head, "%c%02d%02d", Below(3) == 0 ? 'B' : 'S',
                  month, day);
    return head;
  }

  std::string Year() {
    if (Below(20) == 0) {
      return "    ";
    }
    char year[16];
    std::snprintf(year, sizeof year, "%04d", 1 + Below(2025));
    return year;
  }

  std::string Line(bool july_20) {
    const int roll = Below(100);
    if (roll == 0) {
      return "*  " + Text() + "\n";
    }
    const char marker = roll == 1 ? 'C' : roll == 2 ? '5' : ' ';
    return Head(july_20) + Year() + marker + Text() + "\n";
  }

  std::mt19937& random() { return random_; }

 private:
  std::mt19937 random_;
};

long Number(const char* text) { return std::strtol(text, nullptr, 10); }

bool WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

int Synthetic(const std::filesystem::path& dir, long lines, long files,
              std::uint32_t seed) {
  Lines make(seed);
  for (long f = 0; f < files; ++f) {
    const long count = lines / files + (f < lines % files ? 1 : 0);
    std::string bytes;
    for (long i = 0; i < count; ++i) {
      bytes += make.Line(false);
    }
    char name[32];
    std::snprintf(name, sizeof name, "PART%02ld.ALL", f + 1);
    if (!WriteFile(dir / name, bytes)) {
      return 1;
    }
  }
  return 0;
}

int Busy(const std::filesystem::path& dir, long lines, long matches,
         std::uint32_t seed) {
  Lines make(seed);
  std::vector<bool> matching(static_cast<std::size_t>(lines), false);
  std::fill_n(matching.begin(), std::min(matches, lines), true);
  std::shuffle(matching.begin(), matching.end(), make.random());
  std::string bytes;
  for (const bool m : matching) {
    std::string line;
    do {
      line = make.Line(m);
      // Matching lines are plain entries, so that exactly `matches` records
      // are stored; the others must not fall on 20 July by chance.
    } while (line[0] == '*' || (m && line[9] != ' ') ||
             (!m && line.compare(1, 4, "0720") == 0));
    bytes += line;
  }
  return WriteFile(dir / "BUSY.ALL", bytes) ? 0 : 1;
}

int Sample(const std::filesystem::path& source,
           const std::filesystem::path& dir, long entries, std::uint32_t seed) {
  Lines make(seed);
  struct File {
    std::string name;
    std::vector<std::string> comments;
    std::vector<std::string> entries;
  };
  std::vector<File> files;
  long total = 0;
  for (const auto& item : std::filesystem::directory_iterator(source)) {
    const std::string name = item.path().filename().string();
    if (!item.is_regular_file() || name.ends_with(".md")) {
      continue;
    }
    File file{name, {}, {}};
    std::ifstream in(item.path(), std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
      line += '\n';
      const bool entry =
          line.size() >= 13 && (line[0] == 'B' || line[0] == 'S');
      (entry ? file.entries : file.comments).push_back(line);
    }
    total += static_cast<long>(file.entries.size());
    files.push_back(file);
  }
  if (total == 0) {
    return 1;
  }
  const long copies = std::max(1L, (entries + total / 2) / total);
  std::sort(files.begin(), files.end(),
            [](const File& a, const File& b) { return a.name < b.name; });
  for (const File& file : files) {
    std::string bytes;
    for (const std::string& comment : file.comments) {
      bytes += comment;
    }
    std::vector<std::string> lines;
    for (long c = 0; c < copies; ++c) {
      for (std::string line : file.entries) {
        if (c > 0) {
          // Keep the kind letter and the rest; a new month and day. A
          // continuation line would now join some other entry, which is
          // just as good for timing.
          const char kind = line[0];
          line.replace(0, 5, make.Head(false));
          line[0] = kind;
        }
        lines.push_back(line);
      }
    }
    std::shuffle(lines.begin(), lines.end(), make.random());
    for (const std::string& line : lines) {
      bytes += line;
    }
    if (!WriteFile(dir / file.name, bytes)) {
      return 1;
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view mode = argc > 1 ? argv[1] : "";
  if (mode == "synthetic" && argc == 6) {
    return Synthetic(argv[2], Number(argv[3]), Number(argv[4]),
                     static_cast<std::uint32_t>(Number(argv[5])));
  }
  if (mode == "busy" && argc == 6) {
    return Busy(argv[2], Number(argv[3]), Number(argv[4]),
                static_cast<std::uint32_t>(Number(argv[5])));
  }
  if (mode == "sample" && argc == 6) {
    return Sample(argv[2], argv[3], Number(argv[4]),
                  static_cast<std::uint32_t>(Number(argv[5])));
  }
  std::fprintf(stderr,
               "usage: make_library synthetic DIR LINES FILES SEED\n"
               "       make_library busy DIR LINES MATCHES SEED\n"
               "       make_library sample SOURCE DIR ENTRIES SEED\n");
  return 2;
}
