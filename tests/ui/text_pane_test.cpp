// The session's text below the grid: hidden at first, shown in the lower part of the
// grid's own area with the other controls where they were, at each size; the current
// session's text, following the row, with the search's matches marked; its stored height.

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextCursor>
#include <vector>

#include "log/session_index.h"
#include "main_window_fixture.h"
#include "ui/find_window.h"

namespace karvex::test {
namespace {

class TextPaneTest : public MainWindowTest {
 protected:
  void openWith(std::vector<SessionText> texts, int storedPane = -1) {
    for (const SessionText& t : texts) sessions.push_back(sessionText(t));
    const std::string log = writeLog("pane.log", logOf(texts));
    writeSettings({log});
    if (storedPane >= 0) {
      TRegistry reg;
      ASSERT_TRUE(reg.OpenKey(kSettingsKey, true));
      reg.WriteInteger("TextPane", storedPane);
    }
    open();
    errors.clear();
  }
  QAction* action(const char* name) const {
    for (QAction* a : window->actions())
      if (a->objectName() == name) return a;
    return nullptr;
  }
  std::optional<int> storedPane() const { return settingsRoot.integer("TextPane"); }
  // The geometry of the controls the pane never moves.
  std::vector<QRect> others() const {
    return {window->OkBut->geometry(), window->Button1->geometry(), window->bSetup->geometry(),
            window->ComboBox1->geometry(), window->Image1->geometry()};
  }
  QStringList marked() const {
    QStringList out;
    for (const QTextEdit::ExtraSelection& m : window->TextPane->extraSelections())
      out << m.cursor.selectedText();
    return out;
  }
  std::vector<std::string> sessions;
};

TEST_F(TextPaneTest, ShownItTakesTheLowerPartOfTheGridsAreaAtEverySize) {
  openWith({{}, {.completed = false}});
  EXPECT_TRUE(window->TextPane->isHidden());
  EXPECT_FALSE(window->textPaneShown());
  ASSERT_NE(action("ShowSessionText"), nullptr);
  EXPECT_EQ(action("ShowSessionText")->shortcut(), QKeySequence(Qt::Key_F6));
  EXPECT_TRUE(window->gridMenu()->actions().contains(action("ShowSessionText")));
  struct Case {
    QSize outer;
    int pane;  // the pane's height there (the grid keeps 60 pixels)
  } cases[] = {{{575, 347}, TKarvex::DefaultPaneHeight}, {{423, 120}, 16}, {{1004, 504}, 110}};
  for (const Case& c : cases) {
    window->setOuterWidth(c.outer.width());
    window->setOuterHeight(c.outer.height());
    const QRect grid = window->List1->geometry();
    const std::vector<QRect> before = others();
    window->List1->setFocus();
    QTest::keyClick(window->List1, Qt::Key_F6);
    ASSERT_TRUE(window->textPaneShown()) << c.outer.width();
    EXPECT_EQ(others(), before);
    const QRect list = window->List1->geometry();
    const QRect pane = window->TextPane->geometry();
    EXPECT_EQ(list.topLeft(), grid.topLeft());
    EXPECT_EQ(list.width(), grid.width());
    EXPECT_EQ(pane.left(), grid.left());
    EXPECT_EQ(pane.width(), grid.width());
    EXPECT_EQ(pane.bottom(), grid.bottom());
    EXPECT_EQ(pane.height(), c.pane);
    EXPECT_EQ(pane.top(), list.bottom() + 1 + TKarvex::PaneHandleHeight);
    EXPECT_EQ(storedPane(), TKarvex::DefaultPaneHeight);
    action("ShowSessionText")->trigger();  // hidden again: the grid as it was
    EXPECT_FALSE(window->textPaneShown());
    EXPECT_EQ(window->List1->geometry(), grid);
    EXPECT_EQ(others(), before);
    EXPECT_EQ(storedPane(), 0);
  }
  EXPECT_TRUE(errors.empty());
}

TEST_F(TextPaneTest, ShowsTheCurrentSessionsTextAndMarksTheMatches) {
  openWith({{.time = "10:00:00", .address = "2:1/1", .received = "alpha.zip"},
            {.time = "11:00:00", .address = "2:1/2", .sent = {"beta.zip", "alpha.pkt"}},
            {.time = "12:00:00", .address = "2:1/3"}});
  window->setTextPaneShown(true);
  window->showFind();
  TFindForm* find = window->findForm();
  find->CheckBox1->setChecked(true);
  struct Case {
    const char* text;
    bool regex;
    bool matchCase;
    std::vector<QStringList> marks;  // of each row: a file's name is in two lines
  } cases[] = {
      {"ALPHA", false, false, {{"alpha", "alpha"}, {"alpha", "alpha"}, {}}},
      {"ALPHA", false, true, {{}, {}, {}}},
      {"(alpha|BETA)\\.\\w+",
       true,
       false,
       {{"alpha.zip", "alpha.zip"}, {"beta.zip", "beta.zip", "alpha.pkt", "alpha.pkt"}, {}}},
      {"Sent 'a", false, true, {{}, {"Sent 'a"}, {}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    find->Edit1->setText(c.text);
    find->CheckBox2->setChecked(c.regex);
    find->CheckBox3->setChecked(c.matchCase);
    window->List1->setRow(3);
    window->findNext(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->textSearchRunning(); }, 30000));
    for (int row = 1; row <= 3; ++row) {
      window->List1->setRow(row);
      const QString want = shownAs(sessions[static_cast<std::size_t>(row - 1)]);
      const QStringList& marks = c.marks[static_cast<std::size_t>(row - 1)];
      // The pane follows the row and the search as soon as the window's events are handled.
      const bool shown = QTest::qWaitFor(
          [&] { return window->TextPane->toPlainText() == want && marked() == marks; }, 5000);
      EXPECT_TRUE(shown) << row;
      EXPECT_EQ(window->TextPane->toPlainText(), want) << row;
      EXPECT_EQ(marked(), marks) << row;
    }
  }
  // Without a search of the sessions' text nothing is marked.
  window->findForm()->CheckBox1->setChecked(false);
  window->List1->setRow(2);
  window->List1->setRow(1);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return window->TextPane->toPlainText() == shownAs(sessions[0]); }, 5000));
  EXPECT_TRUE(window->TextPane->extraSelections().isEmpty());
  EXPECT_TRUE(errors.empty());
}

// The stored height brings the pane back at its height; 0, a value of another type or none
// leave it hidden.
TEST_F(TextPaneTest, TheStoredHeightShowsThePaneAgain) {
  openWith({{}, {}}, 90);
  EXPECT_TRUE(window->textPaneShown());
  EXPECT_EQ(window->TextPane->height(), 90);
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return window->TextPane->toPlainText() == shownAs(sessions[1]); }, 5000));
  window.reset();
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kSettingsKey, true));
    reg.WriteString("TextPane", "tall");
  }
  open();
  EXPECT_FALSE(window->textPaneShown());
  EXPECT_TRUE(errors.empty());
}

}  // namespace
}  // namespace karvex::test
