// What a screen reader and a keyboard user get: every cell of the grid named by the text it
// shows (the same rule as copy), every row's outcome in words, the controls' names, the
// statistics window walked with Tab, and the keys that reach the context menu and About.

#include <QAbstractItemView>
#include <QAccessible>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTimer>

#include "main_window_fixture.h"
#include "support/modal.h"
#include "ui/Karvex_ps2.h"
#include "ui/Karvex_ps3.h"
#include "ui/Karvex_psSetup.h"
#include "ui/find_window.h"
#include "ui/stats_window.h"

namespace karvex::test {
namespace {

// Every kind of row: plain successful ones with and without files and address, failed ones,
// password-protected ones with and without transfers, one failed and password-protected.
std::vector<SessionText> everyKind() {
  std::vector<SessionText> s(8);
  s[0] = at("10:00:00", "2:5020/1");
  s[0].received = "IN.PKT";
  s[0].sent = {"OUT.PKT"};
  s[1] = at("10:10:00", "2:5020/2");
  s[1].completed = false;
  s[1].received = "PART.ZIP";
  s[2] = at("10:20:00", "2:5020/3");
  s[2].password = true;
  s[2].sent = {"A.PKT", "B.PKT"};
  s[3] = at("10:30:00", "");  // plain, no address: "Unknown"
  s[4] = at("10:40:00", "2:5020/5");
  s[4].password = true;
  s[4].completed = false;
  s[5] = at("10:50:00", "");
  s[5].password = true;
  s[6] = at("11:00:00", "2:5020/7");
  s[6].brokenTransfer = true;
  s[7] = at("11:10:00", "");
  s[7].completed = false;
  return s;
}

QString nameOf(QWidget* widget) {
  QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
  return face != nullptr ? face->text(QAccessible::Name) : QString();
}

class AccessibilityTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    writeSettings({writeLog("kinds.log", logOf(everyKind()))}, 700, 343);
    open();
    about = std::make_unique<TForm2>();
    Form2 = about.get();
  }
  void TearDown() override {
    Form2 = nullptr;
    about.reset();
    MainWindowTest::TearDown();
  }

  QAccessibleInterface* grid() const {
    return QAccessible::queryAccessibleInterface(window->List1);
  }

  // Every body row against its copy: each cell's name is the copied field (the marks of
  // columns 0 and 1 said in words), the row's description its outcome.
  void expectRowsSayWhatCopyGives() {
    QAccessibleTableInterface* table = grid()->tableInterface();
    ASSERT_NE(table, nullptr);
    const int rows = window->List1->RowCount() - 1;
    ASSERT_EQ(table->rowCount(), rows);
    ASSERT_EQ(table->columnCount(), 10);
    for (int row = 1; row <= rows; ++row) {
      window->List1->setRow(row);
      QString copied = window->selectedRowsText();
      ASSERT_TRUE(copied.endsWith('\n'));
      copied.chop(1);
      const QStringList fields = copied.split('\t');
      ASSERT_EQ(fields.size(), 10);
      const QString outcome = fields[0] == "F"   ? "failed"
                              : fields[1] == "P" ? "password-protected"
                                                 : "successful";
      SCOPED_TRACE("row " + std::to_string(row) + ": " + copied.toStdString());
      for (int col = 0; col < 10; ++col) {
        QString expected = fields[col];
        if (col == 0) expected = fields[0] == "F" ? "failed" : "";
        if (col == 1) expected = fields[1] == "P" ? "password-protected" : "";
        QAccessibleInterface* cell = table->cellAt(row - 1, col);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->text(QAccessible::Name), expected) << "column " << col;
      }
      EXPECT_EQ(table->rowDescription(row - 1), outcome);
    }
  }

  std::unique_ptr<TForm2> about;
};

TEST_F(AccessibilityTest, EveryCellIsNamedByWhatCopyGivesAndEveryRowByItsOutcome) {
  ASSERT_EQ(window->List1->RowCount(), 9);
  EXPECT_EQ(grid()->role(), QAccessible::Table);
  expectRowsSayWhatCopyGives();
  // The rows a filter shows, which are other sessions than their row numbers say.
  window->setRowFilter(TKarvex::RowFilter::FailedOnly);
  ASSERT_EQ(window->List1->RowCount(), 4);
  expectRowsSayWhatCopyGives();
}

