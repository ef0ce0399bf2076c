#include "ui/Karvex_Gauge.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QShowEvent>
#include <QWindow>
#include <algorithm>

#include "platform/qt/fonts.h"
#include "platform/qt/gauge.h"
#include "platform/qt/window_region.h"
#include "ui/text_zoom.h"

namespace karvex {

TGaugeForm::TGaugeForm(QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus) {
  setObjectName("GaugeForm");
  setAttribute(Qt::WA_ShowWithoutActivating);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::black);
  setPalette(pal);
  setAutoFillBackground(true);
  // At the text zoom, its percentage and the window with it; at 100 as designed.
  const TextZoom& zoom = TextZoom::instance();
  setFixedSize(zoom.scaled(115), zoom.scaled(67));

  Gauge1 = new TGauge(this);
  Gauge1->setObjectName("Gauge1");
  Gauge1->setGeometry(0, zoom.scaled(2), zoom.scaled(111), zoom.scaled(65));
  Gauge1->setColor(QColor(0, 0, 255));
  Gauge1->setForeColor(QColor(0, 0, 255));
  Gauge1->setBackColor(QColor(255, 255, 255));
  Gauge1->setBorderStyle(TBorderStyle::bsNone);
  Gauge1->setFont(makeFont("MS Sans Serif", zoom.scaled(15), true));
  Gauge1->setMinValue(0);
  Gauge1->setMaxValue(100);
  Gauge1->setProgress(0);

  FormCreate();
}

void TGaugeForm::FormCreate() {
  const int cw = width();
  const int ch = height();
  SetWindowRgn(this, CreateRoundRectRgn(5, 5, cw - 5, ch - 5, cw, ch), true);
}

void TGaugeForm::Show() {
  show();
  const QWindow* window = windowHandle();
  // A window system that never exposes the window must not hold the load up for long.
  const QDeadlineTimer deadline(1000);
  while (window != nullptr && !window->isExposed() && !deadline.hasExpired())
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
}

void TGaugeForm::showEvent(QShowEvent* event) {
  centre();
  QWidget::showEvent(event);
}

void TGaugeForm::centre() {
  const QWidget* main = parentWidget();
  QPoint topLeft;
  if (main != nullptr && main->isVisible()) {
    const QRect frame = main->frameGeometry();
    topLeft = {std::max(0, frame.left() + (frame.width() - width()) / 2),
               std::max(0, frame.top() + (frame.height() - height()) / 2)};
  } else {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen != nullptr ? screen->geometry() : QRect(0, 0, 0, 0);
    topLeft = {std::max(0, area.left() + (area.width() - width()) / 2),
               std::max(0, area.top() + (area.height() - height()) / 2)};
  }
  move(topLeft);
}

}  // namespace karvex
