// The About window: the e-mail link handed to the shell, and the ways it does and does not
// close.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <ostream>
#include <vector>

#include "platform/qt/app_errors.h"
#include "platform/qt/shell_execute.h"
#include "support/modal.h"
#include "ui/Karvex_ps3.h"

namespace karvex {
namespace {

using test::ModalWatch;

struct ShellCall {
  QWidget* owner;
  QString verb;
  QString file;
};

class AboutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setShellOpener([this](QWidget* owner, const QString& verb, const QString& file) {
      calls.push_back({owner, verb, file});
    });
    setErrorReporter([this](const QString& text) { reported.push_back(text); });
  }
  void TearDown() override {
    setShellOpener({});
    setErrorReporter({});
  }
  std::vector<ShellCall> calls;
  std::vector<QString> reported;
};

TEST_F(AboutTest, TheAddressOpensAMailtoLinkAndTheWindowStaysOpen) {
  TForm2 form;
  bool stayedOpen = false;
  const ModalWatch watch([&](QWidget* modal) {
    ASSERT_EQ(modal, &form);
    QTest::mouseClick(form.Label4, Qt::LeftButton);
    QApplication::processEvents();
    stayedOpen = form.isVisible();
    form.Button1->click();
  });
  EXPECT_EQ(form.ShowModal(), 2);
  EXPECT_TRUE(stayedOpen);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].owner, &form);
  EXPECT_EQ(calls[0].verb, "open");
  EXPECT_EQ(calls[0].file, "mailto:" + form.Label4->text());
  EXPECT_TRUE(reported.empty());
}

TEST_F(AboutTest, TheLinkFollowsTheLabelsText) {
  TForm2 form;
  form.Label4->setText("someone.else@quillbeck.example");
  form.Label4Click();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].file, "mailto:someone.else@quillbeck.example");
}

TEST_F(AboutTest, OtherLabelsOpenNothing) {
  TForm2 form;
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  for (QLabel* label : {form.Label1, form.Label2, form.Label3, form.Image1})
    QTest::mouseClick(label, Qt::LeftButton);
  EXPECT_TRUE(calls.empty());
}

TEST_F(AboutTest, TheAddressLooksLikeALink) {
  const TForm2 form;
  EXPECT_TRUE(form.Label4->font().underline());
  EXPECT_EQ(form.Label4->cursor().shape(), Qt::PointingHandCursor);
  EXPECT_TRUE(form.Label4->text().contains('@'));
  // Beside "E-Mail:", never over it, one pixel higher.
  EXPECT_GT(form.Label4->x(), form.Label2->geometry().right());
  EXPECT_EQ(form.Label4->y(), form.Label2->y() - 1);
}

// What the window paints, not what its palette says: a label takes the colour of the
// role it draws with, which follows the window's background.
struct InkCase {
  const char* label;
  bool blue;
};
void PrintTo(const InkCase& c, std::ostream* os) {
  *os << c.label;
}

class AboutInkTest : public AboutTest, public ::testing::WithParamInterface<InkCase> {};

TEST_P(AboutInkTest, OnlyTheAddressIsPaintedBlue) {
  TForm2 form;
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  auto* label = form.findChild<QLabel*>(GetParam().label);
  ASSERT_NE(label, nullptr);
  const QImage image = test::grab(label);
  const int blue = test::countPixels(image, image.rect(), QColor(0, 0, 255));
  if (GetParam().blue) {
    // At least the underline, which runs the whole width of the text.
    EXPECT_GE(blue, label->width() / 2);
  } else {
    EXPECT_EQ(blue, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Labels, AboutInkTest,
                         ::testing::Values(InkCase{"Label4", true}, InkCase{"Label1", false},
                                           InkCase{"Label2", false}, InkCase{"Label3", false}),
                         [](const auto& p) { return std::string(p.param.label); });

struct KeyCase {
  const char* name;
  Qt::Key key;
};
void PrintTo(const KeyCase& c, std::ostream* os) {
  *os << c.name;
}

class AboutKeyTest : public AboutTest, public ::testing::WithParamInterface<KeyCase> {};

// Enter on the focused Close button presses it (a test of its own, with the other windows'
// buttons); in the window itself neither key does anything.
TEST_P(AboutKeyTest, EscAndEnterDoNotCloseIt) {
  TForm2 form;
  bool stayedOpen = false;
  const ModalWatch watch([&](QWidget*) {
    form.Button1->setFocus();
    if (GetParam().key == Qt::Key_Escape) QTest::keyClick(form.Button1, GetParam().key);
    QTest::keyClick(&form, GetParam().key);
    QApplication::processEvents();
    stayedOpen = form.isVisible();
    form.close();  // the close box
  });
  EXPECT_EQ(form.ShowModal(), 2);
  EXPECT_TRUE(stayedOpen);
  EXPECT_TRUE(calls.empty());
}

TEST_F(AboutTest, EnterOnTheFocusedCloseButtonClosesIt) {
  TForm2 form;
  bool acted = false;
  const ModalWatch watch([&](QWidget*) {
    acted = true;
    form.Button1->setFocus();
    QTest::keyClick(form.Button1, Qt::Key_Return);
  });
  EXPECT_EQ(form.ShowModal(), 2);
  EXPECT_TRUE(acted);
  EXPECT_FALSE(form.isVisible());
}

INSTANTIATE_TEST_SUITE_P(Keys, AboutKeyTest,
                         ::testing::Values(KeyCase{"Esc", Qt::Key_Escape},
                                           KeyCase{"Enter", Qt::Key_Return},
                                           KeyCase{"KeypadEnter", Qt::Key_Enter}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace karvex
