#include "text/display_width.h"

#include <QChar>
#include <algorithm>
#include <array>

namespace karvex::text {

namespace {

struct Range {
  char32_t first, last;
};

// The East Asian Wide (W) and Fullwidth (F) blocks, as terminals draw them.
constexpr std::array<Range, 18> kWide{{
    {0x1100, 0x115F},  // Hangul Jamo initials
    {0x231A, 0x231B},
    {0x2329, 0x232A},
    {0x2E80, 0x303E},  // CJK radicals, punctuation
    {0x3041, 0x33FF},  // kana, CJK compatibility
    {0x3400, 0x4DBF},  // CJK extension A
    {0x4E00, 0x9FFF},  // CJK unified ideographs
    {0xA000, 0xA4CF},  // Yi
    {0xA960, 0xA97F},
    {0xAC00, 0xD7A3},  // Hangul syllables
    {0xF900, 0xFAFF},  // CJK compatibility ideographs
    {0xFE10, 0xFE19},
    {0xFE30, 0xFE6F},  // vertical and small forms
    {0xFF00, 0xFF60},
    {0xFFE0, 0xFFE6},    // fullwidth forms
    {0x1F300, 0x1F64F},  // pictographs, emoticons
    {0x1F900, 0x1F9FF},
    {0x20000, 0x3FFFD},  // CJK extensions B and later
}};

int widthOf(char32_t c) {
  if (c == 0x200B || c == 0x2060 || c == 0xFEFF) return 0;
  const QChar::Category category = QChar::category(c);
  if (category == QChar::Mark_NonSpacing || category == QChar::Mark_Enclosing ||
      category == QChar::Other_Format)
    return 0;
  const auto wide = std::find_if(kWide.begin(), kWide.end(),
                                 [c](const Range& r) { return c >= r.first && c <= r.last; });
  return wide != kWide.end() ? 2 : 1;
}

}  // namespace

std::size_t displayWidth(std::string_view utf8) {
  std::size_t width = 0;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    if (lead < 0x80) {
      ++width;
      ++i;
      continue;
    }
    const int length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    char32_t c = length == 4 ? lead & 0x07u : length == 3 ? lead & 0x0Fu : lead & 0x1Fu;
    int k = 1;
    for (; k < length && i + static_cast<std::size_t>(k) < utf8.size() &&
           (static_cast<unsigned char>(utf8[i + k]) & 0xC0) == 0x80;
         ++k)
      c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3Fu);
    // A broken sequence is a replacement character: one cell.
    width += k == length && length > 1 ? static_cast<std::size_t>(widthOf(c)) : 1;
    i += static_cast<std::size_t>(k);
  }
  return width;
}

}  // namespace karvex::text
