#pragma once
// A settings key of one test's own, and the program's key read and written through the
// settings store itself.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/exceptions.h"
#include "platform/registry.h"
#include "support/settings_root.h"
#include "ui/settings_key.h"

namespace karvex::test {

// The program's key, read and written through the store itself, wherever the test's
// SettingsRoot has put it.
class SettingsValues {
 public:
  void writeInteger(const std::string& name, std::int32_t value) {
    TRegistry registry;
    registry.OpenKey(kSettingsKey, true);
    registry.WriteInteger(name, value);
  }
  void writeString(const std::string& name, const std::string& value) {
    TRegistry registry;
    registry.OpenKey(kSettingsKey, true);
    registry.WriteString(name, value);
  }
  bool exists(const std::string& name) {
    TRegistry registry;
    registry.OpenKey(kSettingsKey, false);
    return registry.ValueExists(name);
  }
  // The value when it is present and an integer.
  std::optional<std::int32_t> integer(const std::string& name) {
    TRegistry registry;
    registry.OpenKey(kSettingsKey, false);
    if (!registry.ValueExists(name)) return std::nullopt;
    try {
      return registry.ReadInteger(name);
    } catch (const ERegistryException&) {
      return std::nullopt;
    }
  }
  // The value when it is present and a text.
  std::optional<std::string> text(const std::string& name) {
    TRegistry registry;
    registry.OpenKey(kSettingsKey, false);
    if (!registry.ValueExists(name)) return std::nullopt;
    try {
      return registry.ReadString(name);
    } catch (const ERegistryException&) {
      return std::nullopt;
    }
  }
};

// A settings key of the sandbox's own while it lives (SettingsRoot).
class SettingsSandbox : public SettingsValues {
 public:
  SettingsRoot& root() { return root_; }

 private:
  SettingsRoot root_;
};

}  // namespace karvex::test
