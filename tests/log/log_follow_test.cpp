// Following a log as a second writer appends to it, cuts it short or replaces it: the index
// goes on from its end with the offsets a fresh index gives, only the changed sessions are
// read again, and a log that is no longer the one indexed is told apart.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "log/log_follow.h"
#include "log/session_index.h"
#include "log/session_loader.h"
#include "log_generator.h"
#include "pinned_format.h"
#include "platform/file_stream.h"
#include "record_text.h"
#include "temp_log_file.h"

namespace karvex {
namespace {

using test::describe;
using test::pinnedFormat;
using test::TempLogFile;

SessionOffsets freshIndex(const std::string& fileName) {
  TFileStream file(fileName);
  SessionOffsets offsets;
  indexSessions(file, offsets);
  return offsets;
}

std::vector<std::string> fullLoad(const std::string& fileName) {
  TFileStream file(fileName);
  SessionOffsets offsets;
  indexSessions(file, offsets);
  SessionArray sessions(offsets.size());
  loadSessions(file, offsets, sessions, pinnedFormat(), {});
  std::vector<std::string> out;
  for (std::size_t k = 0; k < sessionCount(offsets); ++k) out.push_back(describe(sessions[k]));
  return out;
}

std::vector<std::string> described(const SessionArray& sessions, std::size_t n) {
  std::vector<std::string> out;
  for (std::size_t k = 0; k < n; ++k) out.push_back(describe(sessions[k]));
  return out;
}

// What a window holds of a followed log: its index, its start and its sessions.
struct Followed {
  explicit Followed(const std::string& fileName) : name(fileName) {
    TFileStream file(name);
    indexSessions(file, offsets);
    head = readLogHead([&](Offset o, char* b, std::size_t n) { return file.ReadAt(o, b, n); },
                       offsets.empty() ? 0 : offsets.back());
    sessions.resize(offsets.size());
    loadSessions(file, offsets, sessions, pinnedFormat(), {});
  }
  // One check, as the window makes it: the file opened again by its name.
  IndexUpdate check() {
    TFileStream file(name);
    const IndexUpdate update = extendIndex(file, head, offsets);
    if (update.growth == LogGrowth::Appended) {
      reread.clear();
      loadSessionsFrom(file, offsets, update.firstSession, sessions, pinnedFormat(),
                       [&](std::size_t k) { reread.push_back(k); });
    }
    return update;
  }
  std::size_t count() const { return sessionCount(offsets); }

