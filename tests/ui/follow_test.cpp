// Following the shown log as the mailer appends to it: new sessions join the grid without a
// load, the current row follows the end only when it was there, a session read again loses
// what its old row showed, and a log cut short or replaced is loaded again as a whole.

#include <QScrollBar>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "main_window_fixture.h"
#include "support/modal.h"

namespace karvex::test {
namespace {

std::string sessions(int count, int firstHour = 10) {
  std::vector<SessionText> list;
  for (int i = 0; i < count; ++i) {
    SessionText s;
    const int minutes = (firstHour * 60 + i) % (24 * 60);
    char time[16];
    std::snprintf(time, sizeof time, "%02d:%02d:00", minutes / 60, minutes % 60);
    s.time = time;
    s.address = "2:5020/" + std::to_string(i + 1);
    s.completed = i % 3 != 1;
    list.push_back(s);
  }
  std::string text;
  for (const SessionText& s : list) text += sessionText(s);
  return text;
}

class FollowTest : public MainWindowTest {
 protected:
  void start(const std::string& content, int width = 571, int height = 343) {
    path = writeLog("followed.log", content);
    writeSettings({path}, width, height);
    open();
    loadsAtStart = gauges.shown;
  }
  void append(const std::string& bytes) {
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
  }
  void rewrite(const std::string& bytes) {
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
  }
  int rows() const { return window->List1->RowCount() - 1; }
  int fullLoads() const { return gauges.shown - loadsAtStart; }
  std::string time(int k) const {
    return std::string(window->shownRecord(static_cast<std::size_t>(k))->Time.view());
  }

