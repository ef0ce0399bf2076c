// karvex-report on gzip-compressed logs: the same sessions as the plain log, whatever
// the members, from a file or from standard input, and a log cut short says where.

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <fstream>
#include <string>
#include <vector>

#include "gzip_text.h"
#include "log_generator.h"
#include "run_report.h"

namespace {

using karvex::gzipMember;
using karvex::gzipMembers;
using karvex::test::ReportRun;
using karvex::test::runReport;

class ReportGzipTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    text_ = karvex::generateSessions(3000, {.seed = 7});
    plain_ = write("plain.log", text_);
  }
  std::string write(const std::string& name, const std::string& bytes) const {
    const std::string path = dir_.filePath(QString::fromStdString(name)).toStdString();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  // The report's own cache folder, so that a test sees what it leaves there.
  ReportRun run(std::vector<std::string> args, const std::string* input = nullptr) const {
    return runReport(args, input, {{"XDG_CACHE_HOME", dir_.filePath("cache")}});
  }
  QTemporaryDir dir_;
  std::string text_;
  std::string plain_;
};

TEST_F(ReportGzipTest, EveryFormOfTheCompressedLogGivesThePlainLogsSessions) {
  // Members split inside a session and at a session mark: the text is one.
  const std::size_t mark = text_.find('^', text_.size() / 2);
  const std::size_t inside = text_.size() / 3;
  const std::string oneMember = gzipMember(text_);
  const std::string members = gzipMembers(text_, {inside, mark});
  for (const char* form : {"--json", "--tsv"}) {
    const ReportRun expected = run({form, plain_});
    ASSERT_EQ(expected.exitCode, 0) << expected.err;
    struct Case {
      const char* what;
      std::string bytes;
      bool fromInput;
    } cases[] = {{"one member", oneMember, false},
                 {"three members", members, false},
                 {"from standard input", members, true}};
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(form) + ", " + c.what);
      const std::string file =
          write("log.gz", c.bytes);  // the name says nothing: "x.log" works too
      const ReportRun r = c.fromInput ? run({form, "-"}, &c.bytes) : run({form, file});
      EXPECT_EQ(r.exitCode, 0) << r.err;
      EXPECT_EQ(r.err, "");
      EXPECT_EQ(r.out, expected.out);
    }
  }
  EXPECT_TRUE(QDir(dir_.filePath("cache/Quillbeck/Karvex")).isEmpty()) << "no copy is left behind";
}

TEST_F(ReportGzipTest, ALogCutShortReportsTheSessionsBeforeAndSaysWhereItStops) {
  const std::string member = gzipMember(text_);
  const std::string cut = write("cut.log", member.substr(0, member.size() / 2));
  const ReportRun r = run({"--tsv", cut});
  EXPECT_EQ(r.exitCode, 3);
  EXPECT_NE(
      r.err.find(
          "The compressed log cannot be read to its end: the compressed data ends early at byte "),
      std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find(" sessions reported."), std::string::npos) << r.err;
  // Every line but the last (a session the cut may have split) is the plain log's.
  const ReportRun whole = run({"--tsv", plain_});
  ASSERT_FALSE(r.out.empty());
  const std::string lines = r.out.substr(0, r.out.rfind('\n', r.out.size() - 2) + 1);
  EXPECT_GT(lines.size(), whole.out.size() / 4);
  EXPECT_EQ(whole.out.substr(0, lines.size()), lines);
}

TEST_F(ReportGzipTest, ARotatedSetReadsAsThePlainLogWhereverItWasCut) {
  const std::string text = karvex::generateSessions(12, {.seed = 3});
  const std::string whole = write("whole.log", text);
  const ReportRun expected = run({"--json", whole});
  ASSERT_EQ(expected.exitCode, 0) << expected.err;
  // Every session mark, and a byte inside every session, as the place a rotation cut.
  std::vector<std::size_t> cuts;
  for (std::size_t at = text.find('^'); at != std::string::npos; at = text.find('^', at + 1)) {
    cuts.push_back(at);
    cuts.push_back(at + 7);
  }
  for (const std::size_t cut : cuts) {
    SCOPED_TRACE(cut);
    const std::size_t second = std::min(text.size(), cut + 300);
    write("mailer.log.2.gz", gzipMember(text.substr(0, cut)));
    write("mailer.log.1", text.substr(cut, second - cut));
    const std::string live = write("mailer.log", text.substr(second));
    const ReportRun named = run({"--json", dir_.filePath("mailer.log.2.gz").toStdString(),
                                 dir_.filePath("mailer.log.1").toStdString(), live});
    EXPECT_EQ(named.exitCode, 0) << named.err;
    EXPECT_EQ(named.out, expected.out);
    const ReportRun history = run({"--json", "--history", live});
    EXPECT_EQ(history.exitCode, 0) << history.err;
    EXPECT_EQ(history.out, expected.out);
  }
}

TEST_F(ReportGzipTest, StandardInputIsReadAloneAndHistoryNamesTheLog) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{plain_, "-"}, {"--history", plain_, plain_}}) {
    const ReportRun r = run(args);
    EXPECT_EQ(r.exitCode, 2) << r.err;
    EXPECT_NE(r.err.find("Try 'karvex-report --help'."), std::string::npos) << r.err;
  }
}

}  // namespace
