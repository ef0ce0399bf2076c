#pragma once
// Windows only: the system's text for an error code, in UTF-8 like every other text of
// ours. The narrow form of the system's messages is in the ANSI code page, which would put
// cp1251 bytes inside UTF-8 output on a Russian system.

#include <string>

namespace karvex {

// Without the trailing line end and full stop; "error N" when the system has no text.
std::string systemMessage(unsigned long code);

}  // namespace karvex
