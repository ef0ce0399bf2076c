// Speed of reading a session log: the index (MB/s), cutting and parsing (sessions/s and
// MB/s), the whole load through the read-ahead window, and the memory a loaded session
// keeps.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "log/log_follow.h"
#include "log/session_cutter.h"
#include "log/session_index.h"
#include "log/session_loader.h"
#include "log/session_parser.h"
#include "log_generator.h"
#include "platform/exceptions.h"
#include "platform/file_stream.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif
#ifndef _WIN32
#include <sys/resource.h>
#endif

namespace {

using namespace karvex;

constexpr std::uint64_t LogBytes = 64ull << 20;

const std::string& generatedLog(bool crlf) {
  static std::string logs[2];
  std::string& log = logs[crlf ? 1 : 0];
  if (log.empty()) {
    std::ostringstream out;
    GeneratorOptions options;
    options.crlf = crlf;
    generateLog(out, LogBytes, options);
    log = std::move(out).str();
  }
  return log;
}

// The generated log as a file, for the benchmarks that read through the file stream;
// KARVEX_BENCH_LOG names a log of one's own instead (a large one from karvex-genlog).
const std::string& generatedFile() {
  static const std::string path = []() -> std::string {
    if (const char* own = std::getenv("KARVEX_BENCH_LOG"); own != nullptr && *own != '\0')
      return own;
    const auto p = std::filesystem::temp_directory_path() / "karvex_bench_log.log";
    std::ofstream(p, std::ios::binary) << generatedLog(true);
    return p.string();
  }();
  return path;
}

SessionOffsets indexOf(const std::string& log) {
  SessionOffsets offsets;
  indexSessions(
      [&log](Offset offset, char* buffer, std::size_t count) -> std::size_t {
        if (offset >= static_cast<Offset>(log.size())) return 0;
        const std::size_t n = std::min(count, log.size() - static_cast<std::size_t>(offset));
        std::memcpy(buffer, log.data() + offset, n);
        return n;
      },
      static_cast<Offset>(log.size()), offsets);
  return offsets;
}

FormatSettings benchFormat() {
  FormatSettings fs;
  fs.LongTimeFormat = "h:mm:ss";
  return fs;
}

void BM_IndexMemory(benchmark::State& state) {
  const std::string& log = generatedLog(true);
  for (auto _ : state) benchmark::DoNotOptimize(indexOf(log));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * log.size()));
}
BENCHMARK(BM_IndexMemory)->Unit(benchmark::kMillisecond);

void BM_IndexFile(benchmark::State& state) {
  const std::string& path = generatedFile();
  std::int64_t bytes = 0;
  for (auto _ : state) {
    TFileStream file(path);
    SessionOffsets offsets;
    indexSessions(file, offsets);
    bytes += offsets.back();
    benchmark::DoNotOptimize(offsets.size());
  }
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_IndexFile)->Unit(benchmark::kMillisecond);

void cutAndParse(benchmark::State& state, bool crlf) {
  const std::string& log = generatedLog(crlf);
  const SessionOffsets offsets = indexOf(log);
  const std::size_t n = sessionCount(offsets);
  const FormatSettings fs = benchFormat();
  std::vector<std::string_view> lines;
  std::vector<const char*> candidates;
  RecordArena arena;
  std::size_t errors = 0;
  for (auto _ : state) {
    arena.clear();
    for (std::size_t k = 0; k < n; ++k) {
      const std::string_view bytes(log.data() + offsets[k],
                                   static_cast<std::size_t>(offsets[k + 1] - offsets[k]));
      TRec rec;
      rec.Failed = cutSession(bytes, lines, &candidates).failed;
      try {
        ParseSession(lines, rec, fs, arena, &candidates);
      } catch (const EConvertError&) {
        ++errors;
      }
      benchmark::DoNotOptimize(rec);
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * n));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          (offsets.back() - offsets.front()));
  state.counters["errors_per_pass"] =
      static_cast<double>(errors) / static_cast<double>(state.iterations());
}
void BM_CutParseCrLf(benchmark::State& state) {
  cutAndParse(state, true);
}
void BM_CutParseLf(benchmark::State& state) {
  cutAndParse(state, false);
}
BENCHMARK(BM_CutParseCrLf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CutParseLf)->Unit(benchmark::kMillisecond);

// Index and load from the file, as the viewer does, and what the loaded sessions keep.
void BM_IndexAndLoadFile(benchmark::State& state) {
  const std::string& path = generatedFile();
  const FormatSettings fs = benchFormat();
  std::size_t sessions = 0;
  double bytesPerSession = 0;
  std::int64_t bytes = 0;
  for (auto _ : state) {
#ifdef __GLIBC__
    const std::size_t before = mallinfo2().uordblks;
#endif
    TFileStream file(path);
    SessionOffsets offsets;
    indexSessions(file, offsets);
    SessionArray recs(offsets.size());
    loadSessions(file, offsets, recs, fs, {});
#ifdef __GLIBC__
    const std::size_t after = mallinfo2().uordblks;
    bytesPerSession = static_cast<double>(after - before) / static_cast<double>(offsets.size());
#endif
    sessions = sessionCount(offsets);
    bytes += offsets.back();
    benchmark::DoNotOptimize(recs.records().data());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * sessions));
  state.SetBytesProcessed(bytes);
  state.counters["sessions"] = static_cast<double>(sessions);
  // Heap in use per session after the load: the record, its offset, its transfer list.
  state.counters["heap_bytes_per_session"] = bytesPerSession;
  state.counters["sizeof_TRec"] = sizeof(TRec);
}
BENCHMARK(BM_IndexAndLoadFile)->Unit(benchmark::kMillisecond);

