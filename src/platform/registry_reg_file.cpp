#include "platform/registry_reg_file.h"

#include <cstdio>
#include <optional>
#include <utility>

#include "platform/registry_utf16.h"

namespace karvex::registry {

namespace {

constexpr std::string_view kHeader = "Windows Registry Editor Version 5.00";
constexpr std::string_view kOldHeader = "REGEDIT4";
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16Bom = "\xFF\xFE";
constexpr std::size_t kWrapColumn = 76;

struct ParseError {
  std::string what;
};

// FNV-1a over the name with ASCII letters in lower case, as names compare.
std::uint64_t nameHash(std::string_view name) {
  std::uint64_t h = 14695981039346656037ull;
  for (char c : name) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  }
  return h;
}

bool isBlank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view trimRight(std::string_view s) {
  while (!s.empty() && (isBlank(s.back()) || s.back() == '\r')) s.remove_suffix(1);
  return s;
}
std::string_view trimLeft(std::string_view s) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  return s;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<std::uint32_t> parseHexNumber(std::string_view s, std::size_t maxDigits) {
  if (s.empty() || s.size() > maxDigits) return std::nullopt;
  std::uint32_t v = 0;
  for (const char c : s) {
    const int d = hexDigit(c);
    if (d < 0) return std::nullopt;
    v = (v << 4) | static_cast<std::uint32_t>(d);
  }
  return v;
}

// A quoted text at s[0] == '"'; s is advanced past the closing quote. Quoted texts are
// UTF-8: bytes that are not could only be read as something else than they are, and a
// rewrite would then store that something else.
std::string parseQuoted(std::string_view& s) {
  std::string out;
  std::size_t i = 1;
  for (;; ++i) {
    if (i >= s.size()) throw ParseError{"a text without its closing quote"};
    const char c = s[i];
    if (c == '"') break;
    if (c == '\\') {
      if (i + 1 >= s.size() || (s[i + 1] != '\\' && s[i + 1] != '"')) {
        throw ParseError{"a backslash that is not \\\\ or \\\""};
      }
      out += s[++i];
    } else {
      out += c;
    }
  }
  s.remove_prefix(i + 1);
  if (!isUtf8(out)) throw ParseError{"a text that is not UTF-8"};
  return out;
}

Bytes parseHexBytes(std::string_view s) {
  Bytes out;
  s = trimLeft(trimRight(s));
  if (s.empty()) return out;
  for (;;) {
    const std::size_t comma = s.find(',');
    const std::string_view token = trimLeft(trimRight(s.substr(0, comma)));
    const auto byte = parseHexNumber(token, 2);
    if (!byte) throw ParseError{"hex data that is not a list of bytes"};
    out.push_back(static_cast<std::uint8_t>(*byte));
    if (comma == std::string_view::npos) break;
    s.remove_prefix(comma + 1);
  }
  return out;
}

bool isUtf16File(std::string_view bytes) {
  return bytes.substr(0, kUtf16Bom.size()) == kUtf16Bom;
}

// The UTF-16LE text after the mark as UTF-8. Only text that comes back to the same bytes
// is taken, so that a write leaves every line it does not change as it was; otherwise
// nullopt, with the 1-based line of the first fault.
std::optional<std::string> utf16FileText(std::string_view bytes, int& badLine) {
  bytes.remove_prefix(kUtf16Bom.size());
  std::u16string units(bytes.size() / 2, u'\0');
  for (std::size_t i = 0; i < units.size(); ++i) {
    units[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                     static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
  }
  std::string text = utf16ToUtf8(units);
  const std::u16string back = utf8ToUtf16(text);
  if (bytes.size() % 2 == 0 && back == units) return text;
  std::size_t bad = 0;
  while (bad < units.size() && bad < back.size() && units[bad] == back[bad]) ++bad;
  badLine = 1;
  for (std::size_t i = 0; i < bad; ++i) badLine += units[i] == u'\n' ? 1 : 0;
  return std::nullopt;
}

std::string utf16FileBytes(std::string_view text) {
  std::string out(kUtf16Bom);
  const std::u16string units = utf8ToUtf16(text);
  out.reserve(out.size() + 2 * units.size());
  for (const char16_t u : units) {
    out += static_cast<char>(u & 0xFF);
    out += static_cast<char>(u >> 8);
  }
  return out;
}

bool isTextType(std::uint32_t type) {
  return type == kSz || type == kExpandSz || type == kMultiSz;
}

// A narrow text's bytes (as the older format's hex data hold them) as the registry's
// UTF-16LE data; the zeros between and after texts stay zeros.
Bytes wideData(const Bytes& narrow) {
  const std::string text(narrow.begin(), narrow.end());
  if (!isUtf8(text)) throw ParseError{"a text that is not UTF-8"};
  Bytes out;
  for (const char16_t u : utf8ToUtf16(text)) {
    out.push_back(static_cast<std::uint8_t>(u & 0xFF));
    out.push_back(static_cast<std::uint8_t>(u >> 8));
  }
  return out;
}

// Every unit, zeros included (a multi-string's separators, the terminator).
Bytes narrowData(const Bytes& wide) {
  std::u16string units;
  for (std::size_t i = 0; i + 1 < wide.size(); i += 2)
    units += static_cast<char16_t>(wide[i] | (wide[i + 1] << 8));
  const std::string text = utf16ToUtf8(units);
  return {text.begin(), text.end()};
}

class Parser {
 public:
  Parser(std::string_view text, std::string_view keyName) : text_(text), keyName_(keyName) {
    if (text_.substr(0, kUtf8Bom.size()) == kUtf8Bom) pos_ = kUtf8Bom.size();
  }

  RegFileParse run() {
    RegFileParse result;
    result.afterLastValue = std::string_view::npos;
    const std::size_t firstEnd = text_.find('\n');
    if (firstEnd != std::string_view::npos && firstEnd > 0 && text_[firstEnd - 1] == '\r')
      result.lineEnd = "\r\n";
    try {
      parseAll(result);
      result.ok = true;
    } catch (const ParseError& e) {
      result = RegFileParse{};
      result.errorLine = lineNo_;
      result.error = e.what;
    }
    return result;
  }

  static RegFileParse refused(int line, std::string what) {
    RegFileParse result;
    result.errorLine = line;
    result.error = std::move(what);
    return result;
  }

 private:
  bool nextLine(std::string_view& line) {
    if (pos_ >= text_.size()) return false;
    const std::size_t end = text_.find('\n', pos_);
    const std::size_t stop = end == std::string_view::npos ? text_.size() : end;
    line = trimRight(text_.substr(pos_, stop - pos_));
    lineStart_ = pos_;
    pos_ = stop == text_.size() ? stop : stop + 1;
    ++lineNo_;
    return true;
  }

  void parseAll(RegFileParse& result) {
    std::string_view line;
    bool sawHeader = false;
    bool inSection = false;  // of any key
    bool inKey = false;      // of ours
    while (nextLine(line)) {
      const std::string_view body = trimLeft(line);
      if (body.empty()) continue;
      if (!sawHeader) {
        if (body == kOldHeader) {
          regedit4_ = true;
          result.regedit4 = true;
        } else if (body != kHeader) {
          throw ParseError{"the first line is not \"" + std::string(kHeader) + "\" or \"" +
                           std::string(kOldHeader) + "\""};
        }
        sawHeader = true;
        continue;
      }
      if (body.front() == ';') continue;
      if (body.front() == '[') {
        if (body.back() != ']') throw ParseError{"a key name without its closing bracket"};
        const std::string_view name = body.substr(1, body.size() - 2);
        if (!name.empty() && name.front() == '-')
          throw ParseError{"an instruction to remove a key"};
        inSection = true;
        inKey = sameName(name, keyName_);
        if (inKey && result.lines.empty()) result.afterLastValue = pos_;
        continue;
      }
      if (body.front() != '"' && body.front() != '@') throw ParseError{"text that is not a value"};
      if (!inSection) throw ParseError{"a value before the key's name"};
      const std::size_t begin = lineStart_;
      Value v = parseValue(body);
      // Another key's value (a subkey's, or a parent's in its export) is not ours to read.
      if (inKey) store(result, std::move(v), begin, pos_);
    }
    // Nothing at all (or only blank lines) is an empty key, as a new file would be.
    if (!sawHeader) result.header = false;
  }

  Value parseValue(std::string_view s) {
    Value v;
    if (s.front() == '@') {
      s.remove_prefix(1);
    } else {
      v.name = parseQuoted(s);
    }
    if (s.empty() || s.front() != '=') throw ParseError{"a value name without '='"};
    s.remove_prefix(1);
    if (!s.empty() && s.front() == '"') {
      const std::string text = parseQuoted(s);
      if (!trimLeft(s).empty()) throw ParseError{"text after a quoted value"};
      v.type = kSz;
      v.data = textData(text);
    } else if (s.substr(0, 6) == "dword:") {
      const auto n = parseHexNumber(s.substr(6), 8);
      if (!n) throw ParseError{"a dword that is not 1 to 8 hex digits"};
      v.type = kDword;
      v.data = dwordData(static_cast<std::int32_t>(*n));
    } else if (s.substr(0, 3) == "hex") {
      s.remove_prefix(3);
      v.type = kBinary;
      if (!s.empty() && s.front() == '(') {
        const std::size_t close = s.find(')');
        const auto type = close == std::string_view::npos
                              ? std::nullopt
                              : parseHexNumber(s.substr(1, close - 1), 8);
        if (!type) throw ParseError{"a hex(type) without a hex type number"};
        v.type = *type;
        s.remove_prefix(close + 1);
      }
      if (s.empty() || s.front() != ':') throw ParseError{"hex data without ':'"};
      s.remove_prefix(1);
      v.data = parseHexBytes(joinContinuations(s));
      if (regedit4_ && isTextType(v.type)) v.data = wideData(v.data);
    } else if (s == "-") {
      throw ParseError{"an instruction to remove a value"};
    } else {
      throw ParseError{"data that is not a text, dword or hex"};
    }
    return v;
  }

  // Long hex data goes on over lines that end in a backslash.
  std::string joinContinuations(std::string_view first) {
    std::string joined(first);
    while (!joined.empty() && joined.back() == '\\') {
      joined.pop_back();
      std::string_view more;
      if (!nextLine(more)) throw ParseError{"hex data that goes on past the end of the file"};
      joined += trimLeft(more);
    }
    return joined;
  }

  static void store(RegFileParse& result, Value v, std::size_t begin, std::size_t end) {
    result.lines.push_back({begin, end, result.put(std::move(v))});
    result.afterLastValue = end;
  }

  std::string_view text_;
  std::string_view keyName_;
  std::size_t pos_ = 0;
  std::size_t lineStart_ = 0;
  int lineNo_ = 0;
  bool regedit4_ = false;
};

std::string quoted(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  out += '"';
  return out;
}

// The text of a REG_SZ when it can be written in quotes and read back to the same data:
// one terminating zero, no other zero, no line break, nothing lost by UTF-8.
std::optional<std::string> quotableText(const Value& v) {
  if (v.type != kSz || v.data.size() < 2 || v.data.size() % 2 != 0) return std::nullopt;
  if (v.data[v.data.size() - 1] != 0 || v.data[v.data.size() - 2] != 0) return std::nullopt;
  const std::u16string units = utf16FromData(v.data);
  if (2 * units.size() + 2 != v.data.size()) return std::nullopt;
  std::string text = utf16ToUtf8(units);
  if (text.find_first_of("\r\n") != std::string::npos) return std::nullopt;
  if (textData(text) != v.data) return std::nullopt;
  return text;
}

std::string hexData(const Value& v, std::string_view lineEnd, bool narrow) {
  if (narrow && isTextType(v.type)) {
    Value bytes = v;
    bytes.data = narrowData(v.data);
    return hexData(bytes, lineEnd, false);
  }
  char buf[16];
  std::string out;
  if (v.type == kBinary) {
    out = "hex:";
  } else {
    std::snprintf(buf, sizeof buf, "hex(%x):", static_cast<unsigned>(v.type));
    out = buf;
  }
  std::size_t lineStart = 0;
  for (std::size_t i = 0; i < v.data.size(); ++i) {
    std::snprintf(buf, sizeof buf, "%02x", static_cast<unsigned>(v.data[i]));
    out += buf;
    if (i + 1 < v.data.size()) {
      out += ',';
      if (out.size() - lineStart >= kWrapColumn) {
        out += '\\';
        out += lineEnd;
        out += "  ";
        lineStart = out.size() - 2;
      }
    }
  }
  return out;
}

// One value as its lines, the last line end included; narrow for the older format.
std::string valueLines(const Value& v, std::string_view lineEnd, bool narrow) {
  std::string line = v.name.empty() ? std::string("@") : quoted(v.name);
  line += '=';
  if (v.type == kDword && v.data.size() == 4) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "dword:%08x",
                  static_cast<unsigned>(integerFromData(v.name, v.type, v.data)));
    line += buf;
  } else if (const auto text = quotableText(v)) {
    line += quoted(*text);
  } else {
    line += hexData(v, lineEnd, narrow);
  }
  line += lineEnd;
  return line;
}

}  // namespace

