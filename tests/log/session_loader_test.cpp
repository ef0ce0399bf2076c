#include "log/session_loader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "log/session_index.h"
#include "pinned_format.h"
#include "platform/file_stream.h"
#include "temp_log_file.h"

namespace karvex {
namespace {

using test::TempLogFile;

using test::pinnedFormat;

// One session: its first line, a few message lines, and its outcome line.
std::string session(const std::string& start, const std::string& end, const std::string& body,
                    const std::string& outcome) {
  return "^ 22 Dec 2026 " + start + " Calling 2:5020/7\r\n" + body + "  22 Dec 2026 " + end + " " +
         outcome + "\r\n";
}

const std::string Ok = "Session completed successfully";

// Four sessions of different kinds, preceded by text that belongs to no session.
const std::string Log =
    "log opened Session completed successfully\r\n" +
    session("10:00:00", "10:00:30", "  22 Dec 2026 10:00:01    Address : 2:5020/7\r\n", Ok) +
    session("10:05:00", "10:05:09",
            "  22 Dec 2026 10:05:01 Receiving 'A' (1.5b)\r\n"
            "  22 Dec 2026 10:05:02 Received 'A'\r\n",
            Ok) +
    session("11:00:00", "11:00:04", "  22 Dec 2026 11:00:01 Password-protected\r\n",
            "Session aborted") +
    session("23:59:00", "00:01:00",
            "  22 Dec 2026 23:59:10 Receiving 'B' (6,000b)\r\n"
            "  22 Dec 2026 23:59:40 Received 'B'\r\n",
            Ok);

struct Loaded {
  SessionOffsets offsets;
  SessionArray sessions;
  std::vector<SessionError> errors;
  std::vector<std::size_t> visited;
  std::size_t read = 0;  // sessions the load read
  bool shortened = false;
};

Loaded load(const std::string& fileName, std::size_t windowSize,
            const std::function<void(const std::string&)>& betweenIndexAndLoad = {}) {
  Loaded l;
  {
    TFileStream file(fileName);
    indexSessions(file, l.offsets);
  }
  l.sessions.resize(l.offsets.size());
  if (betweenIndexAndLoad) betweenIndexAndLoad(fileName);
  TFileStream file(fileName);
  LoadResult result = loadSessions(
      file, l.offsets, l.sessions, pinnedFormat(), [&](std::size_t k) { l.visited.push_back(k); },
      windowSize);
  l.errors = std::move(result.errors);
  l.read = result.sessions;
  l.shortened = result.shortened;
  return l;
}

class LoaderWindowTest : public testing::TestWithParam<std::size_t> {};

// Window sizes smaller than a session, cutting sessions in the middle, and the default.
INSTANTIATE_TEST_SUITE_P(Windows, LoaderWindowTest,
                         testing::Values(std::size_t{1}, std::size_t{50}, std::size_t{97},
                                         std::size_t{200}, LoadWindowSize));

TEST_P(LoaderWindowTest, EverySessionIsCutAndParsed) {
  TempLogFile log(Log);
  const Loaded l = load(log.name(), GetParam());
  ASSERT_EQ(sessionCount(l.offsets), 4u);
  EXPECT_EQ(l.visited, (std::vector<std::size_t>{0, 1, 2, 3}));

  // A conversion error ends only its own session's parse.
  ASSERT_EQ(l.errors.size(), 1u);
  EXPECT_EQ(l.errors[0].index, 1u);
  EXPECT_EQ(l.errors[0].message, "'1.5' is not a valid integer value");

  const TRec& plain = l.sessions[0];
  EXPECT_FALSE(plain.Failed);
  EXPECT_EQ(plain.address(), "2:5020/7");
  EXPECT_EQ(plain.duration(), "0:00:30");

  const TRec& broken = l.sessions[1];
  EXPECT_FALSE(broken.Failed);
  EXPECT_EQ(broken.Time.view(), "10:05:00");
  EXPECT_EQ(broken.RecvCount, 1u);
  EXPECT_TRUE(!broken.hasDuration());
  ASSERT_TRUE(broken.parsed());
  EXPECT_TRUE(broken.files().empty());

  const TRec& aborted = l.sessions[2];
  EXPECT_TRUE(aborted.Failed);
  EXPECT_TRUE(aborted.PwdProtected);
  EXPECT_EQ(aborted.duration(), "0:00:04");

  const TRec& midnight = l.sessions[3];
  EXPECT_FALSE(midnight.Failed);
  EXPECT_EQ(midnight.duration(), "0:02:00");
  EXPECT_EQ(midnight.RecvCps, 200u);
  // The loader leaves the "Unknown" of the grid to whoever shows the sessions.
  EXPECT_TRUE(midnight.address().empty());
}

TEST(LoaderTest, TextAppendedAfterTheIndexIsNotSeen) {
  TempLogFile log(session("10:00:00", "10:00:05", "", "hangup"));
  const Loaded l =
      load(log.name(), LoadWindowSize, [&](const std::string&) { log.append("  " + Ok + "\r\n"); });
  ASSERT_EQ(sessionCount(l.offsets), 1u);
  EXPECT_TRUE(l.sessions[0].Failed);
  EXPECT_TRUE(l.errors.empty());
}

// The file cut short between the index and the load, at a session's start, inside one,
// and at its indexed end (which cuts nothing).
struct CutCase {
  const char* name;
  std::size_t session;  // cut in this session (4: at the end of the last one)
  Offset into;          // this many bytes into it
  std::size_t read;     // sessions the load reads
  bool shortened;
};
void PrintTo(const CutCase& c, std::ostream* os) {
  *os << c.name;
}

class LoaderCutTest : public testing::TestWithParam<std::tuple<CutCase, std::size_t>> {};

TEST_P(LoaderCutTest, SessionsPastTheNewEndAreNotRead) {
  // Not a structured binding: a lambda below uses it.
  const CutCase& c = std::get<0>(GetParam());
  const std::size_t window = std::get<1>(GetParam());
  TempLogFile log(Log);
  SessionOffsets indexed;
  const Loaded l = load(log.name(), window, [&](const std::string&) {
    TFileStream file(log.name());
    indexSessions(file, indexed);
    std::filesystem::resize_file(log.path(),
                                 static_cast<std::uintmax_t>(indexed[c.session] + c.into));
  });
  ASSERT_EQ(sessionCount(l.offsets), 4u);
  EXPECT_EQ(l.read, c.read);
  EXPECT_EQ(l.shortened, c.shortened);
  std::vector<std::size_t> visited;
  for (std::size_t k = 0; k < c.read; ++k) visited.push_back(k);
  EXPECT_EQ(l.visited, visited);
  EXPECT_EQ(l.sessions[0].duration(), "0:00:30");
  // No error for a session that is not there: no "'' is not a valid time".
  for (const SessionError& e : l.errors) EXPECT_LT(e.index, c.read) << e.message;
  for (std::size_t k = c.read; k < 4; ++k) {
    EXPECT_FALSE(l.sessions[k].Failed) << k;
    EXPECT_FALSE(l.sessions[k].parsed()) << k;
  }
  if (c.session == 1 && c.into == 15) {
    // What could still be read of the cut session: no marker, a line too short for a time.
    EXPECT_TRUE(l.sessions[1].Failed);
    EXPECT_EQ(l.sessions[1].Date.view(), "22 Dec 2026");
    ASSERT_EQ(l.errors.size(), 1u);
    EXPECT_EQ(l.errors[0].message, "'' is not a valid time");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cuts, LoaderCutTest,
    testing::Combine(testing::Values(CutCase{"InsideTheSecond", 1, 15, 2, true},
                                     CutCase{"AtTheThirdsStart", 2, 0, 2, true},
                                     CutCase{"AfterTheFirstByteOfTheLast", 3, 1, 4, true},
                                     CutCase{"AtTheIndexedEnd", 4, 0, 4, false}),
                     testing::Values(std::size_t{1}, std::size_t{97}, LoadWindowSize)),
    [](const auto& p) {
      return std::string(std::get<0>(p.param).name) + "_window" +
             std::to_string(std::get<1>(p.param));
    });

TEST(LoaderTest, NoSessionNoCall) {
  for (const std::string& content : {std::string(), std::string("no mark\r\n")}) {
    TempLogFile log(content);
    const Loaded l = load(log.name(), LoadWindowSize);
    EXPECT_EQ(sessionCount(l.offsets), 0u);
    EXPECT_TRUE(l.visited.empty());
  }
}

TEST(LoaderTest, FreeTransfersEmptiesEveryListAndKeepsTheArrays) {
  TempLogFile log(Log);
  Loaded l = load(log.name(), LoadWindowSize);
  ASSERT_EQ(l.sessions[3].files().size(), 1u);
  l.sessions.resize(l.sessions.size() + 1);  // a session the load never reached has no list
  l.offsets.push_back(l.offsets.back() + 1);
  FreeTransfers(l.sessions, l.offsets);
  EXPECT_EQ(l.sessions.size(), 6u);
  for (std::size_t k = 0; k < 4; ++k) {
    ASSERT_TRUE(l.sessions[k].parsed());
    EXPECT_TRUE(l.sessions[k].files().empty());
  }
  EXPECT_FALSE(l.sessions[4].parsed());
  EXPECT_EQ(l.sessions[3].RecvCount, 1u);
}

}  // namespace
}  // namespace karvex
