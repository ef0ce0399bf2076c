// Logs as they are archived, in the window: a gzip-compressed log shows the rows and the
// raw texts of the plain log (one progress window while it is inflated, one message when
// its text stops early), and a log read with its rotated files shows them all as one
// history, followed through its live file.

#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <memory>
#include <string>
#include <vector>

#include "gzip_text.h"
#include "main_window_fixture.h"
#include "support/modal.h"
#include "ui/Karvex_ps2.h"
#include "ui/Karvex_psSetup.h"

namespace karvex::test {
namespace {

class CompressedLogTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    for (int i = 0; i < 40; ++i) {
      SessionText s = at("10:00:00", "2:5020/1");
      s.address = "2:5020/" + std::to_string(i);
      s.completed = i % 3 != 0;
      s.password = i % 5 == 0;
      if (i % 2 == 0) s.received = "file" + std::to_string(i);
      sessions.push_back(sessionText(s));
    }
    plain = "log of the test\r\n";
    for (const std::string& s : sessions) plain += s;
    viewer = std::make_unique<TForm1>();
    Form1 = viewer.get();
  }
  void TearDown() override {
    window.reset();
    Form1 = nullptr;
    viewer.reset();
    MainWindowTest::TearDown();
  }
  // The raw text of every row, through the viewer.
  QStringList rawTexts() {
    QStringList out;
    for (int row = 1; row < window->List1->RowCount(); ++row) {
      window->List1->setRow(row);
      window->Button1->click();
    }
    out.swap(texts);
    return out;
  }

  // Every row as copy gives it: the cells the grid paints.
  QString copiedRows() {
    window->List1->selectAll();
    return window->selectedRowsText();
  }

  std::vector<std::string> sessions;
  std::string plain;
  std::unique_ptr<TForm1> viewer;
  QStringList texts;
  ModalWatch modals{[this](QWidget* modal) {
    if (modal == viewer.get()) {
      texts << viewer->Memo1->toPlainText();
      viewer->Button1->click();
    } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      clickButton(box, "OK");
    }
  }};
};

TEST_F(CompressedLogTest, ShowsThePlainLogsRowsAndRawTexts) {
  writeSettings({writeLog("plain.log", plain)});
  open();
  const int rows = window->List1->RowCount();
  const QString plainRows = copiedRows();
  const QStringList plainTexts = rawTexts();
  ASSERT_EQ(rows, 41);
  // Members that split a session in two: the text is one all the same.
  const std::size_t inside = plain.find("Address", plain.size() / 2);
  writeSettings({writeLog("mailer.log.2", gzipMembers(plain, {plain.size() / 3, inside}))});
  GaugeWatch gauges;
  open();
  EXPECT_EQ(window->List1->RowCount(), rows);
  EXPECT_EQ(gauges.shown, 2) << "one progress window inflates, one loads";
  EXPECT_EQ(copiedRows().toStdString(), plainRows.toStdString());
  EXPECT_EQ(rawTexts(), plainTexts);
  EXPECT_TRUE(errors.empty()) << errors.front().toStdString();
}

TEST_F(CompressedLogTest, ALogCutShortShowsTheSessionsBeforeAndSaysSoOnce) {
  writeSettings({writeLog("plain.log", plain)});
  open();
  const QStringList plainTexts = rawTexts();
  const std::string member = gzipMember(plain);
  writeSettings({writeLog("cut.gz", member.substr(0, member.size() * 2 / 3))});
  open();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_TRUE(errors.front().startsWith(
      "The compressed log cannot be read to its end: the compressed data ends early at byte "))
      << errors.front().toStdString();
  const int rows = window->List1->RowCount() - 1;
  EXPECT_GT(rows, 10);
  EXPECT_LT(rows, 40);
  const QStringList got = rawTexts();
  for (int i = 0; i + 1 < rows; ++i)  // the last one may have been cut
    EXPECT_EQ(got[i], plainTexts[i]) << i;
}

