// The raw session viewer on its own: the geometry it takes at creation and stores at every
// close, the ways it closes, the keys that do not close it, and its layout.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

#include "platform/qt/app_errors.h"
#include "support/modal.h"
#include "support/settings_root.h"
#include "ui/Karvex_ps2.h"
#include "ui/Karvex_ps3.h"
#include "ui/Karvex_psSetup.h"

namespace karvex {
namespace {

using test::ModalWatch;
using test::SettingsRoot;

using Stored = std::map<std::string, std::variant<std::int32_t, std::string>>;

class ViewerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setErrorReporter([this](const QString& text) { reported.push_back(text); });
  }
  void TearDown() override { setErrorReporter({}); }
  void store(const Stored& values) {
    for (const auto& [name, value] : values) {
      if (const auto* number = std::get_if<std::int32_t>(&value))
        settings.writeInteger(name, *number);
      else
        settings.writeString(name, std::get<std::string>(value));
    }
  }

  // Shows the viewer modally and closes it with its button; the outer frame it had.
  static QRect shownFrame(TForm1& form) {
    QRect shown;
    const ModalWatch watch([&](QWidget*) {
      QApplication::processEvents();
      shown = form.frameGeometry();
      form.Button1->click();
    });
    form.ShowModal();
    return shown;
  }
  // The outer frame the settings hold.
  QRect storedFrame() const {
    return {settings.integer("left").value_or(-1), settings.integer("top").value_or(-1),
            settings.integer("width").value_or(-1), settings.integer("height").value_or(-1)};
  }

  SettingsRoot settings;
  std::vector<QString> reported;
};

// --- Geometry at creation -------------------------------------------------------------

struct CreateCase {
  const char* name;
  Stored stored;
  QRect geometry;  // outer frame
  std::vector<QString> reported;
};
void PrintTo(const CreateCase& c, std::ostream* os) {
  *os << c.name;
}

class ViewerCreateTest : public ViewerTest, public ::testing::WithParamInterface<CreateCase> {};

TEST_P(ViewerCreateTest, TakesEachStoredValueThatIsPresent) {
  const CreateCase& c = GetParam();
  store(c.stored);
  const TForm1 form;
  EXPECT_EQ(form.frameGeometry(), c.geometry);
  EXPECT_EQ(reported, c.reported);
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(form.windowTitle(), "Log");
}

