#include "report/messages.h"

#include <cstdio>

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
  std::fputs("karvex-report: ", stderr);
  std::fwrite(message.data(), 1, message.size(), stderr);
  std::fputc('\n', stderr);
}

}  // namespace karvex::report