  std::string name;
  SessionOffsets offsets;
  std::string head;
  SessionArray sessions;
  std::vector<std::size_t> reread;  // sessions the last check read
};

std::string generated(std::size_t sessions) {
  GeneratorOptions options;
  options.seed = 7;
  return generateSessions(sessions, options);
}

struct AppendCase {
  const char* name;
  std::size_t cut;  // bytes of the log already written when it is first indexed
};
void PrintTo(const AppendCase& c, std::ostream* os) {
  *os << c.name;
}

class AppendTest : public testing::TestWithParam<AppendCase> {
 protected:
  static const std::string& log() {
    static const std::string text = generated(40);
    return text;
  }
};

// Cut points: in the text before the first session, on a mark, right after one, inside a
// line, on 1024-byte boundaries; nothing and everything written.
std::vector<AppendCase> appendCases() {
  const std::string& text = generated(40);
  const std::size_t firstMark = text.find('^');
  const std::size_t tenth = [&] {
    std::size_t at = firstMark;
    for (int i = 0; i < 10; ++i) at = text.find('^', at + 1);
    return at;
  }();
  return {{"Empty", 0},
          {"BeforeTheFirstMark", firstMark / 2},
          {"OnTheFirstMark", firstMark},
          {"RightAfterTheFirstMark", firstMark + 1},
          {"OnTheTenthMark", tenth},
          {"InsideALine", tenth + 7},
          {"OnABlockBoundary", 2048},
          {"EverythingWritten", text.size()}};
}

INSTANTIATE_TEST_SUITE_P(Cuts, AppendTest, testing::ValuesIn(appendCases()),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_P(AppendTest, GoesOnWithTheOffsetsOfAFreshIndexAndReadsOnlyTheTail) {
  const std::string& text = log();
  const std::size_t cut = GetParam().cut;
  TempLogFile file(text.substr(0, cut));
  Followed followed(file.name());
  const std::size_t before = followed.count();

  // The second writer keeps its own file open, as the mailer does.
  std::thread([&] {
    std::ofstream out(file.path(), std::ios::binary | std::ios::app);
    out << text.substr(cut);
  }).join();

  const IndexUpdate update = followed.check();
  if (cut == text.size()) {
    EXPECT_EQ(update.growth, LogGrowth::Unchanged);
    EXPECT_TRUE(followed.reread.empty());
  } else {
    ASSERT_EQ(update.growth, LogGrowth::Appended);
    EXPECT_EQ(update.firstSession, before == 0 ? 0 : before - 1);
    std::vector<std::size_t> expected;
    for (std::size_t k = update.firstSession; k < followed.count(); ++k) expected.push_back(k);
    EXPECT_EQ(followed.reread, expected);
  }
  EXPECT_EQ(followed.offsets, freshIndex(file.name()));
  EXPECT_EQ(described(followed.sessions, followed.count()), fullLoad(file.name()));
  EXPECT_EQ(followed.head, text.substr(0, std::min(text.size(), LogHeadSize)));
}

TEST(LogFollow, ASessionThatGrowsIsReadAgainWhole) {
  const std::string session =
      "^ 22 Dec 2026 10:05:00 Calling 2:5020/9\r\n"
      "  22 Dec 2026 10:05:01    Address : 2:5020/9\r\n"
      "  22 Dec 2026 10:05:02 Receiving 'A.PKT' (2,000b)\r\n";
  const std::string rest =
      "  22 Dec 2026 10:05:12 Received 'A.PKT'\r\n"
      "  22 Dec 2026 10:05:13 Session completed successfully\r\n";
  TempLogFile file("head\r\n" + session);
  Followed followed(file.name());
  ASSERT_EQ(followed.count(), 1u);
  EXPECT_TRUE(followed.sessions[0].Failed);  // no success marker yet

  file.append(rest);
  const IndexUpdate update = followed.check();
  ASSERT_EQ(update.growth, LogGrowth::Appended);
  EXPECT_EQ(update.firstSession, 0u);
  ASSERT_EQ(followed.count(), 1u);
  EXPECT_FALSE(followed.sessions[0].Failed);
  EXPECT_EQ(followed.sessions[0].RecvCount, 1u);
  EXPECT_EQ(followed.reread, std::vector<std::size_t>{0});
  EXPECT_EQ(described(followed.sessions, 1), fullLoad(file.name()));
}

enum class Change { CutShort, Emptied, RenamedOver, SameSizeOtherStart, LongerOtherStart };
struct ChangeCase {
  const char* name;
  Change change;
};
void PrintTo(const ChangeCase& c, std::ostream* os) {
  *os << c.name;
}
class ChangedLogTest : public testing::TestWithParam<ChangeCase> {};

TEST_P(ChangedLogTest, IsToldFromAnAppendAndLeavesTheIndexAsItWas) {
  const std::string text = generated(12);
  TempLogFile file(text);
  Followed followed(file.name());
  const SessionOffsets indexed = followed.offsets;
  const std::string head = followed.head;

  std::string other = text;
  other[other.find('^') + 3] ^= 1;  // another first session: its date differs
  std::thread([&] {
    switch (GetParam().change) {
      case Change::CutShort:
        std::filesystem::resize_file(file.path(), text.size() / 2);
        break;
      case Change::Emptied:
        std::ofstream(file.path(), std::ios::binary | std::ios::trunc).flush();
        break;
      case Change::RenamedOver: {
        // A rotation: the new log is written beside the old one and renamed over it.
        const auto next = file.path().string() + ".new";
        std::ofstream(next, std::ios::binary) << text.substr(0, text.find('^')) << "^ new\r\n";
        std::filesystem::rename(next, file.path());
        break;
      }
      case Change::SameSizeOtherStart:
        std::ofstream(file.path(), std::ios::binary | std::ios::trunc) << other;
        break;
      case Change::LongerOtherStart:
        std::ofstream(file.path(), std::ios::binary | std::ios::trunc) << other << other;
        break;
    }
  }).join();

  EXPECT_EQ(followed.check().growth, LogGrowth::Replaced);
  EXPECT_EQ(followed.offsets, indexed);
  EXPECT_EQ(followed.head, head);
  EXPECT_TRUE(followed.reread.empty());
}

INSTANTIATE_TEST_SUITE_P(Changes, ChangedLogTest,
                         testing::Values(ChangeCase{"CutShort", Change::CutShort},
                                         ChangeCase{"Emptied", Change::Emptied},
                                         ChangeCase{"RenamedOver", Change::RenamedOver},
                                         ChangeCase{"SameSizeOtherStart",
                                                    Change::SameSizeOtherStart},
                                         ChangeCase{"LongerOtherStart", Change::LongerOtherStart}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(LogFollow, FollowsAWriterThatAppendsWhileItIsChecked) {
  const std::string text = generated(300);
  const std::size_t start = text.find('^', text.find('^') + 1);
  TempLogFile file(text.substr(0, start));
  Followed followed(file.name());

  // The writer appends in pieces that end anywhere, even inside a line, and flushes each,
  // while the checks run; the last check comes after it is done.
  std::atomic<bool> done{false};
  std::thread writer([&] {
    std::ofstream out(file.path(), std::ios::binary | std::ios::app);
    for (std::size_t at = start; at < text.size(); at += 997) {
      out << text.substr(at, 997);
      out.flush();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    done = true;
  });
  int checks = 0;
  while (!done) {
    ASSERT_NE(followed.check().growth, LogGrowth::Replaced);
    ++checks;
  }
  writer.join();
  followed.check();

  EXPECT_GT(checks, 0);
  EXPECT_EQ(followed.offsets, freshIndex(file.name()));
  EXPECT_EQ(described(followed.sessions, followed.count()), fullLoad(file.name()));
}

TEST(LogFollow, ReadLogHeadStopsAtTheIndexedEnd) {
  const std::string text(10000, 'x');
  const BlockReader read = [&](Offset at, char* buffer, std::size_t count) {
    const std::size_t from = std::min(static_cast<std::size_t>(at), text.size());
    const std::size_t n = std::min(count, text.size() - from);
    text.copy(buffer, n, from);
    return n;
  };
  EXPECT_EQ(readLogHead(read, 0), "");
  EXPECT_EQ(readLogHead(read, 10), std::string(10, 'x'));
  EXPECT_EQ(readLogHead(read, 100000).size(), LogHeadSize);
}

}  // namespace
}  // namespace karvex
