// How SortEvents and PrintEventGroup grow with the number of the day's
// events, and what wrapping one text costs. Run with stdout sent to /dev/null;
// the printed report is noise.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "events/database.h"
#include "events/report.h"
#include "lls/lls.h"
#include "settings/settings.h"

namespace orvo {
namespace {

constexpr std::int32_t kRecordSize =
    static_cast<std::int32_t>(sizeof(EventRecord));

// Records of a busy day: years over two millennia with some repeats and
// some without a year, texts of a few words from a small vocabulary so that
// equal years often fall back on the text.
std::vector<EventRecord> MakeRecords(std::int64_t count) {
  std::mt19937 random(42);
  const char* const kWords[] = {"river", "Bridge", "town",    "library",
                                "opens", "mayor",  "reads",   "first",
                                "Zoo",   "aloud",  "airport", "chapter"};
  std::vector<EventRecord> records;
  for (std::int64_t i = 0; i < count; ++i) {
    std::string text;
    const auto words = static_cast<unsigned>(3 + random() % 20);
    for (unsigned w = 0; w < words; ++w) {
      text += kWords[random() % std::size(kWords)];
      text += w + 1 < words ? ' ' : '\n';
    }
    char* copy = static_cast<char*>(std::malloc(text.size() + 1));
    std::memcpy(copy, text.c_str(), text.size() + 1);
    const std::int32_t year =
        random() % 10 == 0 ? 0 : static_cast<std::int32_t>(random() % 2025);
    records.push_back({year, kEventGroup, copy});
  }
  return records;
}

void FillEventList(const std::vector<EventRecord>& records) {
  EventList = ListCreate(kRecordSize);
  for (const EventRecord& record : records) {
    ListAppend(EventList, &record);
    ListLast(EventList);
  }
  EventCount = static_cast<std::int32_t>(records.size());
}

void BM_SortEvents(benchmark::State& state) {
  ListInit(2);
  const std::vector<EventRecord> records = MakeRecords(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    FillEventList(records);
    state.ResumeTiming();
    benchmark::DoNotOptimize(SortEvents());
    state.PauseTiming();
    ListDelete(EventList);
    state.ResumeTiming();
  }
  for (const EventRecord& record : records) {
    std::free(record.text);
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SortEvents)
    ->RangeMultiplier(4)
    ->Range(1 << 10, 1 << 18)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);

// Sorting and printing the whole report, as a run does after the search.
void BM_SortAndPrint(benchmark::State& state) {
  ListInit(2);
  for (auto _ : state) {
    state.PauseTiming();
    const std::vector<EventRecord> records = MakeRecords(state.range(0));
    FillEventList(records);
    state.ResumeTiming();
    SortEvents();
    PrintEventGroup(kBirthdayGroup);
    PrintEventGroup(kEventGroup);
    std::fflush(stdout);
    state.PauseTiming();
    for (const EventRecord& record : records) {
      std::free(record.text);
    }
    ListDelete(EventList);
    state.ResumeTiming();
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SortAndPrint)->Arg(100000)->Unit(benchmark::kMillisecond);

// Wrapping texts of one to six lines, in place, as the report does.
void BM_WrapText(benchmark::State& state) {
  const std::vector<EventRecord> records = MakeRecords(1000);
  std::vector<std::string> texts;
  for (const EventRecord& record : records) {
    texts.emplace_back(record.text);
    std::free(record.text);
  }
  std::vector<std::string> work = texts;
  std::int64_t bytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    work = texts;
    state.ResumeTiming();
    for (std::string& text : work) {
      benchmark::DoNotOptimize(WrapText(text.data(), 70));
      bytes += static_cast<std::int64_t>(text.size());
    }
  }
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_WrapText);

}  // namespace
}  // namespace orvo

BENCHMARK_MAIN();
