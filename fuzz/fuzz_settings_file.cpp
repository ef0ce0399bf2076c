// The settings file's parser and writers on arbitrary text. Whatever parses must come
// back the same through the writer (parse, format, parse again: the same values), and a
// change made in place must change that one value and nothing else.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry_reg_file.h"
#include "platform/registry_value.h"

namespace {

namespace reg = karvex::registry;

constexpr std::string_view kKey = "HKEY_CURRENT_USER\\Software\\Quillbeck\\Karvex";

bool sameValues(const std::vector<reg::Value>& a, const std::vector<reg::Value>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].name != b[i].name || a[i].type != b[i].type || a[i].data != b[i].data) return false;
  }
  return true;
}

reg::RegFileParse parsed(std::string_view text) {
  reg::RegFileParse p = reg::parseRegFile(text, kKey);
  if (!p.ok) std::abort();
  return p;
}

// text with value set (or removed when value is nullptr) must read as expected.
void checkEdit(std::string_view text, const reg::RegFileParse& parse, const std::string& name,
               const reg::Value* value) {
  std::vector<reg::Value> expected = parse.values;
  bool found = false;
  for (auto it = expected.begin(); it != expected.end(); ++it) {
    if (!reg::sameName(it->name, name)) continue;
    found = true;
    if (value == nullptr) {
      expected.erase(it);
    } else {
      it->type = value->type;  // the stored spelling of the name stays
      it->data = value->data;
    }
    break;
  }
  if (!found && value != nullptr) expected.push_back(*value);
  const std::string edited = reg::editRegFile(text, parse, kKey, name, value);
  if (!sameValues(parsed(edited).values, expected)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const reg::RegFileParse parse = reg::parseRegFile(text, kKey);
  if (!parse.ok) {
    if (parse.errorLine < 1 || parse.error.empty() || !parse.values.empty()) std::abort();
    return 0;
  }
  for (const reg::Value& v : parse.values)
    if (parse.find(v.name) != &v) std::abort();

  if (!sameValues(parsed(reg::formatRegFile(kKey, parse.values)).values, parse.values))
    std::abort();

  // A new value with the input's bytes (long enough to wrap), one with a text, a change
  // to the last value, and the removal of the first.
  const reg::Value bytes{"Fuzz\"\\Bytes", reg::kBinary, reg::Bytes(data, data + size)};
  checkEdit(text, parse, bytes.name, &bytes);
  const reg::Value path{"Log0", reg::kSz, reg::textData("C:\\logs\\\"a\".log")};
  checkEdit(text, parse, path.name, &path);
  if (!parse.values.empty()) {
    const reg::Value number{parse.values.back().name, reg::kDword, reg::dwordData(-2)};
    checkEdit(text, parse, number.name, &number);
    checkEdit(text, parse, parse.values.front().name, nullptr);
  }
  checkEdit(text, parse, "NotThere", nullptr);
  return 0;
}
