#pragma once
// The character a key press types, as a key-press handler of the windows receives it.

#include <optional>

class QKeyEvent;

namespace karvex {

// Enter 13, Esc 27, Backspace 8, other keys their single-byte text. Nothing for keys that
// type none, for Tab (it moves the focus), and for NUL and DEL, which no key types.
std::optional<char> typedChar(const QKeyEvent& event);

}  // namespace karvex
