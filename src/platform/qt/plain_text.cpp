#include "platform/qt/plain_text.h"

#include <QTextDocument>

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

}  // namespace karvex