std::size_t RegFileParse::slotOf(std::string_view name, std::uint64_t hash) const {
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    const std::uint32_t at = slots_[i];
    if (at == 0 || (hashes_[at - 1] == hash && sameName(values[at - 1].name, name))) return i;
  }
}

void RegFileParse::grow() {
  slots_.assign(slots_.empty() ? 16 : 2 * slots_.size(), 0);
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t v = 0; v < hashes_.size(); ++v) {
    std::size_t i = hashes_[v] & mask;
    while (slots_[i] != 0) i = (i + 1) & mask;
    slots_[i] = static_cast<std::uint32_t>(v + 1);
  }
}

std::size_t RegFileParse::indexOf(std::string_view name) const {
  if (slots_.empty()) return std::string_view::npos;
  const std::uint32_t at = slots_[slotOf(name, nameHash(name))];
  return at == 0 ? std::string_view::npos : at - 1;
}

const Value* RegFileParse::find(std::string_view name) const {
  const std::size_t at = indexOf(name);
  return at == std::string_view::npos ? nullptr : &values[at];
}

std::size_t RegFileParse::put(Value v) {
  // At most half full, so that a probe ends soon.
  if (2 * (values.size() + 1) > slots_.size()) grow();
  const std::uint64_t hash = nameHash(v.name);
  const std::size_t slot = slotOf(v.name, hash);
  if (slots_[slot] != 0) {
    values[slots_[slot] - 1] = std::move(v);
    return slots_[slot] - 1;
  }
  values.push_back(std::move(v));
  hashes_.push_back(hash);
  slots_[slot] = static_cast<std::uint32_t>(values.size());
  return values.size() - 1;
}

