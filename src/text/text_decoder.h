#pragma once
// Decodes the log's single-byte text for output in UTF-8.

#include <QStringDecoder>
#include <array>
#include <string>
#include <string_view>

namespace karvex::text {

class TextDecoder {
 public:
  // encoding names a code page: on Windows one that codePageOfName knows (Qt there has no
  // tables of its own), elsewhere any name Qt knows.
  explicit TextDecoder(const std::string& encoding);
  // A decoder of the same code page, for use on another thread.
  TextDecoder(const TextDecoder& other);
  // Whether encoding names a code page a log can be read in: UTF-8 or one that gives one
  // character for every byte (UTF-16, UTF-32, multi-byte and stateful ones do not).
  static bool isLogEncoding(const std::string& encoding);
  bool isValid() const;
  QString decode(std::string_view text);
  std::string toUtf8(std::string_view text);
  // text in UTF-8 without a copy where it reads the same in UTF-8 (ASCII in most code
  // pages), else decoded into scratch; valid until scratch changes. The same as decode's
  // text in UTF-8.
  std::string_view utf8(std::string_view text, std::string& scratch);
  // Whether utf8 looks each byte up in a table instead of decoding the text.
  bool byTable() const { return byTable_; }

 private:
  void buildTable();

#ifdef _WIN32
  unsigned codePage_ = 0;
#else
  QStringDecoder decoder_;
  std::string name_;
#endif
  bool asciiAsIs_ = false;  // the code page reads bytes below 0x80 as ASCII
  // For a code page of one character for every byte, whatever comes before or after it:
  // each byte's character in UTF-8, its length first.
  bool byTable_ = false;
  std::array<std::array<char, 4>, 256> utf8Of_{};
};

}  // namespace karvex::text
