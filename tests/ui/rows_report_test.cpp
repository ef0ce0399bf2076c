// The window keeps a few fields of each session and makes the rest of a row again from the
// log when it is painted or copied: its rows, copied, filtered and found, against what
// karvex-report prints of the same random logs; a log rewritten in place under the window
// is loaded again rather than shown from its new bytes.

#include <QCheckBox>
#include <QLineEdit>
#include <QProcess>
#include <QTest>
#include <cstdio>
#include <random>

#include "log/session_index.h"
#include "log_generator.h"
#include "main_window_fixture.h"
#include "ui/find_window.h"

namespace karvex::test {
namespace {

// Sessions of kinds the generator never writes: a conversion error, clock times that are
// no "hh:mm:ss", a password-protected one without an address, one without an outcome.
std::string oddSessions() {
  auto session = [](const std::string& time, const std::string& body, const std::string& end) {
    return "^ 22 Dec 2026 " + time + " Calling 2:5020/7\r\n" + body + "  22 Dec 2026 " + time +
           " " + end + "\r\n";
  };
  return session("10:05:00",
                 "  22 Dec 2026 10:05:01 Receiving 'A' (1.5b)\r\n"
                 "  22 Dec 2026 10:05:02 Received 'A'\r\n",
                 "Session completed successfully") +
         session("1:2:3", "", "Session aborted") +
         session("ab:cd:ef", "  22 Dec 2026 11:00:01 Password-protected\r\n",
                 "Session completed successfully") +
         session("10:00:00", "  22 Dec 2026 10:00:01 x\r\n", "");
}

std::string randomLog(std::uint64_t seed) {
  std::mt19937_64 random(seed);
  GeneratorOptions options;
  options.seed = seed;
  options.crlf = seed % 2 == 1;
  std::string log = generateSessions(150 + random() % 200, options);
  for (int i = 0; i < 3; ++i) {
    const std::size_t at = log.find("\n^", random() % log.size());
    if (at != std::string::npos) log.insert(at + 1, oddSessions());
  }
  return log;
}

#ifdef KARVEX_REPORT_PATH
// The report's --tsv lines of the log, their first ten fields (the grid's columns).
QStringList reportRows(const std::string& log) {
  QProcess report;
  report.start(QString::fromUtf8(KARVEX_REPORT_PATH),
               {"--tsv", "--encoding", "windows-1251", QString::fromStdString(log)});
  EXPECT_TRUE(report.waitForFinished(60000));
  QStringList lines = QString::fromUtf8(report.readAllStandardOutput()).split('\n');
  if (!lines.isEmpty() && lines.back().isEmpty()) lines.pop_back();
  if (!lines.isEmpty()) lines.pop_front();  // the header
  for (QString& line : lines) line = line.section('\t', 0, 9);
  return lines;
}
#endif

using RowsReportTest = MainWindowTest;

#ifdef KARVEX_REPORT_PATH
TEST_F(RowsReportTest, CopiedFilteredAndFoundRowsAreTheReports) {
  for (std::uint64_t seed = 1; seed <= 3; ++seed) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    const std::string log = writeLog("random" + std::to_string(seed) + ".log", randomLog(seed));
    const QStringList expected = reportRows(log);
    writeSettings({log});
    open();
    const auto n = static_cast<int>(sessionCount(window->FOffsets));
    ASSERT_EQ(n, expected.size());
    ASSERT_FALSE(errors.empty());  // the conversion errors' one message
    errors.clear();

    // Every row painted, then all copied, from the bottom up so that the rows made again
    // come in batches of both directions.
    window->List1->setRow(n);
    QTest::qWait(0);
    grabGrid();
    window->List1->selectAll();
    QStringList copied = window->selectedRowsText().split('\n');
    copied.pop_back();
    ASSERT_EQ(copied.size(), n);
    for (int k = 0; k < n; ++k) EXPECT_EQ(copied[k], expected[k]) << "row " << k + 1;
    for (int k = n - 1; k >= 0; k -= 7) {
      window->List1->clearSelection();
      window->List1->setRow(k + 1);
      EXPECT_EQ(window->selectedRowsText(), expected[k] + '\n') << "row " << k + 1;
    }

    // The filters and find, which read only what the rows keep.
    auto rowsWhere = [&](auto keep) {
      int count = 0;
      for (const QString& row : expected) count += keep(row.split('\t')) ? 1 : 0;
      return count;
    };
    window->setRowFilter(TKarvex::RowFilter::FailedOnly);
    EXPECT_EQ(window->rowMap().rows(), rowsWhere([](const QStringList& f) { return f[0] == "F"; }));
    window->setRowFilter(TKarvex::RowFilter::PasswordOnly);
    EXPECT_EQ(window->rowMap().rows(), rowsWhere([](const QStringList& f) { return f[1] == "P"; }));
    window->setRowFilter(TKarvex::RowFilter::AddressContains, "2:5020/1");
    EXPECT_EQ(window->rowMap().rows(),
              rowsWhere([](const QStringList& f) { return f[4].contains("2:5020/1"); }));
    window->setRowFilter(TKarvex::RowFilter::All);

    window->showFind();
    window->findForm()->Edit1->setText("ab:cd:ef");
    window->List1->setRow(1);
    window->findNext(true);
    const int found = window->List1->Row();
    ASSERT_GE(found, 1);
    EXPECT_EQ(expected[found - 1].section('\t', 3, 3), "ab:cd:ef");
    window->findForm()->close();
    EXPECT_TRUE(errors.empty());
    window.reset();
  }
}
#endif

// With "in the session's text", F3 and Shift+F3 go through the rows whose session's raw
// bytes hold the text in any case, as a plain scan of the file at the index's offsets says.
TEST_F(RowsReportTest, FindInTheSessionsTextGoesThroughTheSessionsThatHoldIt) {
  GeneratorOptions options;
  const std::string content = generateSessions(600, options);
  const std::string log = writeLog("text.log", content);
  writeSettings({log});
  open();
  errors.clear();
  const std::string needle = "report-2023-q";
  std::vector<int> want;
  for (std::size_t k = 0; k < sessionCount(window->FOffsets); ++k) {
    const auto from = static_cast<std::size_t>(window->FOffsets[k]);
    const auto to = static_cast<std::size_t>(window->FOffsets[k + 1]);
    if (content.substr(from, to - from).find(needle) != std::string::npos)
      want.push_back(static_cast<int>(k) + 1);
  }
  ASSERT_GE(want.size(), 3u);

  window->showFind();
  TFindForm* find = window->findForm();
  find->Edit1->setText("REPORT-2023-Q");
  window->List1->setRow(1);
  window->findNext(true);  // no row shows it
  EXPECT_EQ(find->status(), "Not found: REPORT-2023-Q");
  EXPECT_EQ(window->List1->Row(), 1);

  find->CheckBox1->setChecked(true);
  window->List1->setRow(want[0]);
  // The first F3 searches the whole log in the background and then moves on.
  window->findNext(true);
  EXPECT_EQ(window->List1->Row(), want[0]);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !window->textSearchRunning(); }, 30000));
  std::vector<int> got{want[0], window->List1->Row()};
  for (std::size_t i = 2; i < want.size(); ++i) {
    window->findNext(true);
    got.push_back(window->List1->Row());
    EXPECT_EQ(find->status(), "");
  }
  EXPECT_EQ(got, want);
  window->findNext(true);  // round the end to the first
  EXPECT_EQ(window->List1->Row(), want[0]);
  EXPECT_EQ(find->status(), "Passed the end, went on from the first row");
  window->List1->setRow(want[2]);
  window->findNext(false);
  EXPECT_EQ(window->List1->Row(), want[1]);
  find->close();
  EXPECT_TRUE(errors.empty());
}

