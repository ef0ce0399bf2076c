#include "ui/code_page.h"

#include <memory>
#include <string>

#include "text/text_decoder.h"

#ifdef _WIN32
#include "platform/code_page.h"
#endif

namespace karvex {

namespace {

// The report's decoder, so that the windows read a code page exactly as the report does
// (on Windows through the system's conversions, elsewhere through Qt's).
std::unique_ptr<text::TextDecoder> makeDecoder(const QString& name) {
#ifdef _WIN32
  if (name.isEmpty()) return std::make_unique<text::TextDecoder>(std::to_string(ansiCodePage()));
#endif
  return std::make_unique<text::TextDecoder>(name.toStdString());
}

struct Current {
  QString name = defaultCodePage();
  std::unique_ptr<text::TextDecoder> decoder = makeDecoder(name);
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
  return makeDecoder(name)->isValid();
}

bool setCurrentCodePage(const QString& name) {
  std::unique_ptr<text::TextDecoder> decoder = makeDecoder(name);
  if (!decoder->isValid()) return false;
  current().name = name;
  current().decoder = std::move(decoder);
  return true;
}

QString decodeLogText(std::string_view bytes) {
  text::TextDecoder& decoder = *current().decoder;
  if (!decoder.isValid())
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
  return decoder.decode(bytes);
}

}  // namespace karvex
