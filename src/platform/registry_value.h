#pragma once
// A registry value as both settings backends hold it: a name, a type code and the raw
// data (texts as UTF-16LE with their terminating zero, as the registry stores them), and
// the rules that turn data into an integer or a text, shared so that both backends
// accept and refuse exactly the same values.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/exceptions.h"

namespace karvex::registry {

// Type codes of the registry (and of the export format's hex(N) data).
enum Type : std::uint32_t {
  kNone = 0,
  kSz = 1,
  kExpandSz = 2,
  kBinary = 3,
  kDword = 4,
  kMultiSz = 7,
  kQword = 11,
};

using Bytes = std::vector<std::uint8_t>;

struct Value {
  std::string name;  // UTF-8
  std::uint32_t type = kNone;
  Bytes data;
};

ERegistryException getDataFailed(std::string_view name);
ERegistryException invalidDataType(std::string_view name);
ERegistryException setDataFailed(std::string_view name);

// A DWORD of 4 bytes or fewer (zero-extended). Another type is refused before the size
// is looked at, so a text reads as the wrong type however long it is; a DWORD with more
// than 4 bytes cannot be read.
std::int32_t integerFromData(std::string_view name, std::uint32_t type, const Bytes& data);
// REG_SZ or REG_EXPAND_SZ, unexpanded, up to the first zero (the terminator may be
// missing); another type is refused.
std::string textFromData(std::string_view name, std::uint32_t type, const Bytes& data);

Bytes dwordData(std::int32_t value);
// UTF-16LE with the terminating zero.
Bytes textData(std::string_view utf8);
std::u16string utf16FromData(const Bytes& data);

// Value names compare as in the registry: without regard to (ASCII) case.
bool sameName(std::string_view a, std::string_view b);

}  // namespace karvex::registry
