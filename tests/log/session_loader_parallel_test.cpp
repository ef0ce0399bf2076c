// The load on several threads gives what a plain one-session-at-a-time load gives: the
// same records, the same errors at the same indexes, afterSession in order, and the same
// state when an error ends the load.

#include <gtest/gtest.h>

#include <any>
#include <atomic>
#include <filesystem>
#include <mutex>
#include <new>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <tuple>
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

using test::TempLogFile;

using test::describe;
using test::pinnedFormat;

std::string withLineEnds(std::string text, bool crlf) {
  if (crlf) return text;
  std::string lf;
  for (char c : text)
    if (c != '\r') lf += c;
  return lf;
}

// Sessions the generator never writes: conversion errors of each kind, a one-byte
// session, a zero byte, and a session far larger than a small read window.
std::vector<std::string> oddSessions() {
  const std::string longName(3000, 'N');
  return {
      "^ 22 Dec 2026 10:05:00 Calling\r\n"
      "  22 Dec 2026 10:05:01 Receiving 'A' (1.5b)\r\n"
      "  22 Dec 2026 10:05:02 Received 'A'\r\n"
      "  22 Dec 2026 10:05:03 Session completed successfully\r\n",
      "^ 22 Dec 2026 10:06:00 Calling\r\n"
      "  22 Dec 2026 10:06:02 Sent 'B'\r\n"
      "  22 Dec 2026 10:06:03 Session aborted\r\n",
      "^ 22 Dec 2026 10:07:00 Calling\r\n"
      "  22 Dec 2026 1x:07:09 Hangup\r\n",
      "^",
      std::string("^ 22 Dec 2026 10:08:00 Calling\r\n  22 Dec\0 2026 10:08:05 x\r\n", 58),
      "^ 22 Dec 2026 10:09:00 Calling\r\n"
      "  22 Dec 2026 10:09:01 Sending '" +
          longName +
          "' (2,048b)\r\n"
          "  22 Dec 2026 10:09:09 Sent '" +
          longName +
          "'\r\n"
          "  22 Dec 2026 10:09:10 Session completed successfully\r\n",
  };
}

// Generated sessions with the odd ones mixed in every few sessions.
std::string mixedLog(std::size_t sessions, bool crlf) {
  GeneratorOptions options;
  options.crlf = crlf;
  const std::string generated = generateSessions(sessions, options);
  const std::vector<std::string> odd = oddSessions();
  std::string log;
  std::size_t count = 0, nextOdd = 0;
  for (std::size_t p = 0; p < generated.size();) {
    std::size_t q = generated.find('^', p + 1);
    if (q == std::string::npos) q = generated.size();
    log.append(generated, p, q - p);
    if (++count % 7 == 0) log += withLineEnds(odd[nextOdd++ % odd.size()], crlf);
    p = q;
  }
  return log;
}

enum class LogKind { Crlf, Lf, FewSessions };

std::string logOf(LogKind kind) {
  switch (kind) {
    case LogKind::Crlf:
      return mixedLog(600, true);
    case LogKind::Lf:
      return mixedLog(600, false);
    case LogKind::FewSessions:
      return "head\r\n" + oddSessions()[0] + oddSessions()[3] + oddSessions()[5];
  }
  return {};
}

struct Expected {
  SessionArray records;
  std::vector<std::pair<std::size_t, std::string>> errors;
};

// The reference: each session's bytes taken straight out of what the file holds, then
// cut and parsed on their own.
Expected loadOneByOne(const std::string& content, const SessionOffsets& offsets) {
  Expected e;
  const FormatSettings fs = pinnedFormat();
  std::vector<std::string_view> lines;
  e.records.resize(sessionCount(offsets));
  ArenaLease lease(e.records.store());
  for (std::size_t k = 0; k < sessionCount(offsets); ++k) {
    const auto from = static_cast<std::size_t>(offsets[k]);
    const auto to = std::min(static_cast<std::size_t>(offsets[k + 1]), content.size());
    const std::string bytes = from < to ? content.substr(from, to - from) : std::string();
    TRec& rec = e.records[k];
    rec.Failed = cutSession(bytes, lines).failed;
    try {
      ParseSession(lines, rec, fs, lease.arena());
    } catch (const EConvertError& error) {
      e.errors.emplace_back(k, error.what());
    }
  }
  return e;
}

