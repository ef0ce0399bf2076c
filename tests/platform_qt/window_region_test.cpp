#include "platform/qt/window_region.h"

#include <gtest/gtest.h>

#include <ostream>

#include <QWidget>
#include <vector>

#include "platform/qt/colors.h"

namespace karvex {
namespace {

struct RegionCase {
  const char* name;
  int x1, y1, x2, y2, w, h;
  QRect bounds;
  std::vector<QPoint> inside;
  std::vector<QPoint> outside;
};

// Test names in CTest show the case by its name.
void PrintTo(const RegionCase& c, std::ostream* os) {
  *os << c.name;
}

class RoundRect : public ::testing::TestWithParam<RegionCase> {};

TEST_P(RoundRect, CoversTheRoundedRectangle) {
  const RegionCase& c = GetParam();
  const QRegion region = CreateRoundRectRgn(c.x1, c.y1, c.x2, c.y2, c.w, c.h);
  EXPECT_EQ(region.boundingRect(), c.bounds);
  for (const QPoint& p : c.inside) EXPECT_TRUE(region.contains(p)) << p.x() << "," << p.y();
  for (const QPoint& p : c.outside) EXPECT_FALSE(region.contains(p)) << p.x() << "," << p.y();
}

INSTANTIATE_TEST_SUITE_P(
    WindowRegion, RoundRect,
    ::testing::Values(
        // The progress window: corners larger than the rectangle give its inscribed ellipse.
        RegionCase{"progress_window_ellipse",
                   5,
                   5,
                   110,
                   62,
                   115,
                   67,
                   QRect(5, 5, 105, 57),
                   {{57, 33}, {6, 33}, {108, 33}, {57, 6}, {57, 60}, {30, 12}},
                   {{5, 5}, {109, 5}, {5, 61}, {109, 61}, {110, 33}, {57, 62}, {15, 8}, {4, 33}}},
        RegionCase{"small_corners",
                   0,
                   0,
                   100,
                   50,
                   10,
                   10,
                   QRect(0, 0, 100, 50),
                   {{5, 5}, {50, 0}, {0, 25}, {94, 44}, {99, 25}},
                   {{0, 0}, {99, 0}, {0, 49}, {99, 49}, {100, 25}}},
        RegionCase{"square_corners",
                   2,
                   3,
                   12,
                   9,
                   0,
                   0,
                   QRect(2, 3, 10, 6),
                   {{2, 3}, {11, 8}},
                   {{12, 8}, {11, 9}}},
        RegionCase{"reversed_corners",
                   110,
                   62,
                   5,
                   5,
                   115,
                   67,
                   QRect(5, 5, 105, 57),
                   {{57, 33}},
                   {{5, 5}}}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(WindowRegion, EmptyRectangleGivesEmptyRegion) {
  EXPECT_TRUE(CreateRoundRectRgn(5, 5, 5, 50, 10, 10).isEmpty());
}

TEST(WindowRegion, SetWindowRgnMasksTheWidget) {
  QWidget window;
  window.resize(115, 67);
  const QRegion region = CreateRoundRectRgn(5, 5, 110, 62, 115, 67);
  SetWindowRgn(&window, region, true);
  EXPECT_EQ(window.mask(), region);
}

TEST(Colors, TColorIsBlueGreenRed) {
  EXPECT_EQ(fromTColor(0x000FB530), QColor(48, 181, 15));
  EXPECT_EQ(fromTColor(0x00A0DFE0), QColor(224, 223, 160));
  EXPECT_EQ(fromTColor(0x00FF0000), QColor(0, 0, 255));
  EXPECT_EQ(fromTColor(0xFF0000FF), QColor(255, 0, 0));  // the top byte is no colour
}

}  // namespace
}  // namespace karvex
