// karvex-report on a disk that fails: the reads of the log fail from some byte on (the
// preloaded failing reads of tests/fail_reads). A read error is said as one and exits 1;
// it never passes for the end of the log.

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <algorithm>
#include <cstddef>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "log_generator.h"
#include "run_report.h"

namespace {

constexpr std::size_t kSessions = 60000;

struct ReadErrorCase {
  const char* name;
  std::vector<std::string> options;
  double failAt;  // where the disk fails, as a part of the log
};
void PrintTo(const ReadErrorCase& c, std::ostream* os) {
  *os << c.name;
}

class ReportReadError : public testing::TestWithParam<ReadErrorCase> {
 protected:
  static void SetUpTestSuite() {
    dir_ = new QTemporaryDir;
    content_ = new std::string(karvex::generateSessions(kSessions, {}));
    std::ofstream(log(), std::ios::binary) << *content_;
  }
  static void TearDownTestSuite() {
    delete dir_;
    delete content_;
  }
  static std::string log() { return dir_->filePath("disk.log").toStdString(); }

  static QTemporaryDir* dir_;
  static std::string* content_;
};
QTemporaryDir* ReportReadError::dir_ = nullptr;
std::string* ReportReadError::content_ = nullptr;

TEST_P(ReportReadError, SaysCannotReadAndExitsOne) {
  const ReadErrorCase& c = GetParam();
  const auto failAt = static_cast<std::size_t>(c.failAt * static_cast<double>(content_->size()));
  std::vector<std::string> args = c.options;
  args.push_back(log());
  const karvex::test::ReportRun r = karvex::test::runReport(
      args, nullptr,
      {{"LD_PRELOAD", KARVEX_FAIL_READS_LIBRARY},
       {"KARVEX_FAIL_READS", QString::fromStdString(std::to_string(failAt) + ":" + log())}});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "karvex-report: Cannot read " + log() + ": Input/output error\n");
  // What was printed before the error stays printed, in whole lines, and is not all.
  const auto lines = static_cast<std::size_t>(std::count(r.out.begin(), r.out.end(), '\n'));
  EXPECT_LT(lines, kSessions);
  EXPECT_TRUE(r.out.empty() || r.out.back() == '\n');
}

INSTANTIATE_TEST_SUITE_P(Disk, ReportReadError,
                         testing::Values(ReadErrorCase{"json_from_the_first_byte", {"--json"}, 0.0},
                                         ReadErrorCase{"json_from_the_middle", {"--json"}, 0.5},
                                         ReadErrorCase{"table_from_the_middle", {}, 0.5},
                                         ReadErrorCase{
                                             "by_date_near_the_end", {"--by", "date"}, 0.99},
                                         ReadErrorCase{"tsv_in_the_first_block", {"--tsv"}, 0.001}),
                         [](const auto& p) { return std::string(p.param.name); });

// The disk fails while the sessions are printed (the index read it whole): the report stops
// writing while nobody reads its output, the reads then fail from two thirds of the log on,
// and the lines printed before the error are the report's first lines, whole.
TEST_F(ReportReadError, AFailureDuringTheLoadKeepsWhatWasPrinted) {
  const karvex::test::ReportRun sound = karvex::test::runReport({"--json", log()});
  ASSERT_EQ(sound.exitCode, 0);
  const QString trigger = dir_->filePath("failing");
  QProcess p;
  QProcessEnvironment env = karvex::test::pinnedEnvironment();
  env.insert("LD_PRELOAD", KARVEX_FAIL_READS_LIBRARY);
  env.insert("KARVEX_FAIL_READS",
             QString::fromStdString(std::to_string(content_->size() * 2 / 3) + ":" + log()));
  env.insert("KARVEX_FAIL_READS_WHILE", trigger);
  p.setProcessEnvironment(env);
  p.start(KARVEX_REPORT, karvex::test::argumentList({"--json", log()}));
  ASSERT_TRUE(p.waitForReadyRead(-1));
  std::ofstream(trigger.toStdString()) << "";
  QByteArray out;
  while (p.state() != QProcess::NotRunning) {
    p.waitForReadyRead(1000);
    out += p.readAllStandardOutput();
  }
  p.waitForFinished(-1);
  out += p.readAllStandardOutput();
  EXPECT_EQ(p.exitCode(), 1);
  EXPECT_EQ(p.readAllStandardError().toStdString(),
            "karvex-report: Cannot read " + log() + ": Input/output error\n");
  const auto lines = static_cast<std::size_t>(out.count('\n'));
  EXPECT_GT(lines, 0u);
  EXPECT_LT(lines, kSessions * 2 / 3);
  EXPECT_EQ(out.toStdString(), sound.out.substr(0, static_cast<std::size_t>(out.size())));
  EXPECT_TRUE(out.endsWith("\n"));
}

// The failing reads are the test's, not the log's: without them the same log reads whole.
TEST_F(ReportReadError, TheSameLogReadsWholeWhereTheDiskIsSound) {
  const karvex::test::ReportRun r = karvex::test::runReport(
      {"--json", log()}, nullptr, {{"LD_PRELOAD", KARVEX_FAIL_READS_LIBRARY}});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(static_cast<std::size_t>(std::count(r.out.begin(), r.out.end(), '\n')), kSessions);
}

}  // namespace
