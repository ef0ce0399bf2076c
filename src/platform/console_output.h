#pragma once
// Text for a standard stream, which may be a console. A Windows console shows bytes in its
// own code page (866 on a Russian system), so UTF-8 written to it as bytes reads as box
// characters; the wide console API shows the same text whatever that code page is. A file
// or a pipe gets the UTF-8 bytes, which is what a script reads back.

#include <cstdio>
#include <string_view>

namespace karvex {

// Writes UTF-8 text to stream: through the wide console API when it is a console, as
// bytes otherwise. The text is whole characters (a console has no use for half of one).
// False when the text could not be written whole.
bool writeUtf8(std::FILE* stream, std::string_view text);

#ifdef _WIN32
// Writes UTF-8 text to a console handle through the wide console API (a program of its
// own that attached to its parent's console has no stream for it). False when the text
// could not be written whole.
bool writeConsoleUtf8(void* console, std::string_view text);
#endif

}  // namespace karvex
