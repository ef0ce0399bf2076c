#include "platform/qt/stats_chart.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QPolygonF>
#include <QToolTip>
#include <QTransform>
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <initializer_list>
#include <utility>

#include "platform/qt/colors.h"
#include "platform/qt/plain_text.h"
#include "stats/units.h"

namespace karvex {

namespace {

namespace chrono = std::chrono;

using Period = StatsChart::Period;

int floorDiv(int a, int b) {
  return a / b - (a % b != 0 && (a < 0) != (b < 0) ? 1 : 0);
}

chrono::year_month_day dateOf(int day) {
  return chrono::year_month_day{chrono::sys_days{chrono::days{day}}};
}

int dayOf(chrono::year_month_day date) {
  return static_cast<int>(chrono::sys_days{date}.time_since_epoch().count());
}

// The bucket a day falls in: consecutive periods have consecutive keys.
int keyOf(int day, Period period) {
  switch (period) {
    case Period::Day:
      return day;
    case Period::Week:
      // Weeks begin on Monday; 1 Jan 1970 was a Thursday.
      return floorDiv(day + 3, 7);
    case Period::Month: {
      const auto date = dateOf(day);
      return static_cast<int>(date.year()) * 12 + static_cast<int>(unsigned(date.month())) - 1;
    }
    case Period::Year:
      return static_cast<int>(dateOf(day).year());
  }
  return day;
}

// The first day of a bucket.
int firstDayOf(int key, Period period) {
  switch (period) {
    case Period::Day:
      return key;
    case Period::Week:
      return key * 7 - 3;
    case Period::Month:
      return dayOf(chrono::year{floorDiv(key, 12)} /
                   chrono::month{static_cast<unsigned>(key - floorDiv(key, 12) * 12 + 1)} / 1);
    case Period::Year:
      return dayOf(chrono::year{key} / chrono::January / 1);
  }
  return key;
}

const char* periodName(Period period) {
  switch (period) {
    case Period::Day:
      return "day";
    case Period::Week:
      return "week";
    case Period::Month:
      return "month";
    case Period::Year:
      return "year";
  }
  return "day";
}

// As the log writes a date: "01 Jan 2027"; with month and year only: "Jan 2027".
QString dateText(int day, bool withDay = true) {
  static constexpr std::array<const char*, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const auto date = dateOf(day);
  const QString month =
      QString::fromLatin1(kMonths[static_cast<std::size_t>(unsigned(date.month()) - 1)]);
  const QString year = QString::number(static_cast<int>(date.year()));
  if (!withDay) return month + ' ' + year;
  return QStringLiteral("%1 %2 %3").arg(unsigned(date.day()), 2, 10, QChar('0')).arg(month, year);
}

// The bucket's text under the plot.
QString labelOf(int key, Period period) {
  const int first = firstDayOf(key, period);
  switch (period) {
    case Period::Day:
    case Period::Week:
      return dateText(first);
    case Period::Month:
      return dateText(first, false);
    case Period::Year:
      return QString::number(key);
  }
  return {};
}

// The bucket's name in its tooltip.
QString periodText(int key, Period period) {
  return period == Period::Week ? "Week of " + labelOf(key, period) : labelOf(key, period);
}

// An axis from lo to hi in steps of a round number (1, 2 or 5 times a power of ten) of
// the axis's unit, with room for the values given.
struct Axis {
  double lo = 0;
  double hi = 1;
  double step = 1;
  double scale = 1;  // bytes per unit
  int decimals = 0;
  QString unit;

