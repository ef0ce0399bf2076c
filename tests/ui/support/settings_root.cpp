#include "settings_root.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include "platform/exceptions.h"
#include "platform/registry.h"
#include "platform/settings_key.h"

#ifdef _WIN32
#include <windows.h>

#include <QCoreApplication>
#endif

namespace karvex::test {

void SettingsRoot::writeInteger(const std::string& name, std::int32_t value) {
  TRegistry registry;
  registry.OpenKey(kSettingsKey, true);
  registry.WriteInteger(name, value);
}

void SettingsRoot::writeString(const std::string& name, const std::string& value) {
  TRegistry registry;
  registry.OpenKey(kSettingsKey, true);
  registry.WriteString(name, value);
}

bool SettingsRoot::exists(const std::string& name) const {
  TRegistry registry;
  registry.OpenKey(kSettingsKey, false);
  return registry.ValueExists(name);
}

std::optional<std::int32_t> SettingsRoot::integer(const std::string& name) const {
  TRegistry registry;
  registry.OpenKey(kSettingsKey, false);
  if (!registry.ValueExists(name)) return std::nullopt;
  try {
    return registry.ReadInteger(name);
  } catch (const ERegistryException&) {
    return std::nullopt;
  }
}

std::optional<std::string> SettingsRoot::text(const std::string& name) const {
  TRegistry registry;
  registry.OpenKey(kSettingsKey, false);
  if (!registry.ValueExists(name)) return std::nullopt;
  try {
    return registry.ReadString(name);
  } catch (const ERegistryException&) {
    return std::nullopt;
  }
}

#ifdef _WIN32

namespace {

// The program's key below HKEY_CURRENT_USER, without the store's leading backslash.
const std::wstring& programKey() {
  static const std::wstring key = [] {
    const std::string path = std::string(kSettingsKey).substr(1);
    return std::wstring(path.begin(), path.end());  // ASCII
  }();
  return key;
}

HKEY openProgramKey() {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, programKey().c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
    return nullptr;
  return key;
}

// Visits the key's values in the registry's own order.
template <typename F>
void forEachValue(F&& f) {
  HKEY key = openProgramKey();
  if (key == nullptr) return;
  for (DWORD i = 0;; ++i) {
    wchar_t name[256];
    DWORD nameSize = 256, type = 0, dataSize = 0;
    if (RegEnumValueW(key, i, name, &nameSize, nullptr, &type, nullptr, &dataSize) != ERROR_SUCCESS)
      break;
    QByteArray data(static_cast<qsizetype>(dataSize), '\0');
    nameSize = 256;
    RegEnumValueW(key, i, name, &nameSize, nullptr, &type, reinterpret_cast<BYTE*>(data.data()),
                  &dataSize);
    f(QString::fromWCharArray(name, static_cast<qsizetype>(nameSize)), type, data);
  }
  RegCloseKey(key);
}

}  // namespace

SettingsRoot::SettingsRoot() {
  EXPECT_TRUE(dir_.isValid());
  // One root per test in this process; the process id keeps programs that run at once apart.
  static int serial = 0;
  rootPath_ = L"Software\\KarvexTest\\settings-" +
              std::to_wstring(QCoreApplication::applicationPid()) + L"-" +
              std::to_wstring(++serial);
  RegDeleteTreeW(HKEY_CURRENT_USER, rootPath_.c_str());
  HKEY root = nullptr;
  EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, rootPath_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &root, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(RegOverridePredefKey(HKEY_CURRENT_USER, root), ERROR_SUCCESS);
  root_ = root;
}

SettingsRoot::~SettingsRoot() {
  RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
  RegCloseKey(static_cast<HKEY>(root_));
  RegDeleteTreeW(HKEY_CURRENT_USER, rootPath_.c_str());
  // Fails while other tests still have roots there; the last one removes it.
  RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\KarvexTest");
}

bool SettingsRoot::keyExists() const {
  HKEY key = openProgramKey();
  if (key != nullptr) RegCloseKey(key);
  return key != nullptr;
}

void SettingsRoot::removeKey() {
  // With a subkey named, the subkey goes too.
  ASSERT_EQ(RegDeleteTreeW(HKEY_CURRENT_USER, programKey().c_str()), ERROR_SUCCESS);
}

QByteArray SettingsRoot::snapshot() const {
  QByteArray out;
  forEachValue([&](const QString& name, DWORD type, const QByteArray& data) {
    out += name.toUtf8() + '=' + QByteArray::number(static_cast<qulonglong>(type)) + ':' +
           data.toHex() + '\n';
  });
  return out;
}

QString SettingsRoot::settingsFile() const {
  return {};
}

#else

SettingsRoot::SettingsRoot()
    : hadPrevious_(qEnvironmentVariableIsSet("XDG_CONFIG_HOME")),
      previous_(qgetenv("XDG_CONFIG_HOME")) {
  EXPECT_TRUE(dir_.isValid());
  qputenv("XDG_CONFIG_HOME", dir_.path().toUtf8());
}

SettingsRoot::~SettingsRoot() {
  if (hadPrevious_)
    qputenv("XDG_CONFIG_HOME", previous_);
  else
    qunsetenv("XDG_CONFIG_HOME");
}

bool SettingsRoot::keyExists() const {
  return QFileInfo::exists(settingsFile());
}

void SettingsRoot::removeKey() {
  ASSERT_TRUE(QFile::remove(settingsFile()));
}

QStringList SettingsRoot::valueNames() const {
  QFile file(settingsFile());
  QStringList names;
  if (!file.open(QIODevice::ReadOnly)) return names;
  for (const QByteArray& line : file.readAll().split('\n'))
    if (line.startsWith('"')) names << QString::fromLatin1(line.mid(1, line.indexOf('"', 1) - 1));
  return names;
}

QByteArray SettingsRoot::snapshot() const {
  QFile file(settingsFile());
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString SettingsRoot::settingsFile() const {
  return dir_.filePath("Quillbeck/Karvex.reg");
}

#endif

}  // namespace karvex::test
