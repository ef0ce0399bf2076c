// karvex-genlog: writes a synthetic session log for benchmarks and manual tests.
//   karvex-genlog [--lf] [--seed N] [--sessions N | --bytes N] OUTFILE
// --bytes takes a K, M or G suffix (powers of 1024). Without a size, 1000 sessions.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "log_generator.h"

namespace {

int usage() {
  std::cerr << "usage: karvex-genlog [--lf] [--seed N] [--sessions N | --bytes N[K|M|G]] OUTFILE\n";
  return 2;
}

std::optional<std::uint64_t> parseCount(std::string_view text, bool allowSuffix) {
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  std::size_t i = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    const auto digit = static_cast<std::uint64_t>(text[i] - '0');
    if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  if (i == 0) return std::nullopt;
  if (i == text.size()) return value;
  if (!allowSuffix || i + 1 != text.size()) return std::nullopt;
  int shift = 0;
  switch (text[i]) {
    case 'K':
    case 'k':
      shift = 10;
      break;
    case 'M':
    case 'm':
      shift = 20;
      break;
    case 'G':
    case 'g':
      shift = 30;
      break;
    default:
      return std::nullopt;
  }
  if (value > (UINT64_MAX >> shift)) return std::nullopt;
  return value << shift;
}

}  // namespace

int main(int argc, char** argv) {
  karvex::GeneratorOptions options;
  std::optional<std::uint64_t> sessions, bytes;
  std::string outFile;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const auto value = [&]() -> std::string_view { return i + 1 < argc ? argv[++i] : ""; };
    if (arg == "--lf") {
      options.crlf = false;
    } else if (arg == "--seed") {
      const auto v = parseCount(value(), false);
      if (!v) return usage();
      options.seed = *v;
    } else if (arg == "--sessions") {
      sessions = parseCount(value(), false);
      if (!sessions) return usage();
    } else if (arg == "--bytes") {
      bytes = parseCount(value(), true);
      if (!bytes) return usage();
    } else if (outFile.empty() && (arg.empty() || arg[0] != '-')) {
      outFile = arg;
    } else {
      return usage();  // an unknown option, or a second file name
    }
  }
  if (outFile.empty() || (sessions && bytes)) return usage();

  std::ofstream out(outFile, std::ios::binary | std::ios::trunc);
  if (!out) {
    std::cerr << "karvex-genlog: cannot write " << outFile << "\n";
    return 1;
  }
  if (bytes) {
    karvex::generateLog(out, *bytes, options);
  } else {
    const std::string text =
        karvex::generateSessions(static_cast<std::size_t>(sessions.value_or(1000)), options);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
  }
  out.close();
  if (!out) {
    std::cerr << "karvex-genlog: cannot write " << outFile << "\n";
    return 1;
  }
  return 0;
}
