// The chart of sessions and traffic: what its pixels show against the figures it was
// given, in a light and a dark palette, and how it stays readable over years of days.

#include "platform/qt/stats_chart.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QImage>
#include <QTest>
#include <QToolTip>
#include <chrono>
#include <cmath>
#include <ostream>
#include <vector>

namespace karvex {
namespace {

namespace chrono = std::chrono;

int dayOf(chrono::year_month_day date) {
  return static_cast<int>(chrono::sys_days{date}.time_since_epoch().count());
}

const int kDec21 = dayOf(chrono::year{2026} / chrono::December / 21);

QImage render(StatsChart& chart) {
  QImage image(chart.size(), QImage::Format_RGB32);
  chart.render(&image);
  return image;
}

int distance(QColor a, QColor b) {
  return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
         std::abs(a.blue() - b.blue());
}

bool isColour(const QImage& image, int x, int y, QColor colour) {
  return distance(image.pixelColor(x, y), colour) <= 12;
}

// The pixels of a colour in one column of the plot.
int countIn(const QImage& image, int x, const QRect& plot, QColor colour) {
  int n = 0;
  for (int y = plot.top(); y <= plot.bottom(); ++y) n += isColour(image, x, y, colour) ? 1 : 0;
  return n;
}

// The lowest row of a colour in one column of the plot (-1: none).
int lowestOf(const QImage& image, int x, const QRect& plot, QColor colour) {
  for (int y = plot.bottom(); y >= plot.top(); --y)
    if (isColour(image, x, y, colour)) return y;
  return -1;
}

int highestOf(const QImage& image, int x, const QRect& plot, QColor colour) {
  for (int y = plot.top(); y <= plot.bottom(); ++y)
    if (isColour(image, x, y, colour)) return y;
  return -1;
}

int centreOf(const QRect& column) {
  return (column.left() + column.right() + 1) / 2;
}

TEST(StatsChart, BarsStandWhereTheFiguresPutThem) {
  StatsChart chart;
  chart.resize(600, 320);
  // Bytes the same every day: the lines run flat along the top, clear of the bars.
  chart.setDays(
      {{kDec21 + 3, 0, 5, 1000, 1000}, {kDec21, 7, 2, 1000, 1000}, {kDec21 + 1, 4, 0, 1000, 1000}});
  ASSERT_EQ(chart.period(), StatsChart::Period::Day);
  ASSERT_EQ(chart.bucketCount(), 4);  // the day without sessions keeps its place

  const QImage image = render(chart);
  const QRect plot = chart.plotRect();
  const QColor green = StatsChart::seriesColor(StatsChart::Series::Successful, chart.palette());
  const QColor red = StatsChart::seriesColor(StatsChart::Series::Failed, chart.palette());
  struct Bar {
    int green, red;
  };
  std::vector<Bar> bars;
  for (int b = 0; b < 4; ++b) {
    const int x = centreOf(chart.bucketColumn(b));
    bars.push_back({countIn(image, x, plot, green), countIn(image, x, plot, red)});
    // Successful at the foot of the plot, failed right on top of them.
    if (bars.back().green > 0) {
      EXPECT_EQ(lowestOf(image, x, plot, green), plot.bottom()) << b;
    }
    if (bars.back().red > 0) {
      const int below =
          bars.back().green > 0 ? highestOf(image, x, plot, green) : plot.bottom() + 1;
      EXPECT_EQ(lowestOf(image, x, plot, red), below - 1) << b;
    }
  }
  // Heights in proportion to the figures: 7 + 2, 4 + 0, none, 0 + 5.
  const double unit = bars[1].green / 4.0;
  ASSERT_GT(unit, 5);
  EXPECT_NEAR(bars[0].green, 7 * unit, 1.5);
  EXPECT_NEAR(bars[0].red, 2 * unit, 1.5);
  EXPECT_EQ(bars[1].red, 0);
  EXPECT_EQ(bars[2].green + bars[2].red, 0);
  EXPECT_EQ(bars[3].green, 0);
  EXPECT_NEAR(bars[3].red, 5 * unit, 1.5);
  // The tallest stack stays inside the plot, below its top.
  EXPECT_GT(highestOf(image, centreOf(chart.bucketColumn(0)), plot, red), plot.top());
}

// The mean row of a line's pixels in one column, as a height above the plot's foot.
double lineHeight(const QImage& image, int x, const QRect& plot, QColor colour) {
  double sum = 0;
  int n = 0;
  for (int y = plot.top() - 2; y <= plot.bottom() + 2; ++y) {
    if (distance(image.pixelColor(x, y), colour) > 60) continue;
    sum += y;
    ++n;
  }
  return n == 0 ? -1 : plot.bottom() + 1 - sum / n;
}

TEST(StatsChart, LinesStandWhereTheBytesPutThem) {
  StatsChart chart;
  chart.resize(640, 320);
  // No sessions: nothing but the lines in the plot. Each figure holds for three days, and
  // the middle one is looked at, where the line runs level.
  const std::int64_t in[] = {1000, 3000, 2000}, out[] = {0, 0, 4000};
  std::vector<ChartDay> days;
  for (int d = 0; d < 9; ++d) days.push_back({kDec21 + d, 0, 0, in[d / 3], out[d / 3]});
  chart.setDays(days);
  const QImage image = render(chart);
  const QRect plot = chart.plotRect();
  // The lines are drawn a little transparent over the plot's background.
  const auto seen = [&](StatsChart::Series s) {
    const QColor c = StatsChart::seriesColor(s, chart.palette());
    const QColor base = chart.palette().color(QPalette::Base);
    const double a = 220.0 / 255;
    return QColor(static_cast<int>(c.red() * a + base.red() * (1 - a)),
                  static_cast<int>(c.green() * a + base.green() * (1 - a)),
                  static_cast<int>(c.blue() * a + base.blue() * (1 - a)));
  };
  const QColor received = seen(StatsChart::Series::Received);
  const QColor sent = seen(StatsChart::Series::Sent);
  std::vector<double> shownIn, shownOut;
  for (const int b : {1, 4, 7}) {
    const int x = centreOf(chart.bucketColumn(b));
    shownIn.push_back(lineHeight(image, x, plot, received));
    shownOut.push_back(lineHeight(image, x, plot, sent));
  }
  const double unit = shownIn[0] / 1000;
  ASSERT_GT(unit * 1000, 10);
  EXPECT_NEAR(shownIn[1], 3000 * unit, 2);
  EXPECT_NEAR(shownIn[2], 2000 * unit, 2);
  EXPECT_NEAR(shownOut[0], 0, 2);  // on the foot of the plot
  EXPECT_NEAR(shownOut[2], 4000 * unit, 2);
  EXPECT_LE(shownOut[2], plot.height() + 1);
}

struct PaletteCase {
  const char* name;
  QColor window, base, text;
};
void PrintTo(const PaletteCase& c, std::ostream* os) {
  *os << c.name;
}

class StatsChartPalette : public ::testing::TestWithParam<PaletteCase> {};

// The darkest or lightest pixel of a rectangle: the one furthest from the background.
QColor inkOf(const QImage& image, const QRect& r, QColor background) {
  QColor ink = background;
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x)
      if (distance(image.pixelColor(x, y), background) > distance(ink, background))
        ink = image.pixelColor(x, y);
  return ink;
}

TEST_P(StatsChartPalette, AxesAndTextsTakeThePalettesColours) {
  const PaletteCase& c = GetParam();
  StatsChart chart;
  QPalette palette;
  palette.setColor(QPalette::Window, c.window);
  palette.setColor(QPalette::Base, c.base);
  palette.setColor(QPalette::WindowText, c.text);
  chart.setPalette(palette);
  chart.resize(600, 300);
  chart.setDays({{kDec21, 3, 1, 5000, 2000}, {kDec21 + 1, 2, 0, 1000, 8000}});
  const QImage image = render(chart);
  const QRect plot = chart.plotRect();

  EXPECT_EQ(image.pixelColor(1, 1), c.window);
  EXPECT_EQ(image.pixelColor(plot.left() + 2, plot.top() + 1), c.base);
  // The axes' lines and the texts around the plot.
  EXPECT_EQ(image.pixelColor(plot.left() - 1, plot.center().y()), c.text);
  EXPECT_EQ(image.pixelColor(plot.right() + 1, plot.center().y()), c.text);
  EXPECT_EQ(image.pixelColor(plot.center().x(), plot.bottom() + 1), c.text);
  for (const QRect& r : chart.axisTitleRects())
    EXPECT_LE(distance(inkOf(image, r, c.window), c.text), 60);
  for (const QRect& r : chart.dateLabelRects())
    EXPECT_LE(distance(inkOf(image, r, c.window), c.text), 60);
  // The lines stand out from the plot's background as much as its text does.
  for (const auto s : {StatsChart::Series::Received, StatsChart::Series::Sent}) {
    const QColor line = StatsChart::seriesColor(s, palette);
    EXPECT_GT(std::abs(line.lightness() - c.base.lightness()), 80) << static_cast<int>(s);
  }
}

INSTANTIATE_TEST_SUITE_P(Palettes, StatsChartPalette,
                         ::testing::Values(PaletteCase{"Light", QColor(240, 240, 240),
                                                       QColor(255, 255, 255), QColor(0, 0, 0)},
                                           PaletteCase{"Dark", QColor(45, 45, 48),
                                                       QColor(30, 30, 30), QColor(235, 235, 235)}),
                         [](const auto& p) { return std::string(p.param.name); });

std::vector<ChartDay> everyDay(int first, int count) {
  std::vector<ChartDay> days;
  for (int d = 0; d < count; ++d)
    days.push_back({first + d, 1 + static_cast<std::uint64_t>(d % 5),
                    static_cast<std::uint64_t>(d % 2), 1000 * (1 + d % 7), 500 * (1 + d % 3)});
  return days;
}

struct SpanCase {
  const char* name;
  int days;
  int width;
  StatsChart::Period period;
};
void PrintTo(const SpanCase& c, std::ostream* os) {
  *os << c.name;
}

class StatsChartSpan : public ::testing::TestWithParam<SpanCase> {};

TEST_P(StatsChartSpan, DaysGroupIntoPeriodsWideEnoughToSee) {
  const SpanCase& c = GetParam();
  const int first = dayOf(chrono::year{2016} / chrono::January / 1);
  StatsChart chart;
  chart.resize(c.width, 300);
  chart.setDays(everyDay(first, c.days));
  EXPECT_EQ(chart.period(), c.period);
  const char* name[] = {"day", "week", "month", "year"};
  EXPECT_NE(chart.title().indexOf(QString("by ") + name[static_cast<int>(c.period)]), -1)
      << chart.title().toStdString();

  // Counted on the calendar: every bucket from the first day's to the last day's.
  const auto last = chrono::year_month_day{chrono::sys_days{chrono::days{first + c.days - 1}}};
  const int months =
      (static_cast<int>(last.year()) - 2016) * 12 + static_cast<int>(unsigned(last.month()));
  const int years = static_cast<int>(last.year()) - 2016 + 1;
  // 1 Jan 2016 was a Friday: its week began on the Monday before.
  const int weeks = (c.days - 1 + 4) / 7 + 1;
  const int expected[] = {c.days, weeks, months, years};
  ASSERT_EQ(chart.bucketCount(), expected[static_cast<int>(c.period)]);
  const QRect plot = chart.plotRect();
  EXPECT_GE(plot.width(), chart.bucketCount() * StatsChart::MinBucketWidth);

  // Every bucket has sessions: as many bars as buckets along the plot's foot, each apart.
  const QImage image = render(chart);
  const QColor green = StatsChart::seriesColor(StatsChart::Series::Successful, chart.palette());
  int bars = 0;
  bool in = false;
  for (int x = plot.left(); x <= plot.right(); ++x) {
    const bool now = isColour(image, x, plot.bottom(), green);
    if (now && !in) ++bars;
    in = now;
  }
  EXPECT_EQ(bars, chart.bucketCount());

  // Labels that never overlap, all inside the chart, more than one.
  const std::vector<QRect> labels = chart.dateLabelRects();
  EXPECT_GE(labels.size(), 2u);
  const QFontMetrics fm(chart.font());
  const std::vector<QString> texts = chart.dateLabels();
  for (std::size_t k = 0; k < labels.size(); ++k) {
    EXPECT_TRUE(chart.rect().contains(labels[k])) << texts[k].toStdString();
    EXPECT_GE(labels[k].width(), fm.horizontalAdvance(texts[k])) << texts[k].toStdString();
    EXPECT_GT(labels[k].top(), plot.bottom());
    if (k > 0) {
      EXPECT_LT(labels[k - 1].right(), labels[k].left()) << texts[k].toStdString();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Spans, StatsChartSpan,
    ::testing::Values(SpanCase{"AMonthOfDays", 30, 600, StatsChart::Period::Day},
                      SpanCase{"AYearInWeeks", 365, 600, StatsChart::Period::Week},
                      SpanCase{"FourThousandDaysInMonths", 4000, 900, StatsChart::Period::Month},
                      SpanCase{"FourThousandDaysWide", 4000, 2200, StatsChart::Period::Week},
                      SpanCase{"FourThousandDaysNarrow", 4000, 320, StatsChart::Period::Year}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(StatsChart, AxisTitlesAreWholeAtTheSmallestSize) {
  StatsChart chart;
  chart.setDays(everyDay(kDec21, 40));
  for (const QSize size : {chart.minimumSizeHint(), chart.sizeHint()}) {
    chart.resize(size);
    const QRect plot = chart.plotRect();
    const QFontMetrics fm(chart.font());
    const std::vector<QRect> rects = chart.axisTitleRects();
    const std::vector<QString> titles = chart.axisTitles();
    ASSERT_EQ(rects.size(), 2u);
    for (std::size_t s = 0; s < 2; ++s) {
      EXPECT_TRUE(chart.rect().contains(rects[s])) << titles[s].toStdString();
      // Rotated: the text runs along the rectangle's height.
      EXPECT_GE(rects[s].height(), fm.horizontalAdvance(titles[s])) << titles[s].toStdString();
      EXPECT_FALSE(rects[s].intersects(plot)) << titles[s].toStdString();
    }
    EXPECT_LT(rects[0].right(), plot.left());
    EXPECT_GT(rects[1].left(), plot.right());
    EXPECT_GT(plot.height(), 3 * fm.height());
  }
}

TEST(StatsChart, HoverShowsTheBucketsFigures) {
  StatsChart chart;
  chart.resize(600, 300);
  chart.setDays({{kDec21, 8, 2, 4000, 1536}, {kDec21 + 1, 4, 0, 0, 0}});
  chart.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&chart));

  const QRect column = chart.bucketColumn(0);
  const QPoint inside(centreOf(column), chart.plotRect().bottom() - 3);
  QHelpEvent hover(QEvent::ToolTip, inside, chart.mapToGlobal(inside));
  QApplication::sendEvent(&chart, &hover);
  const QString tip = QToolTip::text();
  for (const char* part : {"21 Dec 2026", "Successful: 8", "Failed: 2", "Bytes received: 3.91 KiB",
                           "Bytes sent: 1.50 KiB"})
    EXPECT_NE(tip.indexOf(part), -1) << part << " in " << tip.toStdString();
  EXPECT_EQ(chart.toolTipAt({chart.plotRect().left() - 5, inside.y()}), QString());

  // Grouped into months, the bucket names its month.
  chart.setDays({{kDec21, 8, 2, 4000, 1536}, {kDec21 + 2000, 1, 0, 0, 0}});
  ASSERT_EQ(chart.period(), StatsChart::Period::Month);
  const QString month = chart.toolTipAt({centreOf(chart.bucketColumn(0)), inside.y()});
  EXPECT_TRUE(month.startsWith("Dec 2026\n")) << month.toStdString();
  EXPECT_NE(month.indexOf("Successful: 8"), -1) << month.toStdString();
}

TEST(StatsChart, SaysWhatItCannotShow) {
  StatsChart chart;
  chart.resize(600, 300);
  chart.setDays({}, 3);
  EXPECT_EQ(chart.bucketCount(), 0);
  EXPECT_NE(chart.title().indexOf("3 sessions without a readable date"), -1)
      << chart.title().toStdString();
  EXPECT_EQ(chart.toolTipAt(chart.plotRect().center()), QString());
  render(chart);  // paints an empty plot

  // A day given twice counts twice.
  chart.setDays({{kDec21, 1, 0, 10, 0}, {kDec21, 2, 1, 20, 0}}, 1);
  EXPECT_EQ(chart.bucketCount(), 1);
  EXPECT_NE(chart.title().indexOf("1 session without"), -1) << chart.title().toStdString();
  const QString tip = chart.toolTipAt(chart.plotRect().center());
  EXPECT_NE(tip.indexOf("Successful: 3"), -1) << tip.toStdString();
  EXPECT_NE(tip.indexOf("Bytes received: 30 B"), -1) << tip.toStdString();
}

}  // namespace
}  // namespace karvex
