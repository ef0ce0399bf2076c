// The load that reads a log once, without an index, gives what the index and a load of one
// session at a time give: the same records and errors in the same order, on any number of
// threads and whatever the blocks' size, with sessions across the blocks' borders, and it
// ends where a log cut short ends.

#include <gtest/gtest.h>

#include <algorithm>
#include <any>
#include <atomic>
#include <mutex>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "log/session_cutter.h"
#include "log/session_index.h"
#include "log/session_loader.h"
#include "log/session_parser.h"
#include "log_generator.h"
#include "pinned_format.h"
#include "platform/exceptions.h"
#include "platform/file_stream.h"
#include "record_text.h"
#include "temp_log_file.h"

namespace karvex {
namespace {

using test::describe;
using test::pinnedFormat;

enum class LogKind { Crlf, Lf, Odd, NoEnd, Large, NoMark, Empty };

// A session larger than how far a block's last session is read on, between two small ones.
std::string largeSession() {
  std::string s = "^ 22 Dec 2026 10:05:00 Calling\r\n  22 Dec 2026 10:05:01 Address : 2:5020/1\r\n";
  // Zero bytes on its lines: past the first, only what comes before each line's is kept.
  const std::string lines = std::string("  22 Dec 2026 10:05:02 Receiving 'A.PKT' (1,024b)\r\n") +
                            "  22 Dec" + '\0' + " ok\r\n";
  while (s.size() < (std::size_t{600} << 10)) s += lines;
  return s + "  22 Dec 2026 10:09:10 Session completed successfully\r\n";
}

std::string logOf(LogKind kind) {
  GeneratorOptions crlf;
  GeneratorOptions lf;
  lf.crlf = false;
  lf.emptyLines = true;
  switch (kind) {
    case LogKind::Crlf:
      return generateSessions(400, crlf);
    case LogKind::Lf:
      return generateSessions(400, lf);
    case LogKind::Odd:
      // Conversion errors, one-byte sessions side by side, a zero byte, text before the
      // first mark.
      return "head\r\n"
             "^ 22 Dec 2026 10:05:00 Calling\r\n  22 Dec 2026 1x:07:09 Hangup\r\n^^^" +
             std::string("^ 22 Dec 2026 10:08:00 Calling\r\n  22 Dec\0 2026 10:08:05 x\r\n", 58) +
             "^ 22 Dec 2026 10:06:00 Calling\r\n  22 Dec 2026 10:06:02 Receiving 'A' (1.5b)\r\n" +
             generateSessions(30, crlf).substr(3);
    case LogKind::NoEnd: {
      // The last line has no line end: the mailer is writing it.
      std::string text = generateSessions(60, lf);
      return text.substr(0, text.size() - 1) + "^ 22 Dec 2026 10:05:00 Call";
    }
    case LogKind::Large:
      return generateSessions(50, crlf) + largeSession() + generateSessions(50, crlf).substr(3);
    case LogKind::NoMark:
      return "no session here\r\n";
    case LogKind::Empty:
      return {};
  }
  return {};
}

// A file of text: reads give what it holds, fewer bytes at its end. Called on every load
// thread at once.
BlockReader readerOf(const std::string& text) {
  return [&text](Offset offset, char* buffer, std::size_t count) -> std::size_t {
    const auto at = static_cast<std::size_t>(offset);
    if (at >= text.size()) return 0;
    return text.copy(buffer, count, at);
  };
}

struct Expected {
  std::vector<std::string> records;  // described
  std::vector<std::pair<std::size_t, std::string>> errors;
};

// A record as described, its transfers (with sums) as their sizes summed by direction.
std::string describeSums(TRec rec, const TransferSums& sums) {
  rec.clearFiles();
  return describe(rec) + "|sizes " + std::to_string(sums.received) + " " +
         std::to_string(sums.sent);
}

// The reference: the index of content, each session's bytes cut and parsed on their own.
Expected loadOneByOne(const std::string& content, bool sums = false) {
  Expected e;
  SessionOffsets offsets;
  indexSessions(readerOf(content), static_cast<Offset>(content.size()), offsets, 1024);
  const FormatSettings fs = pinnedFormat();
  std::vector<std::string_view> lines;
  RecordArena arena;
  for (std::size_t k = 0; k < sessionCount(offsets); ++k) {
    const auto from = static_cast<std::size_t>(offsets[k]);
    const auto to = static_cast<std::size_t>(offsets[k + 1]);
    const std::string bytes = content.substr(from, to - from);
    TRec rec;
    rec.Failed = cutSession(bytes, lines).failed;
    try {
      ParseSession(lines, rec, fs, arena);
    } catch (const EConvertError& error) {
      e.errors.emplace_back(k, error.what());
    }
    TransferSums added;
    for (const TSRFile& f : rec.files()) (f.received() ? added.received : added.sent) += f.Size;
    e.records.push_back(sums ? describeSums(rec, added) : describe(rec));
  }
  return e;
}

struct Seen {
  Expected got;
  std::vector<std::string> faults;
  std::size_t runs = 0;
};

// Stages that check each run in both and gather what the second is handed, in order; with
// sums, the records keep no transfers and the runs carry their sizes' sums.
RunStages recordingStages(Seen& seen, std::size_t threads, std::mutex& mutex, bool sums = false) {
  RunStages stages;
  stages.keepRecords = true;
  stages.transferSums = sums;
  const auto described = [sums](const ParsedRun& run, std::size_t i) {
    if (!sums) return describe(run.records[i]);
    return i < run.sums.size() ? describeSums(run.records[i], run.sums[i]) : "no sums";
  };
  stages.prepare = [&seen, &mutex, threads, described](std::size_t worker, const ParsedRun& run,
                                                       std::any& product) {
    std::vector<std::string>& texts = product.emplace<std::vector<std::string>>();
    for (std::size_t i = 0; i < run.records.size(); ++i) texts.push_back(described(run, i));
    const bool errorsInRun =
        std::all_of(run.errors.begin(), run.errors.end(),
                    [&](const SessionError& e) { return e.index < run.records.size(); });
    if (worker >= threads || run.first != 0 || !errorsInRun) {
      const std::lock_guard lock(mutex);
      seen.faults.push_back("prepare of a run: worker, first or errors");
    }
  };
  stages.take = [&seen, described](const ParsedRun& run, std::any& product) {
    const auto& texts = std::any_cast<std::vector<std::string>&>(product);
    if (run.first != seen.got.records.size() || run.records.size() != texts.size())
      seen.faults.push_back("take of run " + std::to_string(seen.runs));
    for (std::size_t i = 0; i < run.records.size(); ++i)
      if (described(run, i) != texts[i])
        seen.faults.push_back("a record changed between the stages");
    seen.got.records.insert(seen.got.records.end(), texts.begin(), texts.end());
    for (const SessionError& e : run.errors) seen.got.errors.emplace_back(e.index, e.message);
    ++seen.runs;
  };
  return stages;
}

// log, block size, threads
using OnePassCase = std::tuple<LogKind, std::size_t, std::size_t>;

class OnePassLoadTest : public testing::TestWithParam<OnePassCase> {};

TEST_P(OnePassLoadTest, GivesWhatTheIndexAndALoadOfOneSessionAtATimeGive) {
  const auto [kind, blockSize, threads] = GetParam();
  const std::string content = logOf(kind);
  const Expected expected = loadOneByOne(content);
  const Expected withSums = loadOneByOne(content, true);
  // Small blocks: many borders that sessions cross.
  if (kind == LogKind::Crlf && blockSize <= 4096) {
    ASSERT_GT(content.size(), 40 * blockSize);
  }

  for (const bool sums : {false, true}) {
    SCOPED_TRACE(sums ? "sums" : "transfers");
    const Expected& want = sums ? withSums : expected;
    Seen seen;
    std::mutex mutex;
    const OnePassResult result =
        streamLog(readerOf(content), static_cast<Offset>(content.size()), pinnedFormat(),
                  recordingStages(seen, threads, mutex, sums), blockSize, threads);
    EXPECT_EQ(seen.faults, std::vector<std::string>());
    EXPECT_EQ(result.sessions, expected.records.size());
    EXPECT_EQ(result.end, static_cast<Offset>(content.size()));
    EXPECT_FALSE(result.shortened);
    ASSERT_EQ(seen.got.records.size(), want.records.size());
    for (std::size_t k = 0; k < want.records.size(); ++k)
      ASSERT_EQ(seen.got.records[k], want.records[k]) << "session " << k;
    EXPECT_EQ(seen.got.errors, want.errors);
    if (sums) continue;
    // The same from a file.
    const test::TempLogFile log(content);
    TFileStream file(log.name());
    Seen fromFile;
    const OnePassResult again = streamLog(
        file, pinnedFormat(), recordingStages(fromFile, threads, mutex), blockSize, threads);
    EXPECT_EQ(again.sessions, result.sessions);
    EXPECT_EQ(fromFile.got.records, seen.got.records);
    EXPECT_EQ(fromFile.got.errors, seen.got.errors);
  }
}

// The file ends before the size it had at the start: the sessions up to the new end are
// given as a log of that length gives them, and the result says the log became shorter.
// One that grew is read to its new end, and is not shorter.
class OnePassCutTest : public testing::TestWithParam<OnePassCase> {};

TEST_P(OnePassCutTest, ALogCutShortOrGrownEndsWhereItEndsNow) {
  const auto [kind, blockSize, threads] = GetParam();
  const std::string full = logOf(kind);
  for (const std::size_t cut : {full.size() / 3, full.size() * 4 / 5 + 1}) {
    const std::string now = full.substr(0, cut);
    const Expected expected = loadOneByOne(now);
    for (const bool grown : {false, true}) {
      SCOPED_TRACE((grown ? "grown to " : "cut at ") + std::to_string(cut));
      Seen seen;
      std::mutex mutex;
      const std::string& read = grown ? full : now;
      const Offset sizeAtStart = static_cast<Offset>(grown ? now.size() : full.size());
      const OnePassResult result =
          streamLog(readerOf(read), sizeAtStart, pinnedFormat(),
                    recordingStages(seen, threads, mutex), blockSize, threads);
      const Expected want = grown ? loadOneByOne(full) : expected;
      EXPECT_EQ(result.shortened, !grown);
      EXPECT_EQ(result.end, static_cast<Offset>(read.size()));
      EXPECT_EQ(result.sessions, want.records.size());
      EXPECT_EQ(seen.got.records, want.records);
      EXPECT_EQ(seen.got.errors, want.errors);
    }
  }
}

std::string onePassCaseName(const testing::TestParamInfo<OnePassCase>& info) {
  const char* kinds[] = {"crlf", "lf", "odd", "noend", "large", "nomark", "empty"};
  const auto& [kind, blockSize, threads] = info.param;
  return std::string(kinds[static_cast<int>(kind)]) + "_block" + std::to_string(blockSize) +
         "_threads" + std::to_string(threads);
}

INSTANTIATE_TEST_SUITE_P(
    Logs, OnePassLoadTest,
    testing::Combine(testing::Values(LogKind::Crlf, LogKind::Lf, LogKind::Odd, LogKind::NoEnd,
                                     LogKind::Large, LogKind::NoMark, LogKind::Empty),
                     // Blocks shorter than a session, of a few sessions, and the default.
                     testing::Values(std::size_t{200}, std::size_t{4096}, OnePassBlockSize),
                     testing::Values(std::size_t{1}, std::size_t{3}, std::size_t{8})),
    onePassCaseName);

INSTANTIATE_TEST_SUITE_P(
    Logs, OnePassCutTest,
    testing::Combine(testing::Values(LogKind::Crlf, LogKind::Odd, LogKind::NoEnd, LogKind::Large),
                     testing::Values(std::size_t{200}, std::size_t{4096}, OnePassBlockSize),
                     testing::Values(std::size_t{1}, std::size_t{3}, std::size_t{8})),
    onePassCaseName);

// A read that fails, or a first stage that does, ends the load with its error after the
// runs of the blocks before it were taken, in order, and none after.
TEST(OnePassLoadFailures, AFailingReadOrStageEndsTheLoadAfterTheBlocksBeforeIt) {
  constexpr std::size_t Block = 8192;
  const std::string odd = "^ 01 Jan 2020 10:05:00 Calling\r\n";
  std::string content = logOf(LogKind::Crlf);
  // The session whose stage fails begins in block 20.
  const std::size_t oddAt = content.find('^', 20 * Block);
  content.insert(oddAt, odd);
  for (const bool inStage : {false, true}) {
    for (const std::size_t threads : {std::size_t{1}, std::size_t{4}}) {
      SCOPED_TRACE((inStage ? "stage, threads " : "read, threads ") + std::to_string(threads));
      const BlockReader plain = readerOf(content);
      const BlockReader read = [&](Offset offset, char* buffer, std::size_t count) {
        // Block 10's own read; the read past block 9's end still works.
        if (!inStage && offset == 10 * Block && count == Block)
          throw std::runtime_error("the disk failed");
        return plain(offset, buffer, count);
      };
      std::size_t takenRuns = 0;
      RunStages stages;
      stages.prepare = [&](std::size_t, const ParsedRun& run, std::any&) {
        for (const TRec& rec : run.records)
          if (rec.Date.view() == "01 Jan 2020") throw std::runtime_error("the stage failed");
      };
      stages.take = [&](const ParsedRun&, std::any&) { ++takenRuns; };
      try {
        streamLog(read, static_cast<Offset>(content.size()), pinnedFormat(), stages, Block,
                  threads);
        ADD_FAILURE() << "no error";
      } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), inStage ? "the stage failed" : "the disk failed");
      }
      EXPECT_EQ(takenRuns, inStage ? 20u : 10u);
    }
  }
}

TEST(OnePassLoadFailures, TakesNoSelectionOrChecks) {
  const std::string content = logOf(LogKind::Odd);
  RunStages stages;
  stages.take = [](const ParsedRun&, std::any&) {};
  stages.checks = true;
  EXPECT_THROW(streamLog(readerOf(content), 10, pinnedFormat(), stages), std::invalid_argument);
}

}  // namespace
}  // namespace karvex
