#include "platform/qt/fonts.h"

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
  return {QStringLiteral("Microsoft Sans Serif"), QStringLiteral("Liberation Sans"),
          QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("DejaVu Sans"),
          QStringLiteral("Sans Serif")};
}

}  // namespace

QFont makeFont(const QString& family, int pixelHeight, bool bold) {
  QFont font;
  QStringList families{family};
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
  // A face of a few fixed sizes (Windows' bitmap "MS Sans Serif") keeps its width at a
  // smaller size; then the next family of the list, which may be scalable, takes its place.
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