  double fraction(double value) const { return (value - lo) / (hi - lo); }
  int tickCount() const { return static_cast<int>(std::lround((hi - lo) / step)) + 1; }
  double tick(int k) const { return lo + k * step; }
  QString tickText(int k) const { return QString::number(tick(k) / scale, 'f', decimals); }
};

Axis axisFor(double lo, double hi, bool integers, double scale) {
  Axis axis;
  axis.scale = scale;
  lo = std::min(0.0, lo / scale);
  hi = std::max(0.0, hi / scale);
  if (hi - lo <= 0) hi = lo + 1;
  const double raw = (hi - lo) / 5;
  const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
  const double f = raw / magnitude;
  double step = (f <= 1 ? 1 : f <= 2 ? 2 : f <= 5 ? 5 : 10) * magnitude;
  if (integers) step = std::max(1.0, std::round(step));
  axis.decimals = step >= 1 ? 0 : static_cast<int>(std::ceil(-std::log10(step) - 1e-9));
  axis.lo = std::floor(lo / step + 1e-9) * step * scale;
  axis.hi = std::ceil(hi / step - 1e-9) * step * scale;
  axis.step = step * scale;
  return axis;
}

// The power of 1024 that shows the largest magnitude as a number below 1024, and its name.
std::pair<double, QString> bytesUnit(double magnitude) {
  static constexpr std::array<const char*, 5> kUnits = {"B", "KiB", "MiB", "GiB", "TiB"};
  double scale = 1;
  std::size_t unit = 0;
  while (magnitude / scale >= 1024 && unit + 1 < kUnits.size()) {
    scale *= 1024;
    ++unit;
  }
  return {scale, QString::fromLatin1(kUnits[unit])};
}

QColor mix(const QColor& a, const QColor& b, double share) {
  return QColor::fromRgbF(static_cast<float>(a.redF() * (1 - share) + b.redF() * share),
                          static_cast<float>(a.greenF() * (1 - share) + b.greenF() * share),
                          static_cast<float>(a.blueF() * (1 - share) + b.blueF() * share));
}

// A text turned a quarter turn counter-clockwise, reading upwards, centred in r. Turning
// glyphs is the font engine's work, which a bitmap face's engine does not do well: the text
// is drawn upright into an image, and the image is turned, which is exact for a quarter.
void drawUpwards(QPainter& p, const QRect& r, const QString& text, const QColor& colour) {
  const qreal ratio = p.device()->devicePixelRatioF();
  const QSize upright(r.height(), r.width());
  QImage image(upright * ratio, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(ratio);
  image.fill(Qt::transparent);
  {
    QPainter ip(&image);
    ip.setFont(p.font());
    ip.setPen(colour);
    ip.drawText(QRect(QPoint(0, 0), upright), Qt::AlignCenter, text);
  }
  QImage turned = image.transformed(QTransform().rotate(-90));
  turned.setDevicePixelRatio(ratio);
  p.drawImage(r.topLeft(), turned);
}

bool isDark(const QPalette& palette) {
  return palette.color(QPalette::Base).lightness() < 128;
}

const std::array<const char*, 4> kSeriesNames = {"Successful", "Failed", "Bytes received",
                                                 "Bytes sent"};

}  // namespace

struct StatsChart::Layout {
  QSize size;
  Period period = Period::Day;
  QString title;
  QRect titleRect;
  QRect plot;
  double bucketWidth = 0;
  int firstKey = 0;
  std::vector<ChartDay> buckets;  // day: the bucket's key
  Axis sessions;
  Axis bytes;
  int tickLength = 3;
  std::vector<int> labelBuckets;
  std::vector<QRect> labelRects;
  std::vector<QString> labelTexts;
  std::array<QRect, 2> axisTitleRects;
  std::array<QString, 2> axisTitles;
  std::array<QRect, 4> legendRects;  // the swatch and the name of each series