// Whole records compare (TRec's operator==, which no field escapes); the texts only say
// what differs.
std::optional<std::size_t> firstDifference(const SessionArray& sessions,
                                           const SessionArray& expected, std::size_t present) {
  for (std::size_t k = 0; k < expected.size(); ++k)
    if (!(sessions[k] == (k < present ? expected[k] : TRec{}))) return k;
  return std::nullopt;
}

std::string difference(const SessionArray& sessions, const SessionArray& expected,
                       std::size_t present, std::optional<std::size_t> k) {
  if (!k) return {};
  return "session " + std::to_string(*k) + "\n  got      " + describe(sessions[*k]) +
         "\n  expected " + describe(*k < present ? expected[*k] : TRec{});
}

SessionOffsets indexOf(const std::string& fileName) {
  TFileStream file(fileName);
  SessionOffsets offsets;
  indexSessions(file, offsets);
  return offsets;
}

std::vector<std::size_t> upTo(std::size_t n) {
  std::vector<std::size_t> v(n);
  for (std::size_t k = 0; k < n; ++k) v[k] = k;
  return v;
}

// A log of the case's kind, indexed and then, if the case says so, cut short in the
// middle of a session well before its end; with what a load of one session at a time
// gives, and how many sessions start before the end that is left (they are read, none
// after them).
struct PreparedLog {
  PreparedLog(LogKind kind, bool cutShort)
      : content(logOf(kind)), log(content), offsets(indexOf(log.name())) {
    if (cutShort) {
      content.resize(content.size() * 3 / 5);
      std::filesystem::resize_file(log.path(), content.size());
    }
    expected = loadOneByOne(content, offsets);
    while (present < sessionCount(offsets) &&
           offsets[present] < static_cast<Offset>(content.size()))
      ++present;
  }

  // The errors of the sessions that are read.
  std::vector<std::pair<std::size_t, std::string>> presentErrors() const {
    std::vector<std::pair<std::size_t, std::string>> errors;
    for (const auto& e : expected.errors)
      if (e.first < present) errors.push_back(e);
    return errors;
  }

  std::string content;
  TempLogFile log;
  SessionOffsets offsets;
  Expected expected;
  std::size_t present = 0;
};

// log, file cut short after the index, read window, threads
using ParallelCase = std::tuple<LogKind, bool, std::size_t, std::size_t>;

class ParallelLoadTest : public testing::TestWithParam<ParallelCase> {};

TEST_P(ParallelLoadTest, GivesWhatALoadOfOneSessionAtATimeGives) {
  const auto [kind, cutShort, window, threads] = GetParam();
  const PreparedLog prepared(kind, cutShort);
  const SessionOffsets& offsets = prepared.offsets;
  ASSERT_GE(sessionCount(offsets), 3u);
  const Expected& expected = prepared.expected;
  const std::size_t present = prepared.present;

  SessionArray sessions(offsets.size());
  std::vector<std::size_t> visited;
  TFileStream file(prepared.log.name());
  const LoadResult result = loadSessions(
      file, offsets, sessions, pinnedFormat(), [&](std::size_t k) { visited.push_back(k); }, window,
      threads);

  EXPECT_EQ(result.shortened, cutShort);
  EXPECT_EQ(result.sessions, present);
  EXPECT_EQ(visited, upTo(present));
  const auto differs = firstDifference(sessions, expected.records, present);
  EXPECT_FALSE(differs) << difference(sessions, expected.records, present, differs);
  std::vector<std::pair<std::size_t, std::string>> got;
  for (const SessionError& e : result.errors) got.emplace_back(e.index, e.message);
  const auto wantErrors = prepared.presentErrors();
  EXPECT_EQ(got, wantErrors);
  // Every kind of conversion error is among them (the few-sessions log has one).
  EXPECT_GE(wantErrors.size(), kind == LogKind::FewSessions ? 1u : cutShort ? 5u : 10u);
}

