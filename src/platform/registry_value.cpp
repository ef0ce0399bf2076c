#include "platform/registry_value.h"

#include "platform/registry_utf16.h"

namespace karvex::registry {

namespace {

ERegistryException registryError(const char* text, std::string_view name) {
  std::string message = text;
  message += " '";
  message += name;
  message += '\'';
  return ERegistryException(message);
}

char lowerAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

ERegistryException getDataFailed(std::string_view name) {
  return registryError("Failed to get data for", name);
}
ERegistryException invalidDataType(std::string_view name) {
  return registryError("Invalid data type for", name);
}
ERegistryException setDataFailed(std::string_view name) {
  return registryError("Failed to set data for", name);
}

std::int32_t integerFromData(std::string_view name, std::uint32_t type, const Bytes& data) {
  if (type != kDword) throw invalidDataType(name);
  if (data.size() > 4) throw getDataFailed(name);
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < data.size(); ++i) v |= std::uint32_t{data[i]} << (8 * i);
  return static_cast<std::int32_t>(v);
}

std::u16string utf16FromData(const Bytes& data) {
  std::u16string units;
  units.reserve(data.size() / 2);
  for (std::size_t i = 0; i + 1 < data.size(); i += 2) {
    const auto u = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
    if (u == 0) break;
    units += u;
  }
  return units;
}

std::string textFromData(std::string_view name, std::uint32_t type, const Bytes& data) {
  if (type != kSz && type != kExpandSz) throw invalidDataType(name);
  return utf16ToUtf8(utf16FromData(data));
}

Bytes dwordData(std::int32_t value) {
  const auto v = static_cast<std::uint32_t>(value);
  return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
          static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
}

Bytes textData(std::string_view utf8) {
  const std::u16string units = utf8ToUtf16(utf8);
  Bytes data;
  data.reserve(2 * units.size() + 2);
  for (const char16_t u : units) {
    data.push_back(static_cast<std::uint8_t>(u & 0xFF));
    data.push_back(static_cast<std::uint8_t>(u >> 8));
  }
  data.push_back(0);
  data.push_back(0);
  return data;
}

bool sameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
  }
  return true;
}

}  // namespace karvex::registry