  int columnLeft(int bucket) const {
    return plot.left() + static_cast<int>(std::floor(bucket * bucketWidth));
  }
  QRect column(int bucket) const {
    return QRect(QPoint(columnLeft(bucket), plot.top()),
                 QPoint(std::max(columnLeft(bucket), columnLeft(bucket + 1) - 1), plot.bottom()));
  }
  // The height of a value above the bottom of the plot, in pixels.
  static int height(const Axis& axis, double value, int plotHeight) {
    return static_cast<int>(std::lround(axis.fraction(value) * plotHeight));
  }
};

StatsChart::StatsChart(QWidget* parent) : QWidget(parent) {
  setObjectName("StatsChart");
  setAttribute(Qt::WA_OpaquePaintEvent);
}

StatsChart::~StatsChart() = default;

void StatsChart::setDays(std::vector<ChartDay> days, std::uint64_t undatedSessions) {
  std::sort(days.begin(), days.end(),
            [](const ChartDay& a, const ChartDay& b) { return a.day < b.day; });
  days_.clear();
  for (const ChartDay& d : days) {
    if (days_.empty() || days_.back().day != d.day) {
      days_.push_back(d);
      continue;
    }
    ChartDay& same = days_.back();
    same.successful += d.successful;
    same.failed += d.failed;
    same.receivedBytes += d.receivedBytes;
    same.sentBytes += d.sentBytes;
  }
  undated_ = undatedSessions;
  layout_.reset();
  update();
}

QColor StatsChart::seriesColor(Series series, const QPalette& palette) {
  const bool dark = isDark(palette);
  switch (series) {
    case Series::Successful:
      return fromTColor(0x000FB530);  // the grid's green and red
    case Series::Failed:
      return fromTColor(0x000000FF);
    case Series::Received:
      return dark ? QColor(110, 175, 255) : QColor(0, 80, 200);
    case Series::Sent:
      return dark ? QColor(255, 190, 70) : QColor(200, 110, 0);
  }
  return palette.color(QPalette::WindowText);
}

const StatsChart::Layout& StatsChart::layout() const {
  if (layout_ && layout_->size == size()) return *layout_;
  auto l = std::make_unique<Layout>();
  l->size = size();
  const QFontMetrics fm(font());
  const int lh = fm.height();
  const int margin = std::max(4, lh / 2);
  const int w = width();
  const int h = height();
  l->tickLength = std::max(3, lh / 4);

  l->titleRect = QRect(0, margin, w, lh);
  // The legend along the foot, centred, on as many lines as the width needs.
  const int swatch = std::max(6, lh * 2 / 3);
  const int gap = margin / 2 + 2;
  std::vector<std::vector<std::size_t>> rows(1);
  int rowWidth = 0;
  const auto entryWidth = [&](std::size_t s) {
    return swatch + gap + fm.horizontalAdvance(QString::fromLatin1(kSeriesNames[s]));
  };
  for (std::size_t s = 0; s < kSeriesNames.size(); ++s) {
    const int more = (rows.back().empty() ? 0 : 2 * margin) + entryWidth(s);
    if (!rows.back().empty() && rowWidth + more > w) {
      rows.emplace_back();
      rowWidth = 0;
    }
    rowWidth += rows.back().size() == 0 ? entryWidth(s) : more;
    rows.back().push_back(s);
  }
  const int legendTop = h - margin - static_cast<int>(rows.size()) * lh;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    int total = -2 * margin;
    for (const std::size_t s : rows[r]) total += entryWidth(s) + 2 * margin;
    int x = std::max(0, (w - total) / 2);
    for (const std::size_t s : rows[r]) {
      l->legendRects[s] = QRect(x, legendTop + static_cast<int>(r) * lh, entryWidth(s), lh);
      x += entryWidth(s) + 2 * margin;
    }
  }
  const int labelTop = legendTop - margin / 2 - lh;
  const int plotTop = l->titleRect.bottom() + 1 + margin + lh / 2;
  const int plotBottom = labelTop - l->tickLength - 2;

