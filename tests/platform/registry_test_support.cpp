#include "registry_test_support.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#endif

namespace karvex::test {

std::vector<std::uint8_t> sz(const std::u16string& text) {
  std::vector<std::uint8_t> out;
  for (const char16_t u : text) {
    out.push_back(static_cast<std::uint8_t>(u & 0xFF));
    out.push_back(static_cast<std::uint8_t>(u >> 8));
  }
  out.push_back(0);
  out.push_back(0);
  return out;
}

std::vector<std::uint8_t> dword(std::uint32_t v) {
  return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
          static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
}

#ifdef _WIN32

namespace {
std::wstring wide(const std::string& ascii) {
  return std::wstring(ascii.begin(), ascii.end());
}
}  // namespace

ScratchKey::ScratchKey(const std::string& name)
    : name_(name), path_("\\Software\\KarvexTest\\" + name) {
  remove();
}

ScratchKey::~ScratchKey() {
  remove();
  // Fails while other tests still have keys there, and the last one removes it.
  RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\KarvexTest");
}

void ScratchKey::remove() {
  RegDeleteTreeW(HKEY_CURRENT_USER, wide("Software\\KarvexTest\\" + name_).c_str());
}

void ScratchKey::plant(const std::vector<Planted>& values) {
  remove();
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, wide(path_.substr(1)).c_str(), 0, nullptr, 0,
                            KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  for (const Planted& v : values) {
    EXPECT_EQ(RegSetValueExW(key, wide(v.name).c_str(), 0, v.type, v.data.data(),
                             static_cast<DWORD>(v.data.size())),
              ERROR_SUCCESS)
        << v.name;
  }
  RegCloseKey(key);
}

bool ScratchKey::exists() const {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, wide(path_.substr(1)).c_str(), 0, KEY_READ, &key) !=
      ERROR_SUCCESS) {
    return false;
  }
  RegCloseKey(key);
  return true;
}

#else

namespace fs = std::filesystem;

ScratchKey::ScratchKey(const std::string& name)
    : name_(name), path_("\\Software\\KarvexTest\\" + name) {
  std::string tmpl = (fs::temp_directory_path() / "karvex-registry-XXXXXX").string();
  if (::mkdtemp(tmpl.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
  configHome_ = tmpl;
  ::setenv("XDG_CONFIG_HOME", configHome_.c_str(), 1);
}

ScratchKey::~ScratchKey() {
  std::error_code ec;
  fs::remove_all(configHome_, ec);
  ::unsetenv("XDG_CONFIG_HOME");
}

void ScratchKey::remove() {
  std::error_code ec;
  fs::remove(fs::path(configHome_) / "KarvexTest" / (name_ + ".reg"), ec);
}

void ScratchKey::plant(const std::vector<Planted>& values) {
  const fs::path dir = fs::path(configHome_) / "KarvexTest";
  fs::create_directories(dir);
  std::ofstream out(dir / (name_ + ".reg"), std::ios::binary | std::ios::trunc);
  out << "Windows Registry Editor Version 5.00\r\n\r\n"
      << "[HKEY_CURRENT_USER\\Software\\KarvexTest\\" << name_ << "]\r\n";
  for (const Planted& v : values) {
    char buf[8];
    out << '"' << v.name << "\"=hex(";
    std::snprintf(buf, sizeof buf, "%x", static_cast<unsigned>(v.type));
    out << buf << "):";
    for (std::size_t i = 0; i < v.data.size(); ++i) {
      std::snprintf(buf, sizeof buf, "%s%02X", i == 0 ? "" : ",", unsigned{v.data[i]});
      out << buf;
    }
    out << "\r\n";
  }
  ASSERT_TRUE(out.good());
}

bool ScratchKey::exists() const {
  return fs::exists(fs::path(configHome_) / "KarvexTest" / (name_ + ".reg"));
}

#endif

}  // namespace karvex::test
