#pragma once
// UTF-8 on our interface, UTF-16 inside the registry (and in the export format's hex
// data). Malformed input never fails a conversion: each bad sequence becomes U+FFFD, so
// a damaged text still reads as something the user can recognise and fix.

#include <string>
#include <string_view>

namespace karvex {

std::u16string utf8ToUtf16(std::string_view text);
// True when every byte sequence of text is well-formed UTF-8 (no U+FFFD would be made).
bool isUtf8(std::string_view text);
std::string utf16ToUtf8(std::u16string_view text);

}  // namespace karvex