class RotatedLogsTest : public CompressedLogTest {
 protected:
  // The plain log as a rotation leaves it: the oldest part compressed, a session cut in two.
  void SetUp() override {
    CompressedLogTest::SetUp();
    const std::size_t first = plain.find('^', plain.size() / 3) + 9;
    const std::size_t second = plain.find('^', plain.size() * 2 / 3);
    writeLog("mailer.log.2.gz", gzipMember(plain.substr(0, first)));
    writeLog("mailer.log.1", plain.substr(first, second - first));
    live = writeLog("mailer.log", plain.substr(second));
    liveRows = 1;
    for (std::size_t at = plain.find('^', second + 1); at != std::string::npos;
         at = plain.find('^', at + 1))
      ++liveRows;
  }
  void choose(bool on) {
    QMenu* menu = window->logListMenu();
    emit menu->aboutToShow();
    QAction* rotated = menu->actions().front();
    ASSERT_EQ(rotated->text(), "With its rotated files");
    ASSERT_EQ(rotated->isChecked(), !on);
    rotated->trigger();
  }
  void appendToLive(const std::string& bytes) {
    QFile file(QString::fromStdString(live));
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
  }
  std::string live;
  int liveRows = 0;
};

TEST_F(RotatedLogsTest, TheChoiceShowsTheWholeHistoryAndIsStoredBesideTheList) {
  writeSettings({writeLog("plain.log", plain)});
  open();
  const QString plainRows = copiedRows();
  const QStringList plainTexts = rawTexts();
  writeSettings({live});
  open();
  EXPECT_EQ(window->List1->RowCount(), liveRows + 1);
  choose(true);
  EXPECT_EQ(settingsRoot.text("RotatedLogs"), live);
  EXPECT_EQ(storedList(), QStringList{QString::fromStdString(live)}) << "Log0 stays as it is";
  EXPECT_EQ(window->List1->RowCount(), 41);
  EXPECT_EQ(copiedRows().toStdString(), plainRows.toStdString());
  EXPECT_EQ(rawTexts(), plainTexts);
  EXPECT_TRUE(errors.empty()) << errors.front().toStdString();

  // The next start reads it so again; the choice taken back reads the live log alone.
  open();
  EXPECT_EQ(window->List1->RowCount(), 41);
  choose(false);
  EXPECT_FALSE(settingsRoot.text("RotatedLogs").has_value());
  EXPECT_EQ(window->List1->RowCount(), liveRows + 1);
}

TEST_F(RotatedLogsTest, ARotationWhileFollowedMovesTheLiveSessionsIntoTheHistory) {
  // A session the rotation cuts in two (its end written to the old live log after it was
  // renamed), and one in the new live log.
  const std::string cut = sessionText(at("12:00:00", "2:5020/77"));
  const std::string next = sessionText(at("13:00:00", "2:5020/78"));
  writeSettings({writeLog("plain.log", plain + cut + next)});
  open();
  const QString plainRows = copiedRows();
  const QStringList plainTexts = rawTexts();

  writeSettings({live});
  open();
  choose(true);
  ASSERT_EQ(window->List1->RowCount(), 41);
  GaugeWatch gauges;
  appendToLive(cut.substr(0, cut.size() / 2));
  window->followLog();
  EXPECT_EQ(window->List1->RowCount(), 42);
  const QString dir = QFileInfo(QString::fromStdString(live)).path() + "/";
  ASSERT_TRUE(QFile::rename(dir + "mailer.log.2.gz", dir + "mailer.log.3.gz"));
  ASSERT_TRUE(QFile::rename(dir + "mailer.log.1", dir + "mailer.log.2"));
  ASSERT_TRUE(QFile::rename(dir + "mailer.log", dir + "mailer.log.1"));
  live = dir.toStdString() + "mailer.log.1";
  appendToLive(cut.substr(cut.size() / 2));
  live = writeLog("mailer.log", next);
  // The older files are not read again: gone now, their sessions stay.
  ASSERT_TRUE(QFile::remove(dir + "mailer.log.3.gz"));
  ASSERT_TRUE(QFile::remove(dir + "mailer.log.2"));
  window->followLog();
  EXPECT_EQ(gauges.shown, 0) << "nothing was loaded again";
  EXPECT_EQ(window->List1->RowCount(), 43);
  EXPECT_EQ(copiedRows().toStdString(), plainRows.toStdString());
  EXPECT_EQ(rawTexts(), plainTexts);
  EXPECT_TRUE(errors.empty()) << errors.front().toStdString();

  // Where the old live log went cannot be told: the set is read again, once, as it is now.
  ASSERT_TRUE(QFile::remove(QString::fromStdString(live)));
  live = writeLog("mailer.log", sessionText(at("14:00:00", "2:5020/7999")));
  window->followLog();
  EXPECT_EQ(gauges.shown, 1);
  EXPECT_EQ(window->List1->RowCount(), liveRows + 2 + 1);
}

