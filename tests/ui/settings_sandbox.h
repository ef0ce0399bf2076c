#pragma once
// A settings folder of one test's own, and the program's key read and written through the
// settings store itself.

#include <QByteArray>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/exceptions.h"
#include "platform/registry.h"

namespace karvex::test {

inline constexpr const char* kSettingsKey = "\\Software\\Quillbeck\\Karvex";

// The program's key, read and written through the store itself, in whatever folder
// XDG_CONFIG_HOME names at the moment of the call.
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

// XDG_CONFIG_HOME points at a fresh folder while the sandbox lives.
class SettingsSandbox : public SettingsValues {
 public:
  SettingsSandbox()
      : hadPrevious_(qEnvironmentVariableIsSet("XDG_CONFIG_HOME")),
        previous_(qgetenv("XDG_CONFIG_HOME")) {
    qputenv("XDG_CONFIG_HOME", dir_.path().toUtf8());
  }
  ~SettingsSandbox() {
    if (hadPrevious_)
      qputenv("XDG_CONFIG_HOME", previous_);
    else
      qunsetenv("XDG_CONFIG_HOME");
  }
  SettingsSandbox(const SettingsSandbox&) = delete;
  SettingsSandbox& operator=(const SettingsSandbox&) = delete;

  QString settingsFile() const { return dir_.path() + "/Quillbeck/Karvex.reg"; }
  bool hasSettingsFile() const { return QFileInfo::exists(settingsFile()); }

 private:
  QTemporaryDir dir_;
  bool hadPrevious_;
  QByteArray previous_;
};

}  // namespace karvex::test
