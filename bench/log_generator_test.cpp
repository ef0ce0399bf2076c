#include "log_generator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "log/session_cutter.h"
#include "log/session_parser.h"
#include "platform/convert.h"
#include "platform/exceptions.h"

namespace karvex {
namespace {

std::vector<std::string_view> splitSessions(std::string_view log, std::string_view& before) {
  std::vector<std::string_view> sessions;
  std::size_t at = log.find('^');
  before = log.substr(0, at == std::string_view::npos ? log.size() : at);
  while (at != std::string_view::npos) {
    const std::size_t next = log.find('^', at + 1);
    sessions.push_back(log.substr(at, next == std::string_view::npos ? next : next - at));
    at = next;
  }
  return sessions;
}

std::vector<std::string_view> splitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t lf = text.find('\n', start);
    const std::size_t end = lf == std::string_view::npos ? text.size() : lf + 1;
    lines.push_back(text.substr(start, end - start));
    start = end;
  }
  return lines;
}

bool isDate(std::string_view d) {
  static const std::string_view months = "JanFebMarAprMayJunJulAugSepOctNovDec";
  if (d.size() != 11 || d[2] != ' ' || d[6] != ' ') return false;
  for (std::size_t i : {0u, 1u, 7u, 8u, 9u, 10u})
    if (d[i] < '0' || d[i] > '9') return false;
  const std::size_t m = months.find(d.substr(3, 3));
  return m != std::string_view::npos && m % 3 == 0;
}

struct Mode {
  bool crlf;
  std::uint64_t seed;
};

void PrintTo(const Mode& m, std::ostream* os) {
  *os << (m.crlf ? "crlf" : "lf") << "_seed" << m.seed;
}

class GeneratedLog : public ::testing::TestWithParam<Mode> {
 protected:
  GeneratorOptions options() const {
    GeneratorOptions o;
    o.crlf = GetParam().crlf;
    o.seed = GetParam().seed;
    return o;
  }
};

// Every line holds its clock time at columns 14-21 and the keywords stand where the
// parser looks for them; the caret appears only at the start of a session.
TEST_P(GeneratedLog, KeepsTheLineLayout) {
  const std::string log = generateSessions(3000, options());
  std::string_view before;
  const auto sessions = splitSessions(log, before);
  ASSERT_EQ(sessions.size(), 3000u);
  EXPECT_FALSE(before.empty());
  const FormatSettings fs;
  for (std::string_view session : sessions) {
    const auto lines = splitLines(session);
    ASSERT_FALSE(lines.empty());
    ASSERT_GE(lines[0].size(), 22u) << lines[0];
    EXPECT_EQ(lines[0].substr(0, 2), "^ ");
    EXPECT_TRUE(isDate(lines[0].substr(2, 11))) << lines[0];
    for (std::string_view line : lines) {
      ASSERT_GE(line.size(), 22u) << line;
      EXPECT_NO_THROW(StrToTime(line.substr(14, 8), fs)) << line;
      EXPECT_EQ(line.back(), '\n') << line;
      const bool cr = line.size() >= 2 && line[line.size() - 2] == '\r';
      EXPECT_EQ(cr, GetParam().crlf) << line;
      const std::size_t sending = line.find(" Sending ");
      if (sending != std::string_view::npos) {
        EXPECT_EQ(sending, 22u) << line;
      }
      const std::size_t address = line.find("   Address :");
      if (address != std::string_view::npos) {
        EXPECT_EQ(address, 23u) << line;
      }
      for (std::string_view keyword : {std::string_view(" Received "), std::string_view(" Sent")}) {
        const std::size_t k = line.find(keyword);
        if (k == std::string_view::npos || k <= 24) continue;
        // A speed of its own: digits from column 23 up to five columns before the keyword.
        EXPECT_NO_THROW(StrToInt64(line.substr(23, k - 28))) << line;
      }
    }
  }
}

