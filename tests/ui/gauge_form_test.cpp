// The progress window: its elliptical outline and its gauge.

#include <QWidget>

#include "main_window_fixture.h"

namespace karvex::test {
namespace {

TEST(GaugeFormTest, OnlyTheEllipseIsVisible) {
  QWidget owner;
  TGaugeForm form(&owner);
  EXPECT_EQ(form.objectName(), "GaugeForm");
  EXPECT_EQ(form.size(), QSize(115, 67));
  EXPECT_TRUE(form.windowFlags() & Qt::FramelessWindowHint);
  const QRegion visible = form.mask();
  struct Point {
    QPoint at;
    bool inside;
  };
  const Point points[] = {
      {{57, 33}, true},   {{8, 33}, true},  {{106, 33}, true},  {{57, 7}, true},
      {{57, 60}, true},   {{6, 6}, false},  {{108, 60}, false}, {{2, 33}, false},
      {{112, 33}, false}, {{57, 2}, false}, {{57, 64}, false},
  };
  for (const Point& p : points)
    EXPECT_EQ(visible.contains(p.at), p.inside) << p.at.x() << "," << p.at.y();
}

TEST(GaugeFormTest, GaugeFillsBlueFromTwelveClockwise) {
  QWidget owner;
  TGaugeForm form(&owner);
  TGauge* gauge = form.Gauge1;
  EXPECT_EQ(gauge->geometry(), QRect(0, 2, 111, 65));
  gauge->setMaxValue(4);
  gauge->setProgress(1);  // a quarter: 12 to 3 o'clock
  const QImage image = grab(gauge);
  const QPoint c = image.rect().center();
  const QColor blue(0, 0, 255), white(255, 255, 255);
  EXPECT_EQ(pixel(image, c.x() + 15, c.y() - 15), blue);   // upper right
  EXPECT_EQ(pixel(image, c.x() - 15, c.y() - 15), white);  // upper left
  EXPECT_EQ(pixel(image, c.x() + 15, c.y() + 15), white);  // lower right
  EXPECT_EQ(pixel(image, 1, 1), blue);                     // the rectangle's corner
}

}  // namespace
}  // namespace karvex::test
