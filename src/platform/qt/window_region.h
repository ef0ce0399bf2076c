#pragma once
// Window shapes: a rounded-rectangle region and making it the visible part of a window.

#include <QRegion>

class QWidget;

namespace karvex {

// The rectangle from (x1, y1) up to, not including, (x2, y2) with its corners rounded by
// ellipses w wide and h high. Corner ellipses larger than the rectangle are cut to its size,
// so the region becomes the ellipse inscribed in the rectangle.
QRegion CreateRoundRectRgn(int x1, int y1, int x2, int y2, int w, int h);

// Only the region (in the widget's coordinates) of widget stays visible; redraw repaints it
// at once.
void SetWindowRgn(QWidget* widget, const QRegion& region, bool redraw);

}  // namespace karvex