TEST_F(RotatedLogsTest, ALogWithNoRotatedFilesYetKeepsItsRowsThroughItsFirstRotation) {
  const QString dir = QFileInfo(QString::fromStdString(live)).path() + "/";
  ASSERT_TRUE(QFile::remove(dir + "mailer.log.2.gz"));
  ASSERT_TRUE(QFile::remove(dir + "mailer.log.1"));
  writeSettings({live});
  open();
  choose(true);
  ASSERT_EQ(window->List1->RowCount(), liveRows + 1);
  GaugeWatch gauges;
  ASSERT_TRUE(QFile::rename(dir + "mailer.log", dir + "mailer.log.1"));
  live = writeLog("mailer.log", sessionText(at("13:00:00", "2:5020/78")));
  window->followLog();
  EXPECT_EQ(gauges.shown, 0) << "nothing was loaded again";
  EXPECT_EQ(window->List1->RowCount(), liveRows + 2);
}

// Setup's list offers the same choice in its context menu, stored the same way on Ok; the
// log shown is loaded again when its choice changed.
TEST_F(RotatedLogsTest, SetupsListChoosesTheRotatedFilesAsTheDropDownDoes) {
  TFSetup setup;
  FSetup = &setup;
  const auto done = qScopeGuard([] { FSetup = nullptr; });
  const QString other = QString::fromStdString(writeLog("other.log", sessions.front()));
  writeSettings({live, other.toStdString()});
  open();
  ASSERT_EQ(window->List1->RowCount(), liveRows + 1);
  // What Setup shows of each entry when it opens, and whether it ticks the first one.
  struct Answer {
    bool tick;
    bool ok;
  };
  QList<bool> shown;
  const auto runSetup = [&](Answer answer) {
    ModalWatch watch([&](QWidget* modal) {
      if (modal != &setup) return;
      QListWidget* list = setup.ListBox1;
      shown.clear();
      for (int i = 0; i < list->count(); ++i) shown << TFSetup::readsRotatedFiles(*list->item(i));
      if (answer.tick) {
        list->setCurrentRow(0);
        emit setup.listMenu()->aboutToShow();
        setup.listMenu()->actions().front()->trigger();
      }
      clickButton(&setup, answer.ok ? "Ok" : "Cancel");
    });
    window->bSetup->click();
  };

  runSetup({.tick = true, .ok = false});
  EXPECT_EQ(shown, QList<bool>({false, false}));
  EXPECT_FALSE(settingsRoot.text("RotatedLogs").has_value()) << "Cancel stores nothing";
  EXPECT_EQ(window->List1->RowCount(), liveRows + 1);

  runSetup({.tick = true, .ok = true});
  EXPECT_EQ(settingsRoot.text("RotatedLogs"), live);
  EXPECT_EQ(storedList(), QStringList({QString::fromStdString(live), other}));
  EXPECT_EQ(window->List1->RowCount(), 41) << "the log shown is read with its rotated files";
  emit window->logListMenu()->aboutToShow();
  EXPECT_TRUE(window->logListMenu()->actions().front()->isChecked());

  runSetup({.tick = true, .ok = true});  // ticked before: the tick takes the choice back
  EXPECT_EQ(shown, QList<bool>({true, false}));
  EXPECT_FALSE(settingsRoot.text("RotatedLogs").has_value());
  EXPECT_EQ(window->List1->RowCount(), liveRows + 1);
  EXPECT_TRUE(errors.empty()) << errors.front().toStdString();
}

}  // namespace
}  // namespace karvex::test
