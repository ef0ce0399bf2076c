#include "text/log_code_page.h"

#include <exception>

#include "platform/registry.h"
#include "platform/settings_key.h"
#include "text/text_decoder.h"

#ifdef _WIN32
#include "platform/code_page.h"
#endif

namespace karvex::text {

std::string storedCodePage() {
  try {
    TRegistry registry;
    if (!registry.OpenKey(kSettingsKey, false)) return {};
    std::string name = registry.ReadString(kCodePageValue);
    if (name.empty() || !TextDecoder(name).isValid() || !TextDecoder::isLogEncoding(name))
      return {};
    return name;
  } catch (const std::exception&) {
    // A value of another type, or settings that cannot be read: as if none were stored.
    return {};
  }
}

std::string systemCodePage() {
#ifdef _WIN32
  return std::to_string(ansiCodePage());
#else
  return "Windows-1251";
#endif
}

std::string logCodePage() {
  std::string stored = storedCodePage();
  return stored.empty() ? systemCodePage() : stored;
}

}  // namespace karvex::text
