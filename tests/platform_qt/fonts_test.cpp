#include "platform/qt/fonts.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QStringList>
#include <ostream>
#include <vector>

namespace karvex {
namespace {

int advance(const QFont& font, const QString& text) {
  return QFontMetrics(font).horizontalAdvance(text);
}

struct FitCase {
  const char* name;
  double room;  // each text's width as a share of its width in the font asked for
  bool same;    // the font asked for is kept
};
void PrintTo(const FitCase& c, std::ostream* os) {
  *os << c.name;
}

class FittingFontTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(FittingFontTest, EveryTextFitsItsWidth) {
  const FitCase& c = GetParam();
#ifdef _WIN32
  // There the room is measured in the bitmap "MS Sans Serif", narrower than any scalable
  // face the texts fall back to: two fifths of it is less than they take at 8 pixels.
  if (c.room < 0.7) GTEST_SKIP() << "no scalable face fits two fifths of the bitmap face";
#endif
  const QFont font = makeFont("MS Sans Serif", 11, true);
  std::vector<FitText> texts;
  for (const QString& text : {QString::fromUtf8("Длительность"), QString("28 May 2026")})
    texts.push_back({text, static_cast<int>(advance(font, text) * c.room)});

  const QFont fitted = fittingFont(font, texts);
  for (const FitText& t : texts)
    EXPECT_LE(advance(fitted, t.text), t.width) << t.text.toStdString();
  EXPECT_EQ(fitted == font, c.same);
  EXPECT_LE(fitted.pixelSize(), font.pixelSize());
  EXPECT_EQ(fitted.bold(), font.bold());
  // The same list, or where a bitmap face (Windows' "MS Sans Serif") cannot shrink, the
  // rest of it after that face.
  const QStringList asked = font.families();
  const QStringList got = fitted.families();
  ASSERT_FALSE(got.isEmpty());
  EXPECT_EQ(asked.mid(asked.size() - got.size()), got);
}

INSTANTIATE_TEST_SUITE_P(Rooms, FittingFontTest,
                         ::testing::Values(FitCase{"Roomy", 1.2, true}, FitCase{"Exact", 1.0, true},
                                           FitCase{"TenPercentShort", 0.9, false},
                                           FitCase{"TwoFifthsShort", 0.6, false}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(FittingFont, ATextThatFitsNoSizeGetsTheSmallest) {
  const QFont font = makeFont("MS Sans Serif", 11);
  const QFont fitted = fittingFont(font, {{"Длительность", 1}});
  EXPECT_EQ(fitted.pixelSize(), 8);
}

// Windows' "MS Sans Serif" is a face of a few fixed sizes; drawn narrower or at another
// size, its letters lose columns. Where no such face is installed there is none to test.
TEST(FittingFont, ABitmapFaceIsUsedAsItIsOrNotAtAll) {
  if (!isBitmapFace("MS Sans Serif")) GTEST_SKIP() << "no bitmap face MS Sans Serif here";
  const QFont font = makeFont("MS Sans Serif", 11, true, 1.0);
  ASSERT_EQ(font.families().front(), "MS Sans Serif");
  const QString text = "28 May 2026";
  for (const double room : {1.0, 0.9, 0.6}) {
    const QFont fitted = fittingFont(font, {{text, static_cast<int>(advance(font, text) * room)}});
    const bool bitmap = isBitmapFace(fitted.families().front());
    EXPECT_EQ(bitmap, room == 1.0) << room;
    if (bitmap) {
      EXPECT_EQ(fitted.pixelSize(), font.pixelSize());
      EXPECT_EQ(fitted.stretch(), font.stretch());
    }
  }
}

TEST(MakeFont, ABitmapFaceIsLeftOutBeyondAPixelRatioOfOne) {
  EXPECT_EQ(makeFont("MS Sans Serif", 11, false, 1.0).families().front(), "MS Sans Serif");
  for (const qreal ratio : {1.25, 1.5, 2.0}) {
    const QStringList families = makeFont("MS Sans Serif", 11, false, ratio).families();
    ASSERT_FALSE(families.isEmpty());
    for (const QString& family : families)
      EXPECT_FALSE(isBitmapFace(family)) << family.toStdString() << " at " << ratio;
    // The same face's scalable kin come first.
    EXPECT_TRUE(families.contains("Microsoft Sans Serif"));
    EXPECT_TRUE(families.contains("Tahoma"));
  }
}

}  // namespace
}  // namespace karvex
