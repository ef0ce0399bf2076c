#pragma once
// The one rule for the code page in which both programs read the log's text: the stored
// `CodePage` when there is one, else the system's ANSI code page on Windows and
// Windows-1251 elsewhere. The report's --encoding, and a choice in the window's menu,
// name another.

#include <string>

namespace karvex::text {

inline constexpr const char* kCodePageValue = "CodePage";

// The stored code page, when it is one a log can be read in; "" otherwise (none stored, a
// value of another type, settings that cannot be read).
std::string storedCodePage();

// The code page used while none is stored: on Windows the number of the ANSI code page
// ("1252"), elsewhere "Windows-1251".
std::string systemCodePage();

// The stored code page, else the system's.
std::string logCodePage();

}  // namespace karvex::text
