#include "platform/qt/fonts.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QStringList>
#include <algorithm>

namespace karvex {

namespace {

QStringList fallbacksOf(const QString& family) {
  const QString f = family.toLower();
  if (f.contains(QLatin1String("courier")))
    return {QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"),
            QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Monospace")};
  if (f.contains(QLatin1String("palatino")))
    return {QStringLiteral("Palatino"),     QStringLiteral("TeX Gyre Pagella"),
            QStringLiteral("P052"),         QStringLiteral("URW Palladio L"),
            QStringLiteral("DejaVu Serif"), QStringLiteral("Serif")};
  // The condensed face comes nearer the narrow original than the plain one: the grid's
  // columns, sized for it, then hold a whole date.
  // Windows' scalable faces of the same design come first, for where the bitmap face
  // cannot be drawn as it is.
  return {QStringLiteral("Microsoft Sans Serif"),
          QStringLiteral("Tahoma"),
          QStringLiteral("Liberation Sans"),
          QStringLiteral("DejaVu Sans Condensed"),
          QStringLiteral("DejaVu Sans"),
          QStringLiteral("Sans Serif"),
          QFontDatabase::systemFont(QFontDatabase::GeneralFont).family()};
}

}  // namespace

bool isBitmapFace(const QString& family) {
  return QFontDatabase::hasFamily(family) && !QFontDatabase::isScalable(family);
}

QFont makeFont(const QString& family, int pixelHeight, bool bold) {
  return makeFont(family, pixelHeight, bold, qApp ? qApp->devicePixelRatio() : 1.0);
}

QFont makeFont(const QString& family, int pixelHeight, bool bold, qreal pixelRatio) {
  QFont font;
  QStringList families;
  // A bitmap face drawn at a size it has no strike of is scaled pixel by pixel, and its
  // letters lose or double columns: beyond 96 dots per inch (a pixel ratio above 1) the
  // designed sizes are none of its strikes, and the scalable faces take its place.
  if (pixelRatio == 1.0 || !isBitmapFace(family)) families << family;
  families += fallbacksOf(family);
  font.setFamilies(families);
  font.setPixelSize(std::max(1, pixelHeight));
  font.setBold(bold);
  font.setStyleHint(family.toLower().contains(QLatin1String("courier"))    ? QFont::TypeWriter
                    : family.toLower().contains(QLatin1String("palatino")) ? QFont::Serif
                                                                           : QFont::SansSerif);
  return font;
}

namespace {

bool fits(const QFont& font, const std::vector<FitText>& texts) {
  const QFontMetrics metrics(font);
  return std::all_of(texts.begin(), texts.end(), [&](const FitText& t) {
    return metrics.horizontalAdvance(t.text) <= t.width;
  });
}

long long totalWidth(const QFont& font, const std::vector<FitText>& texts) {
  const QFontMetrics metrics(font);
  long long total = 0;
  for (const FitText& t : texts) total += metrics.horizontalAdvance(t.text);
  return total;
}

}  // namespace

namespace {

// fittingFont within font's own family list: narrower, then smaller.
QFont fittedInFace(const QFont& font, const std::vector<FitText>& texts) {
  if (fits(font, texts)) return font;
  // Narrower or smaller, a bitmap face is scaled and its letters lose columns ("Dec" reads
  // "Cec"): it is used as it is, or not at all.
  if (!font.families().isEmpty() && isBitmapFace(font.families().front())) return font;
  // A stretch asked for also picks the face of that width (a condensed face stands at
  // about 87 %), so how narrow a stretch makes the texts is measured, not assumed.
  const long long own = std::max(1LL, totalWidth(font, texts));
  QFont narrowest = font;
  for (int stretch = 100; stretch >= 50; stretch -= 5) {
    QFont narrower = font;
    narrower.setStretch(stretch);
    if (totalWidth(narrower, texts) * 10 < own * 7) break;
    if (fits(narrower, texts)) return narrower;
    narrowest = narrower;
  }
  QFont smaller = narrowest;
  for (int size = font.pixelSize() - 1; size >= 8; --size) {
    smaller.setPixelSize(size);
    if (fits(smaller, texts)) return smaller;
  }
  return smaller;
}

}  // namespace

QFont fittingFont(const QFont& font, const std::vector<FitText>& texts) {
  QFont fitted = fittedInFace(font, texts);
  // A face of a few fixed sizes (Windows' bitmap "MS Sans Serif") is not made narrower or
  // smaller; then the next family of the list, which may be scalable, takes its place.
  QStringList families = font.families();
  while (!fits(fitted, texts) && families.size() > 1) {
    families.removeFirst();
    QFont next = font;
    next.setFamilies(families);
    fitted = fittedInFace(next, texts);
  }
  return fitted;
}

}  // namespace karvex