INSTANTIATE_TEST_SUITE_P(
    Settings, ViewerCreateTest,
    ::testing::Values(
        CreateCase{"NoSettingsAtAll", {}, QRect(168, 155, 497, 285), {}},
        CreateCase{"OtherValuesOnly", {{"LRWidth", 500}}, QRect(168, 155, 497, 285), {}},
        CreateCase{"AllFour",
                   {{"left", 100}, {"top", 200}, {"width", 640}, {"height", 480}},
                   QRect(100, 200, 640, 480),
                   {}},
        CreateCase{"WidthOnly", {{"width", 600}}, QRect(168, 155, 600, 285), {}},
        CreateCase{"LeftAsText",
                   {{"left", std::string("300")}, {"top", 200}, {"width", 640}, {"height", 480}},
                   QRect(168, 155, 497, 285),
                   {"Invalid data type for 'left'"}},
        CreateCase{"WidthAsText",
                   {{"left", 300}, {"top", 200}, {"width", std::string("640")}, {"height", 480}},
                   QRect(300, 200, 497, 285),
                   {"Invalid data type for 'width'"}},
        // Places stored on a larger screen, or edited by hand: the window wholly on the
        // screen (800 x 800 here), moved inside where it does not fit, shrunk only when it is
        // larger than the screen, never below the viewer's minimum of 120 x 60.
        CreateCase{
            "HugeSize", {{"width", 0x7fffffff}, {"height", 0x7fffffff}}, QRect(0, 0, 800, 800), {}},
        CreateCase{"NoSize", {{"width", 0}, {"height", -5}}, QRect(168, 155, 120, 60), {}},
        CreateCase{
            "FarLeftAndUp", {{"left", INT32_MIN}, {"top", INT32_MIN}}, QRect(0, 0, 497, 285), {}},
        CreateCase{"FarRightAndDown",
                   {{"left", INT32_MAX}, {"top", INT32_MAX}},
                   QRect(800 - 497, 800 - 285, 497, 285),
                   {}},
        CreateCase{"PartlyOffTheScreen",
                   {{"left", 700}, {"top", 400}, {"width", 400}, {"height", 300}},
                   QRect(400, 400, 400, 300),
                   {}},
        CreateCase{"StoredOnALargerScreen",
                   {{"left", 1500}, {"top", 900}, {"width", 800}, {"height", 525}},
                   QRect(0, 800 - 525, 800, 525),
                   {}},
        CreateCase{"TopAsText",
                   {{"left", 300}, {"top", std::string("200")}, {"width", 640}, {"height", 480}},
                   QRect(300, 155, 497, 285),
                   {"Invalid data type for 'top'"}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(ViewerTest, TheStoredGeometryIsTheOuterFrameOnceShown) {
  store({{"left", 100}, {"top", 200}, {"width", 640}, {"height", 480}});
  TForm1 form;
  EXPECT_EQ(shownFrame(form), QRect(100, 200, 640, 480));
  // Closed where it was opened: the stored values come back unchanged.
  EXPECT_EQ(storedFrame(), QRect(100, 200, 640, 480));
}

// A hand-edited position comes back as the window really had it: on the screen, and not
// sign-wrapped.
TEST_F(ViewerTest, StoresThePlaceItReallyHadAfterAPositionOffTheScreen) {
  store({{"left", INT32_MAX}, {"top", INT32_MIN}, {"width", 0x7fffffff}, {"height", 300}});
  TForm1 form;
  ASSERT_EQ(form.screen()->availableGeometry(), QRect(0, 0, 800, 800));
  EXPECT_EQ(shownFrame(form), QRect(0, 0, 800, 300));
  EXPECT_EQ(storedFrame(), QRect(0, 0, 800, 300));
}

// --- Closing --------------------------------------------------------------------------

struct CloseCase {
  const char* name;
  std::function<void(TForm1&)> act;
};
void PrintTo(const CloseCase& c, std::ostream* os) {
  *os << c.name;
}

// Focuses one of the viewer's controls and presses key on it.
template <typename Control>
std::function<void(TForm1&)> keyOn(Control* TForm1::*control, Qt::Key key) {
  return [control, key](TForm1& f) {
    (f.*control)->setFocus();
    QTest::keyClick(f.*control, key);
  };
}

class ViewerCloseTest : public ViewerTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(ViewerCloseTest, ClosesAndStoresItsOuterFrame) {
  store({{"LRWidth", 500}});  // the key exists, as after any start
  TForm1 form;
  bool acted = false;
  const ModalWatch watch([&](QWidget* modal) {
    ASSERT_EQ(modal, &form);
    form.move(321, 234);
    form.resize(555, 333);
    QApplication::processEvents();
    acted = true;
    GetParam().act(form);
  });
  EXPECT_EQ(form.ShowModal(), 2);
  ASSERT_TRUE(acted);
  EXPECT_FALSE(form.isVisible());
  const QRect outer = form.frameGeometry();
  EXPECT_EQ(storedFrame(), outer);
  EXPECT_EQ(outer.topLeft(), QPoint(321, 234));
  EXPECT_TRUE(reported.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Ways, ViewerCloseTest,
    ::testing::Values(
        CloseCase{"EscInTheText", keyOn(&TForm1::Memo1, Qt::Key_Escape)},
        CloseCase{"EscOnTheButton", keyOn(&TForm1::Button1, Qt::Key_Escape)},
        CloseCase{"EscInTheWindow", [](TForm1& f) { QTest::keyClick(&f, Qt::Key_Escape); }},
        CloseCase{"CloseButton", [](TForm1& f) { QTest::mouseClick(f.Button1, Qt::LeftButton); }},
        CloseCase{"EnterOnTheButton", keyOn(&TForm1::Button1, Qt::Key_Return)},
        CloseCase{"SpaceOnTheButton", keyOn(&TForm1::Button1, Qt::Key_Space)},
        CloseCase{"CloseBox", [](TForm1& f) { f.close(); }}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(ViewerTest, StoresItsGeometryAtEveryClose) {
  store({{"LRWidth", 500}});
  TForm1 form;
  for (const QPoint where : {QPoint(10, 20), QPoint(400, 300)}) {
    const ModalWatch watch([&](QWidget*) {
      form.move(where);
      QApplication::processEvents();
      QTest::keyClick(form.Memo1, Qt::Key_Escape);
    });
    form.ShowModal();
    EXPECT_EQ(settings.integer("left"), where.x());
    EXPECT_EQ(settings.integer("top"), where.y());
  }
}

// Values new to the key are added behind the others, so the key shows the order of writing.
TEST_F(ViewerTest, TheCloseWritesLeftTopHeightThenWidth) {
#ifdef _WIN32
  GTEST_SKIP() << "the registry lists values in an order of its own";
#else
  store({{"LRWidth", 500}});
  TForm1 form;
  const ModalWatch watch([&](QWidget*) { form.Button1->click(); });
  form.ShowModal();
  EXPECT_EQ(settings.valueNames(), QStringList({"LRWidth", "left", "top", "height", "width"}));
#endif
}

TEST_F(ViewerTest, AFailedStoreIsReportedAndTheViewerClosesAllTheSame) {
  // No settings key at all: every write fails.
  TForm1 form;
  const ModalWatch watch([&](QWidget*) { QTest::keyClick(form.Memo1, Qt::Key_Escape); });
  EXPECT_EQ(form.ShowModal(), 2);
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(reported, std::vector<QString>{"Failed to set data for 'left'"});
  EXPECT_FALSE(settings.keyExists());
}

struct KeyCase {
  const char* name;
  const char* target;  // objectName; "" for the window
  Qt::Key key;
};
void PrintTo(const KeyCase& c, std::ostream* os) {
  *os << c.name;
}

class ViewerKeyTest : public ViewerTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(ViewerKeyTest, OtherKeysLeaveItOpen) {
  const KeyCase& c = GetParam();
  store({{"LRWidth", 500}});
  TForm1 form;
  form.Memo1->setPlainText("line one\nline two\n");
  bool stayedOpen = false;
  const ModalWatch watch([&](QWidget*) {
    QWidget* target = *c.target ? form.findChild<QWidget*>(c.target) : &form;
    target->setFocus();
    QTest::keyClick(target, c.key);
    QApplication::processEvents();
    stayedOpen = form.isVisible();
    form.Button1->click();
  });
  form.ShowModal();
  EXPECT_TRUE(stayedOpen);
  EXPECT_EQ(form.Memo1->toPlainText(), "line one\nline two\n");  // read-only
}

INSTANTIATE_TEST_SUITE_P(Keys, ViewerKeyTest,
                         ::testing::Values(KeyCase{"LetterInTheText", "Memo1", Qt::Key_A},
                                           KeyCase{"EnterInTheText", "Memo1", Qt::Key_Return},
                                           KeyCase{"DeleteInTheText", "Memo1", Qt::Key_Delete},
                                           KeyCase{"LetterInTheWindow", "", Qt::Key_Q}),
                         [](const auto& p) { return std::string(p.param.name); });

// --- Layout ---------------------------------------------------------------------------

struct LayoutCase {
  QSize client;
  QRect button;
  QRect memo;
};

class ViewerLayoutTest : public ViewerTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(ViewerLayoutTest, TheTextFillsTheWindowAboveAFullWidthButton) {
  TForm1 form;
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  form.resize(GetParam().client);
  QApplication::processEvents();
  ASSERT_EQ(form.size(), GetParam().client);
  EXPECT_EQ(form.Button1->geometry(), GetParam().button);
  EXPECT_EQ(form.Memo1->geometry(), GetParam().memo);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, ViewerLayoutTest,
    ::testing::Values(LayoutCase{{600, 400}, {0, 375, 600, 25}, {0, 0, 600, 373}},
                      LayoutCase{{497, 285}, {0, 260, 497, 25}, {0, 0, 497, 258}},
                      LayoutCase{{200, 60}, {0, 35, 200, 25}, {0, 0, 200, 33}}));

// The window's own background, where no control covers it, is the button face, told apart
// from the ordinary window colour by a palette in which the two differ.
struct FaceCase {
  const char* name;
  std::function<std::unique_ptr<QWidget>()> make;
  QPoint uncovered;  // from the bottom left of the client area
};
void PrintTo(const FaceCase& c, std::ostream* os) {
  *os << c.name;
}

class ButtonFaceTest : public ViewerTest, public ::testing::WithParamInterface<FaceCase> {};

TEST_P(ButtonFaceTest, TheWindowIsPaintedInTheButtonFaceColour) {
  const std::unique_ptr<QWidget> window = GetParam().make();
  QPalette palette = window->palette();
  palette.setColor(QPalette::Window, QColor(200, 0, 0));
  palette.setColor(QPalette::Button, QColor(0, 160, 0));
  window->setPalette(palette);
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  const QImage image = test::grab(window.get());
  const QPoint at(GetParam().uncovered.x(), image.height() - 1 - GetParam().uncovered.y());
  EXPECT_EQ(test::pixel(image, at.x(), at.y()), QColor(0, 160, 0));
}

INSTANTIATE_TEST_SUITE_P(
    Windows, ButtonFaceTest,
    ::testing::Values(
        // The 2-pixel gap between the text box and the CLOSE button.
        FaceCase{"Viewer", [] { return std::unique_ptr<QWidget>(std::make_unique<TForm1>()); },
                 QPoint(100, TForm1::ButtonHeight + 1)},
        FaceCase{"Setup", [] { return std::unique_ptr<QWidget>(std::make_unique<TFSetup>()); },
                 QPoint(2, 2)},
        FaceCase{"About", [] { return std::unique_ptr<QWidget>(std::make_unique<TForm2>()); },
                 QPoint(2, 2)}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(ViewerTest, TheTextBoxNeitherWrapsNorTakesInput) {
  TForm1 form;
  EXPECT_TRUE(form.Memo1->isReadOnly());
  EXPECT_EQ(form.Memo1->lineWrapMode(), QPlainTextEdit::NoWrap);
  EXPECT_TRUE(QFontInfo(form.Memo1->font()).fixedPitch());
}

}  // namespace
}  // namespace karvex
