#pragma once
// The registry export text format, which holds the settings where there is no registry:
//
//   Windows Registry Editor Version 5.00
//
//   [HKEY_CURRENT_USER\Software\Quillbeck\Karvex]
//   "LRHeight"=dword:00000149
//   "Log0"="C:\\logs\\a \"b\".log"
//   "Other"=hex(2):25,00,54,00,00,00
//
// Texts in quotes are UTF-8 here; hex(N) data are the raw bytes of a value of type N
// (texts in them UTF-16LE, as a real export writes them). One file holds one key.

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
};

// keyName is the full key as the section names it ("HKEY_CURRENT_USER\\Software\\...").
// A file with the header and no section is an empty key; a section of another key, an
// import instruction (removing a key or value) or anything unreadable is an error.
RegFileParse parseRegFile(std::string_view text, std::string_view keyName);

std::string formatRegFile(std::string_view keyName, const std::vector<Value>& values);

}  // namespace karvex::registry
