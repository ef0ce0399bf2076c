// Where a search matches in a session's text as a text box holds it (CR LF one line end):
// literals in any case and in the case given, Cyrillic in a single-byte code page, matches
// across a line end, at the text's first and last character, patterns, a pattern that is
// not valid.

#include <gtest/gtest.h>

#include <QString>
#include <string>
#include <vector>

#include "text/session_search.h"
#include "text/text_decoder.h"

namespace karvex::text {
namespace {

using Span = SessionMatcher::Span;

struct SpanCase {
  const char* name;
  SearchQuery query;
  const char* encoding;
  QString text;
  std::vector<Span> want;
};

TEST(MatchSpansTest, GivesEveryMatchInTheTextAsATextBoxHoldsIt) {
  const SpanCase cases[] = {
      {"any case",
       {.text = "needle", .regex = false, .matchCase = false},
       "windows-1251",
       "NEEDLE in a needle",
       {{0, 6}, {12, 6}}},
      {"the case given",
       {.text = "Ab", .regex = false, .matchCase = true},
       "windows-1251",
       "ab AB Ab",
       {{6, 2}}},
      {"Cyrillic in any case",
       {.text = "привет", .regex = false, .matchCase = false},
       "windows-1251",
       QString::fromUtf8("ПРИВЕТ, мир; привет"),
       {{0, 6}, {13, 6}}},
      {"Cyrillic in CP866",
       {.text = "Файл", .regex = false, .matchCase = false},
       "cp866",
       QString::fromUtf8("файл ФАЙЛ"),
       {{0, 4}, {5, 4}}},
      {"across CR LF",
       {.text = "b\ncd", .regex = false, .matchCase = false},
       "windows-1251",
       "ab\r\ncd b\ncd",
       {{1, 4}, {6, 4}}},
      {"after CR LF lines",
       {.text = "x", .regex = false, .matchCase = false},
       "windows-1251",
       "a\r\nb\r\nx",
       {{4, 1}}},
      {"a pattern",
       {.text = "a+", .regex = true, .matchCase = false},
       "windows-1251",
       "xAAa ba",
       {{1, 3}, {6, 1}}},
      {"a pattern that may match nothing",
       {.text = "a*", .regex = true, .matchCase = true},
       "windows-1251",
       "baab",
       {{1, 2}}},
      {"a line's start",
       {.text = "^s", .regex = true, .matchCase = true},
       "windows-1251",
       "s\r\nts\r\ns",
       {{0, 1}, {5, 1}}},
      {"not a valid pattern",
       {.text = "a(", .regex = true, .matchCase = false},
       "windows-1251",
       "a(",
       {}},
      {"nothing", {.text = "zz", .regex = false, .matchCase = false}, "windows-1251", "abc", {}},
  };
  for (const SpanCase& c : cases) {
    const TextDecoder decoder(c.encoding);
    const SessionSearch search(c.query, decoder);
    SessionMatcher matcher(search, decoder);
    EXPECT_EQ(matcher.spans(c.text), c.want) << c.name;
  }
}

}  // namespace
}  // namespace karvex::text
