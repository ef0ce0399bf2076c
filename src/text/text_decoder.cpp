#include "text/text_decoder.h"

#include <QByteArrayView>
#include <QLatin1StringView>
#include <algorithm>

#ifdef _WIN32
#include "platform/code_page.h"
#endif

namespace karvex::text {

#ifdef _WIN32
TextDecoder::TextDecoder(const std::string& encoding) : codePage_(codePageOfName(encoding)) {
#else
// Stateless: each text stands alone, so a sequence cut at its end is a replacement
// character there (as on Windows) and nothing of it can join the next text.
TextDecoder::TextDecoder(const std::string& encoding)
    : decoder_(encoding.c_str(), QStringConverter::Flag::Stateless), name_(encoding) {
#endif
  if (!isValid()) return;
  std::string ascii;
  for (int c = 1; c < 0x80; ++c) ascii += static_cast<char>(c);
  asciiAsIs_ =
      decode(ascii) == QLatin1StringView(ascii.data(), static_cast<qsizetype>(ascii.size()));
  buildTable();
}

TextDecoder::TextDecoder(const TextDecoder& other)
#ifdef _WIN32
    : codePage_(other.codePage_),
#else
    : decoder_(other.name_.c_str(), QStringConverter::Flag::Stateless),
      name_(other.name_),
#endif
      asciiAsIs_(other.asciiAsIs_),
      byTable_(other.byTable_),
      utf8Of_(other.utf8Of_) {
}

// A text of a single-byte code page decodes a byte at a time, far cheaper through a table
// than through the decoder and a QString for each text. The table is made of the
// decoder's own answers, and only for a code page that gives one character for every
// byte alone and the same two for every pair of bytes (a multi-byte code page joins a
// lead byte with the next). UTF-8 decodes its sequences, not bytes.
void TextDecoder::buildTable() {
#ifdef _WIN32
  if (codePage_ == 65001) return;
#else
  if (QStringConverter::encodingForName(name_.c_str()) == QStringConverter::Utf8) return;
#endif
  for (std::size_t b = 0; b < 256; ++b) {
    const char byte = static_cast<char>(b);
    const QString one = decode(std::string_view(&byte, 1));
    if (one.size() != 1 || one[0].isSurrogate()) return;
    const QByteArray utf8 = one.toUtf8();
    auto& entry = utf8Of_[b];
    entry[0] = static_cast<char>(utf8.size());
    std::copy(utf8.begin(), utf8.end(), entry.begin() + 1);
  }
  std::string pairs;
  pairs.reserve(std::size_t{2} * 256 * 256);
  for (int a = 0; a < 256; ++a)
    for (int b = 0; b < 256; ++b) {
      pairs += static_cast<char>(a);
      pairs += static_cast<char>(b);
    }
  byTable_ = true;
  std::string scratch;
  const std::string_view table = utf8(pairs, scratch);
  byTable_ =
      decode(pairs).toUtf8() == QByteArrayView(table.data(), static_cast<qsizetype>(table.size()));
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
  if (byTable_) {
    scratch.clear();
    for (const char c : text) {
      const auto& entry = utf8Of_[static_cast<unsigned char>(c)];
      scratch.append(entry.data() + 1, static_cast<std::size_t>(entry[0]));
    }
    return scratch;
  }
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

}  // namespace karvex::text
