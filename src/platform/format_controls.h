#pragma once
// Characters that change how the text around them is shown without showing themselves:
// the bidirectional controls (a right-to-left override makes "2:5020/<U+202E>/3" read as
// "2:5020/3/") and the zero-width characters. Text from a log shows them visibly, as
// "<U+202E>", everywhere but in the raw viewer. The soft hyphen is not among them: the
// log's code pages hold it as a letter.

namespace karvex {

constexpr bool isHiddenFormatControl(char32_t c) {
  return c == 0x061C || c == 0x180E || (c >= 0x200B && c <= 0x200F) ||
         (c >= 0x202A && c <= 0x202E) || (c >= 0x2060 && c <= 0x2064) ||
         (c >= 0x2066 && c <= 0x2069) || c == 0xFEFF;
}

}  // namespace karvex
