#include "log/session_check.h"

#include <gtest/gtest.h>

#include <deque>
#include <random>
#include <string>
#include <vector>

namespace karvex {
namespace {

// Lines of random lengths (empty ones too, and long ones that span several 32-byte steps)
// cut from one text that lies in one piece, as a session read whole gives them.
struct Session {
  std::string text;
  std::vector<std::size_t> lengths;

  std::vector<std::string_view> sideBySide() const {
    std::vector<std::string_view> lines;
    std::size_t at = 0;
    for (const std::size_t n : lengths) {
      lines.emplace_back(text.data() + at, n);
      at += n;
    }
    return lines;
  }
};

Session randomSession(std::mt19937& rng) {
  Session s;
  const std::size_t count = rng() % 12;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t n = rng() % 4 == 0 ? rng() % 9 : rng() % 120;
    s.lengths.push_back(n);
    for (std::size_t k = 0; k < n; ++k) s.text += static_cast<char>(rng() % 256);
  }
  return s;
}

// The same lines each in a place of its own, or in runs side by side with gaps between
// them (as a line cut at a zero byte, or a session read in blocks, leaves them).
std::vector<std::string_view> scattered(const Session& s, std::deque<std::string>& keep,
                                        std::mt19937& rng) {
  std::vector<std::string_view> lines;
  std::string* run = nullptr;
  std::vector<std::pair<std::size_t, std::size_t>> places;  // run, offset in it
  std::size_t at = 0;
  for (const std::size_t n : s.lengths) {
    if (run == nullptr || rng() % 2 == 0) run = &keep.emplace_back();
    places.emplace_back(keep.size() - 1, run->size());
    run->append(s.text, at, n);
    at += n;
  }
  // Taken after every run is whole: appending may move a run's bytes.
  for (std::size_t i = 0; i < s.lengths.size(); ++i)
    lines.emplace_back(keep[places[i].first].data() + places[i].second, s.lengths[i]);
  return lines;
}

TEST(SessionCheckTest, TheSameLinesGiveTheSameCheckWhereverTheyLie) {
  std::mt19937 rng(2501);
  for (int round = 0; round < 2000; ++round) {
    const Session s = randomSession(rng);
    std::deque<std::string> keep;
    for (const bool failed : {false, true}) {
      const std::uint32_t whole = sessionCheck(s.sideBySide(), failed);
      EXPECT_EQ(sessionCheck(scattered(s, keep, rng), failed), whole) << round;
    }
    if (HasFailure()) return;
  }
}

// A check that does not change with the session's bytes or lines would give rows of
// another session; these are the changes a rewrite in place or a cut elsewhere makes.
TEST(SessionCheckTest, OtherBytesOrOtherLinesGiveAnotherCheck) {
  std::mt19937 rng(2502);
  for (int round = 0; round < 2000; ++round) {
    Session s = randomSession(rng);
    if (s.text.empty()) continue;
    const std::uint32_t was = sessionCheck(s.sideBySide(), false);
    EXPECT_NE(sessionCheck(s.sideBySide(), true), was) << "failed, round " << round;

    Session byte = s;
    byte.text[rng() % byte.text.size()] ^= static_cast<char>(1 + rng() % 255);
    EXPECT_NE(sessionCheck(byte.sideBySide(), false), was) << "a byte, round " << round;

    // The same bytes with one line end moved.
    Session moved = s;
    std::size_t i = rng() % moved.lengths.size();
    if (moved.lengths.size() >= 2 && moved.lengths[i] > 0) {
      const std::size_t j = i + 1 < moved.lengths.size() ? i + 1 : i - 1;
      --moved.lengths[i];
      ++moved.lengths[j];
      EXPECT_NE(sessionCheck(moved.sideBySide(), false), was) << "a line end, round " << round;
    }

    // One more empty line, at the end.
    Session longer = s;
    longer.lengths.push_back(0);
    EXPECT_NE(sessionCheck(longer.sideBySide(), false), was) << "an empty line, round " << round;
    if (HasFailure()) return;
  }
}

}  // namespace
}  // namespace karvex
