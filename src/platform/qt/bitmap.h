#pragma once
// A picture from the program's compiled-in resources, optionally drawn transparent: pixels
// of the transparent colour leave what lies beneath them unchanged.

#include <QColor>
#include <QPixmap>
#include <QString>

namespace karvex {

class TBitmap {
 public:
  TBitmap() = default;

  // Loads the picture compiled in under name ("W1", "W2", "W3", "LOGO", "ICON"); throws
  // karvex::Exception when the program holds no picture of that name.
  void LoadFromResourceName(const QString& name);

  bool Transparent() const { return transparent_; }
  void setTransparent(bool on);
  QColor TransparentColor() const { return transparentColor_; }
  void setTransparentColor(const QColor& color);

  int Width() const { return pixmap_.width(); }
  int Height() const { return pixmap_.height(); }
  bool Empty() const { return pixmap_.isNull(); }

  // The picture as loaded, every pixel opaque.
  const QPixmap& pixmap() const { return pixmap_; }
  // The picture as it is drawn: with the transparent colour masked out when Transparent.
  const QPixmap& drawable() const;

 private:
  QPixmap pixmap_;
  bool transparent_ = false;
  QColor transparentColor_ = Qt::black;
  mutable QPixmap masked_;  // built on first use after a change
};

// Resource path of a compiled-in picture: ":/karvex/" + name.
QString resourcePath(const QString& name);

// A compiled-in picture drawn transparent the way a picture without a transparent colour of
// its own is: its bottom-left pixel's colour is not drawn. A missing picture gives a null
// pixmap (the logo is decoration; its absence is no error to report).
QPixmap pictureWithoutBackground(const QString& name);

}  // namespace karvex
