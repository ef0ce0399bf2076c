#pragma once
// Answers every modal window that shows while the watch lives, from the event loop that the
// window's own modal loop runs. Unlike a polling timer, it never outlives its test, so a
// window that a test expects not to appear costs no wait and cannot be answered by a
// previous test's handler.

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace karvex::test {

class ModalWatch : public QObject {
 public:
  explicit ModalWatch(std::function<void(QWidget*)> answer) : answer_(std::move(answer)) {
    qApp->installEventFilter(this);
  }
  ~ModalWatch() override { qApp->removeEventFilter(this); }
  ModalWatch(const ModalWatch&) = delete;
  ModalWatch& operator=(const ModalWatch&) = delete;

  int shown() const { return shown_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
      auto* widget = static_cast<QWidget*>(watched);
      if (widget->isWindow() && widget->isModal()) {
        ++shown_;
        QPointer<QWidget> window(widget);
        // Queued: the window's modal loop is running by the time it comes.
        QTimer::singleShot(0, this, [this, window] {
          if (window && window->isVisible()) answer_(window);
        });
      }
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void(QWidget*)> answer_;
  int shown_ = 0;
};

}  // namespace karvex::test
