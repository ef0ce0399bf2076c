#include "ui/stored_integers.h"

#include "platform/registry.h"
#include "platform/settings_key.h"

namespace karvex {

void storeIntegers(bool canCreate,
                   std::initializer_list<std::pair<const char*, std::int32_t>> values) {
  TRegistry registry;
  registry.OpenKey(kSettingsKey, canCreate);
  for (const auto& [name, value] : values) registry.WriteInteger(name, value);
}

}  // namespace karvex
