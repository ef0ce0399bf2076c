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
TextDecoder::TextDecoder(const std::string& encoding) : decoder_(encoding.c_str()) {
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

std::string TextDecoder::toUtf8(std::string_view text) {
  // Most log text is ASCII, which such a code page and UTF-8 write alike.
  if (asciiAsIs_ && std::all_of(text.begin(), text.end(),
                                [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
    return std::string(text);
  return decode(text).toStdString();
}

QString TextDecoder::decode(std::string_view text) {
#ifdef _WIN32
  const std::u16string wide = decodeCodePage(codePage_, text);
  return QString::fromUtf16(wide.data(), static_cast<qsizetype>(wide.size()));
#else
  QString out = decoder_(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
  // Each text stands alone: nothing of one may carry over into the next.
  decoder_.resetState();
  return out;
#endif
}

}  // namespace karvex::report