  // The axes' widths depend on their figures, which depend on the period, which depends
  // on the plot's width: a few rounds settle it (a coarser period only widens the figures).
  const auto choose = [&](int plotWidth) {
    if (days_.empty()) return Period::Day;
    for (const Period p : {Period::Day, Period::Week, Period::Month, Period::Year}) {
      const int count = keyOf(days_.back().day, p) - keyOf(days_.front().day, p) + 1;
      if (plotWidth >= count * MinBucketWidth) return p;
    }
    return Period::Year;
  };
  const auto bucketize = [&](Period p) {
    l->period = p;
    l->buckets.clear();
    if (days_.empty()) return;
    l->firstKey = keyOf(days_.front().day, p);
    const int last = keyOf(days_.back().day, p);
    l->buckets.resize(static_cast<std::size_t>(last - l->firstKey) + 1);
    for (std::size_t i = 0; i < l->buckets.size(); ++i)
      l->buckets[i].day = l->firstKey + static_cast<int>(i);
    for (const ChartDay& d : days_) {
      ChartDay& b = l->buckets[static_cast<std::size_t>(keyOf(d.day, p) - l->firstKey)];
      b.successful += d.successful;
      b.failed += d.failed;
      b.receivedBytes += d.receivedBytes;
      b.sentBytes += d.sentBytes;
    }
  };
  const auto makeAxes = [&] {
    double sessions = 0, lo = 0, hi = 0;
    for (const ChartDay& b : l->buckets) {
      sessions = std::max(sessions, static_cast<double>(b.successful + b.failed));
      for (const double v :
           {static_cast<double>(b.receivedBytes), static_cast<double>(b.sentBytes)}) {
        lo = std::min(lo, v);
        hi = std::max(hi, v);
      }
    }
    l->sessions = axisFor(0, sessions, true, 1);
    const auto [scale, unit] = bytesUnit(std::max(-lo, hi));
    l->bytes = axisFor(lo, hi, false, scale);
    l->bytes.unit = unit;
  };
  const auto widest = [&](const Axis& axis) {
    int most = 0;
    for (int k = 0; k < axis.tickCount(); ++k)
      most = std::max(most, fm.horizontalAdvance(axis.tickText(k)));
    return most;
  };
  const int side = margin + lh + margin / 2 + l->tickLength + 2;
  Period period = Period::Day;
  for (int round = 0; round < 4; ++round) {
    bucketize(period);
    makeAxes();
    const int left = side + widest(l->sessions);
    const int right = w - 1 - side - widest(l->bytes);
    l->plot =
        QRect(QPoint(left, plotTop), QPoint(std::max(left, right), std::max(plotTop, plotBottom)));
    const Period next = choose(l->plot.width());
    if (next == period) break;
    period = next;
  }
  bucketize(period);
  l->bucketWidth = l->buckets.empty() ? 0
                                      : static_cast<double>(l->plot.width()) /
                                            static_cast<double>(l->buckets.size());

  l->title = QStringLiteral("Sessions and traffic by %1").arg(periodName(l->period));
  if (undated_ > 0)
    l->title += QStringLiteral(" (%1 %2 without a readable date not shown)")
                    .arg(undated_)
                    .arg(undated_ == 1 ? "session" : "sessions");

  l->axisTitles = {QStringLiteral("Sessions"), "Bytes (" + l->bytes.unit + ")"};
  for (int s = 0; s < 2; ++s) {
    const int length = fm.horizontalAdvance(l->axisTitles[static_cast<std::size_t>(s)]);
    // Centred on the plot, moved only as far as keeps it whole in the widget.
    const int top = std::clamp(l->plot.center().y() - length / 2, 0, std::max(0, h - length));
    const int x = s == 0 ? margin : w - margin - lh;
    l->axisTitleRects[static_cast<std::size_t>(s)] = QRect(x, top, lh, length);
  }

