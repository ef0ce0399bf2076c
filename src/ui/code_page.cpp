#include "ui/code_page.h"

#include <memory>
#include <string>

#include "text/log_code_page.h"
#include "text/text_decoder.h"

namespace karvex {

namespace {

// The report's decoder, so that the windows read a code page exactly as the report does
// (on Windows through the system's conversions, elsewhere through Qt's).
std::unique_ptr<text::TextDecoder> makeDecoder(const QString& name) {
  return std::make_unique<text::TextDecoder>(name.isEmpty() ? text::systemCodePage()
                                                            : name.toStdString());
}

struct Current {
  QString name;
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

const text::TextDecoder& currentDecoder() {
  return *current().decoder;
}

QString decodeLogText(std::string_view bytes) {
  text::TextDecoder& decoder = *current().decoder;
  if (!decoder.isValid())
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
  return decoder.decode(bytes);
}

}  // namespace karvex
