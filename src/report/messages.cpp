#include "report/messages.h"

#include <cstdio>
#include <string>

#include "platform/console_output.h"
#include "platform/format_controls.h"

#ifdef _WIN32
#include <io.h>
#define KARVEX_ISATTY _isatty
#else
#include <unistd.h>
#define KARVEX_ISATTY isatty
#endif

namespace karvex::report {

namespace {

void appendHex(std::string& out, const char* prefix, unsigned value, int digits) {
  static constexpr char Hex[] = "0123456789abcdef";
  out += prefix;
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) out += Hex[(value >> shift) & 0xF];
}

// The code point of the well-formed sequence of n bytes at i.
char32_t codePointAt(std::string_view text, std::size_t i, std::size_t n) {
  char32_t c = static_cast<unsigned char>(text[i]) & (n == 2 ? 0x1Fu : 0x0Fu);
  for (std::size_t k = 1; k < n; ++k)
    c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3Fu);
  return c;
}

// The length of a bidirectional control or zero-width character at i, or 0. They are all
// two or three bytes long in UTF-8.
std::size_t hiddenControlAt(std::string_view text, std::size_t i) {
  const auto lead = static_cast<unsigned char>(text[i]);
  const std::size_t n = lead >= 0xC2 && lead < 0xE0 ? 2 : lead >= 0xE0 && lead < 0xF0 ? 3 : 0;
  if (n == 0 || i + n > text.size()) return 0;
  for (std::size_t k = 1; k < n; ++k)
    if ((static_cast<unsigned char>(text[i + k]) & 0xC0u) != 0x80u) return 0;
  return isHiddenFormatControl(codePointAt(text, i, n)) ? n : 0;
}

}  // namespace

std::string escapeControls(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7F) {
      appendHex(out, "\\x", c, 2);
    } else if (c == 0xC2 && i + 1 < text.size() &&
               static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
      appendHex(out, "\\u", static_cast<unsigned char>(text[++i]), 4);
    } else if (const std::size_t n = hiddenControlAt(text, i); n > 0) {
      static constexpr char Upper[] = "0123456789ABCDEF";
      const char32_t cp = codePointAt(text, i, n);
      out += "<U+";
      for (int shift = 12; shift >= 0; shift -= 4) out += Upper[(cp >> shift) & 0xFu];
      out += '>';
      i += n - 1;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::string shown(std::string_view outside) {
  static const bool terminal = KARVEX_ISATTY(2) != 0;
  return terminal ? escapeControls(outside) : std::string(outside);
}

bool outputIsTerminal() {
  return KARVEX_ISATTY(1) != 0;
}

void printMessage(std::string_view message) {
  writeUtf8(stderr, "karvex-report: " + std::string(message) + "\n");
}

}  // namespace karvex::report
