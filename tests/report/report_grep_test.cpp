// karvex-report's --grep against a plain scan of every session's bytes, on generated logs
// and on logs made for the edges: a session's first and last byte, a session larger than
// a read, Cyrillic text in two code pages, a pattern that is not valid.

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <cctype>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "log_generator.h"
#include "run_report.h"

namespace karvex {
namespace {

using Json = nlohmann::ordered_json;
using test::ReportRun;
using test::runReport;

struct Session {
  std::size_t offset = 0, length = 0;
};

std::vector<Session> sessionsOf(const std::vector<std::string>& args) {
  const ReportRun r = runReport(args);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  std::vector<Session> out;
  std::istringstream in(r.out);
  for (std::string line; std::getline(in, line);) {
    const Json j = Json::parse(line);
    out.push_back({j["offset"].get<std::size_t>(), j["length"].get<std::size_t>()});
  }
  return out;
}

std::vector<std::size_t> offsetsOf(const std::vector<Session>& sessions) {
  std::vector<std::size_t> out;
  for (const Session& s : sessions) out.push_back(s.offset);
  return out;
}

std::string withLineFeeds(std::string text) {
  for (std::size_t at; (at = text.find("\r\n")) != std::string::npos;) text.erase(at, 1);
  return text;
}

std::string lowerAscii(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The sessions whose bytes hold the needle, in ASCII's letters of any case unless matchCase,
// CR LF read as LF.
std::vector<std::size_t> plainScan(const std::string& log, const std::vector<Session>& sessions,
                                   const std::string& needle, bool matchCase = false) {
  std::vector<std::size_t> out;
  const auto fold = [matchCase](std::string text) {
    return matchCase ? withLineFeeds(text) : lowerAscii(withLineFeeds(text));
  };
  const std::string want = fold(needle);
  for (const Session& s : sessions)
    if (fold(log.substr(s.offset, s.length)).find(want) != std::string::npos)
      out.push_back(s.offset);
  return out;
}

// The needle as a pattern that matches just it (an ASCII one), CR LF read as LF.
std::string escapedPattern(const std::string& needle) {
  return QRegularExpression::escape(QString::fromLatin1(withLineFeeds(needle))).toStdString();
}

// Case changed at random, so that a literal found in any case is what is checked.
std::string mixedCase(std::string text, std::mt19937& random) {
  for (char& c : text)
    if (random() % 2 != 0) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

struct GeneratedLog {
  const char* name;
  std::uint64_t seed;
  bool crlf;
  std::size_t sessions;  // over 1 MiB: searched as the index reads it, in blocks of 1 MiB
};
void PrintTo(const GeneratedLog& c, std::ostream* os) {
  *os << c.name;
}

class ReportGrepScanTest : public testing::TestWithParam<GeneratedLog> {};

TEST_P(ReportGrepScanTest, MatchesAPlainScanOfEachSessionsBytes) {
  const GeneratedLog& c = GetParam();
  QTemporaryDir dir;
  const std::string path = dir.filePath("generated.log").toStdString();
  GeneratorOptions options;
  options.seed = c.seed;
  options.crlf = c.crlf;
  options.emptyLines = true;
  const std::string log = generateSessions(c.sessions, options);
  std::ofstream(path, std::ios::binary) << log;
  const std::vector<Session> all = sessionsOf({"--json", path});
  ASSERT_EQ(all.size(), c.sessions);

  std::mt19937 random(static_cast<std::mt19937::result_type>(c.seed));
  std::vector<std::string> needles;
  for (int i = 0; i < 30; ++i) {
    const Session& s = all[random() % all.size()];
    const std::size_t length = 2 + random() % 14;
    std::size_t at = 0;
    switch (i % 3) {
      case 0:
        at = s.offset;
        break;  // its first byte
      case 1:
        at = s.offset + s.length - std::min(length, s.length);
        break;  // its last byte
      default:
        at = s.offset + random() % s.length;
    }
    needles.push_back(mixedCase(log.substr(at, std::min(length, log.size() - at)), random));
  }
  // Across the borders of the index's blocks, and a session's caret there.
  for (std::size_t border = std::size_t{1} << 20; border + 8 < log.size(); border += border) {
    needles.push_back(log.substr(border - 6, 12));
    const std::size_t caret = log.find('^', border);
    if (caret != std::string::npos && caret + 8 < log.size()) {
      needles.push_back(log.substr(caret - 3, 9));
      needles.push_back(log.substr(caret, 9));
    }
  }
  for (const std::string& needle : needles) {
    SCOPED_TRACE(needle);
    const std::vector<std::size_t> anyCase = plainScan(log, all, needle);
    const std::vector<std::size_t> givenCase = plainScan(log, all, needle, true);
    EXPECT_EQ(offsetsOf(sessionsOf({"--json", "--grep", needle, path})), anyCase);
    EXPECT_EQ(offsetsOf(sessionsOf({"--json", "--grep", needle, "--match-case", path})), givenCase);
    // The same as a pattern, whose plain run picks the sessions decoded.
    EXPECT_EQ(offsetsOf(sessionsOf({"--json", "--grep-regex", escapedPattern(needle), path})),
              anyCase);
  }
}

INSTANTIATE_TEST_SUITE_P(Logs, ReportGrepScanTest,
                         testing::Values(GeneratedLog{"CrLf", 5, true, 600},
                                         GeneratedLog{"Lf", 9, false, 600},
                                         GeneratedLog{"CrLfOtherSeed", 23, true, 600},
                                         GeneratedLog{"CrLfOverMiBs", 31, true, 4500},
                                         GeneratedLog{"LfOverMiBs", 37, false, 4500}),
                         [](const auto& tp) { return std::string(tp.param.name); });

const std::string kTwoSessions =
    "^ 21 Dec 2026 10:00:00 Calling\r\n"
    "+ 21 Dec 2026 10:00:09 Session completed successfully\r\n"
    "^ 21 Dec 2026 11:00:00 Calling\r\n"
    "- 21 Dec 2026 11:00:40 Session aborted: LAST";  // no line end after the last byte

TEST(ReportGrepTest, FindsASessionsFirstAndLastByteButNothingAcrossTwo) {
  QTemporaryDir dir;
  const std::string path = dir.filePath("two.log").toStdString();
  std::ofstream(path, std::ios::binary) << kTwoSessions;
  const std::vector<std::size_t> all = offsetsOf(sessionsOf({"--json", path}));
  ASSERT_EQ(all.size(), 2u);
  const struct {
    const char* needle;
    std::vector<std::size_t> offsets;
  } cases[] = {
      {"^", all},    {"^ 21 dec 2026 11", {all[1]}}, {"d: last", {all[1]}},
      {"T", all},    {"successfully\r\n", {all[0]}}, {"successfully\r\n^", {}},
      {"LASTS", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.needle);
    EXPECT_EQ(offsetsOf(sessionsOf({"--json", "--grep", c.needle, path})), c.offsets);
  }
}

TEST(ReportGrepTest, ASessionLargerThanAReadIsSearchedAcrossItsBlocks) {
  // The text sits across the border of the first block of a session of 3 MiB.
  std::string big = "^ 21 Dec 2026 10:00:00 Calling\r\n+ ";
  big.resize((std::size_t{1} << 20) - 4, 'x');
  big += "NEEDLE\r\n";
  big.resize(std::size_t{3} << 20, 'y');
  big += "TAIL";
  const std::string log = big + "\r\n^ 21 Dec 2026 11:00:00 Calling\r\n";
  QTemporaryDir dir;
  const std::string path = dir.filePath("big.log").toStdString();
  std::ofstream(path, std::ios::binary) << log;
  for (const char* needle : {"needle", "tail"})
    EXPECT_EQ(offsetsOf(sessionsOf({"--json", "--grep", needle, path})),
              std::vector<std::size_t>{0})
        << needle;
  EXPECT_EQ(offsetsOf(sessionsOf({"--json", "--grep-regex", "NEEDLE$", path})),
            std::vector<std::size_t>{0});
  EXPECT_EQ(offsetsOf(sessionsOf({"--json", "--grep", "xy", path})), std::vector<std::size_t>{});
}

// A session that names a node in Cyrillic: the bytes of "Москва" and "москва" in each code
// page, the one log read in both.
TEST(ReportGrepTest, CyrillicInTheLogsCodePage) {
  const struct {
    const char* encoding;
    std::string upper;  // "Москва"
  } cases[] = {
      {"windows-1251", "\xCC\xEE\xF1\xEA\xE2\xE0"},
      {"cp866", "\x8C\xAE\xE1\xAA\xA2\xA0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.encoding);
    QTemporaryDir dir;
    const std::string path = dir.filePath("cyrillic.log").toStdString();
    std::ofstream(path, std::ios::binary)
        << "^ 21 Dec 2026 10:00:00 Calling\r\n+ 21 Dec 2026 10:00:01 Remote system: " + c.upper +
               " Hub\r\n^ 21 Dec 2026 11:00:00 Calling\r\n";
    const std::vector<std::size_t> first{0};
    const std::vector<std::size_t> none;
    const std::string other = std::string(c.encoding) == "cp866" ? "windows-1251" : "cp866";
    const struct {
      std::vector<std::string> args;
      std::vector<std::size_t> offsets;
    } searches[] = {
        {{"--grep", "москва"}, first},
        {{"--grep", "МОСКВА hub"}, first},
        {{"--grep", "москва", "--match-case"}, none},
        {{"--grep", "Москва", "--match-case"}, first},
        {{"--grep-regex", "м[оo]сква\\s+HUB$"}, first},
        {{"--grep-regex", "^\\+.*Москва", "--match-case"}, first},
        {{"--grep", "м"}, first},
        {{"--grep", "Ж"}, none},
    };
    for (const auto& s : searches) {
      std::vector<std::string> args = {"--json", "--encoding", c.encoding};
      args.insert(args.end(), s.args.begin(), s.args.end());
      args.push_back(path);
      EXPECT_EQ(offsetsOf(sessionsOf(args)), s.offsets) << s.args[1];
    }
    // Read in the other code page the bytes are other letters.
    EXPECT_EQ(offsetsOf(sessionsOf({"--json", "--encoding", other, "--grep", "москва", path})),
              none);
  }
}

TEST(ReportGrepTest, APatternThatIsNotValidIsAUsageErrorBeforeAnythingIsRead) {
  // The log does not exist: the pattern is refused before the log is opened.
  const ReportRun r = runReport({"--grep-regex", "Received (", "/nonexistent/karvex.log"});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("Not a valid regular expression: Received ("), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("at character 10"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace karvex
