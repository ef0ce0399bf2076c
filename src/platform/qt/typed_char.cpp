#include "platform/qt/typed_char.h"

#include <QKeyEvent>

namespace karvex {

std::optional<char> typedChar(const QKeyEvent& event) {
  switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return '\r';
    case Qt::Key_Escape:
      return '\x1b';
    case Qt::Key_Backspace:
      return '\b';
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      return std::nullopt;
    default:
      break;
  }
  const QString text = event.text();
  if (text.size() != 1) return std::nullopt;
  const char16_t code = text.front().unicode();
  if (code == 0 || code == 0x7F || code > 0xFF) return std::nullopt;
  return static_cast<char>(static_cast<unsigned char>(code));
}

}  // namespace karvex
