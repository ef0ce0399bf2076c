// A background search of every session's text: the same sessions as a plain scan whatever
// the threads and the sessions' sizes, a cancel that stops it without reading the rest, a
// read error given back to the caller.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "text/search_run.h"

namespace karvex::text {
namespace {

struct Log {
  std::string bytes;
  SessionOffsets offsets;
};

// Sessions of random words, some of them holding "Needle" in some case; a few sessions are
// larger than a chunk.
Log makeLog(std::size_t sessions, unsigned seed) {
  std::mt19937 random(seed);
  // Mostly plain words; now and then a needle in some case, a near miss, or a line end.
  const std::vector<std::string> rare = {"needle ",    "NEEDLE ",  "neeDle\r\n", "needl ",
                                         "e\r\nfile ", "e\nfile ", "eedle "};
  Log log;
  for (std::size_t k = 0; k < sessions; ++k) {
    log.offsets.push_back(static_cast<Offset>(log.bytes.size()));
    std::size_t words = random() % 40;
    if (k % 97 == 13) words = 300000;  // about 1.5 MiB
    log.bytes += "----- session\r\n";
    for (std::size_t w = 0; w < words; ++w) {
      const std::size_t pick = random() % 400;
      log.bytes += pick < rare.size() ? rare[pick] : "word ";
    }
  }
  log.offsets.push_back(static_cast<Offset>(log.bytes.size()));
  return log;
}

BlockReader readerOf(const std::string& bytes) {
  return [&bytes](Offset at, char* buffer, std::size_t count) -> std::size_t {
    const auto from = static_cast<std::size_t>(at);
    if (from >= bytes.size()) return 0;
    const std::size_t n = std::min(count, bytes.size() - from);
    std::copy_n(bytes.data() + from, n, buffer);
    return n;
  };
}

std::string plainText(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (text[i] != '\r' || i + 1 == text.size() || text[i + 1] != '\n')
      out += static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
  return out;
}

TEST(SearchRunTest, FindsTheSessionsAPlainScanFindsOnAnyNumberOfThreads) {
  const Log log = makeLog(700, 7);
  const TextDecoder decoder("windows-1251");
  struct Case {
    SearchQuery query;
    std::string needle;  // what a plain scan looks for in the lowered bytes, CR LF as LF
  } cases[] = {
      {{.text = "needle", .regex = false, .matchCase = false}, "needle"},
      {{.text = "e\nf", .regex = false, .matchCase = false}, "e\nf"},
      {{.text = "NEE[d]LE", .regex = true, .matchCase = false}, "needle"},
  };
  for (const Case& c : cases) {
    std::vector<char> want;
    for (std::size_t k = 0; k + 1 < log.offsets.size(); ++k) {
      const std::string session =
          log.bytes.substr(log.offsets[k], log.offsets[k + 1] - log.offsets[k]);
      want.push_back(static_cast<char>(plainText(session).find(c.needle) != std::string::npos));
    }
    ASSERT_GT(std::count(want.begin(), want.end(), 1), 10) << c.query.text;
    ASSERT_GT(std::count(want.begin(), want.end(), 0), 10) << c.query.text;
    const auto search = std::make_shared<const SessionSearch>(c.query, decoder);
    for (const std::size_t threads : {1u, 3u, 8u}) {
      SearchRun run(search, decoder, readerOf(log.bytes), log.offsets, 0, threads);
      run.wait();
      EXPECT_TRUE(run.finished());
      EXPECT_EQ(run.searched(), want.size());
      EXPECT_EQ(run.matched(), want) << c.query.text << " on " << threads << " threads";
      // From a later session on: the same verdicts for those sessions.
      SearchRun tail(search, decoder, readerOf(log.bytes), log.offsets, 650, threads);
      tail.wait();
      EXPECT_EQ(tail.matched(), std::vector<char>(want.begin() + 650, want.end()));
    }
  }
}

TEST(SearchRunTest, ACancelledRunStopsReadingAndGivesNoResult) {
  const Log log = makeLog(3000, 11);
  const TextDecoder decoder("windows-1251");
  const auto search = std::make_shared<const SessionSearch>(
      SearchQuery{.text = "needle", .regex = false, .matchCase = false}, decoder);
  std::atomic<bool> release{false};
  std::atomic<int> reads{0};
  const BlockReader plain = readerOf(log.bytes);
  // Each read waits until the test has cancelled the run: no thread gets past its first.
  const BlockReader held = [&](Offset at, char* buffer, std::size_t count) {
    ++reads;
    while (!release) std::this_thread::yield();
    return plain(at, buffer, count);
  };
  const std::size_t threads = 4;
  SearchRun run(search, decoder, held, log.offsets, 0, threads);
  while (reads.load() == 0) std::this_thread::yield();
  run.cancel();
  release = true;
  run.wait();
  EXPECT_TRUE(run.finished());
  EXPECT_TRUE(run.cancelled());
  EXPECT_TRUE(run.matched().empty());
  EXPECT_LE(reads.load(), static_cast<int>(threads));
  EXPECT_LT(run.searched(), sessionCount(log.offsets));
}

TEST(SearchRunTest, AReadErrorEndsTheRunAndIsGivenBack) {
  const Log log = makeLog(400, 3);
  const TextDecoder decoder("windows-1251");
  const auto search = std::make_shared<const SessionSearch>(
      SearchQuery{.text = "needle", .regex = false, .matchCase = false}, decoder);
  const BlockReader plain = readerOf(log.bytes);
  const Offset bad = log.offsets[200];
  const BlockReader failing = [&](Offset at, char* buffer, std::size_t count) {
    if (at <= bad && bad < at + static_cast<Offset>(count))
      throw std::runtime_error("the disk said no");
    return plain(at, buffer, count);
  };
  SearchRun run(search, decoder, failing, log.offsets, 0, 3);
  run.wait();
  EXPECT_TRUE(run.finished());
  EXPECT_THROW(static_cast<void>(run.matched()), std::runtime_error);
}

// A run destroyed while its threads search stops them and waits for them.
TEST(SearchRunTest, ARunDestroyedUnderWayEndsItsThreads) {
  const Log log = makeLog(3000, 5);
  const TextDecoder decoder("windows-1251");
  const auto search = std::make_shared<const SessionSearch>(
      SearchQuery{.text = "ne+dle", .regex = true, .matchCase = false}, decoder);
  for (int i = 0; i < 5; ++i) {
    auto run = std::make_unique<SearchRun>(search, decoder, readerOf(log.bytes), log.offsets);
    run.reset();
  }
  SUCCEED();
}

}  // namespace
}  // namespace karvex::text
