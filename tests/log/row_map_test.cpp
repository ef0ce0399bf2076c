// The grid's rows and the sessions they show, with and without a filter, and as a followed
// log grows and its last session changes.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "log/row_map.h"

namespace karvex {
namespace {

// A pattern of sessions: 'x' kept by the filter, '.' not.
RowMap::Keep keeping(const std::string& pattern) {
  return [pattern](std::size_t k) { return k < pattern.size() && pattern[k] == 'x'; };
}

std::vector<std::size_t> shownSessions(const RowMap& map) {
  std::vector<std::size_t> out;
  for (std::size_t row = 1; row <= map.rows(); ++row) out.push_back(*map.sessionOf(row));
  return out;
}

struct MapCase {
  const char* name;
  std::string pattern;
  std::vector<std::size_t> shown;
};
void PrintTo(const MapCase& c, std::ostream* os) {
  *os << c.name;
}
class RowMapTest : public testing::TestWithParam<MapCase> {};

TEST_P(RowMapTest, RowsShowTheKeptSessionsInLogOrderBothWays) {
  const MapCase& c = GetParam();
  RowMap map;
  map.filter(c.pattern.size(), keeping(c.pattern));
  EXPECT_TRUE(map.filtered());
  EXPECT_EQ(map.sessions(), c.pattern.size());
  EXPECT_EQ(shownSessions(map), c.shown);
  EXPECT_EQ(map.sessionOf(0), std::nullopt);
  EXPECT_EQ(map.sessionOf(map.rows() + 1), std::nullopt);
  for (std::size_t k = 0; k < c.pattern.size() + 2; ++k) {
    const std::optional<std::size_t> row = map.rowOf(k);
    if (k < c.pattern.size() && c.pattern[k] == 'x') {
      ASSERT_TRUE(row) << "session " << k;
      EXPECT_EQ(map.sessionOf(*row), k);
    } else {
      EXPECT_EQ(row, std::nullopt) << "session " << k;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Patterns, RowMapTest,
                         testing::Values(MapCase{"NoSessions", "", {}},
                                         MapCase{"NoneKept", "....", {}},
                                         MapCase{"AllKept", "xxx", {0, 1, 2}},
                                         MapCase{"Scattered", ".x..xx.x", {1, 4, 5, 7}},
                                         MapCase{"OnlyTheFirst", "x...", {0}},
                                         MapCase{"OnlyTheLast", "...x", {3}}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(RowMap, WithoutAFilterRowRShowsSessionRMinusOne) {
  RowMap map;
  map.showAll(5);
  EXPECT_FALSE(map.filtered());
  EXPECT_EQ(map.rows(), 5u);
  EXPECT_EQ(shownSessions(map), (std::vector<std::size_t>{0, 1, 2, 3, 4}));
  EXPECT_EQ(map.rowOf(4), 5u);
  EXPECT_EQ(map.rowOf(5), std::nullopt);
  EXPECT_EQ(map.sessionOf(6), std::nullopt);

  // Turning a filter off again shows every session.
  map.filter(5, keeping("x...x"));
  EXPECT_EQ(map.rows(), 2u);
  map.showAll(5);
  EXPECT_EQ(map.rows(), 5u);
  EXPECT_EQ(map.rowOf(2), 3u);
}

struct NearestCase {
  std::string pattern;
  std::size_t session;
  std::size_t row;
};
class NearestRowTest : public testing::TestWithParam<NearestCase> {};

TEST_P(NearestRowTest, IsTheSessionsRowOrTheClosestBeforeItElseAfterIt) {
  const NearestCase& c = GetParam();
  RowMap map;
  map.filter(c.pattern.size(), keeping(c.pattern));
  EXPECT_EQ(map.nearestRow(c.session), c.row) << c.pattern << " session " << c.session;
}

INSTANTIATE_TEST_SUITE_P(Cases, NearestRowTest,
                         testing::Values(NearestCase{".x..x.", 4, 2},    // shown itself
                                         NearestCase{".x..x.", 3, 1},    // the one before
                                         NearestCase{".x..x.", 5, 2},    // after the last
                                         NearestCase{".x..x.", 0, 1},    // before the first
                                         NearestCase{".x..x.", 99, 2},   // beyond the log
                                         NearestCase{"......", 2, 0}));  // no row at all

TEST(RowMap, AFollowedLogIsMappedAsAFreshFilterWouldMapIt) {
  // The last session of the first index was incomplete and not kept; once complete it is,
  // and two of three new sessions are.
  std::string pattern = "x.x.";
  RowMap map;
  map.filter(pattern.size(), [&pattern](std::size_t k) { return pattern[k] == 'x'; });
  EXPECT_EQ(shownSessions(map), (std::vector<std::size_t>{0, 2}));

  pattern = "x.xxx.x";
  map.refresh(3, pattern.size());
  RowMap fresh;
  fresh.filter(pattern.size(), keeping(pattern));
  EXPECT_EQ(shownSessions(map), shownSessions(fresh));
  EXPECT_EQ(map.sessions(), 7u);

  // And the other way: the last one was kept and no longer is.
  pattern = "x.xxx..";
  map.refresh(6, pattern.size());
  EXPECT_EQ(shownSessions(map), (std::vector<std::size_t>{0, 2, 3, 4}));

  // Without a filter a refresh only counts the sessions.
  RowMap all;
  all.showAll(3);
  all.refresh(2, 6);
  EXPECT_EQ(all.rows(), 6u);
}

}  // namespace
}  // namespace karvex
