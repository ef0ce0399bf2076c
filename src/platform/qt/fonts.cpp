#include "platform/qt/fonts.h"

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

}  // namespace karvex