// The kinds of session that the grid tells apart all occur, and so do the values that
// overflow narrow fields: sizes past 2 GiB and speeds past 65535.
TEST_P(GeneratedLog, HoldsEveryKindOfSession) {
  const std::string log = generateSessions(3000, options());
  std::string_view before;
  const auto sessions = splitSessions(log, before);
  unsigned failed = 0, aborted = 0, protectedOk = 0, plainOk = 0, abortedThenOk = 0;
  unsigned ownSpeed = 0, matchedSpeed = 0, acrossMidnight = 0, hugeSize = 0, fastSpeed = 0;
  const FormatSettings fs;
  std::vector<std::string_view> cutLines;
  for (std::string_view session : sessions) {
    const SessionCut cut = cutSession(session, cutLines);
    const bool pwd = session.find("Password-protected") != std::string_view::npos;
    const std::size_t a = session.find("Session aborted");
    const std::size_t c = session.find("Session completed successfully");
    if (cut.failed) ++failed;
    if (a != std::string_view::npos) ++aborted;
    if (a != std::string_view::npos && c != std::string_view::npos) ++abortedThenOk;
    if (!cut.failed) ++(pwd ? protectedOk : plainOk);

    const auto lines = splitLines(session);
    if (StrToTime(lines.back().substr(14, 8), fs) < StrToTime(lines[0].substr(14, 8), fs))
      ++acrossMidnight;
    for (std::string_view line : lines) {
      const std::size_t r = line.find(" Received ");
      const std::size_t s = line.find(" Sent");
      const std::size_t k = r != std::string_view::npos ? r : s;
      if (k != std::string_view::npos) {
        if (k > 24) {
          ++ownSpeed;
          if (StrToInt64(line.substr(23, k - 28)) > 65535) ++fastSpeed;
        } else {
          ++matchedSpeed;
        }
      }
      const std::size_t open = line.find("' (");
      if (open != std::string_view::npos) {
        std::string size(line.substr(open + 3, line.find('b', open + 3) - (open + 3)));
        std::erase(size, ',');
        if (StrToInt64(size) > 2147483647) ++hugeSize;
      }
    }
  }
  EXPECT_GT(failed, 100u);
  EXPECT_GT(aborted, 100u);
  EXPECT_GT(abortedThenOk, 0u);
  EXPECT_GT(protectedOk, 100u);
  EXPECT_GT(plainOk, 100u);
  EXPECT_GT(ownSpeed, 100u);
  EXPECT_GT(matchedSpeed, 100u);
  EXPECT_GT(acrossMidnight, 0u);
  EXPECT_GT(hugeSize, 0u);
  EXPECT_GT(fastSpeed, 0u);
}

// A generated log is one the parser reads without a conversion error: every file's size,
// speed and clock times are well formed, and every transfer line becomes a record.
TEST_P(GeneratedLog, ParsesWithoutConversionErrors) {
  const std::string log = generateSessions(2000, options());
  std::string_view before;
  const auto sessions = splitSessions(log, before);
  const FormatSettings fs;
  std::vector<std::string_view> lines;
  std::size_t files = 0;
  RecordArena arena;
  for (std::string_view session : sessions) {
    const SessionCut cut = cutSession(session, lines);
    TRec rec;
    rec.Failed = cut.failed;
    ASSERT_NO_THROW(ParseSession(lines, rec, fs, arena)) << session;
    ASSERT_TRUE(rec.parsed());
    std::size_t transferLines = 0;
    for (std::size_t i = 0; i + 1 < lines.size() || i == 0; ++i) {
      if (lines[i].find(" Received ") != std::string_view::npos) ++transferLines;
      if (lines[i].find(" Sent") != std::string_view::npos) ++transferLines;
    }
    EXPECT_EQ(rec.files().size(), transferLines) << session;
    EXPECT_EQ(rec.RecvCount + rec.SentCount, transferLines) << session;
    EXPECT_EQ(std::string_view(rec.Date), session.substr(2, 11));
    EXPECT_EQ(std::string_view(rec.Time), session.substr(14, 8));
    files += rec.files().size();
  }
  EXPECT_GT(files, sessions.size());
}

TEST_P(GeneratedLog, IsTheSameForASeedAndGrowsByWholeSessions) {
  const std::string sessions = generateSessions(200, options());
  EXPECT_EQ(generateSessions(200, options()), sessions);

  GeneratorOptions other = options();
  other.seed += 1;
  EXPECT_NE(generateSessions(200, other), sessions);

  for (std::uint64_t target : {std::uint64_t{0}, std::uint64_t{1000}, std::uint64_t{3 << 20}}) {
    std::ostringstream out;
    generateLog(out, target, options());
    const std::string log = out.str();
    EXPECT_GE(log.size(), target);
    // The same stream as generateSessions, cut after a whole session.
    const std::size_t common = std::min(log.size(), sessions.size());
    EXPECT_EQ(log.substr(0, common), sessions.substr(0, common)) << "target " << target;
    std::string_view before;
    const auto all = splitSessions(log, before);
    const std::string whole = generateSessions(all.size(), options());
    EXPECT_EQ(log, whole) << "target " << target;
    if (!all.empty()) {
      EXPECT_LT(log.size() - all.back().size(), std::max<std::uint64_t>(target, 1));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, GeneratedLog,
                         ::testing::Values(Mode{true, 1}, Mode{false, 1}, Mode{true, 20261222}));

}  // namespace
}  // namespace karvex
