// A search of sessions' raw bytes against the plain definition: the expression run on each
// session's decoded text, CR LF read as LF. Patterns whose plain runs decide which sessions
// are decoded, and ones that give no such run (an alternative, an option set inside, an
// escape that stands for a character), in single-byte code pages and in UTF-8, where some
// ASCII letters match other letters in any case; each session alone and a block of them at
// once, with matches in a session's first and last bytes and across two sessions.

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QStringEncoder>
#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "text/session_search.h"
#include "text/text_decoder.h"

namespace karvex::text {
namespace {

std::string encoded(const QString& text, const char* encoding) {
  QStringEncoder encoder(encoding);
  const QByteArray bytes = encoder.encode(text);
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// Sessions of words that come near the patterns below, each starting with a caret; pieces
// stand at a session's first and last bytes and run on into the next session.
struct Block {
  std::string bytes;
  std::vector<std::size_t> starts;  // each session's first byte, then the end
};
Block makeBlock(const char* encoding, const char* lineEnd, unsigned seed) {
  const bool utf8 = std::string(encoding) == "utf-8";
  std::vector<QString> words = {"Received",
                                "report-2023-q3",
                                "REPORT-2023-Q3",
                                "report-2023",
                                "q3",
                                "rep0rt",
                                "Received report.pkt",
                                "abc",
                                "ab",
                                "bc",
                                "aXc",
                                "A41BC",
                                "needle",
                                "NEEDLE",
                                "ne",
                                "edle",
                                "a.b",
                                "kelvin",
                                "session",
                                "Москва",
                                "МОСКВА",
                                "москва hub",
                                "файл"};
  if (utf8) {
    words.push_back(QString::fromUtf8("\u212Aelvin"));   // the Kelvin sign
    words.push_back(QString::fromUtf8("\u017Fession"));  // a long s
  }
  std::mt19937 random(seed);
  Block block;
  for (int k = 0; k < 120; ++k) {
    block.starts.push_back(block.bytes.size());
    QString text = random() % 4 == 0 ? "^e" : "^";
    const int count = static_cast<int>(random() % 8);
    for (int w = 0; w < count; ++w) {
      text += words[random() % words.size()];
      text += random() % 3 == 0 ? QString::fromLatin1(lineEnd) : QStringLiteral(" ");
    }
    if (random() % 4 == 0) text += "needl";  // "e" may begin the next session's words
    block.bytes += encoded(text, encoding);
  }
  block.starts.push_back(block.bytes.size());
  return block;
}

bool plainMatch(const SearchQuery& query, const std::string& bytes, TextDecoder& decoder) {
  QString text = decoder.decode(bytes);
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  QRegularExpression::PatternOptions options = QRegularExpression::MultilineOption;
  if (!query.matchCase) options |= QRegularExpression::CaseInsensitiveOption;
  const QString pattern = query.regex ? QString::fromUtf8(query.text)
                                      : QRegularExpression::escape(QString::fromUtf8(query.text));
  return QRegularExpression(pattern, options).match(text).hasMatch();
}

struct PatternCase {
  const char* pattern;
  bool matchCase;
  bool prefiltered;  // only sessions whose bytes hold a plain run are decoded
};

TEST(SessionSearchTest, PatternsMatchAsTheExpressionOnEachDecodedSession) {
  const PatternCase patterns[] = {
      {"Received .*report-2023-q3", true, true},
      {"received .*REPORT-2023-Q3", false, true},
      {"report-2023-q3$", false, true},
      {"^\\^Received", true, true},
      {"(ab)?c", true, false},  // a group may be left out; "c" alone is too short
      {"a(X)?c", false, false},
      {"abc?", true, true},  // "ab"
      {"ab?c", true, false},
      {"ne+dle", false, true},  // "dle" after a repeated letter
      {"rep[0o]rt-2023", false, true},
      {"a\\.b", true, true},
      {"\\x41BC", true, false},  // "\x41" is a letter: its "41" is not plain text
      {"\\QA41\\E", true, false},
      {"a{0}bc", true, true},
      {"report|needle", false, false},
      {"(?i)NEEDLE", true, false},  // the option inside makes a run any case
      {"needl\\s*e", false, true},
      {"needl\\ne", false, true},
      {"needl\\^e", true, true},  // only across two sessions: never
      {"kelvin", false, true},    // in UTF-8, k also matches the Kelvin sign
      {"Session", false, true},   // and s a long s
      {"москва", false, true},
      {"МОСКВА hub", false, true},
      {"Москва", true, true},
      {"м[оo]сква\\s+HUB$", false, true},
      {"файл|Москва", true, false},
      {"zzz", false, true},
  };
  const struct {
    const char* encoding;
    const char* lineEnd;
  } logs[] = {{"windows-1251", "\r\n"}, {"cp866", "\n"}, {"utf-8", "\r\n"}, {"utf-8", "\n"}};
  unsigned seed = 1;
  for (const auto& log : logs) {
    const Block block = makeBlock(log.encoding, log.lineEnd, seed++);
    const TextDecoder decoder(log.encoding);
    TextDecoder plain(decoder);
    for (const PatternCase& p : patterns) {
      SCOPED_TRACE(std::string(log.encoding) + " " + p.pattern);
      const SearchQuery query{.text = p.pattern, .regex = true, .matchCase = p.matchCase};
      const SessionSearch search(query, decoder);
      ASSERT_TRUE(search.isValid());
      // In UTF-8 only a pattern's ASCII runs are looked for in the bytes.
      const std::string text = p.pattern;
      const bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return c > 0; });
      if (std::string(log.encoding) != "utf-8" || ascii) {
        EXPECT_EQ(search.prefiltered(), p.prefiltered);
      }
      SessionMatcher matcher(search, decoder);
      std::vector<char> want, each;
      for (std::size_t i = 0; i + 1 < block.starts.size(); ++i) {
        const std::string session =
            block.bytes.substr(block.starts[i], block.starts[i + 1] - block.starts[i]);
        want.push_back(static_cast<char>(plainMatch(query, session, plain)));
        each.push_back(static_cast<char>(matcher.matches(session)));
      }
      EXPECT_EQ(each, want);
      std::vector<char> together(want.size(), 2);
      matcher.matches(block.bytes, block.starts, together.data());
      EXPECT_EQ(together, want);
    }
  }
}

TEST(SessionSearchTest, ABlockOfSessionsMatchesAsEachSessionAlone) {
  // The needle in the first session's first bytes, across the first two, in the third's
  // last bytes, which the block's end cuts short; a fourth lies past the block's end.
  const std::string bytes =
      "^needle xx need"
      "^le yy"
      "^zz needle";
  const std::vector<std::size_t> starts = {0, 15, 21, 34, 40};
  const TextDecoder decoder("windows-1251");
  const struct {
    SearchQuery query;
    std::vector<char> want;
  } cases[] = {
      {{.text = "NEEDLE", .regex = false, .matchCase = false}, {1, 0, 1, 0}},
      {{.text = "needle", .regex = false, .matchCase = true}, {1, 0, 1, 0}},
      {{.text = "^needle", .regex = false, .matchCase = true}, {1, 0, 0, 0}},
      {{.text = "need^le", .regex = false, .matchCase = true}, {0, 0, 0, 0}},
      {{.text = "le", .regex = false, .matchCase = true}, {1, 1, 1, 0}},
      {{.text = "", .regex = false, .matchCase = true}, {1, 1, 1, 0}},
      {{.text = "need.e$", .regex = true, .matchCase = false}, {0, 0, 1, 0}},
      {{.text = "xx need$", .regex = true, .matchCase = true}, {1, 0, 0, 0}},
      {{.text = "need\\^le", .regex = true, .matchCase = true}, {0, 0, 0, 0}},
      {{.text = "zz", .regex = true, .matchCase = true}, {0, 0, 1, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.query.text);
    const SessionSearch search(c.query, decoder);
    SessionMatcher matcher(search, decoder);
    std::vector<char> got(4, 2);
    matcher.matches(bytes, starts, got.data());
    EXPECT_EQ(got, c.want);
  }
}

}  // namespace
}  // namespace karvex::text
