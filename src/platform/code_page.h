#pragma once
// Windows code pages: the number a code page's name stands for, and on Windows the
// system's own conversion of a code page's bytes to UTF-16 (Qt without ICU, as it is built
// for Windows here, knows only a few encodings by name).

#include <string>
#include <string_view>

namespace karvex {

// The code page that a name stands for: "windows-1251", "cp1251" and "1251" are one;
// also "ibm866", "koi8-r", "iso-8859-5", "utf-8" and their like. 0 when unknown. Case and
// '_' for '-' do not matter.
unsigned codePageOfName(std::string_view name);

#ifdef _WIN32
// The system's ANSI code page, the one programs that are not Unicode read text in.
unsigned ansiCodePage();

// Whether the system can convert text of this code page.
bool isCodePageAvailable(unsigned codePage);

// Whether every character of the code page is one byte (not so for UTF-8, and the
// multi-byte code pages of East Asia).
bool isSingleByteCodePage(unsigned codePage);

// The bytes of codePage in UTF-16; a byte the code page leaves undefined becomes what the
// system makes of it, never an error.
std::u16string decodeCodePage(unsigned codePage, std::string_view bytes);
#endif

}  // namespace karvex
