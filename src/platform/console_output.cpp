#include "platform/console_output.h"

#ifdef _WIN32
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <vector>
#endif

namespace karvex {

#ifdef _WIN32

namespace {

// The handle behind a stream is fixed for the program's run, so each is asked once.
bool consoleHandle(int fd) {
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  DWORD mode = 0;
  return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

bool isConsole(std::FILE* stream) {
  static const bool output = consoleHandle(1);
  static const bool error = consoleHandle(2);
  const int fd = _fileno(stream);
  return fd == 1 ? output : fd == 2 ? error : consoleHandle(fd);
}

}  // namespace

bool writeConsoleUtf8(void* console, std::string_view text) {
  if (text.empty()) return true;
  // Invalid bytes become U+FFFD, as any reader of UTF-8 shows them.
  const int size = static_cast<int>(text.size());
  const int wide = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
  if (wide <= 0) return false;
  std::vector<wchar_t> buffer(static_cast<std::size_t>(wide));
  MultiByteToWideChar(CP_UTF8, 0, text.data(), size, buffer.data(), wide);
  // Older consoles refuse a single write much over 64 KiB.
  constexpr DWORD Chunk = 8192;
  for (std::size_t at = 0; at < buffer.size();) {
    auto count = static_cast<DWORD>(std::min<std::size_t>(Chunk, buffer.size() - at));
    // A surrogate pair stays in one write.
    if (count == Chunk && IS_HIGH_SURROGATE(buffer[at + count - 1])) --count;
    DWORD written = 0;
    if (WriteConsoleW(static_cast<HANDLE>(console), buffer.data() + at, count, &written, nullptr) ==
            0 ||
        written == 0)
      return false;
    at += written;
  }
  return true;
}

bool writeUtf8(std::FILE* stream, std::string_view text) {
  if (!isConsole(stream)) return std::fwrite(text.data(), 1, text.size(), stream) == text.size();
  // What the stream's buffer holds goes first.
  return std::fflush(stream) == 0 &&
         writeConsoleUtf8(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream))), text);
}

#else

bool writeUtf8(std::FILE* stream, std::string_view text) {
  return std::fwrite(text.data(), 1, text.size(), stream) == text.size();
}

#endif

}  // namespace karvex