  // Labels: every step-th bucket, where a step leaves room for the widest label; months
  // and years step by round numbers of the calendar, so the labels fall on its turns.
  if (!l->buckets.empty()) {
    int widestLabel = 0;
    for (const ChartDay& b : l->buckets)
      widestLabel = std::max(widestLabel, fm.horizontalAdvance(labelOf(b.day, l->period)));
    const double need = (widestLabel + fm.horizontalAdvance(QStringLiteral("  "))) / l->bucketWidth;
    int step = std::max(1, static_cast<int>(std::ceil(need)));
    bool calendar = false;
    const auto roundUp = [&](std::initializer_list<int> steps) {
      for (const int s : steps)
        if (s >= step) {
          step = s;
          calendar = true;
          return;
        }
    };
    if (l->period == Period::Month) roundUp({1, 2, 3, 4, 6, 12, 24, 36, 60, 120, 240, 600, 1200});
    if (l->period == Period::Year) roundUp({1, 2, 5, 10, 20, 50, 100, 200, 500, 1000});
    for (std::size_t i = 0; i < l->buckets.size(); ++i) {
      const int key = l->buckets[i].day;
      const bool on = calendar ? key - floorDiv(key, step) * step == 0
                               : i % static_cast<std::size_t>(step) == 0;
      if (!on) continue;
      const QString text = labelOf(key, l->period);
      const int width = fm.horizontalAdvance(text);
      const QRect column = l->column(static_cast<int>(i));
      const int centre = (column.left() + column.right() + 1) / 2;
      const QRect rect(centre - width / 2, labelTop, width, lh);
      if (rect.left() < 0 || rect.right() >= w) continue;
      l->labelBuckets.push_back(static_cast<int>(i));
      l->labelRects.push_back(rect);
      l->labelTexts.push_back(text);
    }
  }

  layout_ = std::move(l);
  return *layout_;
}

StatsChart::Period StatsChart::period() const {
  return layout().period;
}
QString StatsChart::title() const {
  return layout().title;
}
int StatsChart::bucketCount() const {
  return static_cast<int>(layout().buckets.size());
}
QRect StatsChart::plotRect() const {
  return layout().plot;
}
QRect StatsChart::bucketColumn(int bucket) const {
  return layout().column(bucket);
}
std::vector<QRect> StatsChart::dateLabelRects() const {
  return layout().labelRects;
}
std::vector<QString> StatsChart::dateLabels() const {
  return layout().labelTexts;
}
std::vector<QRect> StatsChart::axisTitleRects() const {
  const Layout& l = layout();
  return {l.axisTitleRects.begin(), l.axisTitleRects.end()};
}
std::vector<QString> StatsChart::axisTitles() const {
  const Layout& l = layout();
  return {l.axisTitles.begin(), l.axisTitles.end()};
}

QString StatsChart::toolTipAt(QPoint pos) const {
  const Layout& l = layout();
  if (l.buckets.empty() || !l.plot.contains(pos)) return {};
  const int bucket = std::clamp(static_cast<int>((pos.x() - l.plot.left()) / l.bucketWidth), 0,
                                static_cast<int>(l.buckets.size()) - 1);
  const ChartDay& b = l.buckets[static_cast<std::size_t>(bucket)];
  const auto bytes = [](std::int64_t n) { return QString::fromStdString(bytesWithUnit(n)); };
  return QStringLiteral("%1\nSuccessful: %2\nFailed: %3\nBytes received: %4\nBytes sent: %5")
      .arg(periodText(b.day, l.period))
      .arg(b.successful)
      .arg(b.failed)
      .arg(bytes(b.receivedBytes), bytes(b.sentBytes));
}

QSize StatsChart::minimumSizeHint() const {
  const QFontMetrics fm(font());
  const int lh = fm.height();
  // Room for both axis titles whole, the title, the labels and the legend around a plot.
  int legend = 0;
  for (const char* name : kSeriesNames) legend += lh * 2 + fm.horizontalAdvance(name);
  const int axis = std::max(fm.horizontalAdvance(QStringLiteral("Sessions")),
                            fm.horizontalAdvance(QStringLiteral("Bytes (MiB)")));
  return {std::max(legend, 16 * lh), std::max(axis + 2 * lh, 7 * lh + axis / 2)};
}

QSize StatsChart::sizeHint() const {
  const QSize least = minimumSizeHint();
  return {std::max(least.width(), 640), std::max(least.height(), 260)};
}

bool StatsChart::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    const QString text = toolTipAt(help->pos());
    if (text.isEmpty()) {
      QToolTip::hideText();
      event->ignore();
    } else {
      const Layout& l = layout();
      const int bucket = static_cast<int>((help->pos().x() - l.plot.left()) / l.bucketWidth);
      QToolTip::showText(help->globalPos(), plainToolTip(text), this, l.column(bucket));
    }
    return true;
  }
  return QWidget::event(event);
}

