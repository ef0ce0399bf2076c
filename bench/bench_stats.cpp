// What the sums by address and by day cost beside the load they follow: the load of a log
// alone, the same load followed by the sums (as karvex-report --by and the statistics
// window do them), and the sums alone over loaded sessions. KARVEX_BENCH_LOG names a log
// of one's own (a large one from karvex-genlog); otherwise a 64 MiB log is generated.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "log/session_index.h"
#include "log/session_loader.h"
#include "log_generator.h"
#include "platform/file_stream.h"
#include "stats/session_stats.h"

namespace {

using namespace karvex;

const std::string& logFile() {
  static const std::string path = []() -> std::string {
    if (const char* own = std::getenv("KARVEX_BENCH_LOG"); own != nullptr && *own != '\0')
      return own;
    const auto p = std::filesystem::temp_directory_path() / "karvex_bench_stats.log";
    std::ofstream out(p, std::ios::binary);
    generateLog(out, std::uint64_t{64} << 20, GeneratorOptions{});
    return p.string();
  }();
  return path;
}

FormatSettings benchFormat() {
  FormatSettings fs;
  fs.LongTimeFormat = "h:mm:ss";
  return fs;
}

struct Indexed {
  TFileStream file{logFile()};
  SessionOffsets offsets;
  Indexed() { indexSessions(file, offsets); }
};

Indexed& indexed() {
  static Indexed log;
  return log;
}

void setCounters(benchmark::State& state, const Indexed& log, std::size_t threads) {
  state.SetItemsProcessed(
      static_cast<std::int64_t>(state.iterations() * sessionCount(log.offsets)));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          (log.offsets.back() - log.offsets.front()));
  state.counters["threads"] = static_cast<double>(threads == 0 ? defaultLoadThreads() : threads);
}

// The load alone, on `threads` threads (0: the default count).
void BM_Load(benchmark::State& state) {
  Indexed& log = indexed();
  const FormatSettings fs = benchFormat();
  const auto threads = static_cast<std::size_t>(state.range(0));
  for (auto _ : state) {
    SessionArray recs(log.offsets.size());
    benchmark::DoNotOptimize(
        loadSessions(log.file, log.offsets, recs, fs, {}, LoadWindowSize, threads).sessions);
    state.PauseTiming();  // freeing the records is no part of the load
    recs.clear();
    state.ResumeTiming();
  }
  setCounters(state, log, threads);
}

// The same load, then the sums of its sessions by address and by day on as many threads.
void BM_LoadAndSum(benchmark::State& state) {
  Indexed& log = indexed();
  const FormatSettings fs = benchFormat();
  const auto threads = static_cast<std::size_t>(state.range(0));
  std::size_t groups = 0;
  for (auto _ : state) {
    SessionArray recs(log.offsets.size());
    const std::vector<SessionError> errors =
        loadSessions(log.file, log.offsets, recs, fs, {}, LoadWindowSize, threads).errors;
    const SessionStats stats =
        aggregateSessions(recs.records(), sessionCount(log.offsets), errors, nullptr, threads);
    groups = stats.byAddress().groups().size() + stats.byDate().groups().size();
    benchmark::DoNotOptimize(stats.total());
    state.PauseTiming();
    recs.clear();
    state.ResumeTiming();
  }
  setCounters(state, log, threads);
  state.counters["groups"] = static_cast<double>(groups);
}

// The sums alone over sessions already loaded: what the statistics window spends on each
// refresh.
void BM_Sum(benchmark::State& state) {
  Indexed& log = indexed();
  const auto threads = static_cast<std::size_t>(state.range(0));
  SessionArray recs(log.offsets.size());
  const std::vector<SessionError> errors =
      loadSessions(log.file, log.offsets, recs, benchFormat(), {}).errors;
  for (auto _ : state) {
    const SessionStats stats =
        aggregateSessions(recs.records(), sessionCount(log.offsets), errors, nullptr, threads);
    benchmark::DoNotOptimize(stats.total());
  }
  setCounters(state, log, threads);
}

BENCHMARK(BM_Load)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadAndSum)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Sum)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
