#pragma once
// The registry export text format, which holds the settings where there is no registry:
//
//   Windows Registry Editor Version 5.00
//
//   [HKEY_CURRENT_USER\Software\Quillbeck\Karvex]
//   ; a comment
//   "LRHeight"=dword:00000149
//   "Log0"="C:\\logs\\a \"b\".log"
//   "Other"=hex(2):25,00,54,00,00,00
//
// The file is read as the registry tools write it: UTF-16LE with its byte-order mark (what
// an export writes), UTF-8 with or without a mark (what we write, and an editor), under
// the header above or the older "REGEDIT4"; an empty file is an empty key. Quoted texts
// are in the file's encoding (UTF-8 for a file that is not UTF-16); hex(N) data are the
// raw bytes of a value of type N, texts in them UTF-16LE, except under "REGEDIT4", whose
// texts are narrow (taken as UTF-8 here). A file may hold other keys, as an export of a
// parent key does: their lines are read for their form and otherwise left alone.
//
// A user may edit the file by hand, so a change rewrites only the lines of the value it
// changes: comments, blank lines, the order and the spelling of everything else stay.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry_value.h"

namespace karvex::registry {

struct RegFileParse {
  bool ok = false;
  std::vector<Value> values;  // in file order; a repeated name keeps its last data
  int errorLine = 0;          // 1-based, when !ok
  std::string error;          // what is wrong on that line

  // Where each value is written: the bytes of its lines, line ends included, in file
  // order. A name given more than once has a line range for each time.
  struct Lines {
    std::size_t begin = 0, end = 0;
    std::size_t value = 0;  // index into values
  };
  std::vector<Lines> lines;
  std::size_t afterLastValue = 0;  // where a new value goes; with no section, npos
  std::string lineEnd = "\n";      // the file's own ("\r\n" when its first line has it)
  bool utf16 = false;              // UTF-16LE with a byte-order mark; lines above are of
                                   // the file as UTF-8, and it is written back as it was
  bool regedit4 = false;           // the older header: narrow texts in hex data
  bool header = true;              // false for an empty file

  // The value of that name (compared as the registry compares names), or nullptr.
  const Value* find(std::string_view name) const;
  // Its index into values, or npos.
  std::size_t indexOf(std::string_view name) const;
  // Adds v, or gives its data to the value of the same name; returns its index.
  std::size_t put(Value v);

 private:
  // Open addressing over the values, by a hash of the name without regard to case:
  // a flat table finds a name among a hundred thousand without a chain of nodes.
  std::vector<std::uint64_t> hashes_;  // one per value
  std::vector<std::uint32_t> slots_;   // index + 1 into values, 0 for a free slot
  std::size_t slotOf(std::string_view name, std::uint64_t hash) const;
  void grow();
};

// keyName is the full key as the section names it ("HKEY_CURRENT_USER\\Software\\...").
// text is the file's bytes. A file with the header and no section of the key is an empty
// key; an import instruction (removing a key or value), a quoted text that is not UTF-8,
// UTF-16 that does not convert to UTF-8 and back to the same bytes, or anything
// unreadable is an error.
RegFileParse parseRegFile(std::string_view text, std::string_view keyName);

std::string formatRegFile(std::string_view keyName, const std::vector<Value>& values);

// The text with one value set (value != nullptr) or removed: a name already there gets
// its last line range rewritten in place, a new name goes behind the last value (with the
// key's section when the file has none); a removal takes out every line range of the name.
// Every other byte stays, in the file's encoding. parse is that of text, and ok.
std::string editRegFile(std::string_view text, const RegFileParse& parse, std::string_view keyName,
                        std::string_view name, const Value* value);

// One change of several values: each set (value) or removed (no value), in order, a later
// change of a name taking the place of an earlier one. The text is the one the changes
// made one after another with the editRegFile above would give, made in one pass.
struct ValueChange {
  std::string name;
  std::optional<Value> value;
};
std::string editRegFile(std::string_view text, const RegFileParse& parse, std::string_view keyName,
                        std::span<const ValueChange> changes);

}  // namespace karvex::registry
