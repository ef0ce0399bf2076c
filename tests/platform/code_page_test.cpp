#include "platform/code_page.h"

#include <gtest/gtest.h>

#include <string>

namespace karvex {
namespace {

struct NameCase {
  const char* name;
  unsigned codePage;
};

TEST(CodePageTest, NamesStandForTheirNumbers) {
  const NameCase cases[] = {
      {"windows-1251", 1251},
      {"Windows-1252", 1252},
      {"CP1251", 1251},
      {"1251", 1251},
      {"cp866", 866},
      {"IBM866", 866},
      {"koi8-r", 20866},
      {"KOI8_U", 21866},
      {"iso-8859-5", 28595},
      {"ISO_8859-1", 28591},
      {"utf-8", 65001},
      {"x-mac-cyrillic", 10007},
      // Not code pages: nothing after a prefix, letters after the number, no such part.
      {"windows-", 0},
      {"cp12x", 0},
      {"iso-8859-17", 0},
      {"koi8", 0},
      {"", 0},
      {"-1251", 0},
      {"70000", 0},
  };
  for (const NameCase& c : cases) EXPECT_EQ(codePageOfName(c.name), c.codePage) << c.name;
}

#ifdef _WIN32

// "Привет" in three code pages: the bytes differ, the text does not, whatever code page the
// process itself runs in.
TEST(CodePageTest, TheSystemDecodesTheCodePageNamed) {
  const std::u16string hello = u"\u041f\u0440\u0438\u0432\u0435\u0442";
  EXPECT_EQ(decodeCodePage(1251, "\xCF\xF0\xE8\xE2\xE5\xF2"), hello);
  EXPECT_EQ(decodeCodePage(866, "\x8F\xE0\xA8\xA2\xA5\xE2"), hello);
  EXPECT_EQ(decodeCodePage(20866, "\xF0\xD2\xC9\xD7\xC5\xD4"), hello);
  // Every byte is one character: a zero byte and the log's line ends are kept.
  EXPECT_EQ(decodeCodePage(1251, std::string("a\0\xFF\r\n", 5)),
            std::u16string(u"a\0\u044f\r\n", 5));
  EXPECT_EQ(decodeCodePage(1251, ""), u"");
}

TEST(CodePageTest, OnlyCodePagesOfTheSystemAreAvailable) {
  EXPECT_TRUE(isCodePageAvailable(1251));
  EXPECT_TRUE(isCodePageAvailable(ansiCodePage()));
  EXPECT_FALSE(isCodePageAvailable(0));
  EXPECT_FALSE(isCodePageAvailable(1));
  EXPECT_FALSE(isCodePageAvailable(12345));
}

TEST(CodePageTest, SingleByteCodePagesAreTold) {
  for (const unsigned cp : {1251u, 1252u, 866u, 20866u, 28595u})
    EXPECT_TRUE(isSingleByteCodePage(cp)) << cp;
  for (const unsigned cp : {65001u, 932u, 936u, 0u, 12345u})
    EXPECT_FALSE(isSingleByteCodePage(cp)) << cp;
}

#endif

}  // namespace
}  // namespace karvex
