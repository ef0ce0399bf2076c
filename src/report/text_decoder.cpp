#include "report/text_decoder.h"

#include <QByteArrayView>
#include <QLatin1StringView>
#include <algorithm>

#ifdef _WIN32
#include "platform/code_page.h"
#endif

namespace karvex::report {

#ifdef _WIN32
TextDecoder::TextDecoder(const std::string& encoding) : codePage_(codePageOfName(encoding)) {
#else
// Stateless: each text stands alone, so a sequence cut at its end is a replacement
// character there (as on Windows) and nothing of it can join the next text.
TextDecoder::TextDecoder(const std::string& encoding)
    : decoder_(encoding.c_str(), QStringConverter::Flag::Stateless) {
#endif
  if (!isValid()) return;
  std::string ascii;
  for (int c = 1; c < 0x80; ++c) ascii += static_cast<char>(c);
  asciiAsIs_ =
      decode(ascii) == QLatin1StringView(ascii.data(), static_cast<qsizetype>(ascii.size()));
}

bool TextDecoder::isValid() const {
#ifdef _WIN32
  return isCodePageAvailable(codePage_);
#else
  return decoder_.isValid();
#endif
}

bool TextDecoder::isLogEncoding(const std::string& encoding) {
#ifdef _WIN32
  // UTF-8, or a code page of one byte for every character (not a multi-byte one).
  const unsigned codePage = codePageOfName(encoding);
  return isCodePageAvailable(codePage) && (codePage == 65001 || isSingleByteCodePage(codePage));
#else
  // Qt's own converters answer first: of them only UTF-8 and Latin-1 read a log ("Locale"
  // is whatever the system uses, and differs from machine to machine).
  if (const auto own = QStringConverter::encodingForName(encoding.c_str()))
    return *own == QStringConverter::Utf8 || *own == QStringConverter::Latin1;
  QStringDecoder decoder(encoding.c_str());
  if (!decoder.isValid()) return false;
  // One character for every byte, each byte alone as in a run of all of them: a
  // multi-byte code page waits for a second byte or joins two, UTF-16 and UTF-32 join
  // two or four, a stateful one waits after its shift bytes.
  std::string all(256, '\0');
  for (int b = 0; b < 256; ++b) all[static_cast<std::size_t>(b)] = static_cast<char>(b);
  const QString run = decoder(QByteArrayView(all.data(), static_cast<qsizetype>(all.size())));
  decoder.resetState();
  if (run.size() != 256) return false;
  for (int b = 0; b < 256; ++b) {
    const QString one = decoder(QByteArrayView(all.data() + b, 1));
    decoder.resetState();
    if (one.size() != 1 || one[0] != run[b]) return false;
  }
  return true;
#endif
}

std::string TextDecoder::toUtf8(std::string_view text) {
  std::string scratch;
  return std::string(utf8(text, scratch));
}

std::string_view TextDecoder::utf8(std::string_view text, std::string& scratch) {
  // Most log text is ASCII, which such a code page and UTF-8 write alike.
  if (asciiAsIs_ && std::all_of(text.begin(), text.end(),
                                [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
    return text;
  scratch = decode(text).toStdString();
  return scratch;
}

QString TextDecoder::decode(std::string_view text) {
#ifdef _WIN32
  const std::u16string wide = decodeCodePage(codePage_, text);
  return QString::fromUtf16(wide.data(), static_cast<qsizetype>(wide.size()));
#else
  return decoder_(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
#endif
}

}  // namespace karvex::report