// A streamed load hands over the same records, each with its own error, in order, and
// the memory of none of them is the caller's.
TEST_P(ParallelLoadTest, StreamedGivesTheSameRecordsAndErrors) {
  const auto [kind, cutShort, window, threads] = GetParam();
  const PreparedLog prepared(kind, cutShort);
  const SessionOffsets& offsets = prepared.offsets;
  const Expected& expected = prepared.expected;
  const std::size_t present = prepared.present;

  std::vector<std::size_t> visited;
  std::vector<std::string> differences;  // what the record points to lasts only in the sink
  std::vector<std::pair<std::size_t, std::string>> errors;
  TFileStream file(prepared.log.name());
  const LoadResult result = streamSessions(
      file, offsets, pinnedFormat(),
      [&](std::size_t k, TRec& rec, const std::string* error) {
        visited.push_back(k);
        if (k >= present || !(rec == expected.records[k]))
          differences.push_back(std::to_string(k) + ": " + describe(rec));
        if (error) errors.emplace_back(k, *error);
      },
      window, threads);

  EXPECT_EQ(result.shortened, cutShort);
  EXPECT_EQ(result.sessions, present);
  EXPECT_TRUE(result.errors.empty());
  EXPECT_EQ(visited, upTo(present));
  EXPECT_EQ(differences, std::vector<std::string>());
  const auto wantErrors = prepared.presentErrors();
  EXPECT_EQ(errors, wantErrors);
}

std::string parallelCaseName(const testing::TestParamInfo<ParallelCase>& info) {
  const char* kinds[] = {"crlf", "lf", "few"};
  const auto& [kind, cutShort, window, threads] = info.param;
  return std::string(kinds[static_cast<int>(kind)]) + (cutShort ? "_cut" : "") + "_window" +
         std::to_string(window) + "_threads" + std::to_string(threads);
}

