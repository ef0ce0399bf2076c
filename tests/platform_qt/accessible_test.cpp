// What the accessibility layer is told about the gauge and about a picture that acts on a
// click.

#include "platform/qt/accessible.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QLabel>
#include <QTest>

#include "platform/qt/gauge.h"

namespace karvex {
namespace {

TEST(AccessibleGauge, IsAProgressIndicatorWithTheGaugesRangeAndValue) {
  TGauge gauge;
  gauge.resize(111, 65);
  gauge.show();
  QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&gauge);
  ASSERT_NE(face, nullptr);
  EXPECT_EQ(face->role(), QAccessible::ProgressBar);
  QAccessibleValueInterface* value = face->valueInterface();
  ASSERT_NE(value, nullptr);
  const struct {
    int max;
    int progress;
    int shown;  // Progress as the gauge takes it
    const char* text;
  } cases[] = {{100, 0, 0, "0%"}, {2, 1, 1, "50%"}, {7, 9, 7, "100%"}, {0, 3, 0, "0%"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    gauge.setMaxValue(c.max);
    gauge.setProgress(c.progress);
    EXPECT_EQ(value->minimumValue().toInt(), 0);
    EXPECT_EQ(value->maximumValue().toInt(), c.max);
    EXPECT_EQ(value->currentValue().toInt(), c.shown);
    EXPECT_EQ(face->text(QAccessible::Value), c.text);
  }
  // A screen reader cannot move it.
  value->setCurrentValue(1);
  EXPECT_EQ(gauge.Progress(), 0);
}

TEST(AccessibleClick, APicturesPressActionDoesWhatItsClickDoes) {
  TClickPicture picture;
  picture.setAccessibleName("About");
  int clicks = 0;
  picture.OnClick = [&] { ++clicks; };
  QLabel plain;
  QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&picture);
  ASSERT_NE(face, nullptr);
  EXPECT_EQ(face->text(QAccessible::Name), "About");
  EXPECT_EQ(face->role(), QAccessible::Graphic);
  ASSERT_NE(face->actionInterface(), nullptr);
  const QStringList actions = face->actionInterface()->actionNames();
  ASSERT_TRUE(actions.contains(QAccessibleActionInterface::pressAction()));
  face->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(clicks, 1);
  // And so does a click, inside the picture only.
  picture.resize(37, 33);
  QTest::mouseClick(&picture, Qt::LeftButton, {}, QPoint(10, 10));
  QTest::mouseClick(&picture, Qt::RightButton, {}, QPoint(10, 10));
  EXPECT_EQ(clicks, 2);
  // Other pictures keep what Qt gives them.
  QAccessibleInterface* other = QAccessible::queryAccessibleInterface(&plain);
  ASSERT_NE(other, nullptr);
  EXPECT_TRUE(
      other->actionInterface() == nullptr ||
      !other->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
}

}  // namespace
}  // namespace karvex
