#include "stats/session_stats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "log/session_index.h"
#include "log/session_loader.h"
#include "log_generator.h"
#include "pinned_format.h"
#include "platform/file_stream.h"
#include "temp_log_file.h"

namespace karvex {

// Found by GoogleTest through the type's namespace.
void PrintTo(const GroupStats& s, std::ostream* os) {
  *os << "{sessions " << s.sessions << ", failed " << s.failed << ", password " << s.password
      << ", received " << s.received << ", sent " << s.sent << ", received_bytes "
      << s.receivedBytes << ", sent_bytes " << s.sentBytes << ", duration_seconds "
      << s.durationSeconds << ", errors " << s.errors << "}";
}

namespace {

using test::TempLogFile;

GroupStats G(std::uint64_t sessions, std::uint64_t failed, std::uint64_t password,
             std::uint64_t received, std::uint64_t sent, std::int64_t receivedBytes,
             std::int64_t sentBytes, std::uint64_t durationSeconds, std::uint64_t errors) {
  return {sessions,      failed,    password,        received, sent,
          receivedBytes, sentBytes, durationSeconds, errors};
}

TSRFile transfer(bool received, std::int64_t size) {
  return received ? TSRFile::received(0, size) : TSRFile::sent(0, size);
}

// Where the records of these cases keep their transfers and addresses.
RecordArena& arena() {
  static RecordArena kept;
  return kept;
}

struct RecCase {
  const char* name;
  TRec rec;
  bool error;
  GroupStats expected;
};

TRec rec(bool failed, bool password, std::uint32_t recvCount, std::uint32_t sentCount,
         std::vector<TSRFile> files, const char* duration, std::uint32_t seconds,
         bool withList = true) {
  TRec r;
  r.Failed = failed;
  r.PwdProtected = password;
  r.RecvCount = recvCount;
  r.SentCount = sentCount;
  if (withList) r.setFiles(arena().keep(files));
  if (*duration != '\0')
    r.setDuration(seconds, ':', false);
  else
    r.DurationSeconds = seconds;
  return r;
}

// What one session adds: the counts as the grid shows them, the sizes by direction
// (signed), the duration only when it is known.
TEST(SessionContributionTest, OneSessionsShare) {
  std::vector<RecCase> cases;
  cases.push_back(
      {"plain, both directions",
       rec(false, false, 2, 1, {transfer(true, 1000), transfer(false, 300), transfer(true, 2500)},
           "0:00:30", 30),
       false, G(1, 0, 0, 2, 1, 3500, 300, 30, 0)});
  cases.push_back({"failed and password-protected", rec(true, true, 0, 0, {}, "0:00:05", 5), false,
                   G(1, 1, 1, 0, 0, 0, 0, 5, 0)});
  cases.push_back(
      {"negative sizes subtract",
       rec(false, false, 1, 1, {transfer(true, -1000), transfer(false, -5)}, "0:00:01", 1), false,
       G(1, 0, 0, 1, 1, -1000, -5, 1, 0)});
  // The count was raised for the line that failed, its transfer never appended; the
  // duration is not known although DurationSeconds holds a number.
  cases.push_back({"parse ended on an error", rec(false, false, 1, 0, {}, "", 77), true,
                   G(1, 0, 0, 1, 0, 0, 0, 0, 1)});
  cases.push_back({"never parsed: no transfer list", rec(false, false, 0, 0, {}, "", 0, false),
                   false, G(1, 0, 0, 0, 0, 0, 0, 0, 0)});
  for (const RecCase& c : cases) EXPECT_EQ(sessionStats(c.rec, c.error), c.expected) << c.name;
}

std::string head(const char* date, const char* time) {
  return std::string("^ ") + date + " " + time + " Calling\r\n";
}
std::string line(const char* date, const char* time, const std::string& text) {
  return std::string("+ ") + date + " " + time + " " + text + "\r\n";
}
std::string address(const char* date, const char* time, const char* a) {
  return line(date, time, std::string("   Address : ") + a);
}
const char* const D21 = "21 Dec 2026";
const char* const D22 = "22 Dec 2026";

// Six sessions over two days and three addresses (one of them absent, one empty):
// 21 Dec comes back after 22 Dec, and 2:5020/88 after others.
const std::string Log =
    "log opened\r\n" +
    // 0: two files received, one sent, 30 s.
    head(D21, "10:00:00") + address(D21, "10:00:01", "2:5020/7") +
    line(D21, "10:00:02", "Receiving 'A' (1,000b)") + line(D21, "10:00:03", "Received 'A'") +
    line(D21, "10:00:04", "Receiving 'B' (2,500b)") + line(D21, "10:00:05", "Received 'B'") +
    line(D21, "10:00:06", "Sending 'OUT\\C' (300b)") + line(D21, "10:00:07", "Sent 'C'") +
    line(D21, "10:00:30", "Session completed successfully") +
    // 1: no address, aborted after 5 s.
    head(D21, "11:00:00") + line(D21, "11:00:05", "Session aborted") +
    // 2: password-protected; the size cannot be read, so the parse ends there.
    head(D22, "09:00:00") + address(D22, "09:00:01", "2:5020/7") +
    line(D22, "09:00:01", "Password-protected session") +
    line(D22, "09:00:02", "Receiving 'D' (4.0b)") + line(D22, "09:00:10", "Received 'D'") +
    line(D22, "09:00:11", "Session completed successfully") +
    // 3: one file sent, 3 s.
    head(D22, "10:00:00") + address(D22, "10:00:01", "2:5020/88") +
    line(D22, "10:00:01", "Sending 'X' (5b)") + line(D22, "10:00:02", "Sent 'X'") +
    line(D22, "10:00:03", "Session completed successfully") +
    // 4: 21 Dec again, across midnight: 60 s.
    head(D21, "23:59:30") + address(D21, "23:59:31", "2:5020/88") +
    line(D21, "23:59:32", "Receiving 'E' (1,048,576b)") + line(D22, "00:00:10", "Received 'E'") +
    line(D22, "00:00:30", "Session completed successfully") +
    // 5: password-protected and successful without an address: its own, empty, group.
    head(D22, "12:00:00") + line(D22, "12:00:01", "Password-protected session") +
    line(D22, "12:00:02", "Session completed successfully");

struct Loaded {
  SessionOffsets offsets;
  SessionArray sessions;
  std::vector<SessionError> errors;
};

Loaded load(const std::string& text) {
  TempLogFile log(text);
  Loaded l;
  TFileStream file(log.name());
  indexSessions(file, l.offsets);
  l.sessions.resize(l.offsets.size());
  l.errors = loadSessions(file, l.offsets, l.sessions, test::pinnedFormat(), {}).errors;
  return l;
}

void expectGroups(const StatsTable& table,
                  const std::vector<std::pair<std::string, GroupStats>>& expected) {
  ASSERT_EQ(table.groups().size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(table.groups()[i].key, expected[i].first) << "group " << i;
    EXPECT_EQ(table.groups()[i].stats, expected[i].second) << expected[i].first;
  }
}

TEST(AggregateSessionsTest, GroupsByShownAddressAndDateInOrderOfFirstAppearance) {
  const Loaded l = load(Log);
  ASSERT_EQ(sessionCount(l.offsets), 6u);
  ASSERT_EQ(l.errors.size(), 1u);
  // The index leaves one record more than there are sessions; it is no session.
  const SessionStats stats =
      aggregateSessions(l.sessions.records(), sessionCount(l.offsets), l.errors);

  expectGroups(stats.byAddress(), {{"2:5020/7", G(2, 0, 1, 3, 1, 3500, 300, 30, 1)},
                                   {"Unknown", G(1, 1, 0, 0, 0, 0, 0, 5, 0)},
                                   {"2:5020/88", G(2, 0, 0, 1, 1, 1048576, 5, 63, 0)},
                                   {"", G(1, 0, 1, 0, 0, 0, 0, 2, 0)}});
  expectGroups(stats.byDate(),
               {{D21, G(3, 1, 0, 3, 1, 1052076, 300, 95, 0)}, {D22, G(3, 0, 2, 1, 1, 0, 5, 5, 1)}});
  EXPECT_EQ(stats.total(), G(6, 1, 2, 4, 2, 1052076, 305, 100, 1));
}

TEST(AggregateSessionsTest, ErrorsCountOnlyForTheirOwnSessions) {
  const Loaded l = load(Log);
  // An error listed for a session past the count, and one for session 0.
  std::vector<SessionError> errors{{0, "x"}, {5, "y"}};
  const SessionStats stats = aggregateSessions(l.sessions.records(), 5, errors);
  EXPECT_EQ(stats.total().sessions, 5u);
  EXPECT_EQ(stats.total().errors, 1u);
  EXPECT_EQ(stats.byAddress().groups().front().stats.errors, 1u);  // 2:5020/7, session 0
}

TEST(AggregateSessionsTest, ClearStartsAgain) {
  const Loaded l = load(Log);
  SessionStats stats = aggregateSessions(l.sessions.records(), 6, l.errors);
  stats.clear();
  EXPECT_TRUE(stats.byAddress().groups().empty());
  EXPECT_TRUE(stats.byDate().groups().empty());
  EXPECT_EQ(stats.total(), GroupStats{});
  stats.add(l.sessions[3], false);
  stats.add(l.sessions[0], false);
  expectGroups(stats.byAddress(), {{"2:5020/88", G(1, 0, 0, 0, 1, 0, 5, 3, 0)},
                                   {"2:5020/7", G(1, 0, 0, 2, 1, 3500, 300, 30, 0)}});
}

TEST(StatsTableTest, ManyKeysKeepTheOrderOfTheirFirstSession) {
  // Enough keys for the table to grow several times, added again in the opposite order.
  StatsTable table;
  GroupStats one;
  one.sessions = 1;
  constexpr int Keys = 5000;
  for (int i = 0; i < Keys; ++i) table.add("node-" + std::to_string(i), one);
  for (int i = Keys - 1; i >= 0; --i) table.add("node-" + std::to_string(i), one);
  ASSERT_EQ(table.groups().size(), std::size_t{Keys});
  for (int i = 0; i < Keys; ++i) {
    EXPECT_EQ(table.groups()[static_cast<std::size_t>(i)].key, "node-" + std::to_string(i));
    EXPECT_EQ(table.groups()[static_cast<std::size_t>(i)].stats.sessions, 2u);
  }
}

void expectSameStats(const SessionStats& a, const SessionStats& b) {
  EXPECT_EQ(a.total(), b.total());
  EXPECT_TRUE(a.byAddress().groups() == b.byAddress().groups());
  EXPECT_TRUE(a.byDate().groups() == b.byDate().groups());
}

TEST(StatsTableTest, TheLastGroupTakenOutLeavesEveryOtherKeyFound) {
  // Past several growths of the table, whose slots are then laid out anew.
  StatsTable table;
  GroupStats one;
  one.sessions = 1;
  constexpr int Keys = 5000;
  for (int i = 0; i < Keys; ++i) table.add("node-" + std::to_string(i), one);
  table.remove("node-" + std::to_string(Keys - 1), one);
  ASSERT_EQ(table.groups().size(), std::size_t{Keys - 1});
  // Every other key is still found where it is, none is made a second time.
  for (int i = 0; i < Keys - 1; ++i) table.add("node-" + std::to_string(i), one);
  ASSERT_EQ(table.groups().size(), std::size_t{Keys - 1});
  for (const StatsGroup& g : table.groups()) EXPECT_EQ(g.stats.sessions, 2u) << g.key;
  // The key taken out comes back as a new last group.
  table.add("node-" + std::to_string(Keys - 1), one);
  ASSERT_EQ(table.groups().size(), std::size_t{Keys});
  EXPECT_EQ(table.groups().back().stats.sessions, 1u);
  // A group that keeps sessions stays, with the rest.
  table.remove("node-0", one);
  EXPECT_EQ(table.groups().front().key, "node-0");
  EXPECT_EQ(table.groups().front().stats.sessions, 1u);
}

TEST(AggregateSessionsTest, TheLastSessionsShareTakenOutLeavesTheSumsOfTheOthers) {
  GeneratorOptions options;
  options.seed = 11;
  const Loaded l = load(generateSessions(400, options));
  const std::size_t n = sessionCount(l.offsets);
  const auto error = [&](std::size_t k) {
    return std::any_of(l.errors.begin(), l.errors.end(),
                       [k](const SessionError& e) { return e.index == k; });
  };
  // As a growing log is summed: one session after another, the last one taken out again
  // and put back (it may have changed when it was read again).
  SessionStats stats;
  for (std::size_t k = 0; k < n; ++k) {
    const SessionShare share = sessionShare(l.sessions[k], error(k));
    stats.add(share);
    if (k % 37 != 0) continue;
    stats.remove(share);
    SCOPED_TRACE(testing::Message() << "after session " << k);
    expectSameStats(stats, aggregateSessions(l.sessions.records(), k, l.errors, nullptr, 1));
    stats.add(share);
  }
  expectSameStats(stats, aggregateSessions(l.sessions.records(), n, l.errors, nullptr, 1));
}

TEST(AggregateSessionsTest, RunsOnSeveralThreadsGiveTheSameSumsInTheSameOrder) {
  GeneratorOptions options;
  options.seed = 5;
  Loaded l = load(generateSessions(3000, options));
  const std::size_t n = sessionCount(l.offsets);
  // Errors as the load reports them, here and there, to be counted by the right run.
  for (std::size_t k = 1; k < n; k += 97) l.errors.push_back({k, "error"});
  std::sort(l.errors.begin(), l.errors.end(),
            [](const SessionError& a, const SessionError& b) { return a.index < b.index; });
  std::vector<char> everyThird(n);
  for (std::size_t k = 0; k < n; k += 3) everyThird[k] = 1;

  const SessionStats all = aggregateSessions(l.sessions.records(), n, l.errors, nullptr, 1);
  const SessionStats third = aggregateSessions(l.sessions.records(), n, l.errors, &everyThird, 1);
  ASSERT_EQ(all.total().sessions, n);
  ASSERT_EQ(third.total().sessions, (n + 2) / 3);
  ASSERT_GE(all.total().errors, 30u);
  for (const std::size_t threads : {2, 3, 8})
    for (const std::size_t minRun : {1, 7, 1000}) {
      SCOPED_TRACE(testing::Message() << threads << " threads, runs of " << minRun);
      expectSameStats(
          aggregateSessions(l.sessions.records(), n, l.errors, nullptr, threads, minRun), all);
      expectSameStats(
          aggregateSessions(l.sessions.records(), n, l.errors, &everyThird, threads, minRun),
          third);
    }
}

}  // namespace
}  // namespace karvex