void StatsChart::resizeEvent(QResizeEvent* event) {
  layout_.reset();
  QWidget::resizeEvent(event);
}

void StatsChart::changeEvent(QEvent* event) {
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) layout_.reset();
  QWidget::changeEvent(event);
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange) update();
}

void StatsChart::paintEvent(QPaintEvent*) {
  const Layout& l = layout();
  QPainter p(this);
  p.fillRect(rect(), palette().color(QPalette::Window));
  p.fillRect(l.plot, palette().color(QPalette::Base));
  p.setPen(palette().color(QPalette::WindowText));
  p.drawText(l.titleRect, Qt::AlignHCenter | Qt::AlignVCenter, l.title);
  paintPlot(p, l);
  paintAxes(p, l);
  paintLegend(p, l);
}

void StatsChart::paintPlot(QPainter& p, const Layout& l) const {
  const QColor text = palette().color(QPalette::WindowText);
  const QColor base = palette().color(QPalette::Base);
  const int plotHeight = l.plot.height();
  // Grid lines at the sessions' ticks, faint against the plot's background.
  p.setPen(mix(base, text, 0.15));
  for (int k = 1; k < l.sessions.tickCount(); ++k) {
    const int y = l.plot.bottom() + 1 - Layout::height(l.sessions, l.sessions.tick(k), plotHeight);
    p.drawLine(l.plot.left(), y, l.plot.right(), y);
  }
  if (l.buckets.empty()) {
    p.setPen(text);
    p.drawText(l.plot, Qt::AlignCenter, QStringLiteral("No sessions with a readable date"));
    return;
  }

  const QColor green = seriesColor(Series::Successful, palette());
  const QColor red = seriesColor(Series::Failed, palette());
  // Bars on whole pixels, a gap of at least one pixel between neighbours.
  const int gap = l.bucketWidth >= 6 ? static_cast<int>(std::lround(l.bucketWidth * 0.2)) : 1;
  for (std::size_t i = 0; i < l.buckets.size(); ++i) {
    const ChartDay& b = l.buckets[i];
    if (b.successful + b.failed == 0) continue;
    const QRect column = l.column(static_cast<int>(i));
    const int left = column.left() + gap / 2;
    const int right = std::max(left, column.right() - (gap - gap / 2));
    const int ok = Layout::height(l.sessions, static_cast<double>(b.successful), plotHeight);
    const int all =
        Layout::height(l.sessions, static_cast<double>(b.successful + b.failed), plotHeight);
    const int bottom = l.plot.bottom();
    if (ok > 0) p.fillRect(QRect(QPoint(left, bottom - ok + 1), QPoint(right, bottom)), green);
    if (all > ok)
      p.fillRect(QRect(QPoint(left, bottom - all + 1), QPoint(right, bottom - ok)), red);
  }

  // The lines over the bars, a little transparent, so that a bar under a line still shows.
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setClipRect(l.plot.adjusted(-2, -2, 2, 2));
  for (const Series series : {Series::Received, Series::Sent}) {
    QPolygonF line;
    for (std::size_t i = 0; i < l.buckets.size(); ++i) {
      const ChartDay& b = l.buckets[i];
      const double value =
          static_cast<double>(series == Series::Received ? b.receivedBytes : b.sentBytes);
      const QRect column = l.column(static_cast<int>(i));
      line << QPointF((column.left() + column.right() + 1) / 2.0,
                      l.plot.bottom() + 1 - l.bytes.fraction(value) * plotHeight);
    }
    QColor colour = seriesColor(series, palette());
    colour.setAlpha(220);
    p.setPen(QPen(colour, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    if (line.size() == 1) {
      p.setBrush(colour);
      p.drawEllipse(line.front(), 2.5, 2.5);
    } else {
      p.drawPolyline(line);
    }
  }
  p.restore();
}

void StatsChart::paintAxes(QPainter& p, const Layout& l) const {
  const QColor text = palette().color(QPalette::WindowText);
  const QFontMetrics fm(font());
  const int t = l.tickLength;
  p.setPen(text);
  // The frame of the plot: the two value axes and the base line.
  p.drawLine(l.plot.left() - 1, l.plot.top(), l.plot.left() - 1, l.plot.bottom() + 1);
  p.drawLine(l.plot.right() + 1, l.plot.top(), l.plot.right() + 1, l.plot.bottom() + 1);
  p.drawLine(l.plot.left() - 1, l.plot.bottom() + 1, l.plot.right() + 1, l.plot.bottom() + 1);

  const int lh = fm.height();
  for (int s = 0; s < 2; ++s) {
    const Axis& axis = s == 0 ? l.sessions : l.bytes;
    for (int k = 0; k < axis.tickCount(); ++k) {
      const int y = l.plot.bottom() + 1 - Layout::height(axis, axis.tick(k), l.plot.height());
      const QString label = axis.tickText(k);
      const int width = fm.horizontalAdvance(label);
      if (s == 0) {
        p.drawLine(l.plot.left() - 1 - t, y, l.plot.left() - 1, y);
        p.drawText(QRect(l.plot.left() - 3 - t - width, y - lh / 2, width, lh), Qt::AlignRight,
                   label);
      } else {
        p.drawLine(l.plot.right() + 1, y, l.plot.right() + 1 + t, y);
        p.drawText(QRect(l.plot.right() + 3 + t, y - lh / 2, width, lh), Qt::AlignLeft, label);
      }
    }
    drawUpwards(p, l.axisTitleRects[static_cast<std::size_t>(s)],
                l.axisTitles[static_cast<std::size_t>(s)], text);
  }

  for (std::size_t k = 0; k < l.labelRects.size(); ++k) {
    const QRect column = l.column(l.labelBuckets[k]);
    const int x = (column.left() + column.right() + 1) / 2;
    p.drawLine(x, l.plot.bottom() + 1, x, l.plot.bottom() + 1 + t);
    p.drawText(l.labelRects[k], Qt::AlignCenter, l.labelTexts[k]);
  }
}

void StatsChart::paintLegend(QPainter& p, const Layout& l) const {
  const QFontMetrics fm(font());
  const int lh = fm.height();
  const int swatch = std::max(6, lh * 2 / 3);
  const int gap = std::max(4, lh / 2) / 2 + 2;
  for (std::size_t s = 0; s < kSeriesNames.size(); ++s) {
    const QRect r = l.legendRects[s];
    const Series series = static_cast<Series>(s);
    const QColor colour = seriesColor(series, palette());
    const QRect mark(r.left(), r.top() + (lh - swatch) / 2, swatch, swatch);
    if (series == Series::Successful || series == Series::Failed)
      p.fillRect(mark, colour);
    else
      p.fillRect(QRect(mark.left(), mark.center().y() - 1, swatch, 3), colour);
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(QRect(mark.right() + 1 + gap, r.top(), r.right() - mark.right() - gap, lh),
               Qt::AlignLeft | Qt::AlignVCenter, QString::fromLatin1(kSeriesNames[s]));
  }
}

}  // namespace karvex
