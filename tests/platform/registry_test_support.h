#pragma once
// A settings key of its own for each test, and a way to plant values of any type and
// size in it behind the store's back: in the real registry through the Win32 API, in the
// file store by writing the export text by hand.

#include <cstdint>
#include <string>
#include <vector>

namespace karvex::test {

struct Planted {
  std::string name;
  std::uint32_t type;
  std::vector<std::uint8_t> data;
};

// UTF-16LE with the terminating zero, as a text value is stored.
std::vector<std::uint8_t> sz(const std::u16string& text);
std::vector<std::uint8_t> dword(std::uint32_t v);

class ScratchKey {
 public:
  // Key "\Software\KarvexTest\<name>"; natively also a fresh $XDG_CONFIG_HOME.
  explicit ScratchKey(const std::string& name);
  ~ScratchKey();
  ScratchKey(const ScratchKey&) = delete;
  ScratchKey& operator=(const ScratchKey&) = delete;

  const std::string& path() const { return path_; }
  // Creates the key holding exactly these values.
  void plant(const std::vector<Planted>& values);
  bool exists() const;
  void remove();

 private:
  std::string name_;
  std::string path_;
#ifndef _WIN32
  std::string configHome_;
#endif
};

}  // namespace karvex::test
