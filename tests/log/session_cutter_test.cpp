#include "log/session_cutter.h"

#include "log/line_keywords.h"
#include "searched_keywords.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace karvex {
namespace {

using namespace std::string_literals;

struct CutCase {
  const char* name;
  std::string bytes;  // what was read for the session
  bool failed;
  std::size_t end;
  std::vector<std::string> lines;
};
void PrintTo(const CutCase& c, std::ostream* os) {
  *os << c.name;
}

std::vector<CutCase> cutCases() {
  return {
      {"CompletedOnly",
       "^ hello\r\n  line\r\n  xx Session completed successfully\r\n",
       false,
       22,
       {"^ hello\r\n", "  line\r\n", "  xx"}},
      {"AbortedBeforeCompleted",
       "^ a\r\n Session aborted\r\n Session completed successfully\r\n",
       true,
       6,
       {"^ a\r\n", ""}},
      {"CompletedBeforeAborted",
       "^ a\r\n 1 Session completed successfully\r\n Session aborted\r\n",
       false,
       8,
       {"^ a\r\n", " 1"}},
      {"FirstOfTwoAbortsDecides",
       "^ a\r\n Session aborted\r\n Session aborted by remote\r\n",
       true,
       6,
       {"^ a\r\n", ""}},
      {"OtherSessionTextBeforeMarker",
       "^ a\r\n Session started\r\n 1 Session completed successfully\r\n",
       false,
       26,
       {"^ a\r\n", " Session started\r\n", " 1"}},
      // The first abort ends the text, whether or not a completion follows.
      {"TwoAbortsBeforeCompleted",
       "^ a\r\n1 Session aborted\r\n2 Session aborted\r\n Session completed successfully\r\n",
       true,
       7,
       {"^ a\r\n", "1"}},
      // Texts that begin like a marker are no marker.
      {"MarkerLookalikesDecideNothing",
       "^ a\r\nSession abort Session completed Session completed successfully\r\n",
       false,
       37,
       {"^ a\r\n", "Session abort Session completed"}},
      {"NeitherMarkerCrLf", "^ a\r\n b\r\n c\r\n", true, 13, {"^ a\r\n", " b\r\n", " c\r"}},
      {"MarkerAtStartOfLine",
       "^ab\r\nxy\r\nSession completed successfully\r\n",
       false,
       9,
       {"^ab\r\n", "xy\r"}},
      {"OneByteSession", "^", true, 1, {""}},
      {"TwoByteSession", "^x", true, 2, {"^"}},
      {"NothingRead", "", true, 0, {""}},
      {"LineFeedAtEndMinusTwo", "^ab\nx", true, 5, {"^ab\n", ""}},
      {"LineFeedAtEndMinusOneEndsNoLine", "^ab\n", true, 4, {"^ab"}},
      {"LineFeedAtIndexOneEndsALine", "^\nab", true, 4, {"^\n", "a"}},
      // A line feed right after a line feed ends an empty line: an LF log cuts as the same
      // log with CR LF would, less the CRs.
      {"LfOnlyEmptyLine", "^a\n\nb\nc\n", true, 8, {"^a\n", "\n", "b\n", "c"}},
      {"LfOnlyTwoEmptyLines", "^a\n\n\nb\n", true, 7, {"^a\n", "\n", "\n", "b"}},
      {"LfAfterCrLfEndsAnEmptyLine", "^a\r\n\nb\r\n", true, 8, {"^a\r\n", "\n", "b\r"}},
      {"LfOnlyEmptyLineAtEndMinusTwo", "^a\n\nx", true, 5, {"^a\n", "\n", ""}},
      {"CrLfEmptyLineAtEndMinusTwo", "^a\r\n\r\nx", true, 7, {"^a\r\n", "\r\n", ""}},
      {"LfOnlyEmptyLineBeforeMarker",
       "^a\n\nSession completed successfully\n",
       false,
       4,
       {"^a\n", ""}},
      {"CrLfEmptyLineBeforeMarker",
       "^a\r\n\r\nSession completed successfully\r\n",
       false,
       6,
       {"^a\r\n", "\r"}},
      {"LfOnlyLines", "^a\nb\nc\n", true, 7, {"^a\n", "b\n", "c"}},
      {"CrLfEmptyLineIsALine", "^a\r\n\r\nb\r\n", true, 9, {"^a\r\n", "\r\n", "b\r"}},
      // Markers after the first zero byte are not found; lines stop at a zero byte.
      {"ZeroByteHidesMarker",
       "^a\r\nc\0d Session completed successfully\r\n"s,
       true,
       40,
       {"^a\r\n", "c"}},
      {"ZeroByteBeforeAbort",
       "^a\r\nSession completed successfully\0 Session aborted\r\n"s,
       false,
       4,
       {"^a\r"}},
      {"ZeroByteInFirstLine", "^a\0b\r\nc\r\n"s, true, 9, {"^a", "c\r"}},
      {"ZeroByteIsLastReadByte", "^ab\r\n\0"s, true, 6, {"^ab\r\n", ""}},
  };
}

class CutTest : public testing::TestWithParam<CutCase> {};

TEST_P(CutTest, FailedEndAndLines) {
  const CutCase& c = GetParam();
  std::vector<std::string_view> lines{"stale"};
  const SessionCut cut = cutSession(c.bytes, lines);
  EXPECT_EQ(cut.failed, c.failed);
  EXPECT_EQ(cut.end, c.end);
  std::vector<std::string> got(lines.begin(), lines.end());
  EXPECT_EQ(got, c.lines);
  // Lines are views into the session's bytes, never copies.
  for (std::string_view line : lines) {
    EXPECT_GE(line.data(), c.bytes.data());
    EXPECT_LE(line.data() + line.size(), c.bytes.data() + c.bytes.size());
  }
}

INSTANTIATE_TEST_SUITE_P(Sessions, CutTest, testing::ValuesIn(cutCases()),
                         [](const auto& tp) { return std::string(tp.param.name); });

// The cut by plain searches: the first completion, an abort only before it, every line
// feed at 1 to e - 2 ending a line, each line stopping at a zero byte.
SessionCut searchedCut(std::string_view bytes, std::vector<std::string>& lines) {
  constexpr auto npos = std::string_view::npos;
  const std::string_view text = bytes.substr(0, bytes.find('\0'));
  const std::size_t c = text.find("Session completed successfully");
  std::size_t a = text.find("Session aborted");
  if (c != npos && a > c) a = npos;
  SessionCut cut;
  cut.failed = a != npos || c == npos;
  cut.end = a != npos ? a : (c != npos ? c : bytes.size());
  const auto add = [&](std::size_t from, std::size_t to) {
    const std::string_view line = bytes.substr(from, to - from);
    lines.emplace_back(line.substr(0, line.find('\0')));
  };
  std::size_t s = 0;
  for (std::size_t q = 1; q + 1 < cut.end; ++q) {
    if (bytes[q] != '\n') continue;
    add(s, q + 1);
    s = q + 1;
  }
  add(s, cut.end >= 1 && cut.end - 1 > s ? cut.end - 1 : s);
  return cut;
}

std::string shownKeywords(const LineKeywords& k) {
  return std::to_string(k.address) + " " + std::to_string(k.password) + " " +
         std::to_string(k.receiving) + " " + std::to_string(k.sending) + " " +
         std::to_string(k.received) + " " + std::to_string(k.sent);
}

// The widest scan this processor has, and the 16-byte one of every build.
constexpr CutScan scans[] = {CutScan::Best, CutScan::Sse2};

// cutSession with keyword candidates against the plain searches: the same cut and lines,
// and the keywords keywordsAt takes from the candidates are those of six searches in each
// line, the password's wanted or not; with each scan.
void expectCutAsSearched(const std::string& bytes, CutScan scan) {
  SCOPED_TRACE(scan == CutScan::Best ? "widest scan" : "16-byte scan");
  std::vector<std::string> want;
  const SessionCut expected = searchedCut(bytes, want);
  std::vector<std::string_view> lines;
  std::vector<const char*> candidates{nullptr};
  const SessionCut cut = cutSession(bytes, lines, &candidates, scan);
  ASSERT_EQ(cut.failed, expected.failed) << testing::PrintToString(bytes);
  ASSERT_EQ(cut.end, expected.end) << testing::PrintToString(bytes);
  ASSERT_EQ(std::vector<std::string>(lines.begin(), lines.end()), want)
      << testing::PrintToString(bytes);
  for (const bool wantPassword : {true, false}) {
    std::size_t next = 0;
    for (std::string_view line : lines) {
      ASSERT_EQ(shownKeywords(keywordsAt(line, candidates, next, wantPassword)),
                shownKeywords(searchedKeywords(line, wantPassword)))
          << testing::PrintToString(std::string(line)) << " in " << testing::PrintToString(bytes);
    }
  }
}

void expectCutAsSearched(const std::string& bytes) {
  for (const CutScan scan : scans) expectCutAsSearched(bytes, scan);
}

// Sessions of random pieces, long enough for the scans' sixteen-byte steps, with markers,
// their beginnings, line ends and zero bytes anywhere.
TEST(CutTest, RandomSessionsCutAsByPlainSearches) {
  std::mt19937 rng(1400);
  const std::string pieces[] = {"^",
                                " ",
                                "xy",
                                "\r\n",
                                "\n",
                                std::string(1, '\0'),
                                "Session ",
                                "Session completed successfully",
                                "Session aborted",
                                "Session complete",
                                "S",
                                "Sessio",
                                "  01 Jan 2026 18:32:46 "};
  std::uniform_int_distribution<std::size_t> pick(0, std::size(pieces) - 1);
  for (int round = 0; round < 20000; ++round) {
    std::string bytes;
    const std::size_t count = rng() % 40;
    for (std::size_t i = 0; i < count; ++i) bytes += pieces[pick(rng)];
    std::vector<std::string> want;
    const SessionCut expected = searchedCut(bytes, want);
    for (const CutScan scan : scans) {
      std::vector<std::string_view> lines;
      const SessionCut cut = cutSession(bytes, lines, nullptr, scan);
      ASSERT_EQ(cut.failed, expected.failed) << testing::PrintToString(bytes);
      ASSERT_EQ(cut.end, expected.end) << testing::PrintToString(bytes);
      ASSERT_EQ(std::vector<std::string>(lines.begin(), lines.end()), want)
          << testing::PrintToString(bytes);
    }
  }
}

// The same with the keywords in the pieces, over sessions long enough for several of the
// scan's 64-byte steps, so that lines, markers and keywords fall across their ends.
TEST(CutTest, RandomSessionsWithKeywordsCutAsByPlainSearches) {
  std::mt19937 rng(2612);
  const std::string pieces[] = {"^",
                                " ",
                                "  ",
                                "xy",
                                "\r\n",
                                "\n",
                                std::string(1, '\0'),
                                "Session completed successfully",
                                "Session aborted",
                                "Sessio",
                                "  01 Jan 2026 18:32:46 ",
                                "   Address :",
                                "Password-protected",
                                " Receiving ",
                                " Sending ",
                                " Received ",
                                " Sent",
                                " Rec",
                                " Sen",
                                "   A",
                                "Pass",
                                "P",
                                "s"};
  std::uniform_int_distribution<std::size_t> pick(0, std::size(pieces) - 1);
  for (int round = 0; round < 20000; ++round) {
    std::string bytes;
    const std::size_t count = rng() % 60;
    for (std::size_t i = 0; i < count; ++i) bytes += pieces[pick(rng)];
    // Zero bytes are rare in a log: most sessions have none, so markers decide.
    if (round % 4 != 0) std::erase(bytes, '\0');
    expectCutAsSearched(bytes);
    if (HasFailure()) return;
  }
}

// A keyword, a marker, a line end or a zero byte at every offset across the scan's first
// steps, so that each falls at and next to the end of a step and of the padded tail.
TEST(CutTest, EachKindOfHitAtEveryOffset) {
  const std::string things[] = {std::string(AddressKeyword),
                                std::string(PasswordKeyword),
                                std::string(ReceivingKeyword),
                                std::string(SendingKeyword),
                                std::string(ReceivedKeyword),
                                std::string(SentKeyword),
                                "Session completed successfully",
                                "Session aborted",
                                "\n",
                                "\r\n",
                                "\n\nSession completed successfully",
                                "\r\nSession aborted",
                                std::string("\0", 1),
                                std::string("\0Session aborted", 16)};
  for (const std::string& thing : things) {
    for (std::size_t at = 0; at < 150; ++at) {
      for (std::size_t tail = 0; tail < 4; ++tail) {
        for (const std::string_view end : {"\r\n", "\n"}) {
          for (const bool startsLine : {false, true}) {
            // The thing starts at offset at + 1, within a line or right after a line end.
            std::string bytes = "^" + std::string(at, 'x');
            if (startsLine && bytes.size() > end.size())
              bytes.replace(bytes.size() - end.size(), end.size(), end);
            bytes += thing;
            bytes.append(tail, 'y');
            bytes += end;
            expectCutAsSearched(bytes);
            if (HasFailure()) return;
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace karvex