// The first stage sees each run once, on a thread numbered below the count, with the
// records and errors a plain load gives; the second takes the runs in order, back to back,
// and with keepRecords the same records (as the first stage left them) once more.
TEST_P(ParallelLoadTest, TwoStagesSeeEveryRunOnceInOrder) {
  const auto [kind, cutShort, window, threads] = GetParam();
  const PreparedLog prepared(kind, cutShort);
  const SessionOffsets& offsets = prepared.offsets;
  const Expected& expected = prepared.expected;
  const std::size_t present = prepared.present;

  // What the records point to lasts only in the first stage: they are compared there.
  struct Checked {
    std::size_t first = 0, count = 0;
    std::vector<std::string> differences;
    std::vector<std::pair<std::size_t, std::string>> errors;
  };
  for (const bool keepRecords : {false, true}) {
    SCOPED_TRACE(keepRecords ? "records kept" : "records released");
    std::atomic<bool> workerInRange{true};
    // A copy: clang 14 cannot capture a structured binding in a lambda.
    const std::size_t threadCount = threads;
    RunStages stages;
    stages.keepRecords = keepRecords;
    stages.prepare = [&](std::size_t worker, const ParsedRun& run, std::any& product) {
      if (worker >= threadCount) workerInRange = false;
      // An earlier run's product is handed back to be reused.
      if (product.has_value() && !std::any_cast<Checked>(&product)) workerInRange = false;
      Checked& c = product.emplace<Checked>();
      c.first = run.first;
      c.count = run.records.size();
      for (std::size_t i = 0; i < run.records.size(); ++i) {
        const std::size_t k = run.first + i;
        if (k >= present || !(run.records[i] == expected.records[k]))
          c.differences.push_back(std::to_string(k) + ": " + describe(run.records[i]));
        // What the first stage writes into a record, the second sees.
        run.records[i].Failed = !run.records[i].Failed;
      }
      for (const SessionError& e : run.errors) c.errors.emplace_back(e.index, e.message);
    };
    std::size_t taken = 0;
    std::vector<std::string> differences;
    std::vector<std::pair<std::size_t, std::string>> errors;
    stages.take = [&](const ParsedRun& run, std::any& product) {
      const auto& c = std::any_cast<Checked&>(product);
      EXPECT_EQ(c.first, taken);
      EXPECT_EQ(run.first, c.first);
      if (keepRecords) {
        EXPECT_EQ(run.records.size(), c.count);
        for (std::size_t i = 0; i < run.records.size(); ++i) {
          TRec rec = run.records[i];
          rec.Failed = !rec.Failed;
          const std::size_t k = run.first + i;
          if (k >= present || !(rec == expected.records[k]))
            differences.push_back("taken " + std::to_string(k) + ": " + describe(rec));
        }
      } else {
        EXPECT_TRUE(run.records.empty());
      }
      EXPECT_EQ(run.errors.size(), c.errors.size());
      taken += c.count;
      differences.insert(differences.end(), c.differences.begin(), c.differences.end());
      errors.insert(errors.end(), c.errors.begin(), c.errors.end());
    };
    TFileStream file(prepared.log.name());
    const LoadResult result = streamRuns(file, offsets, pinnedFormat(), stages, window, threads);

    EXPECT_TRUE(workerInRange);
    EXPECT_EQ(result.shortened, cutShort);
    EXPECT_EQ(result.sessions, present);
    EXPECT_EQ(taken, present);
    EXPECT_EQ(differences, std::vector<std::string>());
    const auto wantErrors = prepared.presentErrors();
    EXPECT_EQ(errors, wantErrors);
  }
}

