#include "platform/system_message.h"

#include <windows.h>

#include "platform/registry_utf16.h"

namespace karvex {

std::string systemMessage(unsigned long code) {
  wchar_t* text = nullptr;
  const DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::u16string units;
  for (DWORD i = 0; i < n; ++i) units += static_cast<char16_t>(text[i]);
  if (text != nullptr) LocalFree(text);
  std::string message = utf16ToUtf8(units);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                              message.back() == ' ' || message.back() == '.')) {
    message.pop_back();
  }
  if (message.empty()) message = "error " + std::to_string(code);
  return message;
}

}  // namespace karvex
