// The settings in the real per-user registry, through the wide-character API: texts are
// UTF-8 on our interface and UTF-16 in the registry, so a path with characters outside
// the ANSI code page is kept, and one inside it is stored with the same bytes that the
// ANSI API would have stored.
//
// The registry does not check a value's type against the kind of read; we do, with the
// rules that the file store shares (registry_value.h).

#include <windows.h>

#include "platform/registry.h"
#include "platform/registry_utf16.h"
#include "platform/registry_value.h"
#include "platform/system_message.h"

namespace karvex {

using registry::Bytes;

namespace {

std::wstring wide(std::string_view utf8) {
  const std::u16string units = utf8ToUtf16(utf8);
  return std::wstring(units.begin(), units.end());
}

}  // namespace

struct TRegistry::Impl {
  HKEY key = nullptr;
  std::string openError;

  // Type and data of a value; false when it is absent or cannot be read.
  bool query(const std::string& name, DWORD& type, Bytes& data) const {
    if (key == nullptr) return false;
    const std::wstring n = wide(name);
    DWORD size = 0;
    LONG rc = RegQueryValueExW(key, n.c_str(), nullptr, &type, nullptr, &size);
    // The value may grow between asking for its size and reading it.
    for (int attempt = 0; rc == ERROR_SUCCESS && attempt < 8; ++attempt) {
      data.assign(size == 0 ? 1 : size, 0);
      DWORD got = static_cast<DWORD>(data.size());
      rc = RegQueryValueExW(key, n.c_str(), nullptr, &type, data.data(), &got);
      if (rc == ERROR_SUCCESS) {
        data.resize(got);
        return true;
      }
      if (rc == ERROR_MORE_DATA) {
        size = got;
        rc = ERROR_SUCCESS;
      }
    }
    return false;
  }

  void set(const std::string& name, DWORD type, const Bytes& data) const {
    if (key == nullptr || RegSetValueExW(key, wide(name).c_str(), 0, type, data.data(),
                                         static_cast<DWORD>(data.size())) != ERROR_SUCCESS) {
      throw registry::setDataFailed(name);
    }
  }
};

TRegistry::TRegistry() : impl_(std::make_unique<Impl>()) {}
TRegistry::~TRegistry() {
  CloseKey();
}

bool TRegistry::OpenKey(const std::string& key, bool canCreate) {
  CloseKey();
  impl_->openError.clear();
  std::string_view path = key;
  // A leading backslash means from the root, which is where every path starts here.
  if (!path.empty() && path.front() == '\\') path.remove_prefix(1);
  const std::wstring w = wide(path);
  HKEY opened = nullptr;
  const LONG rc =
      canCreate ? RegCreateKeyExW(HKEY_CURRENT_USER, w.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                  KEY_READ | KEY_WRITE, nullptr, &opened, nullptr)
                : RegOpenKeyExW(HKEY_CURRENT_USER, w.c_str(), 0, KEY_READ | KEY_WRITE, &opened);
  if (rc != ERROR_SUCCESS) {
    impl_->openError = "Cannot " + std::string(canCreate ? "create" : "open") +
                       " the settings key HKEY_CURRENT_USER\\" + std::string(path) + ": " +
                       systemMessage(rc);
    return false;
  }
  impl_->key = opened;
  return true;
}

void TRegistry::CloseKey() {
  if (impl_->key != nullptr) RegCloseKey(impl_->key);
  impl_->key = nullptr;
}

std::int32_t TRegistry::ReadInteger(const std::string& name) {
  DWORD type = 0;
  Bytes data;
  if (!impl_->query(name, type, data)) throw registry::getDataFailed(name);
  return registry::integerFromData(name, type, data);
}

std::string TRegistry::ReadString(const std::string& name) {
  DWORD type = 0;
  Bytes data;
  if (!impl_->query(name, type, data)) return {};
  return registry::textFromData(name, type, data);
}

bool TRegistry::ValueExists(const std::string& name) {
  return impl_->key != nullptr && RegQueryValueExW(impl_->key, wide(name).c_str(), nullptr, nullptr,
                                                   nullptr, nullptr) == ERROR_SUCCESS;
}

void TRegistry::WriteInteger(const std::string& name, std::int32_t value) {
  impl_->set(name, REG_DWORD, registry::dwordData(value));
}

void TRegistry::WriteString(const std::string& name, const std::string& value) {
  impl_->set(name, REG_SZ, registry::textData(value));
}

void TRegistry::WriteStringList(const std::string& prefix, const std::vector<std::string>& texts,
                                ListTail tail) {
  // The registry takes each value on its own: the writes stay those of the list's steps.
  for (std::size_t i = 0; i < texts.size(); ++i) WriteString(prefix + std::to_string(i), texts[i]);
  if (tail == ListTail::Keep) return;
  for (std::size_t i = texts.size(); DeleteValue(prefix + std::to_string(i)); ++i) {
  }
}

bool TRegistry::DeleteValue(const std::string& name) {
  return impl_->key != nullptr && RegDeleteValueW(impl_->key, wide(name).c_str()) == ERROR_SUCCESS;
}

const std::string& TRegistry::OpenError() const {
  return impl_->openError;
}

}  // namespace karvex
