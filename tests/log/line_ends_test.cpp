// A log with lone LF line ends reads like the same log with CR LF ends: the same sessions,
// field by field, at other offsets.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "log/session_index.h"
#include "log/session_loader.h"
#include "log_generator.h"
#include "pinned_format.h"
#include "platform/file_stream.h"
#include "temp_log_file.h"

namespace karvex {
namespace {

struct Loaded {
  SessionArray sessions;
  std::vector<SessionError> errors;
};

Loaded load(const std::string& text, const FormatSettings& fs) {
  test::TempLogFile log(text);
  TFileStream file(log.name());
  SessionOffsets offsets;
  indexSessions(file, offsets);
  Loaded l;
  l.sessions.resize(offsets.size());
  l.errors = loadSessions(file, offsets, l.sessions, fs, {}).errors;
  l.sessions.resize(sessionCount(offsets));
  return l;
}

void expectSameSession(const TRec& crlf, const TRec& lf) {
  EXPECT_EQ(lf.Failed, crlf.Failed);
  EXPECT_EQ(lf.PwdProtected, crlf.PwdProtected);
  EXPECT_EQ(lf.Date.view(), crlf.Date.view());
  EXPECT_EQ(lf.Time.view(), crlf.Time.view());
  EXPECT_EQ(lf.address(), crlf.address());
  EXPECT_EQ(lf.duration(), crlf.duration());
  EXPECT_EQ(lf.DurationSeconds, crlf.DurationSeconds);
  EXPECT_EQ(lf.RecvCount, crlf.RecvCount);
  EXPECT_EQ(lf.SentCount, crlf.SentCount);
  EXPECT_EQ(lf.RecvCps, crlf.RecvCps);
  EXPECT_EQ(lf.SentCps, crlf.SentCps);
  ASSERT_EQ(lf.parsed(), crlf.parsed());
  ASSERT_EQ(lf.files().size(), crlf.files().size());
  for (std::size_t i = 0; i < crlf.files().size(); ++i) {
    const TSRFile &a = crlf.files()[i], &b = lf.files()[i];
    EXPECT_EQ(b.received(), a.received()) << "file " << i;
    EXPECT_EQ(b.name(), a.name()) << "file " << i;
    EXPECT_EQ(b.Size, a.Size) << "file " << i;
    EXPECT_EQ(b.Cps, a.Cps) << "file " << i;
  }
}

struct LineEndCase {
  const char* name;
  std::uint64_t seed;
  char separator;  // the user's time separator
};
void PrintTo(const LineEndCase& c, std::ostream* os) {
  *os << c.name;
}

class LineEndsTest : public testing::TestWithParam<LineEndCase> {};

TEST_P(LineEndsTest, LfLogGivesTheSessionsOfItsCrLfTwin) {
  const LineEndCase& c = GetParam();
  const std::string crlf =
      generateSessions(3000, {.seed = c.seed, .crlf = true, .emptyLines = true});
  std::string lf = crlf;
  std::erase(lf, '\r');
  // The log holds what the LF rules are about: empty lines and address lines.
  ASSERT_NE(crlf.find(" bps\r\n\r\n"), std::string::npos);
  ASSERT_NE(crlf.find("    Address : "), std::string::npos);

  FormatSettings fs = test::pinnedFormat();
  fs.TimeSeparator = c.separator;
  const Loaded a = load(crlf, fs), b = load(lf, fs);
  ASSERT_EQ(b.sessions.size(), a.sessions.size());
  ASSERT_EQ(a.sessions.size(), 3000u);
  std::size_t withAddress = 0;
  for (std::size_t k = 0; k < a.sessions.size(); ++k) {
    SCOPED_TRACE("session " + std::to_string(k));
    expectSameSession(a.sessions[k], b.sessions[k]);
    withAddress += a.sessions[k].address().empty() ? 0 : 1;
  }
  EXPECT_GT(withAddress, a.sessions.size() / 2);
  ASSERT_EQ(b.errors.size(), a.errors.size());
  for (std::size_t i = 0; i < a.errors.size(); ++i) {
    EXPECT_EQ(b.errors[i].index, a.errors[i].index);
    EXPECT_EQ(b.errors[i].message, a.errors[i].message);
  }
}

INSTANTIATE_TEST_SUITE_P(Logs, LineEndsTest,
                         testing::Values(LineEndCase{"Seed1", 1, ':'},
                                         LineEndCase{"Seed20261222", 20261222, ':'},
                                         LineEndCase{"PointSeparator", 7, '.'}),
                         [](const auto& tp) { return std::string(tp.param.name); });

}  // namespace
}  // namespace karvex
