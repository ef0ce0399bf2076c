// The keyboard focus across a reload, which hides the grid while it runs (and Qt then hands
// the focus on to OK, where an Enter meant for the grid would end the program); and the
// drop-down list, which shows which log it is at any width.

#include <QAbstractItemView>
#include <QTest>
#include <filesystem>

#include "main_window_fixture.h"
#include "support/modal.h"

namespace karvex::test {
namespace {

class ReloadFocusTest : public MainWindowTest {
 protected:
  void openActive(const std::vector<std::string>& logs) {
    writeSettings(logs);
    open();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  }
  // The control that has, or gets when the window is active, the keyboard focus.
  QWidget* focused() const { return window->focusWidget(); }
};

TEST_F(ReloadFocusTest, TheGridKeepsTheFocusThroughAReload) {
  const std::string log = writeLog("a.log", logOf({at("10:00:00"), at("11:00:00")}));
  openActive({log});
  window->List1->setFocus();
  ASSERT_EQ(focused(), window->List1);

  window->reloadLog();  // F5
  EXPECT_EQ(focused(), window->List1);
}

TEST_F(ReloadFocusTest, AFocusElsewhereStaysThere) {
  const std::string log = writeLog("a.log", logOf({at("10:00:00")}));
  openActive({log});
  window->bSetup->setFocus();
  window->reloadLog();
  EXPECT_EQ(focused(), window->bSetup);
}

TEST_F(ReloadFocusTest, AReloadThatFailsLeavesTheFocusOnTheListNotOnOk) {
  const std::string log = writeLog("a.log", logOf({at("10:00:00")}));
  openActive({log});
  window->List1->setFocus();
  std::filesystem::remove(log);
  guarded([&] { window->reloadLog(); });  // as F5 runs it: the error is reported
  ASSERT_EQ(errors.size(), 1U);
  ASSERT_FALSE(window->List1->isVisible());
  EXPECT_EQ(focused(), window->ComboBox1);
}

TEST_F(ReloadFocusTest, APickInTheOpenListHandsTheFocusToTheGrid) {
  const std::string a = writeLog("a.log", logOf({at("10:00:00")}));
  const std::string b = writeLog("b.log", logOf({at("11:00:00"), at("12:00:00")}));
  openActive({a, b});
  window->ComboBox1->setFocus();
  window->ComboBox1->showPopup();
  QAbstractItemView* list = window->ComboBox1->view();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(list->window()));
  const QRect second = list->visualRect(list->model()->index(1, 0));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second.center());
  ASSERT_EQ(window->loadedFile().toStdString(), b);
  EXPECT_EQ(focused(), window->List1);

  // A key on the closed list steps through the logs and leaves the focus there.
  QApplication::processEvents();
  window->ComboBox1->setFocus();
  QTest::keyClick(window->ComboBox1, Qt::Key_Up);
  ASSERT_EQ(window->loadedFile().toStdString(), a);
  EXPECT_EQ(focused(), window->ComboBox1);
}

TEST_F(ReloadFocusTest, TheListShowsTheFileNameAtAnyWidthAndTheWholePathInItsTooltip) {
  const std::string dir = settingsRoot.folder().path().toStdString() +
                          "/a folder with a long name/and another one below it";
  std::filesystem::create_directories(dir);
  const std::string log = dir + "/mailer-2026.log";
  {
    QFile file(QString::fromStdString(log));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(logOf({at("10:00:00")}).c_str());
  }
  openActive({log});
  TPathComboBox* list = window->ComboBox1;
  ASSERT_GT(list->fontMetrics().horizontalAdvance(QString::fromStdString(log)), list->width());
  const QString shown = list->shownText();
  EXPECT_TRUE(shown.endsWith("mailer-2026.log")) << shown.toStdString();
  EXPECT_NE(shown, QString::fromStdString(log));
  EXPECT_EQ(list->toolTip(), QString::fromStdString(log));
}

}  // namespace
}  // namespace karvex::test
