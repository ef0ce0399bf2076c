// Where the statistics window opens: a stored place comes back as it was stored, fitted
// like the main window's and the viewer's (wholly on the screen, however far off or large
// the values, the largest integers included); without one it stands beside the main
// window. The offscreen screen is 800 x 800, and frames every window 2 pixels all round.

#include <QScreen>
#include <QTest>
#include <array>
#include <climits>
#include <optional>

#include "main_window_fixture.h"
#include "ui/stats_window.h"

namespace karvex::test {
namespace {

struct PlaceCase {
  const char* name;
  // StatsLeft, StatsTop, StatsWidth, StatsHeight (a QRect of the largest would overflow).
  std::optional<std::array<int, 4>> stored;
  QPoint main;                 // where the main window (423 x 329) stands
  std::optional<QRect> shown;  // none: beside the main window, not over it
};
void PrintTo(const PlaceCase& c, std::ostream* os) {
  *os << c.name;
}

class StatsPlaceTest : public MainWindowTest, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(StatsPlaceTest, OpensWhollyOnTheScreen) {
  const PlaceCase& c = GetParam();
  writeSettings({writeLog("one.log", logOf({at("10:00:00", "2:5020/1")}))}, 423, 329);
  if (c.stored) {
    const char* names[] = {"StatsLeft", "StatsTop", "StatsWidth", "StatsHeight"};
    for (std::size_t i = 0; i < 4; ++i) settingsRoot.writeInteger(names[i], (*c.stored)[i]);
  }
  open();
  window->move(c.main);
  window->showStatistics();
  TStatsForm* stats = window->statsForm();
  ASSERT_NE(stats, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(stats));
  const QRect area = stats->screen()->availableGeometry();
  ASSERT_EQ(area, QRect(0, 0, 800, 800));
  const QRect frame(stats->Left(), stats->Top(), stats->Width(), stats->Height());
  EXPECT_EQ(stats->frameGeometry(), frame);
  EXPECT_TRUE(area.contains(frame)) << "off the screen";
  if (c.shown) {
    EXPECT_EQ(frame, *c.shown);
  } else {
    EXPECT_FALSE(frame.intersects(window->frameGeometry())) << "over the main window";
  }
  // What the close stores is the frame it had.
  stats->close();
  EXPECT_EQ(QRect(*settingsRoot.integer("StatsLeft"), *settingsRoot.integer("StatsTop"),
                  *settingsRoot.integer("StatsWidth"), *settingsRoot.integer("StatsHeight")),
            frame);
}

INSTANTIATE_TEST_SUITE_P(
    Places, StatsPlaceTest,
    ::testing::Values(
        PlaceCase{"Stored", {{100, 150, 600, 450}}, {0, 0}, QRect(100, 150, 600, 450)},
        PlaceCase{"PartlyOff", {{500, 600, 600, 450}}, {0, 0}, QRect(200, 350, 600, 450)},
        PlaceCase{
            "FarOffAndHuge", {{100000, 100000, 100000, 100000}}, {0, 0}, QRect(0, 0, 800, 800)},
        PlaceCase{"LargestIntegers",
                  {{INT_MAX, INT_MAX, INT_MAX, INT_MAX}},
                  {0, 0},
                  QRect(0, 0, 800, 800)},
        PlaceCase{"SmallestIntegers",
                  {{INT_MIN, INT_MIN, INT_MIN, INT_MIN}},
                  {0, 0},
                  QRect(0, 0, TStatsForm::MinimumWidth, TStatsForm::MinimumHeight)},
        PlaceCase{"NoneStoredRoomOnTheRight", std::nullopt, {0, 100}, std::nullopt},
        PlaceCase{"NoneStoredRoomOnTheLeft", std::nullopt, {377, 100}, std::nullopt}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace karvex::test
