// The settings store on large settings files: what opening the main window (and the
// viewer, which reads its geometry at creation) costs with a settings file of some
// megabytes against a small one, and one read pass and one write of the store alone.
//
// The large files are a small program's settings behind many other values, so that
// every lookup of the program's values passes them all in a store that looks up one by
// one. The argument is the file's size in bytes (0: the program's values alone). Each
// iteration reads the file as a program's start does: changed since the last read.
//
// The settings live in a temporary folder (XDG_CONFIG_HOME); nothing of the user's is
// read or written.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QApplication>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/qt/app_errors.h"
#include "platform/registry.h"
#include "ui/Karvex_ps.h"
#include "ui/Karvex_ps2.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kKey = "\\Software\\Quillbeck\\Karvex";

fs::path& configHome() {
  static fs::path home;
  return home;
}

fs::path settingsFile() {
  return configHome() / "Quillbeck" / "Karvex.reg";
}

// Writes a settings file of about bytes bytes: other values first, then the program's.
void writeSettings(std::int64_t bytes) {
  fs::create_directories(settingsFile().parent_path());
  const fs::path log = configHome() / "a.log";
  std::ofstream(log, std::ios::binary) << "^ 21 Dec 2026 10:00:00 Calling 2:5020/1\r\n";
  std::ofstream out(settingsFile(), std::ios::binary | std::ios::trunc);
  out << "Windows Registry Editor Version 5.00\n\n"
         "[HKEY_CURRENT_USER\\Software\\Quillbeck\\Karvex]\n";
  char line[64];
  std::int64_t written = 0;
  for (int i = 0; written < bytes; ++i) {
    written += std::snprintf(line, sizeof line, "\"Other%07d\"=dword:%08x\n", i, i);
    out << line;
  }
  out << "\"LRHeight\"=dword:00000190\n\"LRWidth\"=dword:00000258\n"
      << "\"Log0\"=\"" << log.string() << "\"\n"
      << "\"left\"=dword:000000a8\n\"top\"=dword:0000009b\n"
      << "\"width\"=dword:000001f1\n\"height\"=dword:0000011d\n";
}

// A new time stamp, so that the next read finds a changed file and parses it again, as
// a program that starts does: within one process the parse is kept while the file is
// unchanged.
void touchSettings(benchmark::State& state) {
  state.PauseTiming();
  fs::last_write_time(settingsFile(),
                      fs::last_write_time(settingsFile()) + std::chrono::seconds(1));
  state.ResumeTiming();
}

void labelSize(benchmark::State& state) {
  const auto size = static_cast<std::int64_t>(fs::file_size(settingsFile()));
  state.counters["file_bytes"] = static_cast<double>(size);
  state.SetBytesProcessed(state.iterations() * size);
}

// The main window as the program entry creates it (its settings, then the load of the
// selected log), and the viewer after it.
void BM_OpenWindow(benchmark::State& state) {
  writeSettings(state.range(0));
  for (auto _ : state) {
    touchSettings(state);
    auto window = std::make_unique<karvex::TKarvex>();
    auto viewer = std::make_unique<karvex::TForm1>();
    benchmark::DoNotOptimize(window.get());
  }
  labelSize(state);
}

// What those two creations ask of the store: the sizes, the list, the viewer's values.
void BM_StoreReads(benchmark::State& state) {
  writeSettings(state.range(0));
  for (auto _ : state) {
    touchSettings(state);
    karvex::TRegistry reg;
    reg.OpenKey(kKey, true);
    benchmark::DoNotOptimize(reg.ReadInteger("LRHeight") + reg.ReadInteger("LRWidth"));
    for (int i = 0; !reg.ReadString("Log" + std::to_string(i)).empty(); ++i) {
    }
    for (const char* name : {"left", "top", "width", "height"})
      if (reg.ValueExists(name)) benchmark::DoNotOptimize(reg.ReadInteger(name));
  }
  labelSize(state);
}

// One value written, as a close writes it.
void BM_StoreWrite(benchmark::State& state) {
  writeSettings(state.range(0));
  karvex::TRegistry reg;
  reg.OpenKey(kKey, true);
  int i = 0;
  for (auto _ : state) reg.WriteInteger("LRWidth", 423 + (++i % 2));
  labelSize(state);
}

constexpr std::int64_t kMiB = 1 << 20;

BENCHMARK(BM_OpenWindow)->Arg(0)->Arg(kMiB)->Arg(5 * kMiB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoreReads)->Arg(0)->Arg(kMiB)->Arg(5 * kMiB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoreWrite)->Arg(0)->Arg(kMiB)->Arg(5 * kMiB)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  std::string dir = (fs::temp_directory_path() / "karvex-bench-settings-XXXXXX").string();
  if (::mkdtemp(dir.data()) == nullptr) return 1;
  configHome() = dir;
  ::setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
  QApplication app(argc, argv);
  karvex::setErrorReporter(
      [](const QString& text) { std::fprintf(stderr, "reported: %s\n", qPrintable(text)); });
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  fs::remove_all(dir);
  return 0;
}
