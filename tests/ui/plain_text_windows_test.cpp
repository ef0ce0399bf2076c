// Text from a log, a typed text and a log's file name reach the windows' message boxes,
// labels and titles as characters: markup in them is never followed.

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTableView>
#include <QWindow>
#include <optional>

#include "main_window_fixture.h"
#include "ui/find_window.h"
#include "ui/stats_window.h"

namespace karvex::test {
namespace {

// What a reader is told a label shows: Qt takes it from the label as it renders it (a rich
// text as its plain text), so it is the characters the user sees.
QString shownText(QWidget* label) {
  QAccessibleInterface* face = QAccessible::queryAccessibleInterface(label);
  return face == nullptr ? QString() : face->text(QAccessible::Name);
}

using PlainTextWindowTest = MainWindowTest;

// A remote system's size text that cannot be read is quoted in the load's message.
TEST_F(PlainTextWindowTest, TheLoadsMessageShowsTheLogsMarkupAsCharacters) {
  SessionText s;
  s.received = "IN.ZIP";
  std::string text = logOf({s});
  const std::string size = "(12000b)";
  text.replace(text.find(size), size.size(), "(<img src=/etc/hostname>b)");
  writeSettings({writeLog("markup.log", text)});
  setErrorReporter({});  // the application's own message box
  std::optional<QString> shown;
  const ModalWatch watch([&](QWidget* modal) {
    if (auto* box = qobject_cast<QMessageBox*>(modal))
      if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
        shown = shownText(label);
    modal->close();
  });
  open();
  ASSERT_TRUE(shown.has_value()) << "the load showed no message";
  EXPECT_TRUE(shown->contains("<img src=/etc/hostname>")) << shown->toStdString();
}

TEST_F(PlainTextWindowTest, FindSaysWhatWasNotFoundAsTyped) {
  writeSettings({writeLog("one.log", logOf({at("10:00:00", "2:5020/1")}))});
  open();
  window->showFind();
  TFindForm* find = window->findForm();
  ASSERT_NE(find, nullptr);
  const QString typed = QStringLiteral("<b>2:5020/9</b> <a href=\"http://x.example/\">x</a>");
  find->Edit1->setText(typed);
  QTest::keyClick(find->Edit1, Qt::Key_Return);
  EXPECT_EQ(shownText(find->Label1).toStdString(), ("Not found: " + typed).toStdString());
}

TEST_F(PlainTextWindowTest, TheStatisticsTitleShowsTheLogsNameAsItIs) {
#ifdef _WIN32
  // Windows allows neither "*" nor "<" in a file's name; an entity is markup all the same.
  const char* name = "a&amp;b [x].log";
#else
  const char* name = "a[*]b <b>c.log";  // Qt's placeholder for a modified window, and markup
#endif
  const std::string log = writeLog(name, logOf({at("10:00:00", "2:5020/1")}));
  writeSettings({log});
  open();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  QTest::keyClick(window.get(), Qt::Key_T, Qt::ControlModifier);
  TStatsForm* stats = window->statsForm();
  ASSERT_NE(stats, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(stats));
  ASSERT_NE(stats->windowHandle(), nullptr);
  EXPECT_EQ(stats->windowHandle()->title().toStdString(), "Statistics - " + log);
}

// A right-to-left override would make "2:5020/<U+202E>/3" read as "2:5020/3/".
TEST_F(PlainTextWindowTest, DirectionMarksShowVisiblyInFindAndTheStatistics) {
  const std::string log = writeLog(
      "bidi.log", logOf({at("10:00:00", "2:5020/1"), at("11:00:00", "2:5020/\xE2\x80\xAE/3")}));
  writeSettings({log});
  open();
  window->setCodePage("UTF-8");
  window->showFind();
  TFindForm* find = window->findForm();
  ASSERT_NE(find, nullptr);
  find->Edit1->setText("2:5020/<U+202E>/3");
  window->List1->setRow(1);
  window->findNext(true);
  EXPECT_EQ(window->List1->Row(), 2);
  EXPECT_EQ(find->status().toStdString(), "");
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  QTest::keyClick(window.get(), Qt::Key_T, Qt::ControlModifier);
  TStatsForm* stats = window->statsForm();
  ASSERT_NE(stats, nullptr);
  QStringList keys;
  for (int r = 0; r < stats->AddressView->model()->rowCount(); ++r)
    keys << stats->AddressView->model()->index(r, StatsModel::KeyColumn).data().toString();
  EXPECT_TRUE(keys.contains("2:5020/<U+202E>/3")) << keys.join(" | ").toStdString();
}

// A cell's tooltip says what the cell shows when it does not fit: with the marks visible,
// and measured as shown (ten zero-width spaces take no room raw, 80 characters shown).
TEST_F(PlainTextWindowTest, DirectionMarksShowVisiblyInACellsTooltip) {
  const std::string zeroWidths = [] {
    std::string s;
    for (int i = 0; i < 10; ++i) s += "\xE2\x80\x8B";
    return s;
  }();
  const struct {
    std::string address;
    QString tip;
  } cases[] = {
      {"2:5020/1042.77@fidonet \xE2\x80\xAE, the hub of the city",
       "2:5020/1042.77@fidonet <U+202E>, the hub of the city"},
      {"2:5020/1" + zeroWidths, "2:5020/1" + QString("<U+200B>").repeated(10)},
  };
  std::vector<SessionText> sessions;
  for (const auto& c : cases) sessions.push_back({.address = c.address});
  writeSettings({writeLog("bidi.log", logOf(sessions))});
  open();
  window->setCodePage("UTF-8");
  TStringGrid* grid = window->List1;
  for (int row = 1; row <= 2; ++row) {
    const QString tip =
        grid->model()->data(grid->model()->index(row - 1, 4), Qt::ToolTipRole).toString();
    EXPECT_EQ(tip.toStdString(), cases[row - 1].tip.toStdString()) << "row " << row;
  }
}

}  // namespace
}  // namespace karvex::test
