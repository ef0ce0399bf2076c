// The decoder's table for single-byte code pages against the code page's own decoding:
// every byte alone, and every pair of bytes in one text, so that nothing a byte's
// neighbours change is missed.

#include "text/text_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace karvex::text {
namespace {

std::string everyPair() {
  std::string text;
  text.reserve(2 * 256 * 256);
  for (int a = 0; a < 256; ++a)
    for (int b = 0; b < 256; ++b) {
      text += static_cast<char>(a);
      text += static_cast<char>(b);
    }
  return text;
}

struct CodePageCase {
  const char* name;
  bool byTable;
};

TEST(TextDecoderTest, TheTableGivesWhatTheCodePageDecodes) {
  const std::vector<CodePageCase> cases = {
      {"windows-1250", true}, {"windows-1251", true}, {"windows-1252", true},
      {"windows-1253", true}, {"windows-1254", true}, {"windows-1255", true},
      {"windows-1256", true}, {"windows-1257", true}, {"windows-1258", true},
      {"koi8-r", true},       {"koi8-u", true},       {"ibm866", true},
      {"iso-8859-1", true},   {"iso-8859-2", true},   {"iso-8859-5", true},
      {"iso-8859-7", true},   {"iso-8859-15", true},  {"macintosh", true},
      {"utf-8", false},       {"shift_jis", false},   {"gb18030", false},
      {"big5", false},        {"euc-kr", false},      {"utf-16le", false}};
  const std::string pairs = everyPair();
  std::size_t tables = 0;
  for (const CodePageCase& c : cases) {
    SCOPED_TRACE(c.name);
    TextDecoder decoder(c.name);
    if (!decoder.isValid()) continue;  // a code page this system has no table of
    EXPECT_EQ(decoder.byTable(), c.byTable);
    if (!decoder.byTable()) continue;
    ++tables;
    std::string scratch;
    for (int b = 0; b < 256; ++b) {
      const std::string one(1, static_cast<char>(b));
      ASSERT_EQ(std::string(decoder.utf8(one, scratch)), decoder.decode(one).toStdString())
          << "byte " << b;
    }
    EXPECT_TRUE(std::string(decoder.utf8(pairs, scratch)) == decoder.decode(pairs).toStdString());
  }
  // The report's default code page and a few more are here on every system.
  EXPECT_GE(tables, 4u);
}

}  // namespace
}  // namespace karvex::text
