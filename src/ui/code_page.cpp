#include "ui/code_page.h"

#include <QByteArrayView>
#include <QStringDecoder>

namespace karvex {

namespace {

QStringDecoder makeDecoder(const QString& name) {
  if (name.isEmpty()) return QStringDecoder(QStringDecoder::System);
  return QStringDecoder(name.toLatin1().constData());
}

struct Current {
  QString name = defaultCodePage();
  QStringDecoder decoder = makeDecoder(name);
};

Current& current() {
  static Current state;
  return state;
}

}  // namespace

const QStringList& codePageNames() {
  static const QStringList names{"Windows-1251", "CP866", "KOI8-R", "ISO-8859-1", "UTF-8"};
  return names;
}

QString defaultCodePage() {
#ifdef _WIN32
  return {};
#else
  return QStringLiteral("Windows-1251");
#endif
}

QString currentCodePage() {
  return current().name;
}

bool codePageAvailable(const QString& name) {
  return makeDecoder(name).isValid();
}

bool setCurrentCodePage(const QString& name) {
  QStringDecoder decoder = makeDecoder(name);
  if (!decoder.isValid()) return false;
  current().name = name;
  current().decoder = std::move(decoder);
  return true;
}

QString decodeLogText(std::string_view bytes) {
  QStringDecoder& decoder = current().decoder;
  const QByteArrayView view(bytes.data(), static_cast<qsizetype>(bytes.size()));
  if (!decoder.isValid()) return QString::fromLatin1(view);
  QString text = decoder.decode(view);
  decoder.resetState();
  return text;
}

}  // namespace karvex
