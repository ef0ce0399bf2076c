#pragma once
// The outer geometry of a top-level window (its frame included), as the settings hold it.
//
// A window system frames a window only once it is on the screen, and some (X11 window
// managers) say how large the frame is only some time after the window was mapped, with no
// event of the window's own. Until a frame is known it counts as none, so an outer size and
// position set before are taken for the client area's; as soon as the frame is known, or
// changes, the client area is corrected so that the frame keeps the size and the position
// that were set, and the minimum outer size stays the one asked for.

#include <QMargins>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace karvex {

class WindowFrame : public QObject {
  Q_OBJECT

 public:
  // Follows the frame of window (a top-level widget, which owns this object) and keeps it
  // at least minimumOuter, frame included.
  WindowFrame(QWidget* window, QSize minimumOuter);

  // The frame's share of the outer size: (left + right, top + bottom); none before known.
  QSize extra() const;
  QSize outerSize() const;
  void setOuterSize(QSize size);
  // The frame's top-left corner in screen coordinates.
  QPoint outerPos() const;
  void setOuterPos(QPoint pos);
  QSize minimumOuterSize() const { return minimum_; }

  // A geometry read from the settings, made one the window can really have, wholly inside
  // the available area of the screen that shows most of it (off every screen, the nearest
  // one): kept when it fits, moved inside when it does not, shrunk only when it is larger
  // than that area (never below the minimum). corner and size are the frame's, in screen
  // coordinates; any values, however far off, give a place inside.
  QRect fittedToScreen(QPoint corner, QSize size) const;

  // Looks at the frame now; the window's own events and the window system's frame
  // notices call it.
  void check();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Takes a frame that became known or changed; with place, also keeps the frame's corner.
  void adopt(bool place);
  void applyMinimum();

  QWidget* window_;
  QSize minimum_;
  QMargins known_;
  // Where the frame's corner was put or moved to: kept for a frame that becomes known only
  // after the window system placed the client area there.
  QPoint corner_;
};

}  // namespace karvex