TEST_F(RowsReportTest, ALogRewrittenInPlaceIsLoadedAgainNotShownFromItsNewBytes) {
  GeneratorOptions options;
  const std::string log = writeLog("a.log", generateSessions(40, options));
  writeSettings({log});
  open();
  ASSERT_TRUE(errors.empty());
  const std::size_t k = 20;
  const std::string before(window->FSessions.date(k));
  {
    // The same length, another date in the session's first line.
    std::FILE* f = std::fopen(log.c_str(), "r+b");
    ASSERT_NE(f, nullptr);
    std::fseek(f, static_cast<long>(window->FOffsets[k] + 2), SEEK_SET);
    std::fputs(before.front() == '1' ? "2" : "1", f);
    std::fclose(f);
  }
  // After a step of following the session's row is painted: it is made again, finds other
  // bytes, and the log loads again at the next step.
  window->followLog();
  window->List1->setRow(static_cast<int>(k) + 1);
  grabGrid();
  EXPECT_EQ(window->shownRecord(k), nullptr);
  EXPECT_TRUE(QTest::qWaitFor([&] { return window->FSessions.date(k) != before; }, 5000));
  const TRec* again = window->shownRecord(k);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->Date.view(), window->FSessions.date(k));
  EXPECT_TRUE(errors.empty());
}

}  // namespace
}  // namespace karvex::test
