#include "platform/qt/colors.h"

namespace karvex {

QColor fromTColor(std::uint32_t bbggrr) {
  return QColor(static_cast<int>(bbggrr & 0xFFu), static_cast<int>((bbggrr >> 8) & 0xFFu),
                static_cast<int>((bbggrr >> 16) & 0xFFu));
}

}  // namespace karvex