  std::string path;
  GaugeWatch gauges;
  int loadsAtStart = 0;
};

TEST_F(FollowTest, AppendedSessionsJoinWithoutALoadAndTheNewLastRowBecomesCurrent) {
  start("head\r\n" + sessions(3));
  ASSERT_EQ(rows(), 3);
  ASSERT_EQ(window->List1->Row(), 3);

  append(sessions(2, 14));
  window->followLog();
  EXPECT_EQ(rows(), 5);
  EXPECT_EQ(window->List1->Row(), 5);
  EXPECT_EQ(time(3), "14:00:00");
  EXPECT_EQ(time(4), "14:01:00");
  EXPECT_TRUE(window->shownRecord(4)->Failed);  // the second of each three is aborted
  EXPECT_EQ(fullLoads(), 0);
  EXPECT_TRUE(errors.empty());

  // Nothing appended: nothing changes.
  window->followLog();
  EXPECT_EQ(rows(), 5);
  EXPECT_EQ(fullLoads(), 0);
}

TEST_F(FollowTest, AnotherCurrentRowAndTheScrollPositionStay) {
  start(sessions(40), 500, 200);
  window->List1->setRow(3);
  window->List1->verticalScrollBar()->setValue(0);
  const int scroll = window->List1->verticalScrollBar()->value();

  append(sessions(5, 20));
  window->followLog();
  EXPECT_EQ(rows(), 45);
  EXPECT_EQ(window->List1->Row(), 3);
  EXPECT_EQ(window->List1->verticalScrollBar()->value(), scroll);
}

TEST_F(FollowTest, AnIncompleteLastSessionIsReadAgainAndShowsWhatItIsNow) {
  // Written up to its transfer: no marker yet, so it counts as failed.
  const std::string whole = sessionText(
      {.time = "12:00:00", .address = "2:5020/7", .password = true, .received = "A.PKT"});
  const std::size_t cut = whole.find(" Received ");
  start(sessions(2) + whole.substr(0, cut));
  ASSERT_EQ(rows(), 3);
  EXPECT_TRUE(window->shownRecord(2)->Failed);
  EXPECT_EQ(window->List1->Cells(2, 3), "");  // a failed row is drawn, not stored

  append(whole.substr(cut));
  window->followLog();
  ASSERT_EQ(rows(), 3);
  EXPECT_FALSE(window->shownRecord(2)->Failed);
  EXPECT_EQ(window->shownRecord(2)->RecvCount, 1u);
  // Password-protected and successful now: its row shows the stored texts.
  EXPECT_EQ(window->List1->Cells(2, 3), "21 Dec 2026");
  EXPECT_EQ(window->List1->Cells(4, 3), "2:5020/7");
  EXPECT_EQ(window->List1->Cells(6, 3), "1");
  EXPECT_EQ(fullLoads(), 0);
}

TEST_F(FollowTest, AnEmptyLogThatGetsSessionsShowsThem) {
  ModalWatch answer([](QWidget* modal) { modal->close(); });  // the empty log's message
  start("");
  ASSERT_EQ(window->List1->RowCount(), 2);
  append("head\r\n" + sessions(2));
  window->followLog();
  EXPECT_EQ(rows(), 2);
  EXPECT_EQ(window->List1->Row(), 2);
  EXPECT_EQ(fullLoads(), 0);
}

// Cut short; rewritten in place with another start; a new file with the same start and
// more sessions renamed over the log, as a rotation that copies does (only the file's
// identity tells it from an append).
enum class Change { CutShort, OtherStart, RenamedOver };
class ReplacedLogTest : public FollowTest, public ::testing::WithParamInterface<Change> {};

TEST_P(ReplacedLogTest, IsLoadedAgainAsAWhole) {
  start("head\r\n" + sessions(6));
  int expectedRows = 0;
  switch (GetParam()) {
    case Change::CutShort:
      rewrite("head\r\n" + sessions(2));
      expectedRows = 2;
      break;
    case Change::OtherStart:
      rewrite("other head\r\n" + sessions(9, 10));
      expectedRows = 9;
      break;
    case Change::RenamedOver: {
      // Possible on Windows too: the window holds no handle of its log between reads.
      const QString next = QString::fromStdString(path) + ".new";
      QFile file(next);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      const std::string bytes = "head\r\n" + sessions(6) + sessions(2, 20);
      file.write(bytes.data(), static_cast<qint64>(bytes.size()));
      file.close();
      std::error_code failed;
      std::filesystem::rename(next.toStdString(), path, failed);
      ASSERT_FALSE(failed) << failed.message();
      expectedRows = 8;
      break;
    }
  }
  window->followLog();
  EXPECT_EQ(fullLoads(), 1);
  EXPECT_EQ(rows(), expectedRows);
  EXPECT_EQ(time(0), "10:00:00");
  EXPECT_TRUE(window->List1->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Changes, ReplacedLogTest,
                         ::testing::Values(Change::CutShort, Change::OtherStart,
                                           Change::RenamedOver),
                         [](const auto& param) {
                           switch (param.param) {
                             case Change::CutShort:
                               return "CutShort";
                             case Change::OtherStart:
                               return "OtherStart";
                             case Change::RenamedOver:
                               break;
                           }
                           return "RenamedOver";
                         });

// A mailer or a script rotates by deleting the log and copying another file to its name
// ("del" then "copy"). On Windows that works only while no handle of the log is open:
// a deleted file stays pending under its name until its last handle closes. Twenty
// rounds, each with another log, which the window then shows.
TEST_F(FollowTest, ALogDeletedAndCopiedAgainIsLoadedEveryTime) {
  start("head\r\n" + sessions(4));
  for (int round = 1; round <= 20; ++round) {
    // Another start every round: the file system may give the new file the old one's
    // number, so only its bytes tell it from the old log grown.
    const std::string next = writeLog(
        "next.log", "head " + std::to_string(round) + "\r\n" + sessions(round % 5 + 1, round));
    std::error_code failed;
    ASSERT_TRUE(std::filesystem::remove(path, failed))
        << "round " << round << ": " << failed.message();
    ASSERT_TRUE(std::filesystem::copy_file(next, path, failed))
        << "round " << round << ": " << failed.message();
    window->followLog();
    ASSERT_TRUE(std::filesystem::exists(path)) << "round " << round << ": the copied log is gone";
    EXPECT_EQ(fullLoads(), round);
    ASSERT_EQ(rows(), round % 5 + 1) << "round " << round;
    char first[16];
    std::snprintf(first, sizeof first, "%02d:00:00", round);
    EXPECT_EQ(time(0), first) << "round " << round;
  }
  EXPECT_TRUE(errors.empty()) << errors.front().toStdString();
}

TEST_F(FollowTest, F5LoadsTheLogAgainAsAWhole) {
  start("head\r\n" + sessions(3));
  // Rewritten in place with as many bytes: only a reload shows it.
  std::string changed = "head\r\n" + sessions(3);
  changed[changed.find("Calling") + 8] = 'X';
  rewrite(changed);
  QTest::keyClick(window->List1, Qt::Key_F5);
  EXPECT_EQ(fullLoads(), 1);
  EXPECT_EQ(rows(), 3);
}

TEST_F(FollowTest, ConversionErrorsOfAppendedSessionsAreReportedOnceTheyAreComplete) {
  start(sessions(2));
  SessionText broken = at("13:00:00");
  broken.brokenTransfer = true;
  append(sessionText(broken));
  window->followLog();
  EXPECT_EQ(rows(), 3);
  // The last session may still be being written: not yet a reason for a message.
  EXPECT_TRUE(errors.empty());

  append(sessionText(at("13:30:00")));
  window->followLog();
  EXPECT_EQ(rows(), 4);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_TRUE(errors[0].contains("Row 3 could not be read completely; sessions with errors: 1."))
      << errors[0].toStdString();

  append(sessionText(at("14:00:00")));
  window->followLog();
  EXPECT_EQ(errors.size(), 1u);  // never twice
}

TEST_F(FollowTest, WithAFilterOnlyMatchingAppendedSessionsJoin) {
  start(sessions(3));
  window->setRowFilter(TKarvex::RowFilter::FailedOnly);
  ASSERT_EQ(rows(), 1);
  EXPECT_EQ(window->windowTitle(), "Karvex - 1 of 3 sessions");

  append(sessions(6, 16));  // the second and fifth of them are aborted
  window->followLog();
  EXPECT_EQ(rows(), 3);
  EXPECT_EQ(window->List1->Row(), 3);
  EXPECT_EQ(window->rowMap().sessionOf(2), 4u);
  EXPECT_EQ(window->rowMap().sessionOf(3), 7u);
  EXPECT_EQ(window->windowTitle(), "Karvex - 3 of 9 sessions");
}

// The one test that waits: the timer (and the watcher, where it works) finds the append on
// its own, in at most two seconds.
TEST_F(FollowTest, WithoutAnyActionTheGridCatchesUpWithinTwoSeconds) {
  start(sessions(2));
  append(sessions(1, 18));
  QTRY_COMPARE_WITH_TIMEOUT(rows(), 3, 2000);
  EXPECT_EQ(window->List1->Row(), 3);
  EXPECT_EQ(fullLoads(), 0);
}

}  // namespace
}  // namespace karvex::test
