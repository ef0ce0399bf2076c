// The main window's controls as the keyboard and the mouse reach them: the tab walk, the
// buttons' mnemonics, and the drop-down list of logs.

#include <QAbstractItemView>
#include <QPushButton>

#include "main_window_fixture.h"
#include "support/modal.h"
#include "ui/Karvex_ps2.h"
#include "ui/Karvex_psSetup.h"

namespace karvex::test {
namespace {

class ControlsTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    writeSettings({writeLog("a.log", logOf({{}, {.completed = false}})),
                   writeLog("b.log", logOf({{}})), writeLog("c.log", logOf({{}}))});
    open();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    viewer = std::make_unique<TForm1>();
    Form1 = viewer.get();
    setup = std::make_unique<TFSetup>();
    FSetup = setup.get();
  }
  void TearDown() override {
    FSetup = nullptr;
    Form1 = nullptr;
    setup.reset();
    viewer.reset();
    MainWindowTest::TearDown();
  }

  std::unique_ptr<TForm1> viewer;
  std::unique_ptr<TFSetup> setup;
};

TEST_F(ControlsTest, TabWalksTheControlsInTheirOrder) {
  // The window opens with the first of them focused.
  ASSERT_NE(QApplication::focusWidget(), nullptr);
  QStringList order{QApplication::focusWidget()->objectName()};
  for (int i = 0; i < 5; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    order << QApplication::focusWidget()->objectName();
  }
  EXPECT_EQ(order, QStringList({"List1", "OkBut", "Button1", "ComboBox1", "bSetup", "List1"}));
}

struct MnemonicCase {
  const char* name;
  Qt::Key key;         // pressed with Alt
  const char* clicks;  // the button it clicks
  const char* opens;   // the modal window that click opens; "" when it opens none
  bool closes;         // the main window closes
};
void PrintTo(const MnemonicCase& c, std::ostream* os) {
  *os << c.name;
}

class MnemonicTest : public ControlsTest, public ::testing::WithParamInterface<MnemonicCase> {};

TEST_P(MnemonicTest, AltAndTheMarkedLetterClicksTheButton) {
  const MnemonicCase& c = GetParam();
  QStringList clicked;
  for (QPushButton* b : {window->OkBut, window->Button1, window->bSetup})
    QObject::connect(b, &QPushButton::clicked, b, [&clicked, b] { clicked << b->objectName(); });
  QStringList opened;
  const ModalWatch watch([&opened](QWidget* modal) {
    opened << modal->objectName();
    modal->close();
  });
  // From the grid, which takes typed characters for itself.
  window->List1->setFocus();
  QTest::keyClick(window.get(), c.key, Qt::AltModifier);
  // A mnemonic shows the button pressed for a moment before it clicks.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !clicked.isEmpty(); }, 2000));

  EXPECT_EQ(clicked, QStringList({c.clicks}));
  EXPECT_EQ(opened, *c.opens ? QStringList({c.opens}) : QStringList());
  EXPECT_EQ(window->isVisible(), !c.closes);
}

// Enter on the focused button presses it as Space does; none of them is a default button,
// so Enter elsewhere presses none (in the grid it opens the viewer, a test of its own).
TEST_P(MnemonicTest, EnterOnTheFocusedButtonClicksIt) {
  const MnemonicCase& c = GetParam();
  QStringList clicked;
  for (QPushButton* b : {window->OkBut, window->Button1, window->bSetup}) {
    EXPECT_FALSE(b->isDefault() || b->autoDefault()) << b->objectName().toStdString();
    QObject::connect(b, &QPushButton::clicked, b, [&clicked, b] { clicked << b->objectName(); });
  }
  QStringList opened;
  const ModalWatch watch([&opened](QWidget* modal) {
    opened << modal->objectName();
    modal->close();
  });
  auto* button = window->findChild<QPushButton*>(c.clicks);
  ASSERT_NE(button, nullptr);
  button->setFocus();
  QTest::keyClick(button, Qt::Key_Return);

  EXPECT_EQ(clicked, QStringList({c.clicks}));
  EXPECT_EQ(opened, *c.opens ? QStringList({c.opens}) : QStringList());
  EXPECT_EQ(window->isVisible(), !c.closes);
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, MnemonicTest,
    ::testing::Values(MnemonicCase{"Ok", Qt::Key_O, "OkBut", "", true},
                      MnemonicCase{"Log", Qt::Key_L, "Button1", "Form1", false},
                      MnemonicCase{"Setup", Qt::Key_S, "bSetup", "FSetup", false}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(ControlsTest, LogListOffersItsEntriesThirteenPixelsApartAndTakesNoTyping) {
  QComboBox* combo = window->ComboBox1;
  ASSERT_EQ(combo->count(), 3);
  EXPECT_FALSE(combo->isEditable());
  combo->showPopup();
  QAbstractItemView* list = combo->view();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(list->window()));
  for (int i = 0; i < combo->count(); ++i) {
    const QRect item = list->visualRect(combo->model()->index(i, 0));
    EXPECT_EQ(item.height(), 13) << i;
    EXPECT_EQ(item.top(), list->visualRect(combo->model()->index(0, 0)).top() + 13 * i) << i;
  }
  combo->hidePopup();
}

}  // namespace
}  // namespace karvex::test
