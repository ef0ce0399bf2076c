// The main window on a disk that fails: the program runs with the failing reads of
// tests/fail_reads preloaded, and KARVEX_FAIL_READS says from which byte of which file the
// reads fail. A read error ends a load as its other errors do; a reload of the program's
// own keeps the sessions it had, says so once, and following tries again.

#include <stdlib.h>

#include <QObject>
#include <cstdio>
#include <string>

#include "main_window_fixture.h"

namespace karvex::test {
namespace {

// Session i's start: a minute after the one before, round the clock.
std::string timeOf(std::size_t i) {
  char time[32];
  std::snprintf(time, sizeof time, "%02d:%02d:00", static_cast<int>((10 + i / 60) % 24),
                static_cast<int>(i % 60));
  return time;
}

std::string sessions(std::size_t count) {
  std::vector<SessionText> list;
  for (std::size_t i = 0; i < count; ++i) {
    SessionText s;
    s.time = timeOf(i);
    s.address = "2:5020/1";
    list.push_back(s);
  }
  return logOf(list);
}

// Makes the disk fail once the load's progress window shows: after the index read the
// whole log, before the load reads its sessions.
class FailOnceTheLoadStarts : public QObject {
 public:
  explicit FailOnceTheLoadStarts(std::string failingReads)
      : failingReads_(std::move(failingReads)) {
    qApp->installEventFilter(this);
  }
  ~FailOnceTheLoadStarts() override { qApp->removeEventFilter(this); }
  FailOnceTheLoadStarts(const FailOnceTheLoadStarts&) = delete;
  FailOnceTheLoadStarts& operator=(const FailOnceTheLoadStarts&) = delete;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && qobject_cast<TGaugeForm*>(watched) != nullptr)
      ::setenv("KARVEX_FAIL_READS", failingReads_.c_str(), 1);
    return QObject::eventFilter(watched, event);
  }

 private:
  std::string failingReads_;
};

class ReadErrorTest : public MainWindowTest {
 protected:
  void TearDown() override {
    ::unsetenv("KARVEX_FAIL_READS");
    MainWindowTest::TearDown();
  }
  void failFrom(std::size_t offset) const {
    ::setenv("KARVEX_FAIL_READS", failingReads(offset).c_str(), 1);
  }
  std::string failingReads(std::size_t offset) const { return std::to_string(offset) + ":" + path; }
  std::string cannotRead() const { return "Cannot read " + path + ": Input/output error"; }
  std::size_t shown() const { return sessionCount(window->FOffsets); }
  int rows() const { return window->List1->RowCount() - 1; }

  std::string path;
};

TEST_F(ReadErrorTest, ALogUnreadableFromItsFirstByteShowsNoSessionsAndSaysWhy) {
  path = writeLog("disk.log", sessions(5));
  writeSettings({path});
  failFrom(0);
  open();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors.front().toStdString(), cannotRead());
  EXPECT_EQ(shown(), 0u);
  EXPECT_TRUE(window->List1->isVisible());
  EXPECT_LE(rows(), 1);  // the header and at most the one empty row
}

TEST_F(ReadErrorTest, AFailureDuringTheLoadKeepsTheSessionsReadBeforeIt) {
  // Runs of sessions are read one after another: enough of them that some come before the
  // failing byte.
  const std::string text = sessions(20000);
  path = writeLog("disk.log", text);
  writeSettings({path});
  const FailOnceTheLoadStarts failing(failingReads(text.size() * 2 / 3));
  open();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_TRUE(errors.front().startsWith(QString::fromStdString(cannotRead())))
      << errors.front().toStdString();
  EXPECT_GT(shown(), 0u);
  EXPECT_LT(shown(), 20000u * 2 / 3);
  EXPECT_EQ(rows(), static_cast<int>(shown()));
  // The rows shown are the log's first sessions, read whole.
  EXPECT_EQ(std::string(window->FSessions.time(shown() - 1).view()), timeOf(shown() - 1));
  EXPECT_EQ(std::string(window->FSessions.address(shown() - 1)), "2:5020/1");
}

TEST_F(ReadErrorTest, F5OnAFailingDiskKeepsTheSessionsAndSaysSoOnce) {
  path = writeLog("disk.log", sessions(5));
  writeSettings({path});
  open();
  ASSERT_TRUE(errors.empty());
  ASSERT_EQ(shown(), 5u);
  window->List1->setRow(2);
  failFrom(0);
  for (int i = 0; i < 3; ++i) QTest::keyClick(window->List1, Qt::Key_F5);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors.front().toStdString(), cannotRead());
  EXPECT_EQ(shown(), 5u);
  EXPECT_EQ(rows(), 5);
  EXPECT_EQ(window->List1->Row(), 2);
  EXPECT_EQ(window->loadedFile().toStdString(), path);
  EXPECT_EQ(std::string(window->FSessions.time(4).view()), "10:04:00");
  ::unsetenv("KARVEX_FAIL_READS");
  QTest::keyClick(window->List1, Qt::Key_F5);
  EXPECT_EQ(errors.size(), 1u);
  EXPECT_EQ(shown(), 5u);
}

TEST_F(ReadErrorTest, FollowingOnAFailingDiskSaysSoOnceAndCatchesUpWhenItRecovers) {
  path = writeLog("disk.log", sessions(3));
  writeSettings({path});
  open();
  ASSERT_EQ(shown(), 3u);
  const std::string grown = sessions(4);
  {
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(grown.data(), static_cast<qint64>(grown.size()));
  }
  // The appended bytes cannot be read, and then not even the first ones.
  failFrom(sessions(3).size());
  window->followLog();
  window->followLog();
  failFrom(0);
  window->followLog();
  EXPECT_EQ(shown(), 3u);
  EXPECT_EQ(rows(), 3);
  ASSERT_FALSE(errors.empty());
  EXPECT_EQ(errors.front().toStdString(), cannotRead());
  EXPECT_EQ(errors.size(), 1u);
  ::unsetenv("KARVEX_FAIL_READS");
  window->followLog();
  EXPECT_EQ(shown(), 4u);
  EXPECT_EQ(rows(), 4);
  EXPECT_EQ(std::string(window->FSessions.time(3).view()), "10:03:00");
}

// A password-protected row is made again from the file when it is painted.
TEST_F(ReadErrorTest, ARowPaintedWhileTheDiskFailsShowsNothingAndTheLogIsLoadedAgainLater) {
  SessionText s = at("10:00:00", "2:5020/7");
  s.password = true;
  path = writeLog("disk.log", logOf({s, s, s}));
  writeSettings({path});
  open();
  ASSERT_EQ(shown(), 3u);
  failFrom(0);
  window->followLog();  // forgets the rows made for the last paint
  grab(window->List1);  // paints every visible row, making them again
  window->followLog();
  EXPECT_EQ(shown(), 3u);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors.front().toStdString(), cannotRead());
  ::unsetenv("KARVEX_FAIL_READS");
  window->followLog();
  EXPECT_EQ(shown(), 3u);
  EXPECT_EQ(window->List1->Cells(ColAddress, 1).toStdString(), "2:5020/7");
}

}  // namespace
}  // namespace karvex::test