TEST_F(AccessibilityTest, TheCurrentRowIsReadAsAWholeWhereTheFocusIs) {
  window->List1->setFocus();
  window->List1->setRow(2);  // the failed session with a received file
  QAccessibleInterface* focused = grid()->focusChild();
  ASSERT_NE(focused, nullptr);
  EXPECT_EQ(focused->text(QAccessible::Description),
            "failed, 21 Dec 2026, 10:10:00, 2:5020/2, " +
                QString::fromStdString(std::string(window->shownRecord(1)->duration())) +
                ", 1, 200");
}

TEST_F(AccessibilityTest, TheControlsHaveNames) {
  EXPECT_EQ(nameOf(window->List1), "Sessions");
  // Named by what it is for, on Linux too (where Qt names a drop-down by its text); its
  // value is the selected path, and it opens its list as Qt's own drop-down does.
  QAccessibleInterface* box = QAccessible::queryAccessibleInterface(window->ComboBox1);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->role(), QAccessible::ComboBox);
  EXPECT_EQ(box->text(QAccessible::Name), "Log file");
  EXPECT_EQ(box->text(QAccessible::Value), window->ComboBox1->currentText());
  EXPECT_FALSE(window->ComboBox1->currentText().isEmpty());
  ASSERT_EQ(box->childCount(), 1);
  EXPECT_EQ(box->child(0)->object(), window->ComboBox1->view());
  EXPECT_FALSE(box->state().expanded);
  QAccessibleActionInterface* actions = box->actionInterface();
  ASSERT_NE(actions, nullptr);
  actions->doAction(QAccessibleActionInterface::showMenuAction());
  EXPECT_TRUE(window->ComboBox1->view()->isVisible());
  EXPECT_TRUE(box->state().expanded);
  actions->doAction(QAccessibleActionInterface::showMenuAction());
  EXPECT_FALSE(window->ComboBox1->view()->isVisible());
  EXPECT_EQ(nameOf(window->Image1), "About");
  EXPECT_EQ(nameOf(window->OkBut), "OK");

  TFSetup setup;
  EXPECT_EQ(nameOf(setup.Edit1), "Log file to add");
  EXPECT_EQ(nameOf(setup.ListBox1), "Log files");
  TForm1 viewer;
  EXPECT_EQ(nameOf(viewer.Memo1), "Session text");
  window->showFind();
  ASSERT_NE(window->findForm(), nullptr);
  EXPECT_EQ(nameOf(window->findForm()->Edit1), "Text to find");
  window->findForm()->close();

  window->showStatistics();
  TStatsForm* stats = window->statsForm();
  ASSERT_NE(stats, nullptr);
  EXPECT_EQ(nameOf(stats->AddressView), "Sessions by address");
  EXPECT_EQ(nameOf(stats->DayView), "Sessions by day");
  auto* chart = stats->findChild<QWidget*>("DayChart");
  if (chart != nullptr) {
    EXPECT_EQ(nameOf(chart), "Sessions per day chart");
  }
}

TEST_F(AccessibilityTest, TheLogosPressActionOpensAbout) {
  QAccessibleInterface* logo = QAccessible::queryAccessibleInterface(window->Image1);
  ASSERT_NE(logo, nullptr);
  ASSERT_NE(logo->actionInterface(), nullptr);
  ASSERT_TRUE(
      logo->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
  QWidget* shown = nullptr;
  const ModalWatch watch([&](QWidget* modal) {
    shown = modal;
    modal->close();
  });
  logo->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(shown, about.get());
}

// Closes the popup menu that shows next, and says which it was.
class PopupWatch : public QObject {
 public:
  PopupWatch() {
    timer_.setInterval(20);
    QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] {
      if (QWidget* popup = QApplication::activePopupWidget()) {
        shown = popup;
        popup->close();
      }
    });
    timer_.start();
  }
  QWidget* shown = nullptr;

 private:
  QTimer timer_;
};

