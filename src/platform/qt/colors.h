#pragma once
// Colours are written $00BBGGRR throughout the program (blue in the high byte).

#include <QColor>
#include <cstdint>

namespace karvex {

// 0x00BBGGRR to a QColor; the top byte is ignored.
QColor fromTColor(std::uint32_t bbggrr);

}  // namespace karvex
