#include "modal.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

namespace karvex::test {

ModalWatch::ModalWatch(std::function<void(QWidget*)> answer) : answer_(std::move(answer)) {
  qApp->installEventFilter(this);
}

ModalWatch::~ModalWatch() {
  qApp->removeEventFilter(this);
}

bool ModalWatch::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Show && watched->isWidgetType()) {
    auto* widget = static_cast<QWidget*>(watched);
    if (widget->isWindow() && widget->isModal()) {
      ++shown_;
      widget->activateWindow();
      answerOnceActive(widget, 0, 100);
    }
  }
  return QObject::eventFilter(watched, event);
}

// Queued: the window's modal loop is running by the time it comes. A window that has not
// become active after about a second is answered anyway.
void ModalWatch::answerOnceActive(const QPointer<QWidget>& window, int delayMs, int triesLeft) {
  QTimer::singleShot(delayMs, this, [this, window, triesLeft] {
    if (!window || !window->isVisible()) return;
    if (QApplication::activeWindow() == window || triesLeft == 0)
      answer_(window);
    else
      answerOnceActive(window, 10, triesLeft - 1);
  });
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
