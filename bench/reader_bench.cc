// How fast the database reader passes over a library: the line sieve over
// bytes in memory, and SearchDatabase over a file in the page cache, each
// for a day with few matches and for one that the sieve cannot test quickly.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <span>
#include <string>

#include "events/database.h"
#include "events/line_reader.h"
#include "lls/lls.h"
#include "settings/settings.h"

namespace orvo {
namespace {

// Entry lines of random days, texts of 20 to 120 characters.
std::string MakeDatabase(std::size_t lines) {
  std::mt19937 random(7);
  constexpr unsigned kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  std::string bytes;
  for (std::size_t i = 0; i < lines; ++i) {
    const auto month = static_cast<int>(random() % 12);
    const auto day = static_cast<unsigned>(1 + random() % kDays[month]);
    char head[32];
    std::snprintf(head, sizeof head, "%c%02d%02u%04u ",
                  random() % 3 == 0 ? 'B' : 'S', month + 1, day,
                  static_cast<unsigned>(random() % 2025));
    bytes += head;
    bytes.append(20 + random() % 101, 'x');
    bytes += '\n';
  }
  return bytes;
}

void CountLine(void* context, const RawLine& /*line*/) {
  ++*static_cast<std::int64_t*>(context);
}

void BM_SieveInMemory(benchmark::State& state) {
  const std::string bytes = MakeDatabase(100000);
  const LineSieve sieve{
      SieveForField(static_cast<std::int32_t>(state.range(0))),
      SieveForField(static_cast<std::int32_t>(state.range(1)))};
  std::int64_t handed_out = 0;
  for (auto _ : state) {
    LineSiever siever(sieve, &CountLine, &handed_out);
    constexpr std::size_t kWindow = std::size_t{2} << 20;
    for (std::size_t at = 0; at < bytes.size(); at += kWindow) {
      const std::size_t n = std::min(kWindow, bytes.size() - at);
      siever.Feed(std::span<const char>(bytes.data() + at, n),
                  at + n == bytes.size());
    }
  }
  state.SetBytesProcessed(state.iterations() *
                          static_cast<std::int64_t>(bytes.size()));
  state.counters["handed_out"] = benchmark::Counter(
      static_cast<double>(handed_out), benchmark::Counter::kAvgIterations);
}
// Month and day: two-digit and one-digit fields, and day 0, where every line
// is judged one by one.
BENCHMARK(BM_SieveInMemory)
    ->Args({7, 20})
    ->Args({11, 11})
    ->Args({1, 1})
    ->Args({12, 31})
    ->Args({7, 0});

void BM_SearchDatabase(benchmark::State& state) {
  char dir[] = "/tmp/orvo-bench-XXXXXX";
  if (mkdtemp(dir) == nullptr) {
    state.SkipWithError("no temporary directory");
    return;
  }
  const std::string path = std::string(dir) + "/BENCH.ALL";
  const std::string bytes =
      MakeDatabase(static_cast<std::size_t>(state.range(0)));
  std::ofstream(path, std::ios::binary) << bytes;
  ListInit(2);
  Settings.LibBirthdays = true;
  Settings.LibEvents = true;
  Settings.Month = 7;
  Settings.Day = 20;
  for (auto _ : state) {
    state.PauseTiming();
    EventList = ListCreate(static_cast<std::int32_t>(sizeof(EventRecord)));
    state.ResumeTiming();
    SearchDatabase(path.c_str());
    state.PauseTiming();
    if (ListFirst(EventList) != 0) {
      do {
        EventRecord record;
        ListGet(EventList, &record);
        std::free(record.text);
      } while (ListNext(EventList) != 0);
    }
    ListDelete(EventList);
    EventCount = 0;
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() *
                          static_cast<std::int64_t>(bytes.size()));
  std::remove(path.c_str());
  rmdir(dir);
}
// Read in one block, and mapped in 2 MiB windows.
BENCHMARK(BM_SearchDatabase)
    ->Arg(300)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace orvo

BENCHMARK_MAIN();
