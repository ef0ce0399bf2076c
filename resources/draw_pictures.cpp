// Draws the program's icon (64 x 64, 256 colours) and the logo (35 x 36, on light grey,
// whose bottom-left pixel gives the colour left out when it is drawn). These two are
// compiled in and committed; run this only to change them:
//   cmake --build --preset default --target karvex_draw_pictures &&
//   build/default/resources/karvex_draw_pictures resources
// With --theme DIR it draws the desktop's icons instead, DIR/<N>x<N>/apps/karvex.png at each
// size of the icon theme; the build does that, so they are never committed.
// With --ico FILE it draws the Windows programs' icon, one .ico holding every size Windows
// asks for, 16 to 256 pixels, with the 64 x 64 picture above as its 64 x 64 image. The
// Windows build cannot run this program, so resources/karvex.ico is committed; a test
// checks that it is what this draws.

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// A log sheet with session rows, and the red flag of a failed one in front of it, laid out
// on 64 units and painted at `size` pixels. Rectangles snap to whole pixels so that small
// sizes stay sharp instead of smearing a row over two pixels.
void paintIcon(QPainter& p, int size) {
  const double k = size / 64.0;
  const auto box = [k](double x, double y, double w, double h) {
    const double left = std::round(x * k), top = std::round(y * k);
    return QRectF(left, top, std::max(1.0, std::round((x + w) * k) - left),
                  std::max(1.0, std::round((y + h) * k) - top));
  };
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(24, 40, 96));
  p.drawRoundedRect(box(2, 2, 60, 60), 10 * k, 10 * k);
  p.setBrush(QColor(236, 236, 228));
  p.drawRect(box(12, 9, 40, 46));
  const QColor rows[] = {QColor(48, 181, 15), QColor(48, 181, 15),   QColor(255, 0, 0),
                         QColor(48, 181, 15), QColor(160, 223, 224), QColor(48, 181, 15)};
  for (int i = 0; i < 6; ++i) {
    p.setBrush(rows[i]);
    p.drawRect(box(17, 14 + i * 7, 30 - (i % 3) * 5, 4));
  }
  p.setBrush(QColor(102, 102, 102));
  p.drawRect(box(38, 30, 3, 26));
  p.drawRect(box(35, 54, 10, 3));
  p.setBrush(QColor(255, 2, 2));
  const double left = box(38, 30, 3, 26).right();
  QPainterPath cloth;
  cloth.moveTo(left, 30 * k);
  cloth.cubicTo(47 * k, 27 * k, 51 * k, 34 * k, 58 * k, 31 * k);
  cloth.lineTo(58 * k, 43 * k);
  cloth.cubicTo(51 * k, 46 * k, 47 * k, 39 * k, left, 42 * k);
  cloth.closeSubpath();
  p.drawPath(cloth);
}

// The window's icon: 64 x 64 in 256 colours.
QImage drawIcon() {
  QImage image(64, 64, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter p(&image);
  // No smoothing: few colours, so that the 256-colour picture keeps them exactly.
  paintIcon(p, 64);
  p.end();
  // Its own colours as the palette: a converter's standard palette would shift them.
  QList<QRgb> palette;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (!palette.contains(image.pixel(x, y))) palette.append(image.pixel(x, y));
  return image.convertToFormat(QImage::Format_Indexed8, palette, Qt::ThresholdDither);
}

// The desktop's icon at one of the theme's sizes, smoothed, in full colour.
QImage drawThemeIcon(int size) {
  QImage image(size, size, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  paintIcon(p, size);
  p.end();
  return image;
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

void putLittleEndian(QByteArray& out, unsigned value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.append(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Every image PNG-compressed, as Windows reads icons since Vista (and Qt 6 runs on no
// older Windows); the directory gives each one's size and colour depth.
bool writeIco(const QString& fileName) {
  const int sizes[] = {16, 20, 24, 32, 40, 48, 64, 96, 128, 256};
  QList<QByteArray> images;
  QList<int> depths;
  for (const int size : sizes) {
    const QImage image = size == 64 ? drawIcon() : drawThemeIcon(size);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) return false;
    images.append(png);
    depths.append(image.format() == QImage::Format_Indexed8 ? 8 : 32);
  }
  QByteArray out;
  putLittleEndian(out, 0, 2);  // reserved
  putLittleEndian(out, 1, 2);  // an icon, not a cursor
  putLittleEndian(out, static_cast<unsigned>(images.size()), 2);
  unsigned offset = 6 + 16 * static_cast<unsigned>(images.size());
  for (qsizetype i = 0; i < images.size(); ++i) {
    const int size = sizes[i];
    putLittleEndian(out, size == 256 ? 0 : static_cast<unsigned>(size), 1);  // 0 means 256
    putLittleEndian(out, size == 256 ? 0 : static_cast<unsigned>(size), 1);
    putLittleEndian(out, 0, 1);  // no palette count: PNG data says it
    putLittleEndian(out, 0, 1);
    putLittleEndian(out, 1, 2);  // planes
    putLittleEndian(out, static_cast<unsigned>(depths[i]), 2);
    putLittleEndian(out, static_cast<unsigned>(images[i].size()), 4);
    putLittleEndian(out, offset, 4);
    offset += static_cast<unsigned>(images[i].size());
  }
  for (const QByteArray& png : images) out.append(png);
  QFile file(fileName);
  return file.open(QIODevice::WriteOnly) && file.write(out) == out.size() && file.flush();
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  bool ok = true;
  if (argc == 3 && std::strcmp(argv[1], "--theme") == 0) {
    const QDir out(QString::fromLocal8Bit(argv[2]));
    for (const int size : {16, 32, 48, 64, 128, 256}) {
      const QString dir = QStringLiteral("%1x%1/apps").arg(size);
      ok = ok && out.mkpath(dir) &&
           drawThemeIcon(size).save(out.filePath(dir + QStringLiteral("/karvex.png")));
    }
  } else if (argc == 3 && std::strcmp(argv[1], "--ico") == 0) {
    ok = writeIco(QString::fromLocal8Bit(argv[2]));
  } else {
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("."));
    ok = drawIcon().save(out.filePath(QStringLiteral("icon.png"))) &&
         drawLogo().save(out.filePath(QStringLiteral("logo.png")));
  }
  if (!ok) std::fprintf(stderr, "cannot write the pictures\n");
  return ok ? 0 : 1;
}
