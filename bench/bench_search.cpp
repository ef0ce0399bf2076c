// The window's search of the sessions' text (SearchRun) on a generated log held in memory:
// a literal in any case on the bytes and a pattern on the decoded text (in its case and in
// any), on one thread and on all of a load's, in bytes of log a second. The log is read from
// memory, so the figures are the search's own, without the kernel's copy of the file.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "log/session_index.h"
#include "log/session_loader.h"
#include "log_generator.h"
#include "text/search_run.h"

namespace {

using namespace karvex;

struct Log {
  std::string bytes;
  SessionOffsets offsets;
};

const Log& log256() {
  static const Log* log = [] {
    auto* made = new Log;
    std::ostringstream out;
    generateLog(out, std::uint64_t{256} << 20, GeneratorOptions{});
    made->bytes = out.str();
    const BlockReader read = [made](Offset at, char* buffer, std::size_t count) -> std::size_t {
      const auto from = static_cast<std::size_t>(at);
      if (from >= made->bytes.size()) return 0;
      const std::size_t n = std::min(count, made->bytes.size() - from);
      std::copy_n(made->bytes.data() + from, n, buffer);
      return n;
    };
    indexSessions(read, static_cast<Offset>(made->bytes.size()), made->offsets);
    return made;
  }();
  return *log;
}

void search(benchmark::State& state, const text::SearchQuery& query) {
  const Log& log = log256();
  const text::TextDecoder decoder("windows-1251");
  const auto search = std::make_shared<const text::SessionSearch>(query, decoder);
  const BlockReader read = [&log](Offset at, char* buffer, std::size_t count) -> std::size_t {
    const auto from = static_cast<std::size_t>(at);
    if (from >= log.bytes.size()) return 0;
    const std::size_t n = std::min(count, log.bytes.size() - from);
    std::copy_n(log.bytes.data() + from, n, buffer);
    return n;
  };
  const auto threads = static_cast<std::size_t>(state.range(0));
  std::size_t found = 0;
  for (auto _ : state) {
    text::SearchRun run(search, decoder, read, log.offsets, 0, threads);
    run.wait();
    found = static_cast<std::size_t>(std::count(run.matched().begin(), run.matched().end(), 1));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(log.bytes.size()));
  state.counters["sessions"] = static_cast<double>(sessionCount(log.offsets));
  state.counters["matching"] = static_cast<double>(found);
  state.counters["threads"] = static_cast<double>(threads == 0 ? defaultLoadThreads() : threads);
}

void BM_SearchLiteralAnyCase(benchmark::State& state) {
  search(state, {.text = "report-2023-q3", .regex = false, .matchCase = false});
}
void BM_SearchPattern(benchmark::State& state) {
  search(state, {.text = "Received .*report-2023-q3", .regex = true, .matchCase = true});
}
// The find window's pattern without "Match case".
void BM_SearchPatternAnyCase(benchmark::State& state) {
  search(state, {.text = "Received .*report-2023-q3", .regex = true, .matchCase = false});
}

// 0: as many threads as a load uses.
BENCHMARK(BM_SearchLiteralAnyCase)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SearchPattern)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SearchPatternAnyCase)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
