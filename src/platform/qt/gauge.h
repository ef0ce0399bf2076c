#pragma once
// A pie gauge: a filled rectangle with an ellipse in it whose sector, from 12 o'clock
// clockwise, shows the progress, and the whole percentage drawn inverted in its middle.
// The loader that drives it runs without an event loop, so the gauge paints itself at once
// (synchronously) whenever what it shows changes, and only then.

#include <QColor>
#include <QWidget>
#include <cstdint>

namespace karvex {

enum class TBorderStyle { bsNone, bsSingle };

class TGauge : public QWidget {
  Q_OBJECT

 public:
  explicit TGauge(QWidget* parent = nullptr);

  std::int32_t MinValue() const { return min_; }
  // Progress is raised or lowered into the new range.
  void setMinValue(std::int32_t value);
  std::int32_t MaxValue() const { return max_; }
  // A value below MinValue is taken as MinValue. A different value repaints at once and
  // lowers Progress to it when Progress was above.
  void setMaxValue(std::int32_t value);
  std::int32_t Progress() const { return progress_; }
  // Clamped into MinValue..MaxValue; repaints at once when the whole percentage changes.
  void setProgress(std::int32_t value);

  QColor Color() const { return color_; }
  void setColor(const QColor& color);  // fill of the rectangle
  QColor ForeColor() const { return foreColor_; }
  void setForeColor(const QColor& color);  // ellipse outline and sector
  QColor BackColor() const { return backColor_; }
  void setBackColor(const QColor& color);  // inside of the ellipse
  TBorderStyle BorderStyle() const { return borderStyle_; }
  void setBorderStyle(TBorderStyle style);
  bool ShowText() const { return showText_; }
  void setShowText(bool on);

  // (Progress - MinValue) * 100 / (MaxValue - MinValue), truncated; 0 for an empty range.
  int percent() const;
  // Paint events this gauge has handled (for tests: proves repaints happen, and only when
  // they should).
  int paintCount() const { return paintCount_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void repaintIfVisible();

  std::int32_t min_ = 0;
  std::int32_t max_ = 100;
  std::int32_t progress_ = 0;
  QColor color_ = Qt::white;
  QColor foreColor_ = Qt::black;
  QColor backColor_ = Qt::white;
  TBorderStyle borderStyle_ = TBorderStyle::bsSingle;
  bool showText_ = true;
  int paintCount_ = 0;
};

}  // namespace karvex
