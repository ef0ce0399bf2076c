#pragma once
// Where the program's settings key lies while one test runs, so that no test sees another's
// values, and the key's values read and written through the settings store itself. Natively
// the key is a file: XDG_CONFIG_HOME names a fresh folder. On Windows it is the real
// registry: HKEY_CURRENT_USER of the test's process is a fresh key of its own
// (RegOverridePredefKey), under which the program's key is created as under the user's.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdint>
#include <optional>
#include <string>

namespace karvex::test {

class SettingsRoot {
 public:
  SettingsRoot();
  ~SettingsRoot();
  SettingsRoot(const SettingsRoot&) = delete;
  SettingsRoot& operator=(const SettingsRoot&) = delete;

  // A fresh folder of the test's own, for its logs too.
  const QTemporaryDir& folder() const { return dir_; }

  // The program's values, through the store (TRegistry); a write creates the key.
  void writeInteger(const std::string& name, std::int32_t value);
  void writeString(const std::string& name, const std::string& value);
  bool exists(const std::string& name) const;
  // The value when it is present and an integer.
  std::optional<std::int32_t> integer(const std::string& name) const;
  // The value when it is present and a text.
  std::optional<std::string> text(const std::string& name) const;

  // Whether the program's key exists, as the program would find it.
  bool keyExists() const;
  // Removes the program's key with its values, as a user may while the program runs.
  void removeKey();
#ifndef _WIN32
  // The names of the key's values in the order they were first written. The registry
  // lists them in an order of its own (Wine's by name).
  QStringList valueNames() const;
#endif
  // Everything stored in the key, to compare before and after.
  QByteArray snapshot() const;
  // The settings file natively; empty on Windows, which has none.
  QString settingsFile() const;

 private:
  QTemporaryDir dir_;
  bool hadPrevious_ = false;
  QByteArray previous_;
#ifdef _WIN32
  void* root_ = nullptr;
  std::wstring rootPath_;
#endif
};

}  // namespace karvex::test
