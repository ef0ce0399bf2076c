#pragma once
// Per-user settings under one key, with the operations and failures of a registry.
// Windows: the real registry under HKEY_CURRENT_USER. Elsewhere: a text file in the
// registry export format, $XDG_CONFIG_HOME/<key path after "Software">.reg (see
// registry_file_store.cpp).
//
// Texts are UTF-8 on this interface.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace karvex {

class TRegistry {
 public:
  TRegistry();
  ~TRegistry();
  TRegistry(const TRegistry&) = delete;
  TRegistry& operator=(const TRegistry&) = delete;

  // key is a path such as "\\Software\\Quillbeck\\Karvex" under the current user's root.
  // Returns false when the key cannot be opened (or created); then reads behave as for
  // absent values, ValueExists answers false and writes throw.
  bool OpenKey(const std::string& key, bool canCreate);
  void CloseKey();

  // Throws ERegistryException "Failed to get data for '%s'" (absent, or larger than
  // 4 bytes) or "Invalid data type for '%s'" (not a DWORD).
  std::int32_t ReadInteger(const std::string& name);
  // REG_SZ or REG_EXPAND_SZ as stored; absent reads as "". Another type throws
  // "Invalid data type for '%s'".
  std::string ReadString(const std::string& name);
  bool ValueExists(const std::string& name);
  // Throw "Failed to set data for '%s'" when the key is not open or the write fails; as
  // ESettingsNotWritable, saying why, when the key's file is there but is not written
  // (damaged, read-only, not a file, or the system refused).
  void WriteInteger(const std::string& name, std::int32_t value);
  void WriteString(const std::string& name, const std::string& value);
  // True when a value was removed (false too when the removal could not be stored).
  bool DeleteValue(const std::string& name);
  // What a list's write does with the values past its end.
  enum class ListTail {
    Remove,  // prefix<n>, prefix<n+1>, ... removed up to the first one absent
    Keep,    // left as they are
  };
  // A list stored one text per value: prefix0, prefix1, ... are set to texts in order, and
  // the values past them removed or kept; the values stored and the failures are those of
  // WriteString and DeleteValue one after another. In the settings file it is one change,
  // so a reader or a crash sees the old list or the new one, never a mix, at a cost linear
  // in the list's length.
  void WriteStringList(const std::string& prefix, const std::vector<std::string>& texts,
                       ListTail tail = ListTail::Remove);

  // Why the last OpenKey failed, for the user ("" when it did not). The file store names
  // the settings file here when it cannot be parsed.
  const std::string& OpenError() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace karvex
