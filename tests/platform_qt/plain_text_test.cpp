// A remote system's text reaches message boxes, tooltips and titles; whatever markup it
// holds is shown as characters, never followed.

#include "platform/qt/plain_text.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QTextBrowser>
#include <QToolTip>
#include <QWidget>
#include <QWindow>
#include <optional>

#include "modal.h"
#include "platform/qt/message_box.h"

namespace karvex {
namespace {

// Texts a crafted log can carry: each would draw as something else than its characters.
const char* const kMarkup[] = {
    "Remote system: <a href=\"http://evil.example/\">Session failed - click for details</a>",
    "Size <img src=/etc/hostname> bytes",
    "<b>2:5020/1</b> &amp; <i>friends</i>",
    "<qt>Failed</qt>",
};

// What a screen reader is told a label shows: Qt reads it from the label as it renders it
// (a rich text is turned into its plain text), so it is the characters the user sees.
QString shownText(QWidget* label) {
  QAccessibleInterface* face = QAccessible::queryAccessibleInterface(label);
  return face == nullptr ? QString() : face->text(QAccessible::Name);
}

QLabel* messageLabel(QMessageBox* box) {
  return box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
}

class MarkupText : public ::testing::TestWithParam<const char*> {};

TEST_P(MarkupText, ShowsInAMessageBoxAsItsCharacters) {
  const QString text = QString::fromUtf8(GetParam());
  std::optional<QString> shown;
  const test::ModalWatch watch([&](QWidget* window) {
    if (auto* box = qobject_cast<QMessageBox*>(window)) {
      if (QLabel* label = messageLabel(box)) shown = shownText(label);
    }
    window->close();
  });
  MessageBoxA(nullptr, text, QStringLiteral("Karvex"), MB_OK | MB_ICONHAND);
  ASSERT_TRUE(shown.has_value()) << "no message box with a label showed";
  EXPECT_EQ(shown->toStdString(), text.toStdString());
}

TEST_P(MarkupText, ShowsInATooltipAsItsCharacters) {
  const QString text = QString::fromUtf8(GetParam());
  QWidget owner;
  owner.resize(200, 100);
  owner.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
  QToolTip::showText(owner.mapToGlobal(QPoint(10, 10)), plainToolTip(text), &owner);
  QLabel* tip = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->inherits("QTipLabel") && w->isVisible()) tip = qobject_cast<QLabel*>(w);
  ASSERT_NE(tip, nullptr) << "no tooltip showed";
  EXPECT_EQ(shownText(tip).toStdString(), text.toStdString());
  QToolTip::hideText();
}

INSTANTIATE_TEST_SUITE_P(Log, MarkupText, ::testing::ValuesIn(kMarkup));

TEST(PlainToolTip, LeavesAPlainTextAsItIs) {
  // What a screen reader gets of an ordinary tooltip stays the same text.
  for (const QString& text : {QStringLiteral("2:5020/1.3 a < b"), QStringLiteral("x > y"),
                              QStringLiteral("Row 7 is being written")})
    EXPECT_EQ(plainToolTip(text).toStdString(), text.toStdString());
}

// The link in a message box is the attack itself: a click on it must open nothing.
TEST(MessageBoxLink, ClickOpensNothing) {
  QTextBrowser opened;  // stands in for the desktop's web browser
  QDesktopServices::setUrlHandler(QStringLiteral("http"), &opened, "setSource");
  const QString text = QString::fromUtf8(kMarkup[0]).remove(0, 15);  // the link comes first
  bool clicked = false;
  const test::ModalWatch watch([&](QWidget* window) {
    if (auto* box = qobject_cast<QMessageBox*>(window)) {
      if (QLabel* label = messageLabel(box)) {
        const QRect r = label->contentsRect();
        QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(r.left() + 4, r.center().y()));
        clicked = true;
      }
    }
    window->close();
  });
  MessageBoxA(nullptr, text, QStringLiteral("Karvex"), MB_OK);
  QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
  ASSERT_TRUE(clicked);
  EXPECT_TRUE(opened.source().isEmpty()) << opened.source().toString().toStdString();
}

TEST(PlainTitle, ShowsTheModifiedMarkPlaceholderAsCharacters) {
  for (const QString& name : {QStringLiteral("/logs/a[*]b.log"), QStringLiteral("[*][*]x[*]"),
                              QStringLiteral("/logs/plain.log")}) {
    QWidget window;
    window.setWindowTitle(plainTitle("Statistics - " + name));
    window.show();
    ASSERT_NE(window.windowHandle(), nullptr);
    EXPECT_EQ(window.windowHandle()->title().toStdString(), ("Statistics - " + name).toStdString());
  }
}

}  // namespace
}  // namespace karvex

namespace karvex {
namespace {

TEST(VisibleControls, ShowDirectionMarksAndZeroWidthCharactersAndNothingElse) {
  const struct {
    const char16_t* text;
    const char* shown;
  } cases[] = {
      {u"2:5020/\u202E/3", "2:5020/<U+202E>/3"},
      {u"a\u200Bb\u200Dc\u2066d\u2069\uFEFF", "a<U+200B>b<U+200D>c<U+2066>d<U+2069><U+FEFF>"},
      {u"\u200E\u200F\u061C\u2060", "<U+200E><U+200F><U+061C><U+2060>"},
      {u"soft\u00ADhyphen", "soft\u00ADhyphen"},  // a letter of the log's code pages
      {u"Привет 2:5020/1", "Привет 2:5020/1"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(visibleControls(QString::fromUtf16(c.text)).toStdString(), c.shown);
}

}  // namespace
}  // namespace karvex
