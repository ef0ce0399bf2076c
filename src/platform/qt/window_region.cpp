#include "platform/qt/window_region.h"

#include <QWidget>
#include <algorithm>

namespace karvex {

QRegion CreateRoundRectRgn(int x1, int y1, int x2, int y2, int w, int h) {
  const QRect rect = QRect(QPoint(std::min(x1, x2), std::min(y1, y2)),
                           QPoint(std::max(x1, x2) - 1, std::max(y1, y2) - 1));
  if (rect.isEmpty()) return {};
  const int ew = std::clamp(w, 0, rect.width());
  const int eh = std::clamp(h, 0, rect.height());
  if (ew < 2 || eh < 2) return QRegion(rect);
  // The four corner ellipses plus the cross between them; corners that are as large as the
  // rectangle all coincide with the inscribed ellipse.
  QRegion region(rect.adjusted(ew / 2, 0, -(ew / 2), 0));
  region += QRegion(rect.adjusted(0, eh / 2, 0, -(eh / 2)));
  const QRect corner(0, 0, ew, eh);
  region += QRegion(corner.translated(rect.left(), rect.top()), QRegion::Ellipse);
  region += QRegion(corner.translated(rect.right() + 1 - ew, rect.top()), QRegion::Ellipse);
  region += QRegion(corner.translated(rect.left(), rect.bottom() + 1 - eh), QRegion::Ellipse);
  region +=
      QRegion(corner.translated(rect.right() + 1 - ew, rect.bottom() + 1 - eh), QRegion::Ellipse);
  return region;
}

void SetWindowRgn(QWidget* widget, const QRegion& region, bool redraw) {
  if (widget == nullptr) return;
  widget->setMask(region);
  if (redraw && widget->isVisible()) widget->repaint();
}

}  // namespace karvex
