// bench_ui [--rotated] LOG: the main window, offscreen, loading LOG as a user's change of
// log does, from IndexSessions to the grid repainted with the last session's rows in view
// (with --rotated, LOG is read with its rotated files, as its context menu chooses). A
// compressed log or a set is copied into the cache folder ($XDG_CACHE_HOME) first.
// Prints the time and the process's peak memory before and after the load.
//
// The settings live in a temporary folder (XDG_CONFIG_HOME), so nothing of the user's is
// read or written.

#include <sys/resource.h>

#include <QApplication>
#include <QComboBox>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "log/session_index.h"
#include "platform/allocator.h"
#include "platform/qt/app_errors.h"
#include "platform/registry.h"
#include "ui/Karvex_ps.h"

namespace {

long peakKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// What the process holds now, as against its peak.
long residentKiB() {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  if (status == nullptr) return -1;
  char line[256];
  long kib = -1;
  while (std::fgets(line, sizeof line, status) != nullptr)
    if (std::sscanf(line, "VmRSS: %ld", &kib) == 1) break;
  std::fclose(status);
  return kib;
}

}  // namespace

int main(int argc, char** argv) {
  const bool rotated = argc == 3 && std::string(argv[1]) == "--rotated";
  if (argc != 2 && !rotated) {
    std::fprintf(stderr, "usage: bench_ui [--rotated] LOG\n");
    return 2;
  }
  const std::string log = argv[argc - 1];
  // As the program sets it up.
  karvex::setUpAllocator();
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir config;
  qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
  QApplication app(argc, argv);
  QApplication::setApplicationName("Karvex");
  int errors = 0;
  karvex::setErrorReporter([&](const QString& text) {
    ++errors;
    std::fprintf(stderr, "bench_ui: reported: %s\n", text.toUtf8().constData());
  });

  // The window starts on an empty list; the log is then picked as a user picks it.
  const QString empty = config.filePath("empty.log");
  {
    QFile file(empty);
    file.open(QIODevice::WriteOnly);
    file.write("no session\n");
  }
  {
    karvex::TRegistry reg;
    reg.OpenKey("\\Software\\Quillbeck\\Karvex", true);
    reg.WriteInteger("LRWidth", 800);
    reg.WriteInteger("LRHeight", 600);
    reg.WriteString("Log0", empty.toStdString());
    reg.WriteString("Log1", log);
    if (rotated) reg.WriteString("RotatedLogs", log);
  }
  auto window = std::make_unique<karvex::TKarvex>();
  window->show();
  QApplication::processEvents();
  const long before = peakKiB();

  const auto start = std::chrono::steady_clock::now();
  window->ComboBox1->setCurrentIndex(1);
  window->ComboBox1Change();
  window->List1->repaint();
  const auto end = std::chrono::steady_clock::now();

  const double seconds = std::chrono::duration<double>(end - start).count();
  std::printf(
      "sessions %zu\nload_seconds %.3f\npeak_kib_before %ld\npeak_kib_after %ld\n"
      "rss_kib_after %ld\n",
      karvex::sessionCount(window->FOffsets), seconds, before, peakKiB(), residentKiB());
  return errors == 0 ? 0 : 1;
}
