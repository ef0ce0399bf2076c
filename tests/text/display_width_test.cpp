// The cells of a terminal a text takes, which the report's table pads by.

#include "text/display_width.h"

#include <gtest/gtest.h>

#include <string>

namespace karvex::text {
namespace {

struct WidthCase {
  const char* label;
  // May be malformed: "a" and the first two bytes of a three-byte character expect 2, one cell for
  // the letter and one for the whole cut sequence.
  std::string utf8;
  // Wide characters take two cells each, so five Japanese ones give 10, as do ten Cyrillic
  // letters.
  std::size_t cells;
};

TEST(DisplayWidth, CountsCellsNotBytesOrCharacters) {
  const WidthCase cases[] = {
      {"ascii", "2:5020/1", 8},
      {"cyrillic", "Неизвестно", 10},
      {"kanji and katakana", "東京ノード", 10},
      {"hangul", "서울", 4},
      {"fullwidth letters", "ＡＢ", 4},
      {"combining acute", "e\xCC\x81", 1},
      {"combining marks only", "\xCC\x81\xCC\x82", 0},
      {"zero width space",
       "a\xE2\x80\x8B"
       "b",
       2},
      {"emoji", "\xF0\x9F\x98\x80", 2},
      {"cut sequence", "a\xE6\x9D", 2},
      {"stray continuation byte", "\x80", 1},
  };
  for (const WidthCase& c : cases) EXPECT_EQ(displayWidth(c.utf8), c.cells) << c.label;
}

}  // namespace
}  // namespace karvex::text