RegFileParse parseRegFile(std::string_view text, std::string_view keyName) {
  if (!isUtf16File(text)) return Parser(text, keyName).run();
  int badLine = 0;
  const auto utf8 = utf16FileText(text, badLine);
  if (!utf8) return Parser::refused(badLine, "UTF-16 text that is not well-formed");
  RegFileParse result = Parser(*utf8, keyName).run();
  result.utf16 = true;
  return result;
}

std::string formatRegFile(std::string_view keyName, const std::vector<Value>& values) {
  std::string out(kHeader);
  out += "\n\n[";
  out += keyName;
  out += "]\n";
  for (const Value& v : values) out += valueLines(v, "\n", false);
  out += '\n';
  return out;
}

std::string editRegFile(std::string_view text, const RegFileParse& parse, std::string_view keyName,
                        std::string_view name, const Value* value) {
  const ValueChange change{std::string(name),
                           value == nullptr ? std::nullopt : std::optional<Value>(*value)};
  return editRegFile(text, parse, keyName, std::span<const ValueChange>(&change, 1));
}

std::string editRegFile(std::string_view text, const RegFileParse& parse, std::string_view keyName,
                        std::span<const ValueChange> changes) {
  if (parse.utf16) {
    int badLine = 0;
    const auto utf8 = utf16FileText(text, badLine);
    RegFileParse asUtf8 = parse;
    asUtf8.utf16 = false;
    return utf16FileBytes(editRegFile(utf8.value_or(std::string()), asUtf8, keyName, changes));
  }
  // What becomes of each value there is (its index into parse.values), and the new ones in
  // the order they were first set; a later change of a name replaces an earlier one.
  struct Fate {
    bool changed = false;
    const Value* value = nullptr;  // null: removed
  };
  std::vector<Fate> fates(parse.values.size());
  std::vector<Value> added;
  RegFileParse addedNames;  // finds a new name among the added ones
  std::vector<bool> addedKept;
  for (const ValueChange& change : changes) {
    const std::size_t found = parse.indexOf(change.name);
    if (found != std::string_view::npos) {
      fates[found] = {true, change.value ? &*change.value : nullptr};
      continue;
    }
    const std::size_t at = addedNames.indexOf(change.name);
    if (at == std::string_view::npos) {
      if (!change.value) continue;
      addedNames.put(Value{change.name, kNone, {}});
      added.push_back(*change.value);
      addedKept.push_back(true);
    } else {
      if (change.value) added[at] = *change.value;
      addedKept[at] = change.value.has_value();
    }
  }
  std::vector<Value> appended;
  for (std::size_t i = 0; i < added.size(); ++i)
    if (addedKept[i]) appended.push_back(std::move(added[i]));

  if (!parse.header) {
    if (appended.empty()) return std::string(text);
    // An empty file: what a new one would hold, behind a mark it may have.
    const std::string mark(text.substr(0, text.substr(0, kUtf8Bom.size()) == kUtf8Bom ? 3 : 0));
    return mark + formatRegFile(keyName, appended);
  }

  const std::string_view eol = parse.lineEnd;
  // A name written more than once has its last line range rewritten, the others kept.
  std::vector<std::size_t> lastRange(parse.values.size(), std::string_view::npos);
  for (std::size_t r = 0; r < parse.lines.size(); ++r) lastRange[parse.lines[r].value] = r;
  std::string out;
  out.reserve(text.size() + 64 * appended.size());
  std::size_t at = 0;
  for (std::size_t r = 0; r < parse.lines.size(); ++r) {
    const RegFileParse::Lines& lines = parse.lines[r];
    const Fate& fate = fates[lines.value];
    if (!fate.changed || (fate.value != nullptr && lastRange[lines.value] != r)) continue;
    out.append(text.substr(at, lines.begin - at));
    at = lines.end;
    if (fate.value == nullptr) continue;
    // The stored name keeps its spelling, as in the registry.
    Value changed = *fate.value;
    changed.name = parse.values[lines.value].name;
    out += valueLines(changed, eol, parse.regedit4);
  }
  if (appended.empty()) {
    out.append(text.substr(at));
    return out;
  }

  std::size_t insertAt = parse.afterLastValue;
  std::string insert;
  if (insertAt == std::string_view::npos) {
    // A file with its header alone: the key's section comes first.
    insertAt = text.size();
    if (!text.empty() && text.back() != '\n') insert += eol;
    insert += eol;
    insert += '[';
    insert += keyName;
    insert += ']';
    insert += eol;
  } else if (insertAt > 0 && text[insertAt - 1] != '\n') {
    insert += eol;  // the last line had no line end
  }
  for (const Value& v : appended) insert += valueLines(v, eol, parse.regedit4);
  out.append(text.substr(at, insertAt - at));
  out += insert;
  out.append(text.substr(insertAt));
  return out;
}

}  // namespace karvex::registry
