#include "platform/qt/plain_text.h"

#include <algorithm>

#include <QTextDocument>

#include "platform/format_controls.h"

namespace karvex {

QString plainToolTip(const QString& text) {
  // A text Qt would show as it is stays the same text (what a screen reader is told too).
  if (!Qt::mightBeRichText(text)) return text;
  return Qt::convertFromPlainText(text, Qt::WhiteSpacePre);
}

QString plainTitle(const QString& text) {
  // Every "[*]" doubled is one "[*]" shown; an even run of them is never the mark.
  QString title = text;
  title.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
  return title;
}

QString visibleControls(const QString& text) {
  // All of them are in the basic plane: a surrogate is never one.
  const auto hidden = [](QChar c) { return isHiddenFormatControl(c.unicode()); };
  if (std::none_of(text.begin(), text.end(), hidden)) return text;
  QString out;
  out.reserve(text.size() + 16);
  for (const QChar c : text) {
    if (hidden(c))
      out += QStringLiteral("<U+%1>").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper();
    else
      out += c;
  }
  return out;
}

}  // namespace karvex
