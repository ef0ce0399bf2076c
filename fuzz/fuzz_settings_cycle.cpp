// The settings store's read-and-write cycle on a hostile settings file: the file holds
// the input's bytes under the key's section, so every value the program reads may be of
// any type, size and text. Every read either gives a value or fails with the registry's
// own error; what was read is written back (the list in one write, as Setup's Ok does)
// and then reads back the same, and the file stays one the store can parse.

#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/exceptions.h"
#include "platform/registry.h"
#include "platform/registry_reg_file.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kKey = "\\Software\\Quillbeck\\Karvex";
constexpr std::string_view kSection = "HKEY_CURRENT_USER\\Software\\Quillbeck\\Karvex";

// The integers and the texts the program reads.
constexpr const char* kIntegers[] = {"LRHeight",   "LRWidth",    "left",      "top",
                                     "width",      "height",     "StatsLeft", "StatsTop",
                                     "StatsWidth", "StatsHeight"};
constexpr const char* kTexts[] = {"CodePage", "RotatedLogs"};

fs::path& folder() {
  static fs::path path = [] {
    std::string tmpl = (fs::temp_directory_path() / "karvex-fuzz-XXXXXX").string();
    if (::mkdtemp(tmpl.data()) == nullptr) std::abort();
    ::setenv("XDG_CONFIG_HOME", tmpl.c_str(), 1);
    return fs::path(tmpl);
  }();
  return path;
}

using Read = std::variant<std::monostate, std::int32_t, std::string>;  // nothing: it failed

Read readInteger(karvex::TRegistry& reg, const char* name) {
  try {
    return reg.ReadInteger(name);
  } catch (const karvex::ERegistryException&) {
    return {};
  }
}

Read readText(karvex::TRegistry& reg, const std::string& name) {
  try {
    return reg.ReadString(name);
  } catch (const karvex::ERegistryException&) {
    return {};
  }
}

std::vector<std::string> readList(karvex::TRegistry& reg) {
  std::vector<std::string> list;
  for (int i = 0; i < 64; ++i) {
    const Read r = readText(reg, "Log" + std::to_string(i));
    const auto* text = std::get_if<std::string>(&r);
    if (text == nullptr || text->empty()) break;
    list.push_back(*text);
  }
  return list;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fs::path file = folder() / "Quillbeck" / "Karvex.reg";
  fs::create_directories(file.parent_path());
  std::string text = "Windows Registry Editor Version 5.00\n\n[";
  text += kSection;
  text += "]\n";
  text.append(reinterpret_cast<const char*>(data), size);
  std::ofstream(file, std::ios::binary | std::ios::trunc) << text;

  karvex::TRegistry reg;
  if (!reg.OpenKey(kKey, false)) {
    // Refused as a whole: only a file that does not parse is.
    if (karvex::registry::parseRegFile(text, kSection).ok) std::abort();
    return 0;
  }
  std::vector<std::pair<const char*, Read>> integers;
  for (const char* name : kIntegers) integers.emplace_back(name, readInteger(reg, name));
  std::vector<std::pair<const char*, Read>> texts;
  for (const char* name : kTexts) texts.emplace_back(name, readText(reg, name));
  const std::vector<std::string> list = readList(reg);

  // Written back as the windows store them.
  for (const auto& [name, value] : integers)
    if (const auto* n = std::get_if<std::int32_t>(&value)) reg.WriteInteger(name, *n);
  for (const auto& [name, value] : texts)
    if (const auto* t = std::get_if<std::string>(&value)) reg.WriteString(name, *t);
  reg.WriteStringList("Log", list);

  karvex::TRegistry again;
  if (!again.OpenKey(kKey, false)) std::abort();
  for (const auto& [name, value] : integers)
    if (std::holds_alternative<std::int32_t>(value) && readInteger(again, name) != value)
      std::abort();
  for (const auto& [name, value] : texts)
    if (std::holds_alternative<std::string>(value) && readText(again, name) != value) std::abort();
  if (readList(again) != list) std::abort();
  return 0;
}
