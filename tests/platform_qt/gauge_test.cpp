#include "platform/qt/gauge.h"

#include <gtest/gtest.h>

#include <ostream>

#include <QApplication>
#include <climits>
#include <vector>

#include "modal.h"
#include "platform/qt/colors.h"
#include "platform/qt/fonts.h"

namespace karvex {
namespace {

struct RangeCase {
  const char* name;
  std::int32_t min, max, progress;
  std::int32_t expectedProgress;
  int expectedPercent;
};

// Test names in CTest show the case by its name.
void PrintTo(const RangeCase& c, std::ostream* os) {
  *os << c.name;
}

class GaugeRange : public ::testing::TestWithParam<RangeCase> {};

TEST_P(GaugeRange, ClampsProgressAndComputesThePercentage) {
  const RangeCase& c = GetParam();
  TGauge gauge;
  gauge.setMinValue(c.min);
  gauge.setMaxValue(c.max);
  gauge.setProgress(c.progress);
  EXPECT_EQ(gauge.Progress(), c.expectedProgress);
  EXPECT_EQ(gauge.percent(), c.expectedPercent);
}

INSTANTIATE_TEST_SUITE_P(
    Gauge, GaugeRange,
    ::testing::Values(
        RangeCase{"plain", 0, 100, 42, 42, 42}, RangeCase{"empty_range", 0, 0, 5, 0, 0},
        RangeCase{"first_of_two", 0, 2, 0, 0, 0}, RangeCase{"second_of_two", 0, 2, 1, 1, 50},
        RangeCase{"truncated", 0, 3, 2, 2, 66}, RangeCase{"below_min", 0, 10, -5, 0, 0},
        RangeCase{"above_max", 0, 10, 20, 10, 100}, RangeCase{"offset_range", 10, 20, 15, 15, 50},
        RangeCase{"max_below_min", 5, 3, 4, 5, 0},
        RangeCase{"huge_range", 0, INT_MAX, INT_MAX / 2, INT_MAX / 2, 49},
        RangeCase{"full_huge_range", INT_MIN, INT_MAX, INT_MAX, INT_MAX, 100}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(Gauge, LoweringMaxValueLowersProgress) {
  TGauge gauge;
  gauge.setProgress(80);
  gauge.setMaxValue(50);
  EXPECT_EQ(gauge.Progress(), 50);
  EXPECT_EQ(gauge.percent(), 100);
  gauge.setMaxValue(200);
  EXPECT_EQ(gauge.Progress(), 50);
  EXPECT_EQ(gauge.percent(), 25);
}

// The progress window's gauge: blue rectangle, blue pie, white inside, shown on screen.
class ShownGauge : public ::testing::Test {
 protected:
  void SetUp() override {
    gauge.setColor(fromTColor(0x00FF0000));
    gauge.setForeColor(fromTColor(0x00FF0000));
    gauge.setBackColor(fromTColor(0x00FFFFFF));
    gauge.setBorderStyle(TBorderStyle::bsNone);
    gauge.setFont(makeFont(QStringLiteral("MS Sans Serif"), 15, true));
    gauge.resize(111, 65);
    gauge.show();
    QApplication::processEvents();
  }
  TGauge gauge;
};

struct Step {
  enum Kind { kProgress, kMax } kind;
  std::int32_t value;
  bool repaints;
};

TEST_F(ShownGauge, RepaintsAtOnceOnlyWhenThePercentageOrTheRangeChanges) {
  const std::vector<Step> steps = {
      {Step::kMax, 1000, true},        // another MaxValue: p stays 0, still repaints
      {Step::kMax, 1000, false},       // the same MaxValue
      {Step::kProgress, 1, false},     // 0.1 %
      {Step::kProgress, 9, false},     // 0.9 %
      {Step::kProgress, 10, true},     // 1 %
      {Step::kProgress, 19, false},    // still 1 %
      {Step::kProgress, 500, true},    // 50 %
      {Step::kProgress, 500, false},   // no change at all
      {Step::kProgress, 5000, true},   // clamped to 1000: 100 %
      {Step::kProgress, 6000, false},  // clamped again to 1000
      {Step::kMax, 2000, true},        // 50 % again, from the new range
  };
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const Step& s = steps[i];
    const int before = gauge.paintCount();
    if (s.kind == Step::kMax)
      gauge.setMaxValue(s.value);
    else
      gauge.setProgress(s.value);
    // No events are processed: a repaint must have happened inside the setter.
    EXPECT_EQ(gauge.paintCount() - before, s.repaints ? 1 : 0) << "step " << i;
  }
}

TEST_F(ShownGauge, TwoSessionsShowNoneThenHalf) {
  gauge.setMaxValue(2);
  gauge.setProgress(0);
  QImage image = test::grab(&gauge);
  const QColor blue(0, 0, 255);
  const QColor white(255, 255, 255);
  const QPoint right(80, 32);
  const QPoint left(30, 32);
  EXPECT_EQ(test::pixel(image, right.x(), right.y()), white);
  EXPECT_EQ(test::pixel(image, left.x(), left.y()), white);
  const int before = gauge.paintCount();
  gauge.setProgress(1);
  EXPECT_EQ(gauge.paintCount(), before + 1);
  image = test::grab(&gauge);
  EXPECT_EQ(gauge.percent(), 50);
  EXPECT_EQ(test::pixel(image, right.x(), right.y()), blue);
  EXPECT_EQ(test::pixel(image, left.x(), left.y()), white);
}

struct PieCase {
  int percent;
  // Points at mid-radius in the four quadrants: upper right, lower right, lower left,
  // upper left; true where the pie covers them.
  bool covered[4];
};

void PrintTo(const PieCase& c, std::ostream* os) {
  *os << c.percent << "%";
}

class Pie : public ShownGauge, public ::testing::WithParamInterface<PieCase> {};

TEST_P(Pie, FillsClockwiseFromTwelveOClock) {
  const PieCase& c = GetParam();
  gauge.setProgress(c.percent);
  const QImage image = test::grab(&gauge);
  const QPoint points[4] = {{78, 16}, {78, 48}, {32, 48}, {32, 16}};
  for (int q = 0; q < 4; ++q)
    EXPECT_EQ(test::pixel(image, points[q].x(), points[q].y()),
              c.covered[q] ? QColor(0, 0, 255) : QColor(255, 255, 255))
        << "quadrant " << q << " at " << c.percent << "%";
  // The corners outside the ellipse are the rectangle's fill.
  EXPECT_EQ(test::pixel(image, 1, 1), QColor(0, 0, 255));
}

INSTANTIATE_TEST_SUITE_P(Gauge, Pie,
                         ::testing::Values(PieCase{0, {false, false, false, false}},
                                           PieCase{25, {true, false, false, false}},
                                           PieCase{50, {true, true, false, false}},
                                           PieCase{75, {true, true, true, false}},
                                           PieCase{100, {true, true, true, true}}),
                         [](const auto& param) {
                           return "p" + std::to_string(param.param.percent);
                         });

TEST_F(ShownGauge, PercentageTextIsInverted) {
  const QRect middle(35, 20, 41, 25);
  gauge.setProgress(0);
  QImage image = test::grab(&gauge);
  // Over the white inside the text reads black.
  EXPECT_GT(test::countPixels(image, middle, Qt::black), 10);
  gauge.setProgress(100);
  image = test::grab(&gauge);
  // Over the blue pie it reads yellow.
  EXPECT_GT(test::countPixels(image, middle, Qt::yellow), 10);
  EXPECT_EQ(test::countPixels(image, middle, Qt::black), 0);
  gauge.setShowText(false);
  image = test::grab(&gauge);
  EXPECT_TRUE(test::allPixels(image, middle, QColor(0, 0, 255)));
}

}  // namespace
}  // namespace karvex