TEST_F(AccessibilityTest, ShiftF10OpensTheGridsMenuAndF1About) {
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  window->List1->setFocus();
  {
    const PopupWatch popup;
    QTest::keyClick(window->List1, Qt::Key_F10, Qt::ShiftModifier);
    EXPECT_EQ(popup.shown, window->gridMenu());
  }

  // F1 wherever the window's focus is; About keeps its own keys (Esc does not close it).
  for (QWidget* where :
       {static_cast<QWidget*>(window->List1), static_cast<QWidget*>(window->OkBut)}) {
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    where->setFocus();
    QWidget* shown = nullptr;
    bool openAfterEsc = false;
    const ModalWatch watch([&](QWidget* modal) {
      shown = modal;
      QTest::keyClick(modal, Qt::Key_Escape);
      openAfterEsc = modal->isVisible();
      modal->close();
    });
    QTest::keyClick(where, Qt::Key_F1);
    EXPECT_EQ(shown, about.get()) << where->objectName().toStdString();
    EXPECT_TRUE(openAfterEsc);
  }
}

class StatsKeysTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    std::vector<SessionText> sessions;
    for (const char* address : {"2:5020/1", "2:5020/2", "2:5020/2", "2:5020/3", "2:5020/2"})
      sessions.push_back(at("10:00:00", address));
    writeSettings({writeLog("stats.log", logOf(sessions))}, 700, 343);
    open();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    window->showStatistics();
    stats = window->statsForm();
    ASSERT_NE(stats, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(stats));
    // The window's parts in their Tab order: the tables, then the chart where there is one.
    parts = {stats->AddressView, stats->DayView};
    if (auto* chart = stats->findChild<QWidget*>("DayChart")) parts.push_back(chart);
  }

  TStatsForm* stats = nullptr;
  std::vector<QWidget*> parts;
};

TEST_F(StatsKeysTest, TabShiftTabAndCtrlTabWalkThePartsOfTheWindow) {
  EXPECT_EQ(QApplication::focusWidget(), stats->AddressView);
  const struct {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int step;
  } walks[] = {{"Tab", Qt::Key_Tab, Qt::NoModifier, 1},
               {"Shift+Tab", Qt::Key_Backtab, Qt::ShiftModifier, -1},
               {"Ctrl+Tab", Qt::Key_Tab, Qt::ControlModifier, 1},
               {"Ctrl+Shift+Tab", Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, -1}};
  const int n = static_cast<int>(parts.size());
  for (const auto& walk : walks) {
    SCOPED_TRACE(walk.name);
    stats->AddressView->setFocus();
    int at = 0;
    for (int i = 0; i < n + 1; ++i) {
      QTest::keyClick(QApplication::focusWidget(), walk.key, walk.modifiers);
      at = (at + walk.step + n) % n;
      ASSERT_EQ(QApplication::focusWidget(), parts[static_cast<std::size_t>(at)])
          << "key " << i + 1;
    }
  }
  // The arrows move a table's current cell.
  stats->DayView->setFocus();
  stats->AddressView->setFocus();
  const int row = stats->AddressView->currentIndex().row();
  QTest::keyClick(stats->AddressView, Qt::Key_Down);
  EXPECT_EQ(stats->AddressView->currentIndex().row(), row + 1);
}

TEST_F(StatsKeysTest, EnterOnAnAddressDoesWhatADoubleClickDoes) {
  stats->AddressView->setFocus();
  QTableView* view = stats->AddressView;
  // The row of 2:5020/2, in the table's order.
  int row = -1;
  for (int r = 0; r < view->model()->rowCount(); ++r)
    if (view->model()->index(r, 0).data().toString() == "2:5020/2") row = r;
  ASSERT_GE(row, 0);
  view->setCurrentIndex(view->model()->index(row, 3));
  for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
    window->setRowFilter(TKarvex::RowFilter::All);
    ASSERT_EQ(window->List1->RowCount(), 6);
    view->setFocus();
    QTest::keyClick(view, key);
    EXPECT_EQ(window->addressFilter(), TKarvex::AddressFilter::Exactly);
    EXPECT_EQ(window->List1->RowCount(), 4);  // the three sessions of 2:5020/2
    EXPECT_EQ(window->windowTitle(), "Karvex - 3 of 5 sessions");
  }
}

}  // namespace
}  // namespace karvex::test
