#include "modal.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>
#include <QTimer>
#include <QWidget>
#include <memory>

namespace karvex::test {

void whenModal(std::function<void(QWidget*)> action, int timeoutMs) {
  auto* timer = new QTimer(qApp);  // deletes itself once done
  auto clock = std::make_shared<QElapsedTimer>();
  auto shownFor = std::make_shared<QElapsedTimer>();
  clock->start();
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, timer,
                   [timer, clock, shownFor, timeoutMs, act = std::move(action)]() {
                     const auto finish = [timer] {
                       timer->stop();
                       timer->deleteLater();
                     };
                     QWidget* modal = QApplication::activeModalWidget();
                     if (modal != nullptr && modal->isVisible()) {
                       // Keys and mnemonics reach only the active window: wait until the modal
                       // window is active (a busy machine activates it some time after it shows).
                       if (!shownFor->isValid()) {
                         shownFor->start();
                         modal->activateWindow();
                       }
                       if (QApplication::activeWindow() == modal || shownFor->elapsed() > 1000) {
                         finish();
                         act(modal);
                       }
                     } else if (clock->elapsed() > timeoutMs) {
                       finish();
                     }
                   });
  timer->start();
}

bool clickButton(QWidget* window, const QString& text) {
  if (window == nullptr) return false;
  for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
    QString caption = button->text();
    caption.remove(QLatin1Char('&'));
    if (caption == text) {
      button->click();
      return true;
    }
  }
  return false;
}

QImage grab(QWidget* widget) {
  QPixmap pixmap = widget->grab();
  pixmap.setDevicePixelRatio(1.0);
  QImage image = pixmap.toImage().convertToFormat(QImage::Format_RGB32);
  if (image.size() != widget->size()) image = image.scaled(widget->size());
  return image;
}

QColor pixel(const QImage& image, int x, int y) {
  return QColor(image.pixel(x, y)).toRgb();
}

int countPixels(const QImage& image, const QRect& rect, const QColor& colour) {
  const QRect area = rect.intersected(image.rect());
  const QRgb want = colour.rgb() | 0xFF000000u;
  int count = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if ((image.pixel(x, y) | 0xFF000000u) == want) ++count;
  return count;
}

bool allPixels(const QImage& image, const QRect& rect, const QColor& colour) {
  const QRect area = rect.intersected(image.rect());
  return !area.isEmpty() && countPixels(image, area, colour) == area.width() * area.height();
}

}  // namespace karvex::test
