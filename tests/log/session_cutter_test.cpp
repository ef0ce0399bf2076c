#include "log/session_cutter.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace karvex
