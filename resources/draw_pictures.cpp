// Draws the program's icon (64 x 64, 256 colours) and the logo (35 x 36, on light grey,
// whose bottom-left pixel gives the colour left out when it is drawn). The pictures are
// committed; run this only to change them:
//   cmake --build --preset default --target karvex_draw_pictures &&
//   build/default/src/platform/qt/karvex_draw_pictures resources

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>

namespace {

// A log sheet with session rows, and the red flag of a failed one in front of it.
QImage drawIcon() {
  QImage image(64, 64, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter p(&image);
  // No smoothing: few colours, so that the 256-colour picture keeps them exactly.

  p.setPen(Qt::NoPen);
  p.setBrush(QColor(24, 40, 96));
  p.drawRoundedRect(QRectF(2, 2, 60, 60), 10, 10);
  p.setBrush(QColor(236, 236, 228));
  p.drawRect(QRectF(12, 9, 40, 46));
  const QColor rows[] = {QColor(48, 181, 15), QColor(48, 181, 15),   QColor(255, 0, 0),
                         QColor(48, 181, 15), QColor(160, 223, 224), QColor(48, 181, 15)};
  for (int i = 0; i < 6; ++i) {
    p.setBrush(rows[i]);
    p.drawRect(QRectF(17, 14 + i * 7, 30 - (i % 3) * 5, 4));
  }
  p.setBrush(QColor(102, 102, 102));
  p.drawRect(QRectF(38, 30, 3, 26));
  p.drawRect(QRectF(35, 54, 10, 3));
  p.setBrush(QColor(255, 2, 2));
  QPainterPath cloth;
  cloth.moveTo(41, 30);
  cloth.cubicTo(47, 27, 51, 34, 58, 31);
  cloth.lineTo(58, 43);
  cloth.cubicTo(51, 46, 47, 39, 41, 42);
  cloth.closeSubpath();
  p.drawPath(cloth);
  p.end();
  // Its own colours as the palette: a converter's standard palette would shift them.
  QList<QRgb> palette;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (!palette.contains(image.pixel(x, y))) palette.append(image.pixel(x, y));
  return image.convertToFormat(QImage::Format_Indexed8, palette, Qt::ThresholdDither);
}

// A "K" on an envelope, on light grey.
QImage drawLogo() {
  const QColor grey(192, 192, 192);
  QImage image(35, 36, QImage::Format_RGB32);
  image.fill(grey);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(64, 64, 64), 1));
  p.setBrush(Qt::white);
  p.drawRect(QRectF(3.5, 10.5, 28, 19));
  p.setPen(QPen(QColor(96, 96, 96), 1));
  p.drawLine(QPointF(4, 11), QPointF(17.5, 22));
  p.drawLine(QPointF(31, 11), QPointF(17.5, 22));
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(24, 40, 160));
  QPainterPath k;
  k.addRect(QRectF(10, 2, 5, 32));
  QPainterPath arms;
  arms.moveTo(14, 19);
  arms.lineTo(25, 2);
  arms.lineTo(31, 2);
  arms.lineTo(18, 19);
  arms.lineTo(31, 34);
  arms.lineTo(25, 34);
  arms.closeSubpath();
  p.drawPath(k.united(arms));
  p.end();
  // Keep the corner the colour that drawing leaves out.
  image.setPixel(0, image.height() - 1, grey.rgb());
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("."));
  const bool ok = drawIcon().save(out.filePath(QStringLiteral("icon.png"))) &&
                  drawLogo().save(out.filePath(QStringLiteral("logo.png")));
  if (!ok) std::fprintf(stderr, "cannot write the pictures\n");
  return ok ? 0 : 1;
}
