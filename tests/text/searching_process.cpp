// A process that searches a log's decoded text on several threads, as the window does, then
// ends: a search that runs to its end, one replaced while under way, and one from a later
// session on. Exits 0 when each complete search found what a plain scan finds.

#include <QCoreApplication>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "text/search_run.h"

namespace {

using namespace karvex;

struct Log {
  std::string bytes;
  SessionOffsets offsets;
};

Log makeLog() {
  Log log;
  for (std::size_t k = 0; k < 4000; ++k) {
    log.offsets.push_back(static_cast<Offset>(log.bytes.size()));
    log.bytes += "----- session\r\n";
    for (std::size_t w = 0; w < 30; ++w) log.bytes += (k * 31 + w) % 997 == 0 ? "NeeDle " : "word ";
  }
  log.offsets.push_back(static_cast<Offset>(log.bytes.size()));
  return log;
}

std::size_t plainCount(const Log& log, std::size_t first) {
  std::size_t n = 0;
  for (std::size_t k = first; k + 1 < log.offsets.size(); ++k) {
    std::string session = log.bytes.substr(log.offsets[k], log.offsets[k + 1] - log.offsets[k]);
    for (char& c : session) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    n += session.find("needle") != std::string::npos ? 1 : 0;
  }
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  const QCoreApplication app(argc, argv);
  const Log log = makeLog();
  const BlockReader read = [&log](Offset at, char* buffer, std::size_t count) -> std::size_t {
    const auto from = static_cast<std::size_t>(at);
    if (from >= log.bytes.size()) return 0;
    const std::size_t n = std::min(count, log.bytes.size() - from);
    std::copy_n(log.bytes.data() + from, n, buffer);
    return n;
  };
  const text::TextDecoder decoder("windows-1251");
  // A pattern: matched on the decoded text, by Qt's regular expressions on every thread.
  const auto search = std::make_shared<const text::SessionSearch>(
      text::SearchQuery{.text = "ne+dle", .regex = true, .matchCase = false}, decoder);
  const std::size_t threads = 8;
  bool right = true;
  for (const std::size_t first : {std::size_t{0}, std::size_t{1500}}) {
    auto replaced =
        std::make_unique<text::SearchRun>(search, decoder, read, log.offsets, first, threads);
    replaced.reset();
    text::SearchRun run(search, decoder, read, log.offsets, first, threads);
    run.wait();
    const auto found =
        static_cast<std::size_t>(std::count(run.matched().begin(), run.matched().end(), 1));
    const std::size_t want = plainCount(log, first);
    if (found != want || want == 0) {
      std::fprintf(stderr, "from session %zu: %zu found, %zu by a plain scan\n", first, found,
                   want);
      right = false;
    }
  }
  return right ? 0 : 1;
}
