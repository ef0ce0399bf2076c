#include "report/text_decoder.h"

#include <QByteArrayView>
#include <QLatin1StringView>
#include <algorithm>

namespace karvex::report {

TextDecoder::TextDecoder(const std::string& encoding) : decoder_(encoding.c_str()) {
  if (!decoder_.isValid()) return;
  std::string ascii;
  for (int c = 1; c < 0x80; ++c) ascii += static_cast<char>(c);
  asciiAsIs_ =
      decode(ascii) == QLatin1StringView(ascii.data(), static_cast<qsizetype>(ascii.size()));
}

std::string TextDecoder::toUtf8(std::string_view text) {
  // Most log text is ASCII, which such a code page and UTF-8 write alike.
  if (asciiAsIs_ && std::all_of(text.begin(), text.end(),
                                [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
    return std::string(text);
  return decode(text).toStdString();
}

QString TextDecoder::decode(std::string_view text) {
  QString out = decoder_(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
  // Each text stands alone: nothing of one may carry over into the next.
  decoder_.resetState();
  return out;
}

}  // namespace karvex::report
