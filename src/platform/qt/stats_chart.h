#pragma once
// A chart of sessions and traffic over the calendar: successful and failed sessions as
// stacked bars, bytes received and sent as lines on an axis of their own. Days are grouped
// into weeks, months or years when a day would be too narrow to see, and the chart says
// which. Painted with QPainter in the palette's colours, so it is the same wherever Qt
// Widgets run and follows a dark palette.

#include <QColor>
#include <QRect>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <vector>

class QPainter;

namespace karvex {

// What the sessions of one day add up to.
struct ChartDay {
  int day = 0;  // days since 1 Jan 1970
  std::uint64_t successful = 0;
  std::uint64_t failed = 0;
  std::int64_t receivedBytes = 0;
  std::int64_t sentBytes = 0;
};

class StatsChart : public QWidget {
  Q_OBJECT

 public:
  enum class Period { Day, Week, Month, Year };
  enum class Series { Successful, Failed, Received, Sent };

  // A bucket is at least this wide in pixels while a coarser period can be chosen.
  static constexpr int MinBucketWidth = 3;

  explicit StatsChart(QWidget* parent = nullptr);
  ~StatsChart() override;

  // Days in any order; a day given twice counts twice. undatedSessions: sessions whose
  // date cannot be read, which have no place on the calendar and are only counted.
  void setDays(std::vector<ChartDay> days, std::uint64_t undatedSessions = 0);

  // The colour a series is drawn in on a background of this palette.
  static QColor seriesColor(Series series, const QPalette& palette);

  // The layout at the widget's current size, for the tests and the tooltip.
  Period period() const;
  QString title() const;
  int bucketCount() const;
  QRect plotRect() const;
  // The column of the plot that belongs to the bucket (its bar is drawn inside it).
  QRect bucketColumn(int bucket) const;
  // Where the date labels under the plot are drawn, and their texts.
  std::vector<QRect> dateLabelRects() const;
  std::vector<QString> dateLabels() const;
  // Where the two axis titles are drawn, the left (sessions) one first; rotated, so each
  // is taller than wide. And their texts.
  std::vector<QRect> axisTitleRects() const;
  std::vector<QString> axisTitles() const;
  // The bucket's period and figures at a point of the plot; empty elsewhere.
  QString toolTipAt(QPoint pos) const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  struct Layout;
  const Layout& layout() const;
  void paintPlot(QPainter& p, const Layout& l) const;
  void paintAxes(QPainter& p, const Layout& l) const;
  void paintLegend(QPainter& p, const Layout& l) const;

  std::vector<ChartDay> days_;  // sorted by day, one element per day
  std::uint64_t undated_ = 0;
  mutable std::unique_ptr<Layout> layout_;  // made when first needed at a size
};

}  // namespace karvex
