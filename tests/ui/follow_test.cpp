// Following the shown log as the mailer appends to it: new sessions join the grid without a
// load, the current row follows the end only when it was there, a session read again loses
// what its old row showed, and a log cut short or replaced is loaded again as a whole.

#include <QAccessible>
#include <QMessageBox>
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

// --- Following, quietly ---------------------------------------------------------------

class QuietFollowTest : public FollowTest {
 protected:
  QString title() const { return window->windowTitle(); }
  QString tip(int col, int row) const {
    TStringGrid* grid = window->List1;
    return grid->model()->data(grid->model()->index(row - 1, col), Qt::ToolTipRole).toString();
  }
  // Every modal window that shows is recorded and closed.
  QStringList modals;
  ModalWatch watch{[this](QWidget* modal) {
    const auto* box = qobject_cast<QMessageBox*>(modal);
    modals << modal->windowTitle() + ": " + (box != nullptr ? box->text() : QString());
    modal->close();
  }};
};

TEST_F(QuietFollowTest, ALogTruncatedToNothingSaysSoInTheTitleAndGrowsAgain) {
  start("head\r\n" + sessions(4));
  rewrite("");
  window->followLog();
  EXPECT_TRUE(modals.isEmpty()) << modals.join(" | ").toStdString();
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(title(), "Karvex - the log is empty");
  EXPECT_EQ(window->List1->RowCount(), 2);
  EXPECT_TRUE(window->List1->isVisible());

  // Following goes on: what the mailer writes next is shown, and the title is plain again.
  append("head\r\n" + sessions(2, 15));
  window->followLog();
  EXPECT_EQ(rows(), 2);
  EXPECT_EQ(time(0), "15:00:00");
  EXPECT_EQ(title(), "Karvex");
  EXPECT_TRUE(modals.isEmpty());
}

TEST_F(QuietFollowTest, ALogCutShortOrReplacedIsLoadedWithoutAMessage) {
  start("head\r\n" + sessions(6));
  rewrite("head\r\n" + sessions(2));
  window->followLog();
  EXPECT_EQ(rows(), 2);
  rewrite("other\r\n" + sessions(3, 12));
  window->followLog();
  EXPECT_EQ(rows(), 3);
  EXPECT_EQ(fullLoads(), 2);
  EXPECT_TRUE(modals.isEmpty()) << modals.join(" | ").toStdString();
  EXPECT_EQ(title(), "Karvex");
}

TEST_F(QuietFollowTest, ARemovedLogKeepsItsRowsSaysSoAndIsLoadedWhenItComesBack) {
  start("head\r\n" + sessions(3));
  std::error_code failed;
  ASSERT_TRUE(std::filesystem::remove(path, failed)) << failed.message();
  for (int check = 0; check < 3; ++check) window->followLog();
  EXPECT_EQ(title(), "Karvex - the log was removed; waiting for it");
  EXPECT_EQ(rows(), 3);
#ifndef _WIN32
  // Its open file still reads here: the rows show what they showed (on Windows the window
  // holds no handle of its log between reads).
  ASSERT_NE(window->shownRecord(1), nullptr);
  EXPECT_EQ(time(1), "10:01:00");
  EXPECT_GT(countPixels(grabGrid(), cell(4, 1), kGreen), 0);
#endif
  EXPECT_EQ(window->loadedFile().toStdString(), path);
  EXPECT_TRUE(modals.isEmpty()) << modals.join(" | ").toStdString();
  EXPECT_TRUE(errors.empty());

  // It comes back, another log: loaded by itself.
  writeLog("followed.log", "new head\r\n" + sessions(5, 8));
  window->followLog();
  EXPECT_EQ(fullLoads(), 1);
  EXPECT_EQ(rows(), 5);
  EXPECT_EQ(time(0), "08:00:00");
  EXPECT_EQ(title(), "Karvex");

  // Removed, and back empty.
  ASSERT_TRUE(std::filesystem::remove(path, failed)) << failed.message();
  window->followLog();
  EXPECT_EQ(title(), "Karvex - the log was removed; waiting for it");
  writeLog("followed.log", "");
  window->followLog();
  EXPECT_EQ(title(), "Karvex - the log is empty");
  EXPECT_TRUE(modals.isEmpty()) << modals.join(" | ").toStdString();
}

TEST_F(QuietFollowTest, F5AndAPickKeepTheEmptyLogsMessage) {
  start("head\r\n" + sessions(2));
  rewrite("");
  QTest::keyClick(window->List1, Qt::Key_F5);
  ASSERT_EQ(modals.size(), 1);
  EXPECT_EQ(modals[0], QString("Karvex: ") + QString::fromUtf8(kEmptyLogMessage));

  const std::string other = writeLog("other.log", "");
  window->ComboBox1->addItem(QString::fromStdString(other));
  pickNextLog();
  EXPECT_EQ(window->loadedFile().toStdString(), other);
  EXPECT_EQ(modals.size(), 2);
}

// The session the mailer is writing: drawn as failed, said to be in progress until its
// outcome line comes.
TEST_F(QuietFollowTest, TheLastSessionWithoutAnOutcomeLineIsInProgress) {
  const std::string whole = sessionText({.time = "12:00:00", .address = "2:5020/7"});
  const std::size_t cut = whole.find(" Session completed");
  start(sessions(2) + whole.substr(0, cut));
  ASSERT_EQ(rows(), 3);
  EXPECT_EQ(title(), "Karvex - a session in progress");
  for (const int col : {0, 4, 9}) {
    EXPECT_EQ(tip(col, 3), "in progress: no outcome line yet") << col;
    EXPECT_EQ(tip(col, 2), "") << col;  // an aborted session is finished
  }
  const QImage failed = grabGrid();
  EXPECT_GT(countPixels(failed, cell(4, 3), kRed), 0);
  // A screen reader hears it too.
  QAccessibleTableInterface* table =
      QAccessible::queryAccessibleInterface(window->List1)->tableInterface();
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->rowDescription(2), "failed; in progress: no outcome line yet");
  EXPECT_EQ(table->rowDescription(1), "failed");

  // Its outcome arrives: its own colour, the usual title.
  append(whole.substr(cut));
  window->followLog();
  EXPECT_EQ(fullLoads(), 0);
  EXPECT_EQ(title(), "Karvex");
  EXPECT_EQ(tip(4, 3), "");
  const QImage done = grabGrid();
  EXPECT_EQ(countPixels(done, cell(4, 3), kRed), 0);
  EXPECT_GT(countPixels(done, cell(4, 3), kGreen), 0);
  EXPECT_EQ(table->rowDescription(2), "successful");

  // The next session begins: in progress in its turn, and the title says it beside a filter.
  append(markLine("12:30:00") + logLine("12:30:01", "    Address : 2:5020/8"));
  window->followLog();
  EXPECT_EQ(title(), "Karvex - a session in progress");
  EXPECT_EQ(tip(2, 4), "in progress: no outcome line yet");
  window->setRowFilter(TKarvex::RowFilter::FailedOnly);
  EXPECT_EQ(title(), "Karvex - 2 of 4 sessions; a session in progress");
  EXPECT_EQ(tip(2, 2), "in progress: no outcome line yet");
  EXPECT_EQ(tip(2, 1), "");
  EXPECT_TRUE(modals.isEmpty()) << modals.join(" | ").toStdString();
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
