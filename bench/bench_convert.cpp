// Speed of the conversions the parser makes per transfer and per session, and of the
// log generator the other benchmarks read.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include "log_generator.h"
#include "platform/convert.h"
#include "platform/exceptions.h"

namespace {

using namespace karvex;

void BM_StrToInt(benchmark::State& state) {
  const std::vector<std::string> texts = {"12000", "350000", "2048", "5", "3500", "1234567"};
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(StrToInt64(texts[i]));
    i = (i + 1) % texts.size();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StrToInt);

// The error path allocates its message; it is taken once per damaged session at most.
void BM_StrToIntRejected(benchmark::State& state) {
  for (auto _ : state) {
    try {
      benchmark::DoNotOptimize(StrToInt64("12.000"));
    } catch (const EConvertError& e) {
      benchmark::DoNotOptimize(e.what());
    }
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StrToIntRejected);

void BM_StrToTime(benchmark::State& state) {
  const FormatSettings fs;
  const std::vector<std::string> texts = {"23:58:10", "00:00:30", "12:01:00", "07:45:59"};
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(StrToTime(texts[i], fs));
    i = (i + 1) % texts.size();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StrToTime);

void BM_TimeToStr(benchmark::State& state) {
  FormatSettings fs;
  fs.LongTimeFormat = state.range(0) ? "h:mm:ss ampm" : "h:mm:ss";
  double t = 0.0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(TimeToStr(t, fs));
    t += 1.0 / 86400.0;
    if (t >= 1.0) t = 0.0;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TimeToStr)->Arg(0)->Arg(1);

// Counts what is written and keeps nothing, so that only the generator is measured.
class CountingBuffer : public std::streambuf {
 public:
  std::uint64_t count = 0;

 protected:
  std::streamsize xsputn(const char*, std::streamsize n) override {
    count += static_cast<std::uint64_t>(n);
    return n;
  }
  int_type overflow(int_type c) override {
    ++count;
    return c;
  }
};

void BM_GenerateLog(benchmark::State& state) {
  GeneratorOptions options;
  options.crlf = state.range(0) != 0;
  std::uint64_t bytes = 0;
  for (auto _ : state) {
    CountingBuffer sink;
    std::ostream out(&sink);
    generateLog(out, 64ull << 20, options);
    bytes += sink.count;
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_GenerateLog)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
