#include "platform/qt/gauge.h"

#include <QAccessible>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>

#include "platform/qt/accessible.h"

namespace karvex {

TGauge::TGauge(QWidget* parent) : QWidget(parent) {
  // Everything is painted by paintEvent; no background of the parent shows through.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // A progress indicator to a screen reader.
  installAccessibleInterfaces();
}

int TGauge::percent() const {
  if (max_ <= min_) return 0;
  // 64 bits: Progress times 100 does not fit in 32.
  const long long done = static_cast<long long>(progress_) - min_;
  const long long range = static_cast<long long>(max_) - min_;
  return static_cast<int>(done * 100 / range);
}

void TGauge::setMinValue(std::int32_t value) {
  if (value == min_) return;
  min_ = value;
  max_ = std::max(max_, min_);
  progress_ = std::clamp(progress_, min_, max_);
  repaintIfVisible();
}

void TGauge::setMaxValue(std::int32_t value) {
  value = std::max(value, min_);
  if (value == max_) return;
  max_ = value;
  progress_ = std::min(progress_, max_);
  repaintIfVisible();
}

void TGauge::setProgress(std::int32_t value) {
  value = std::clamp(value, min_, max_);
  if (value == progress_) return;
  const int before = percent();
  progress_ = value;
  if (percent() != before) repaintIfVisible();
}

void TGauge::setColor(const QColor& color) {
  color_ = color;
  update();
}

void TGauge::setForeColor(const QColor& color) {
  foreColor_ = color;
  update();
}

void TGauge::setBackColor(const QColor& color) {
  backColor_ = color;
  update();
}

void TGauge::setBorderStyle(TBorderStyle style) {
  borderStyle_ = style;
  update();
}

void TGauge::setShowText(bool on) {
  showText_ = on;
  update();
}

void TGauge::repaintIfVisible() {
  // The caller runs without an event loop: paint now, not when events are next processed.
  if (isVisible()) repaint();
  // What the screen shows changed: a screen reader is told as often, and no more.
  if (QAccessible::isActive()) {
    QAccessibleValueChangeEvent changed(this, progress_);
    QAccessible::updateAccessibility(&changed);
  }
}

void TGauge::paintEvent(QPaintEvent*) {
  ++paintCount_;
  // Drawn into an image first: the inverted text needs a raster surface under it.
  QImage picture(size(), QImage::Format_RGB32);
  {
    QPainter p(&picture);
    QRect area = picture.rect();
    if (borderStyle_ == TBorderStyle::bsSingle) {
      p.fillRect(area, Qt::black);
      area.adjust(1, 1, -1, -1);
    }
    p.fillRect(area, color_);
    const QRect ellipse = area.adjusted(0, 0, -1, -1);  // the pen's pixel lies inside area
    p.setPen(foreColor_);
    p.setBrush(backColor_);
    p.drawEllipse(ellipse);
    const int p100 = percent();
    if (p100 >= 1) {
      p.setBrush(foreColor_);
      // From 12 o'clock (90 degrees) clockwise (negative span), in 1/16 degrees.
      p.drawPie(ellipse, 90 * 16, -(p100 * 360 * 16 / 100));
    }
    if (showText_) {
      QFont textFont = font();
      textFont.setStyleStrategy(QFont::NoAntialias);
      p.setFont(textFont);
      p.setCompositionMode(QPainter::CompositionMode_Difference);
      p.setPen(Qt::white);
      p.drawText(area, Qt::AlignCenter, QString::number(p100) + QLatin1Char('%'));
    }
  }
  QPainter(this).drawImage(0, 0, picture);
}

}  // namespace karvex
