// The window's search of the sessions' text (SearchRun): a literal in any case and in the
// case given, on the bytes, and a pattern with a literal part, in its case and in any, on one
// thread and on all of a load's, in bytes of log a second. By default on a generated log held
// in memory, so the figures are the search's own, without the kernel's copy of the file;
// KARVEX_BENCH_LOG names a log file to search instead, read through the file stream as the
// window reads it (its index is made once, outside the timing).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "log/session_index.h"
#include "log/session_loader.h"
#include "log_generator.h"
#include "platform/file_stream.h"
#include "text/search_run.h"

namespace {

using namespace karvex;

struct Log {
  std::string bytes;  // empty for a file
  std::unique_ptr<TFileStream> file;
  SessionOffsets offsets;
  Offset size = 0;
  BlockReader read;
};

const Log& benchLog() {
  static const Log* log = [] {
    auto* made = new Log;
    if (const char* own = std::getenv("KARVEX_BENCH_LOG"); own != nullptr && *own != '\0') {
      made->file = std::make_unique<TFileStream>(own);
      made->read = [made](Offset at, char* buffer, std::size_t count) {
        return made->file->ReadAt(at, buffer, count);
      };
      indexSessions(*made->file, made->offsets);
      made->size = made->offsets.empty() ? 0 : made->offsets.back();
      return made;
    }
    std::ostringstream out;
    generateLog(out, std::uint64_t{256} << 20, GeneratorOptions{});
    made->bytes = out.str();
    made->size = static_cast<Offset>(made->bytes.size());
    made->read = [made](Offset at, char* buffer, std::size_t count) -> std::size_t {
      const auto from = static_cast<std::size_t>(at);
      if (from >= made->bytes.size()) return 0;
      const std::size_t n = std::min(count, made->bytes.size() - from);
      std::copy_n(made->bytes.data() + from, n, buffer);
      return n;
    };
    indexSessions(made->read, made->size, made->offsets);
    return made;
  }();
  return *log;
}

void search(benchmark::State& state, const text::SearchQuery& query) {
  const Log& log = benchLog();
  const text::TextDecoder decoder("windows-1251");
  const auto search = std::make_shared<const text::SessionSearch>(query, decoder);
  const auto threads = static_cast<std::size_t>(state.range(0));
  std::size_t found = 0;
  for (auto _ : state) {
    text::SearchRun run(search, decoder, log.read, log.offsets, 0, threads);
    run.wait();
    found = static_cast<std::size_t>(std::count(run.matched().begin(), run.matched().end(), 1));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * log.size);
  state.counters["sessions"] = static_cast<double>(sessionCount(log.offsets));
  state.counters["matching"] = static_cast<double>(found);
  state.counters["threads"] = static_cast<double>(threads == 0 ? defaultLoadThreads() : threads);
}

void BM_SearchLiteralAnyCase(benchmark::State& state) {
  search(state, {.text = "report-2023-q3", .regex = false, .matchCase = false});
}
void BM_SearchLiteralMatchCase(benchmark::State& state) {
  search(state, {.text = "report-2023-q3", .regex = false, .matchCase = true});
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
BENCHMARK(BM_SearchLiteralMatchCase)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SearchPattern)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SearchPatternAnyCase)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
