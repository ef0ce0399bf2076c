#include "platform/qt/window_frame.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMetaObject>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstdint>
#include <cstring>

namespace karvex {

namespace {

// X11 window managers publish a frame as a property of the framed window
// (_NET_FRAME_EXTENTS); the toolkit notes that the frame changed but tells its windows
// nothing. Every property change of a framed window is therefore a reason to look at its
// frame again, once the toolkit has taken the change in.
class PropertyWatch : public QAbstractNativeEventFilter {
 public:
  static void ensureInstalled() {
    static PropertyWatch watch;
    static const bool installed = [] {
      QCoreApplication::instance()->installNativeEventFilter(&watch);
      return true;
    }();
    (void)installed;
  }

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
    if (eventType != "xcb_generic_event_t" || message == nullptr) return false;
    // The X11 PropertyNotify event: response type (bit 7 set when sent by another
    // client), a pad byte, the sequence number, then the window.
    constexpr std::uint8_t kPropertyNotify = 28;
    const auto* bytes = static_cast<const unsigned char*>(message);
    if ((bytes[0] & 0x7F) != kPropertyNotify) return false;
    std::uint32_t id = 0;
    std::memcpy(&id, bytes + 4, sizeof id);
    if (QWidget* window = QWidget::find(static_cast<WId>(id))) {
      if (auto* frame = window->findChild<WindowFrame*>(QString(), Qt::FindDirectChildrenOnly))
        QMetaObject::invokeMethod(frame, &WindowFrame::check, Qt::QueuedConnection);
    }
    return false;
  }
};

}  // namespace

WindowFrame::WindowFrame(QWidget* window, QSize minimumOuter)
    : QObject(window), window_(window), minimum_(minimumOuter), corner_(window->pos()) {
  window_->installEventFilter(this);
  applyMinimum();
  if (QCoreApplication::instance() != nullptr) PropertyWatch::ensureInstalled();
}

QSize WindowFrame::extra() const {
  return {known_.left() + known_.right(), known_.top() + known_.bottom()};
}

QSize WindowFrame::outerSize() const {
  return window_->size() + extra();
}

void WindowFrame::setOuterSize(QSize size) {
  check();
  window_->resize(size - extra());
}

// The widget's own idea of its frame is brought up to date only by the window system's next
// move or resize of the window, so the client area's place is worked out from the frame
// known here, and a move is asked for in the widget's terms.
QPoint WindowFrame::outerPos() const {
  if (known_.isNull()) return window_->pos();
  return window_->geometry().topLeft() - QPoint(known_.left(), known_.top());
}

void WindowFrame::setOuterPos(QPoint pos) {
  check();
  corner_ = pos;
  if (known_.isNull()) {
    window_->move(pos);
    return;
  }
  const QPoint client = pos + QPoint(known_.left(), known_.top());
  window_->move(client - (window_->geometry().topLeft() - window_->pos()));
}

void WindowFrame::applyMinimum() {
  window_->setMinimumSize((minimum_ - extra()).expandedTo({0, 0}));
}

void WindowFrame::check() {
  adopt(true);
}

void WindowFrame::adopt(bool place) {
  const QWindow* handle = window_->windowHandle();
  if (handle == nullptr || !window_->testAttribute(Qt::WA_WState_Created) || !window_->isVisible())
    return;
  const QMargins now = handle->frameMargins();
  // A window system that unframes a hidden window reports no frame until it frames it
  // again: no frame never replaces a known one.
  if (now == known_ || now.isNull()) return;
  const QSize outer = outerSize();
  const QPoint corner = known_.isNull() ? corner_ : outerPos();
  known_ = now;
  applyMinimum();
  // A maximised or full-screen window has the geometry the window system gives it.
  if ((window_->windowState() &
       (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)) != 0)
    return;
  window_->resize(outer - extra());
  if (place) setOuterPos(corner);
}

QRect WindowFrame::fittedToScreen(QPoint corner, QSize size) const {
  // Far enough off any screen to count as off every one, and nowhere near overflowing.
  constexpr long long kFar = 1LL << 28;
  const long long left = std::clamp<long long>(corner.x(), -kFar, kFar);
  const long long top = std::clamp<long long>(corner.y(), -kFar, kFar);
  const long long right = left + std::clamp<long long>(size.width(), 0, kFar);
  const long long bottom = top + std::clamp<long long>(size.height(), 0, kFar);
  // The screen that shows most of the window; off every screen, the nearest one.
  const QScreen* screen = nullptr;
  long long bestShown = 0;
  long long bestDistance = -1;
  for (const QScreen* candidate : QGuiApplication::screens()) {
    const QRect area = candidate->availableGeometry();
    const long long aLeft = area.left();
    const long long aTop = area.top();
    const long long aRight = aLeft + area.width();
    const long long aBottom = aTop + area.height();
    const long long shown = std::max(0LL, std::min(right, aRight) - std::max(left, aLeft)) *
                            std::max(0LL, std::min(bottom, aBottom) - std::max(top, aTop));
    const long long dx = std::max({0LL, aLeft - right, left - aRight});
    const long long dy = std::max({0LL, aTop - bottom, top - aBottom});
    const long long distance = dx * dx + dy * dy;
    if (shown > bestShown || (bestShown == 0 && (bestDistance < 0 || distance < bestDistance))) {
      screen = candidate;
      bestShown = std::max(bestShown, shown);
      bestDistance = distance;
    }
  }
  if (screen == nullptr) screen = window_->screen();
  if (screen == nullptr) return {corner, size};
  const QRect area = screen->availableGeometry();

  // Kept where it fits, moved inside where it does not, shrunk only when it is larger than
  // the area (never below the minimum, which may then stand out right and below).
  const int width = std::max(std::min(size.width(), area.width()), minimum_.width());
  const int height = std::max(std::min(size.height(), area.height()), minimum_.height());
  const int x = static_cast<int>(std::clamp<long long>(
      left, area.left(), std::max<long long>(area.left(), area.left() + area.width() - width)));
  const int y = static_cast<int>(std::clamp<long long>(
      top, area.top(), std::max<long long>(area.top(), area.top() + area.height() - height)));
  return {x, y, width, height};
}

bool WindowFrame::eventFilter(QObject* watched, QEvent* event) {
  if (watched == window_) {
    switch (event->type()) {
      case QEvent::Move:
        check();
        // Before any frame is known the window moves only where it is told to, or where
        // the window system puts it while framing it.
        if (!known_.isNull()) corner_ = outerPos();
        break;
      case QEvent::Show:
        // A window that was placed before it was created is put with its frame where it
        // was placed once the show is complete; only its size is for this object to keep.
        adopt(false);
        break;
      case QEvent::Resize:
      case QEvent::WindowStateChange:
        check();
        break;
      default:
        break;
    }
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace karvex
