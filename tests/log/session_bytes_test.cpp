// A session read in blocks keeps only what its cut uses, and the cut of what it kept is the
// cut of all its bytes; the viewer's text stops at the first zero byte.

#include "log/session_bytes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "log/session_cutter.h"
#include "platform/file_stream.h"
#include "temp_log_file.h"

namespace karvex {
namespace {

using namespace std::string_literals;

BlockReader readerOf(const std::string& bytes) {
  return [&bytes](Offset at, char* buffer, std::size_t count) -> std::size_t {
    if (at >= static_cast<Offset>(bytes.size())) return 0;
    const std::size_t n = std::min(count, bytes.size() - static_cast<std::size_t>(at));
    bytes.copy(buffer, n, static_cast<std::size_t>(at));
    return n;
  };
}

std::vector<std::string> linesOf(std::string_view bytes, SessionCut& cut) {
  std::vector<std::string_view> lines;
  cut = cutSession(bytes, lines);
  return {lines.begin(), lines.end()};
}

// Zero bytes before and after markers, in lines of both kinds of end, at the first byte,
// right before a line feed, as the last byte, and runs of line feeds after them.
const std::vector<std::string> Sessions = {
    "^ 22 Dec 2026 10:00:00 Calling\r\n  Session completed successfully\r\n"s,
    "^ a\r\n  b\0junk\r\n  Address : 2:1/1\r\n  Session aborted\r\n"s,
    "^ a\r\n  Session aborted\0\r\n  Session completed successfully\r\n"s,
    "^ a\r\n\0\r\nline\r\n\0\0\0\r\n\r\nlast\r\n"s,
    "^\0"s,
    "^\0\n"s,
    "^\0\n\n"s,
    "^ x\n\0\n\n\0y\n\nz"s,
    "^ a\r\n  b\0 c\0 d\n e\0"s,
    "\0\n abc\n"s,
    "^ text\0 Session completed successfully\r\n"s,
    "^"s + std::string(5000, '\0') + "\r\n tail\r\n"s,
    "^ head\r\n"s + std::string(3000, 'x') + "\0"s + std::string(3000, 'y') + "\n z\r\n"s,
    "^ " + std::string(2500, 'a') + " Session completed successfully\r\n  after\r\n",
};

std::string randomSession(std::mt19937& random) {
  const char alphabet[] = {'^', 'a', '\0', '\n', '\r', ' ', 'S'};
  std::string s = "^";
  const std::size_t n = random() % 60;
  for (std::size_t i = 0; i < n; ++i) s += alphabet[random() % sizeof alphabet];
  if (random() % 3 == 0) s.insert(random() % s.size(), "Session aborted");
  return s;
}

class SessionBytesTest : public testing::TestWithParam<std::size_t> {};

INSTANTIATE_TEST_SUITE_P(Blocks, SessionBytesTest,
                         testing::Values(std::size_t{1}, std::size_t{2}, std::size_t{3},
                                         std::size_t{7}, std::size_t{29}, std::size_t{1024},
                                         SessionBlockSize));

TEST_P(SessionBytesTest, TheCutOfWhatIsKeptIsTheCutOfAllTheBytes) {
  std::vector<std::string> sessions = Sessions;
  std::mt19937 random(12345);
  for (int i = 0; i < 500; ++i) sessions.push_back(randomSession(random));
  for (const std::string& session : sessions) {
    SCOPED_TRACE(testing::PrintToString(session));
    // The session sits in a file among others: it is read at its offset.
    const std::string file = "before^" + session + "^after";
    std::vector<char> kept;
    const SessionRead read = readSessionBytes(readerOf(file), 7, session.size(), kept, GetParam());
    EXPECT_FALSE(read.cutShort);
    EXPECT_LE(kept.size(), session.size());
    SessionCut all, fromKept;
    const auto want = linesOf(session, all);
    const auto got = linesOf(std::string_view(kept.data(), kept.size()), fromKept);
    EXPECT_EQ(got, want);
    EXPECT_EQ(fromKept.failed, all.failed);
  }
}

// Read up to the next mark, a session keeps what it keeps when its length is known; at the
// file's end it runs to the end and says so.
TEST_P(SessionBytesTest, ReadToTheNextMarkKeepsWhatTheKnownLengthKeeps) {
  std::vector<std::string> sessions = Sessions;
  std::mt19937 random(54321);
  for (int i = 0; i < 300; ++i) sessions.push_back(randomSession(random));
  for (const std::string& session : sessions) {
    SCOPED_TRACE(testing::PrintToString(session));
    for (const bool last : {false, true}) {
      const std::string file = "before^" + session + (last ? "" : "^after");
      // A caret inside the session (the random ones have some) starts the next one.
      const std::size_t next = file.find('^', 8);
      const std::size_t length = (next == std::string::npos ? file.size() : next) - 7;
      std::vector<char> kept, known;
      const SessionRead read = readSessionToMark(readerOf(file), 7, kept, GetParam());
      readSessionBytes(readerOf(file), 7, length, known, GetParam());
      EXPECT_EQ(read.got, length);
      EXPECT_EQ(read.cutShort, next == std::string::npos);
      EXPECT_EQ(std::string(kept.begin(), kept.end()), std::string(known.begin(), known.end()));
    }
  }
}

TEST_P(SessionBytesTest, AFileThatEndsSoonerGivesWhatIsThere) {
  const std::string file = "^ a\r\n  b\r\n";
  std::vector<char> kept;
  const SessionRead read = readSessionBytes(readerOf(file), 0, 100, kept, GetParam());
  EXPECT_TRUE(read.cutShort);
  EXPECT_EQ(read.got, file.size());
  EXPECT_EQ(std::string(kept.data(), kept.size()), file);
  const SessionRead none = readSessionBytes(readerOf(file), 50, 10, kept, GetParam());
  EXPECT_TRUE(none.cutShort);
  EXPECT_EQ(none.got, 0u);
  EXPECT_TRUE(kept.empty());
}

TEST_P(SessionBytesTest, TheViewersTextEndsAtTheFirstZeroByte) {
  const struct {
    std::string file;
    Offset start;
    std::size_t length;
    std::string text;
  } cases[] = {
      {"x^ one\r\n^ two", 1, 7, "^ one\r\n"},
      {"^ a\0b\0c"s, 0, 7, "^ a"},
      {"^ a\0b"s, 0, 3, "^ a"},
      {"^" + std::string(3000, 'q') + "\0tail"s, 0, 3006, "^" + std::string(3000, 'q')},
      {"^ short", 0, 100, "^ short"},  // cut short since the index
      {"^ short", 20, 5, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.file));
    EXPECT_EQ(readSessionText(readerOf(c.file), c.start, c.length, GetParam()), c.text);
  }
}

// A session the mailer is still writing has no outcome line; the markers count where the
// cut reads them, before the first zero byte, whichever block they straddle.
TEST_P(SessionBytesTest, AnOutcomeLineIsAMarkerBeforeTheFirstZeroByte) {
  const struct {
    std::string session;
    bool outcome;
  } cases[] = {
      {"^ 22 Dec 2026 10:00:00 Calling\r\n  Session completed successfully\r\n", true},
      {"^ a\r\n  Session aborted\r\n", true},
      {"^ a\r\n  Receiving 'A.ZIP' (100b)\r\n", false},
      {"^ a\r\n  Session complet", false},  // the mailer is writing the line
      {"^ text\0 Session completed successfully\r\n"s, false},
      {"^ " + std::string(2500, 'a') + " Session completed successfully\r\n", true},
      {"^ " + std::string(2500, 'a') + " Session aborted", true},
      {"^", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.session));
    const std::string file = "before^" + c.session + "^ next Session aborted\r\n";
    EXPECT_EQ(sessionHasOutcome(readerOf(file), 7, c.session.size(), GetParam()), c.outcome);
  }
  // Cut short since the index: what is still there decides.
  const std::string cut = "^ a\r\n  Session abor";
  EXPECT_FALSE(sessionHasOutcome(readerOf(cut), 0, 100, GetParam()));
}

// A sparse file of many megabytes of zero bytes after one caret: what is kept is a few
// bytes, not the session's length.
TEST(SessionBytesFileTest, ASparseSessionCostsWhatItsTextIs) {
  test::TempLogFile log("^ 22 Dec 2026 10:00:00 Calling\r\n");
  constexpr std::uintmax_t Size = std::uintmax_t{64} << 20;
  std::filesystem::resize_file(log.path(), Size);
  TFileStream file(log.name());
  const BlockReader read = [&](Offset at, char* buffer, std::size_t count) {
    return file.ReadAt(at, buffer, count);
  };
  std::vector<char> kept;
  const SessionRead r = readSessionBytes(read, 0, Size, kept);
  EXPECT_EQ(r.got, Size);
  EXPECT_FALSE(r.cutShort);
  EXPECT_EQ(std::string(kept.data(), kept.size()), "^ 22 Dec 2026 10:00:00 Calling\r\n"s + '\0');
  EXPECT_LT(kept.capacity(), std::size_t{4} << 20);
  EXPECT_EQ(readSessionText(read, 0, Size), "^ 22 Dec 2026 10:00:00 Calling\r\n");
}

}  // namespace
}  // namespace karvex
