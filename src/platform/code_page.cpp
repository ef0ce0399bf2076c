#include "platform/code_page.h"

#include <array>
#include <charconv>

#ifdef _WIN32
#include <windows.h>
#endif

namespace karvex {

namespace {

std::string normalised(std::string_view name) {
  std::string out;
  for (char c : name) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    out += c == '_' ? '-' : c;
  }
  return out;
}

// A number after one of the prefixes, which must make up the rest of the name.
unsigned numberAfter(std::string_view name, std::string_view prefix) {
  if (!name.starts_with(prefix)) return 0;
  name.remove_prefix(prefix.size());
  unsigned n = 0;
  const auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), n);
  return ec == std::errc() && end == name.data() + name.size() ? n : 0;
}

struct NamedCodePage {
  std::string_view name;
  unsigned codePage;
};

constexpr std::array<NamedCodePage, 10> kNamed{{
    {"ibm866", 866},
    {"koi8-r", 20866},
    {"koi8-u", 21866},
    {"utf-8", 65001},
    {"utf8", 65001},
    {"us-ascii", 20127},
    {"latin1", 28591},
    {"macintosh", 10000},
    {"x-mac-cyrillic", 10007},
    {"mac-cyrillic", 10007},
}};

}  // namespace

unsigned codePageOfName(std::string_view name) {
  const std::string n = normalised(name);
  for (const NamedCodePage& c : kNamed)
    if (n == c.name) return c.codePage;
  // ISO 8859 part k is code page 28590 + k.
  if (const unsigned part = numberAfter(n, "iso-8859-"); part >= 1 && part <= 16)
    return 28590 + part;
  for (const std::string_view prefix : {"windows-", "cp", "ibm", ""})
    if (const unsigned cp = numberAfter(n, prefix); cp > 0 && cp < 65536) return cp;
  return 0;
}

#ifdef _WIN32

unsigned ansiCodePage() {
  return GetACP();
}

bool isCodePageAvailable(unsigned codePage) {
  return codePage != 0 && IsValidCodePage(codePage);
}

bool isSingleByteCodePage(unsigned codePage) {
  CPINFO info;
  return codePage != 0 && GetCPInfo(codePage, &info) && info.MaxCharSize == 1;
}

std::u16string decodeCodePage(unsigned codePage, std::string_view bytes) {
  if (bytes.empty()) return {};
  const int size = static_cast<int>(bytes.size());
  const int n = MultiByteToWideChar(codePage, 0, bytes.data(), size, nullptr, 0);
  if (n <= 0) return {};
  std::u16string out(static_cast<std::size_t>(n), u'\0');
  MultiByteToWideChar(codePage, 0, bytes.data(), size, reinterpret_cast<wchar_t*>(out.data()), n);
  return out;
}

#endif

}  // namespace karvex
