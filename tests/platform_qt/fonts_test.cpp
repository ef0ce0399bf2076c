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

}  // namespace
}  // namespace karvex
