#include "report/text_decoder.h"

#include <QByteArrayView>

namespace karvex::report {

TextDecoder::TextDecoder(const std::string& encoding) : decoder_(encoding.c_str()) {}

QString TextDecoder::decode(std::string_view text) {
  QString out = decoder_(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
  // Each text stands alone: nothing of one may carry over into the next.
  decoder_.resetState();
  return out;
}

}  // namespace karvex::report
