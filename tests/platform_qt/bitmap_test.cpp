#include "platform/qt/bitmap.h"

#include <gtest/gtest.h>

#include <ostream>

#include <QIcon>
#include <QPainter>

#include "modal.h"
#include "platform/exceptions.h"

namespace karvex {
namespace {

struct PictureCase {
  const char* name;
  QSize size;
  QColor mustHave;  // a colour the description names
  QColor alsoHas;   // and a second one
};

// Test names in CTest show the case by its name.
void PrintTo(const PictureCase& c, std::ostream* os) {
  *os << c.name;
}

class Pictures : public ::testing::TestWithParam<PictureCase> {};

TEST_P(Pictures, AreCompiledInWithTheirSizeAndColours) {
  const PictureCase& c = GetParam();
  TBitmap bitmap;
  bitmap.LoadFromResourceName(QString::fromLatin1(c.name));
  EXPECT_EQ(QSize(bitmap.Width(), bitmap.Height()), c.size);
  const QImage image = bitmap.pixmap().toImage().convertToFormat(QImage::Format_RGB32);
  EXPECT_GT(test::countPixels(image, image.rect(), c.mustHave), 0);
  EXPECT_GT(test::countPixels(image, image.rect(), c.alsoHas), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Bitmap, Pictures,
    ::testing::Values(PictureCase{"W1", {15, 15}, QColor(255, 2, 2), QColor(102, 102, 102)},
                      PictureCase{"W3", {15, 15}, QColor(0, 253, 253), QColor(153, 153, 153)},
                      PictureCase{"W2", {15, 15}, QColor(255, 255, 255), QColor(0, 0, 0)},
                      PictureCase{"LOGO", {35, 36}, QColor(192, 192, 192), QColor(255, 255, 255)},
                      PictureCase{"ICON", {64, 64}, QColor(255, 2, 2), QColor(48, 181, 15)}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(Bitmap, GlyphsLieOnBlackAndThePadlockIsNineByTen) {
  TBitmap padlock;
  padlock.LoadFromResourceName(QStringLiteral("W2"));
  const QImage image = padlock.pixmap().toImage().convertToFormat(QImage::Format_RGB32);
  QRect white;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (test::pixel(image, x, y) == Qt::white) white |= QRect(x, y, 1, 1);
  EXPECT_EQ(white.size(), QSize(9, 10));
  const int pixels = image.width() * image.height();
  EXPECT_EQ(test::countPixels(image, image.rect(), Qt::white) +
                test::countPixels(image, image.rect(), Qt::black),
            pixels);
}

TEST(Bitmap, MissingResourceThrows) {
  TBitmap bitmap;
  EXPECT_THROW(bitmap.LoadFromResourceName(QStringLiteral("W9")), Exception);
  EXPECT_THROW(bitmap.LoadFromResourceName(QString()), Exception);
  EXPECT_TRUE(bitmap.Empty());
}

TEST(Bitmap, TransparentColourLeavesTheBackground) {
  TBitmap logo;
  logo.LoadFromResourceName(QStringLiteral("LOGO"));
  const QImage plain = logo.pixmap().toImage();
  logo.setTransparent(true);
  logo.setTransparentColor(QColor(plain.pixel(0, plain.height() - 1)));
  QImage canvas(logo.Width(), logo.Height(), QImage::Format_RGB32);
  canvas.fill(Qt::magenta);
  {
    QPainter painter(&canvas);
    painter.drawPixmap(0, 0, logo.drawable());
  }
  EXPECT_EQ(test::pixel(canvas, 0, canvas.height() - 1), QColor(Qt::magenta));
  EXPECT_GT(test::countPixels(canvas, canvas.rect(), Qt::white), 20);
  EXPECT_EQ(test::countPixels(canvas, canvas.rect(), QColor(192, 192, 192)), 0);
  // Opaque again once transparency is off.
  logo.setTransparent(false);
  canvas.fill(Qt::magenta);
  {
    QPainter painter(&canvas);
    painter.drawPixmap(0, 0, logo.drawable());
  }
  EXPECT_EQ(test::countPixels(canvas, canvas.rect(), Qt::magenta), 0);
}

TEST(Bitmap, IconServesAsAWindowIcon) {
  const QIcon icon(resourcePath(QStringLiteral("ICON")));
  EXPECT_FALSE(icon.isNull());
  EXPECT_EQ(icon.pixmap(64, 64).size(), QSize(64, 64));
}

}  // namespace
}  // namespace karvex
