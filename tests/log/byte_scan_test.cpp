// The sixteen-bytes-at-a-time scans against the plain reading they stand for: every hit,
// in order, and none outside the range, whatever the range's length and alignment.

#include "log/byte_scan.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "log/line_keywords.h"
#include "log/session_cutter.h"
#include "searched_keywords.h"

namespace karvex {
namespace {

// Random text over a few bytes, so that hits are frequent and come in runs.
std::string randomText(std::mt19937& rng, std::string_view alphabet, std::size_t length) {
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  std::string text(length, ' ');
  for (char& c : text) c = alphabet[pick(rng)];
  return text;
}

TEST(ScanPairsTest, FindsEveryPairInTheRangeInOrder) {
  std::mt19937 rng(14);
  for (const std::size_t gap : {0u, 1u, 7u}) {
    for (int round = 0; round < 3000; ++round) {
      const std::string text = randomText(rng, "ab\n", 1 + rng() % 200);
      const std::size_t from = rng() % text.size();
      const std::size_t to = from + rng() % (text.size() - from + 1);
      if (to + gap > text.size()) continue;
      std::vector<std::size_t> expected, got;
      for (std::size_t i = from; i < to; ++i)
        if (text[i] == 'a' && text[i + gap] == '\n') expected.push_back(i);
      // Stops at the fourth hit: what comes after is not looked at.
      const bool stopped = scanPairs(text.data(), from, to, 'a', gap, '\n', [&](std::size_t i) {
        got.push_back(i);
        return got.size() == 4;
      });
      if (expected.size() > 4) expected.resize(4);
      ASSERT_EQ(got, expected) << "gap " << gap << " range " << from << "-" << to << " of "
                               << text.size();
      EXPECT_EQ(stopped, expected.size() == 4);
    }
  }
}

void expectSameKeywords(std::string_view line, bool wantPassword) {
  const LineKeywords want = searchedKeywords(line, wantPassword);
  const LineKeywords got = findKeywords(line, wantPassword);
  const std::string shown =
      "line \"" + std::string(line) + "\" password " + (wantPassword ? "wanted" : "not wanted");
  EXPECT_EQ(got.address, want.address) << shown;
  EXPECT_EQ(got.password, want.password) << shown;
  EXPECT_EQ(got.receiving, want.receiving) << shown;
  EXPECT_EQ(got.sending, want.sending) << shown;
  EXPECT_EQ(got.received, want.received) << shown;
  EXPECT_EQ(got.sent, want.sent) << shown;
}

TEST(FindKeywordsTest, LinesOfTheLog) {
  for (const char* line : {
           "  01 Jan 2026 18:32:46    Address : station-0312.example.net\r\n",
           "  01 Jan 2026 18:32:47 Receiving 'NXXEH.RAR' (674b)\r\n",
           "  01 Jan 2026 18:32:47 27641 cps, Received 'NXXEH.RAR'\r\n",
           "  01 Jan 2026 18:52:11 Sending 'C:\\MAIL\\OUTBOUND\\H0Y90S.LZH' (415,034b)\r\n",
           "  01 Jan 2026 18:52:34 17908 cps, Sent 'H0Y90S.LZH'\r\n",
           "  01 Jan 2026 18:52:11 Password-protected session\r\n",
           "  01 Jan 2026 18:32:46 System : Station 0312, Riverbend\r\n",
           "  01 Jan 2026 18:32:49 Session completed successfully",
           // A keyword that comes twice counts where it comes first.
           " Sent Sent Receiving  Receiving Password-protectedPassword-protected",
           // Texts that begin like a keyword, or a keyword cut by the end of the line.
           " Receivin  Sen  Address  Adress Password-protecte Receive Sendin",
           "    Address :",
           " Sent",
           "",
           " ",
       }) {
    expectSameKeywords(line, true);
    expectSameKeywords(line, false);
  }
}

TEST(FindKeywordsTest, KeywordsAtEveryOffsetAndLength) {
  const std::string_view keywords[] = {AddressKeyword, PasswordKeyword, ReceivingKeyword,
                                       SendingKeyword, ReceivedKeyword, SentKeyword};
  for (std::string_view keyword : keywords) {
    for (std::size_t at = 0; at < 70; ++at) {
      for (std::size_t tail = 0; tail < 3; ++tail) {
        std::string line(at, 'x');
        line += keyword;
        line.append(tail, 'y');
        expectSameKeywords(line, true);
        // Cut short by one byte: the keyword is no longer there.
        expectSameKeywords(std::string_view(line).substr(0, at + keyword.size() - 1), true);
      }
    }
  }
}

TEST(FindKeywordsTest, RandomLinesOfKeywordsAndTheirPieces) {
  std::mt19937 rng(2026);
  const std::string_view pieces[] = {" ",
                                     "  ",
                                     "R",
                                     "S",
                                     "P",
                                     "e",
                                     "c",
                                     "n",
                                     "s",
                                     "A",
                                     " Rec",
                                     " Sen",
                                     "   A",
                                     "Pass",
                                     "x",
                                     "\r\n",
                                     " Sent",
                                     " Received ",
                                     " Receiving ",
                                     " Sending ",
                                     "   Address :",
                                     "Password-protected"};
  std::uniform_int_distribution<std::size_t> pick(0, std::size(pieces) - 1);
  for (int round = 0; round < 20000; ++round) {
    std::string line;
    const std::size_t count = rng() % 24;
    for (std::size_t i = 0; i < count; ++i) line += pieces[pick(rng)];
    expectSameKeywords(line, (round & 1) != 0);
    if (HasFailure()) return;
  }
}

}  // namespace
}  // namespace karvex