// A selection sees each session's bytes as the file holds them (none for a session read
// in blocks), and only the sessions it chooses are parsed; the first stage sees which, and
// the run's bytes from its first session on. Sessions known beforehand not to be wanted are
// neither read nor shown to it, and a log cut short still ends where it ends.
TEST_P(ParallelLoadTest, ASelectionParsesOnlyTheSessionsItChooses) {
  const auto [kind, cutShort, window, threads] = GetParam();
  const PreparedLog prepared(kind, cutShort);
  const SessionOffsets& offsets = prepared.offsets;
  const Expected& expected = prepared.expected;
  const std::size_t present = prepared.present;
  const std::string& content = prepared.content;
  const auto bytesOf = [&](std::size_t k) {
    const auto from = static_cast<std::size_t>(offsets[k]);
    const auto to = std::min(static_cast<std::size_t>(offsets[k + 1]), content.size());
    return content.substr(from, to - from);
  };
  std::vector<char> known(sessionCount(offsets));
  for (std::size_t k = 0; k < known.size(); ++k) known[k] = static_cast<char>(k % 4 != 2);

  for (const bool beforehand : {false, true}) {
    SCOPED_TRACE(beforehand ? "wanted known beforehand" : "select alone");
    const auto wanted = [&](std::size_t k) { return k % 3 != 1 && (!beforehand || known[k] != 0); };
    std::mutex mutex;  // the selection runs on every load thread
    std::vector<std::string> wrongBytes;
    RunStages stages;
    if (beforehand) stages.wanted = known;
    stages.select = [&](std::size_t, std::size_t k, std::string_view bytes) {
      if ((!bytes.empty() && bytes != bytesOf(k)) || (beforehand && known[k] == 0)) {
        const std::lock_guard lock(mutex);
        wrongBytes.push_back(std::to_string(k));
      }
      return k % 3 != 1;
    };
    struct Checked {
      std::size_t count = 0;
      std::vector<std::string> differences;
    };
    stages.prepare = [&](std::size_t, const ParsedRun& run, std::any& product) {
      Checked& c = product.emplace<Checked>();
      c.count = run.records.size();
      if (run.chosen.size() != run.records.size()) c.differences.push_back("chosen's size");
      if (!run.bytes.empty() &&
          run.bytes !=
              content.substr(static_cast<std::size_t>(offsets[run.first]), run.bytes.size()))
        c.differences.push_back("the bytes of the run from " + std::to_string(run.first));
      for (std::size_t i = 0; i < run.records.size() && i < run.chosen.size(); ++i) {
        const std::size_t k = run.first + i;
        if ((run.chosen[i] != 0) != wanted(k))
          c.differences.push_back("chosen " + std::to_string(k));
        const TRec& want = wanted(k) ? expected.records[k] : TRec{};
        if (!(run.records[i] == want))
          c.differences.push_back(std::to_string(k) + ": " + describe(run.records[i]));
      }
      for (const SessionError& e : run.errors)
        if (!wanted(e.index)) c.differences.push_back("an error of " + std::to_string(e.index));
    };
    std::size_t taken = 0;
    std::vector<std::string> differences;
    stages.take = [&](const ParsedRun&, std::any& product) {
      const auto& c = std::any_cast<Checked&>(product);
      taken += c.count;
      differences.insert(differences.end(), c.differences.begin(), c.differences.end());
    };
    TFileStream file(prepared.log.name());
    const LoadResult result = streamRuns(file, offsets, pinnedFormat(), stages, window, threads);

    EXPECT_EQ(result.shortened, cutShort);
    EXPECT_EQ(result.sessions, present);
    EXPECT_EQ(taken, present);
    EXPECT_EQ(wrongBytes, std::vector<std::string>());
    EXPECT_EQ(differences, std::vector<std::string>());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Loads, ParallelLoadTest,
    testing::Combine(
        testing::Values(LogKind::Crlf, LogKind::Lf, LogKind::FewSessions), testing::Bool(),
        testing::Values(std::size_t{1}, std::size_t{100}, std::size_t{4096}, LoadWindowSize),
        testing::Values(std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{8})),
    parallelCaseName);

// A second writer cuts the log while the load runs. Whenever the cut comes, the load
// reads every session that starts before the new end, and stops at the first session the
// file no longer held when it was read: every session it reads is as indexed, but for the
// one the cut passes through.
class ConcurrentCutTest : public testing::TestWithParam<std::tuple<std::size_t, std::size_t>> {};

TEST_P(ConcurrentCutTest, TheLoadEndsAtTheNewEndOrReadsItAll) {
  const auto [window, threads] = GetParam();
  const std::string content = mixedLog(3000, true);
  TempLogFile log(content);
  const SessionOffsets offsets = indexOf(log.name());
  const std::size_t n = sessionCount(offsets);
  const Expected expected = loadOneByOne(content, offsets);
  const auto cutSize = static_cast<Offset>(content.size() / 3);
  std::size_t present = 0;
  while (offsets[present] < cutSize) ++present;

  std::atomic<bool> loading{false};
  std::thread writer([&] {
    while (!loading) std::this_thread::yield();
    std::filesystem::resize_file(log.path(), static_cast<std::uintmax_t>(cutSize));
  });
  SessionArray sessions(offsets.size());
  TFileStream file(log.name());
  const LoadResult result = loadSessions(
      file, offsets, sessions, pinnedFormat(), [&](std::size_t) { loading = true; }, window,
      threads);
  loading = true;
  writer.join();

  if (!result.shortened) {
    EXPECT_EQ(result.sessions, n);
  } else {
    EXPECT_GE(result.sessions, present);
    EXPECT_LT(result.sessions, n);
  }
  for (std::size_t k = 0; k < result.sessions; ++k) {
    const bool cutThrough = offsets[k] < cutSize && offsets[k + 1] > cutSize;
    if (!cutThrough) {
      ASSERT_TRUE(sessions[k] == expected.records[k])
          << difference(sessions, expected.records, n, k);
    }
  }
  for (std::size_t k = result.sessions; k < n; ++k)
    ASSERT_TRUE(sessions[k] == TRec{}) << difference(sessions, expected.records, 0, k);
}

INSTANTIATE_TEST_SUITE_P(Loads, ConcurrentCutTest,
                         testing::Combine(testing::Values(std::size_t{100}, std::size_t{4096},
                                                          LoadWindowSize),
                                          testing::Values(std::size_t{1}, std::size_t{4})));

// Where the load stops, on how many threads, through which window.
struct StopCase {
  const char* name;
  double at;  // the failing session, as a fraction of the way through the log
  std::size_t threads;
  std::size_t window;
};

class LoadStopTest : public testing::TestWithParam<StopCase> {
 protected:
  void SetUp() override {
    log_.write(content_);
    offsets_ = indexOf(log_.name());
    n_ = sessionCount(offsets_);
    stopAt_ = std::min(n_ - 1, static_cast<std::size_t>(GetParam().at * static_cast<double>(n_)));
    expected_ = loadOneByOne(content_, offsets_).records;
  }

  // The sessions up to (not including) `parsedTo` as the reference has them, the rest as
  // the index left them.
  void expectParsedBefore(std::size_t parsedTo) const {
    const auto differs = firstDifference(sessions_, expected_, parsedTo);
    ASSERT_FALSE(differs) << difference(sessions_, expected_, parsedTo, differs);
  }

  // Text of a session larger than the largest read window.
  static constexpr std::size_t BigText = LoadWindowSize + (std::size_t{1} << 20);

  const std::string content_ = mixedLog(400, true);
  TempLogFile log_;
  SessionOffsets offsets_;
  std::size_t n_ = 0;
  std::size_t stopAt_ = 0;
  SessionArray expected_;
  SessionArray sessions_;
  std::vector<std::size_t> visited_;
};

TEST_P(LoadStopTest, AnErrorOfAfterSessionEndsTheLoad) {
  sessions_.resize(offsets_.size());
  TFileStream file(log_.name());
  EXPECT_THROW(
      {
        try {
          loadSessions(
              file, offsets_, sessions_, pinnedFormat(),
              [&](std::size_t k) {
                visited_.push_back(k);
                if (k == stopAt_) throw std::runtime_error("shown");
              },
              GetParam().window, GetParam().threads);
        } catch (const std::runtime_error& e) {
          EXPECT_STREQ(e.what(), "shown");
          throw;
        }
      },
      std::runtime_error);
  EXPECT_EQ(visited_, upTo(stopAt_ + 1));
  expectParsedBefore(stopAt_ + 1);
}

TEST_P(LoadStopTest, AnErrorOfTheStreamedSinkEndsTheLoad) {
  TFileStream file(log_.name());
  std::vector<std::size_t> differing;
  EXPECT_THROW(streamSessions(
                   file, offsets_, pinnedFormat(),
                   [&](std::size_t k, TRec& rec, const std::string*) {
                     visited_.push_back(k);
                     if (!(rec == expected_[k])) differing.push_back(k);
                     if (k == stopAt_) throw std::runtime_error("shown");
                   },
                   GetParam().window, GetParam().threads),
               std::runtime_error);
  EXPECT_EQ(visited_, upTo(stopAt_ + 1));
  EXPECT_EQ(differing, std::vector<std::size_t>());
}

// The first stage fails in the run of the stopping session: every run before it is
// taken, none from it on.
TEST_P(LoadStopTest, AnErrorOfTheFirstStageEndsTheLoadBeforeItsRun) {
  struct Checked {
    std::size_t count = 0;
    std::vector<std::size_t> differing;
  };
  std::atomic<std::size_t> failingRun{0};
  RunStages stages;
  stages.prepare = [&](std::size_t, const ParsedRun& run, std::any& product) {
    if (run.first <= stopAt_ && stopAt_ < run.first + run.records.size()) {
      failingRun = run.first;
      throw std::runtime_error("shown");
    }
    Checked& c = product.emplace<Checked>();
    c.count = run.records.size();
    for (std::size_t i = 0; i < run.records.size(); ++i)
      if (!(run.records[i] == expected_[run.first + i])) c.differing.push_back(run.first + i);
  };
  std::size_t taken = 0;
  std::vector<std::size_t> differing;
  stages.take = [&](const ParsedRun& run, std::any& product) {
    const auto& c = std::any_cast<Checked&>(product);
    EXPECT_EQ(run.first, taken);
    taken += c.count;
    differing.insert(differing.end(), c.differing.begin(), c.differing.end());
  };
  TFileStream file(log_.name());
  EXPECT_THROW(
      streamRuns(file, offsets_, pinnedFormat(), stages, GetParam().window, GetParam().threads),
      std::runtime_error);
  EXPECT_EQ(taken, failingRun.load());
  EXPECT_EQ(differing, std::vector<std::size_t>());
  if (GetParam().window == 1) {  // a run a session
    EXPECT_EQ(taken, stopAt_);
  }
}

TEST_P(LoadStopTest, AnErrorOtherThanAConversionErrorEndsTheLoad) {
  // A session larger than any run, so that it is read on its own, and whose read runs out
  // of memory: the sessions before it are delivered, none after it.
  const std::string big = "^ 22 Dec 2026 10:00:00 Calling\r\n" + std::string(BigText, 'x');
  const auto at = static_cast<std::size_t>(offsets_[stopAt_]);
  const std::string content = content_.substr(0, at) + big + content_.substr(at);
  log_.write(content);
  offsets_ = indexOf(log_.name());
  n_ = sessionCount(offsets_);
  expected_ = loadOneByOne(content, offsets_).records;
  sessions_.resize(offsets_.size());
  TFileStream file(log_.name());
  const Offset bigStart = offsets_[stopAt_];
  const Offset bigEnd = offsets_[stopAt_ + 1];
  const BlockReader outOfMemoryInBig = [&](Offset offset, char* buffer, std::size_t count) {
    if (offset >= bigStart && offset < bigEnd) throw std::bad_alloc();
    return file.ReadAt(offset, buffer, count);
  };
  EXPECT_THROW(
      loadSessions(
          outOfMemoryInBig, offsets_, sessions_, pinnedFormat(),
          [&](std::size_t k) { visited_.push_back(k); }, GetParam().window, GetParam().threads),
      std::bad_alloc);
  EXPECT_EQ(visited_, upTo(stopAt_));
  expectParsedBefore(stopAt_);
}

TEST_P(LoadStopTest, ASessionPastTheNewEndEndsTheLoad) {
  // Cut where the stopping session starts: it and all after it are gone.
  std::filesystem::resize_file(log_.path(), static_cast<std::uintmax_t>(offsets_[stopAt_]));
  sessions_.resize(offsets_.size());
  TFileStream file(log_.name());
  const LoadResult result = loadSessions(
      file, offsets_, sessions_, pinnedFormat(), [&](std::size_t k) { visited_.push_back(k); },
      GetParam().window, GetParam().threads);
  EXPECT_TRUE(result.shortened);
  EXPECT_EQ(result.sessions, stopAt_);
  EXPECT_EQ(visited_, upTo(stopAt_));
  expectParsedBefore(stopAt_);
}

INSTANTIATE_TEST_SUITE_P(
    Stops, LoadStopTest,
    testing::Values(StopCase{"first_one_thread", 0.0, 1, LoadWindowSize},
                    StopCase{"first", 0.0, 4, 100}, StopCase{"middle_one_thread", 0.5, 1, 100},
                    StopCase{"middle", 0.5, 4, LoadWindowSize},
                    StopCase{"middle_small_window", 0.5, 8, 1}, StopCase{"last", 1.0, 3, 4096}),
    [](const testing::TestParamInfo<StopCase>& c) { return std::string(c.param.name); });

}  // namespace
}  // namespace karvex
