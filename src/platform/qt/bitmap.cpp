#include "platform/qt/bitmap.h"

#include <QBitmap>
#include <QFile>

#include "platform/exceptions.h"

namespace karvex {

QString resourcePath(const QString& name) {
  return QStringLiteral(":/karvex/") + name;
}

void TBitmap::LoadFromResourceName(const QString& name) {
  const QString path = resourcePath(name);
  QPixmap loaded;
  if (name.isEmpty() || !QFile::exists(path) || !loaded.load(path))
    throw Exception("Resource " + name.toStdString() + " not found");
  pixmap_ = loaded;
  masked_ = QPixmap();
}

void TBitmap::setTransparent(bool on) {
  transparent_ = on;
  masked_ = QPixmap();
}

void TBitmap::setTransparentColor(const QColor& color) {
  transparentColor_ = color;
  masked_ = QPixmap();
}

const QPixmap& TBitmap::drawable() const {
  if (!transparent_ || pixmap_.isNull()) return pixmap_;
  if (masked_.isNull()) {
    masked_ = pixmap_;
    masked_.setMask(pixmap_.createMaskFromColor(transparentColor_, Qt::MaskInColor));
  }
  return masked_;
}

QPixmap pictureWithoutBackground(const QString& name) {
  QPixmap picture(resourcePath(name));
  if (!picture.isNull()) {
    const QImage image = picture.toImage();
    picture.setMask(
        picture.createMaskFromColor(image.pixelColor(0, image.height() - 1), Qt::MaskInColor));
  }
  return picture;
}

}  // namespace karvex