// The load alone, from a file already indexed, on 1, 2, 4 ... threads (0: the default).
void BM_LoadFileThreads(benchmark::State& state) {
  const std::string& path = generatedFile();
  const FormatSettings fs = benchFormat();
  TFileStream file(path);
  SessionOffsets offsets;
  indexSessions(file, offsets);
  const auto threads = static_cast<std::size_t>(state.range(0));
  for (auto _ : state) {
    SessionArray recs(offsets.size());
    benchmark::DoNotOptimize(
        loadSessions(file, offsets, recs, fs, {}, LoadWindowSize, threads).errors.size());
    state.PauseTiming();  // freeing the records is no part of the load
    recs.clear();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * sessionCount(offsets)));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          (offsets.back() - offsets.front()));
  state.counters["threads"] = static_cast<double>(threads == 0 ? defaultLoadThreads() : threads);
}
BENCHMARK(BM_LoadFileThreads)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// One step of following the log: ten sessions were appended to the indexed log since the
// last check. The index goes on from its end and only the last old session and the new
// ones are read, so the step costs those few sessions, not the log's size (compare
// BM_IndexAndLoadFile).
void BM_FollowTenAppendedSessions(benchmark::State& state) {
  const std::string& path = generatedFile();
  const FormatSettings fs = benchFormat();
  TFileStream file(path);
  SessionOffsets whole;
  indexSessions(file, whole);
  const std::size_t n = sessionCount(whole);
  // The index as it stood before the last ten sessions were written.
  const SessionOffsets before(whole.begin(), whole.end() - 10);
  SessionArray recs(before.size());
  loadSessions(file, before, recs, fs, {});
  const BlockReader read = [&file](Offset at, char* to, std::size_t count) {
    return file.ReadAt(at, to, count);
  };
  const std::string head = readLogHead(read, before.back());
  std::int64_t appended = 0;
  for (auto _ : state) {
    state.PauseTiming();
    SessionOffsets offsets = before;
    std::string ownHead = head;
    recs.resize(before.size());
    state.ResumeTiming();
    const IndexUpdate update = extendIndex(file, ownHead, offsets);
    benchmark::DoNotOptimize(
        loadSessionsFrom(file, offsets, update.firstSession, recs, fs, {}).sessions);
    appended += whole.back() - before.back();
  }
  state.SetBytesProcessed(appended);
  state.counters["log_sessions"] = static_cast<double>(n);
}
BENCHMARK(BM_FollowTenAppendedSessions)->Unit(benchmark::kMicrosecond);

// The heap a loaded session without transfers keeps: its record, its offset and its empty
// transfer list.
void BM_MemoryPerSessionWithoutTransfers(benchmark::State& state) {
  const std::string one =
      "^ 22 Dec 2026 10:00:00 Calling 2:5020/7\r\n"
      "+ 22 Dec 2026 10:00:01    Address : 2:5020/7\r\n"
      "- 22 Dec 2026 10:00:30 No answer, hanging up\r\n";
  const auto path = std::filesystem::temp_directory_path() / "karvex_bench_plain.log";
  {
    std::ofstream out(path, std::ios::binary);
    for (int i = 0; i < 200000; ++i) out << one;
  }
  const FormatSettings fs = benchFormat();
  double perSession = 0;
  for (auto _ : state) {
#ifdef __GLIBC__
    const std::size_t before = mallinfo2().uordblks;
#endif
    TFileStream file(path.string());
    SessionOffsets offsets;
    indexSessions(file, offsets);
    SessionArray recs(offsets.size());
    loadSessions(file, offsets, recs, fs, {});
#ifdef __GLIBC__
    perSession = static_cast<double>(mallinfo2().uordblks - before) /
                 static_cast<double>(sessionCount(offsets));
#endif
    benchmark::DoNotOptimize(recs.records().data());
  }
  state.counters["heap_bytes_per_session"] = perSession;
  std::filesystem::remove(path);
}
BENCHMARK(BM_MemoryPerSessionWithoutTransfers)->Unit(benchmark::kMillisecond)->Iterations(3);

// One session of a sparse file: a caret line, then zero bytes to 1 GiB. The load reads it
// in blocks and keeps a few bytes; peak_rss_mib is the process's peak, best run alone
// (--benchmark_filter=SparseSession) so that no other benchmark's log counts.
void BM_LoadSparseSession(benchmark::State& state) {
  const auto path = std::filesystem::temp_directory_path() / "karvex_bench_sparse.log";
  constexpr std::uintmax_t Size = std::uintmax_t{1} << 30;
  std::ofstream(path, std::ios::binary) << "^ 22 Dec 2026 10:00:00 Calling 2:5020/7\r\n";
  std::filesystem::resize_file(path, Size);
  const FormatSettings fs = benchFormat();
  for (auto _ : state) {
    TFileStream file(path.string());
    SessionOffsets offsets;
    indexSessions(file, offsets);
    SessionArray recs(offsets.size());
    benchmark::DoNotOptimize(loadSessions(file, offsets, recs, fs, {}).sessions);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(Size));
#ifndef _WIN32
  struct rusage usage;
  if (getrusage(RUSAGE_SELF, &usage) == 0)
    state.counters["peak_rss_mib"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
#endif
  std::filesystem::remove(path);
}
BENCHMARK(BM_LoadSparseSession)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
