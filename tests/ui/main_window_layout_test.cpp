// The main window's layout on every change of its size.

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>

#include "platform/qt/bitmap.h"

#include "main_window_fixture.h"

namespace karvex::test {
namespace {

// Sizes are outer sizes; the offscreen platform gives a window a 2-pixel frame all round,
// so the client area is 4 pixels narrower and lower, and the formulas work on that.
constexpr QSize kFrame(4, 4);

struct LayoutCase {
  const char* name;
  QSize asked;  // outer size asked for
  QSize got;    // what the window takes: never below its minimum 423 x 120
  QRect list;
  // Column 4, with the other columns at their widths at creation: the grid's room less 2
  // (its ClientWidth), less the others, less 8; all ten then fill the room exactly.
  int addressWidth;
  int setupLeft, logLeft, okLeft, buttonTop;
  int comboWidth;
  int imageTop;
};
void PrintTo(const LayoutCase& c, std::ostream* os) {
  *os << c.name;
}

const LayoutCase kLayouts[] = {
    {"Design", {575, 347}, {575, 347}, {0, 0, 569, 308}, 199, 346, 421, 496, 316, 294, 309},
    {"Minimum", {423, 120}, {423, 120}, {0, 0, 417, 81}, 47, 194, 269, 344, 89, 142, 82},
    {"BelowMinimum", {300, 80}, {423, 120}, {0, 0, 417, 81}, 47, 194, 269, 344, 89, 142, 82},
    {"Large", {1004, 504}, {1004, 504}, {0, 0, 998, 465}, 628, 775, 850, 925, 473, 723, 466},
};

class LayoutTest : public MainWindowTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(LayoutTest, ControlsFollowTheSize) {
  const LayoutCase& c = GetParam();
  writeSettings({writeLog("two.log", logOf({{}, {.completed = false}}))});
  open();
  ASSERT_EQ(window->frameGeometry().size() - window->size(), kFrame);
  window->setOuterWidth(c.asked.width());
  window->setOuterHeight(c.asked.height());
  ASSERT_EQ(window->frameGeometry().size(), c.got);

  EXPECT_EQ(window->List1->geometry(), c.list);
  EXPECT_EQ(window->List1->ColWidths(4), c.addressWidth);
  for (QPushButton* b : {window->bSetup, window->Button1, window->OkBut}) {
    EXPECT_EQ(b->y(), c.buttonTop) << b->objectName().toStdString();
    EXPECT_EQ(b->size(), QSize(73, 21)) << b->objectName().toStdString();
  }
  EXPECT_EQ(window->bSetup->x(), c.setupLeft);
  EXPECT_EQ(window->Button1->x(), c.logLeft);
  EXPECT_EQ(window->OkBut->x(), c.okLeft);
  EXPECT_EQ(window->ComboBox1->geometry(), QRect(48, c.buttonTop, c.comboWidth, 21));
  EXPECT_EQ(window->Image1->pos(), QPoint(4, c.imageTop));
}

INSTANTIATE_TEST_SUITE_P(Sizes, LayoutTest, ::testing::ValuesIn(kLayouts),
                         [](const auto& p) { return std::string(p.param.name); });

using MainWindowLayoutTest = MainWindowTest;

// The ten columns fill the grid's room exactly, with or without a vertical scroll bar, so no
// horizontal one shows (it would cost a row) until the user drags a column wider.
struct FillCase {
  const char* name;
  QSize outer;
  int sessions;
};
void PrintTo(const FillCase& c, std::ostream* os) {
  *os << c.name;
}

class ColumnsFillTest : public MainWindowTest, public ::testing::WithParamInterface<FillCase> {};

TEST_P(ColumnsFillTest, NoHorizontalScrollBarUntilAColumnIsDraggedWider) {
  const FillCase& c = GetParam();
  writeSettings({writeLog("log.log", logOf(std::vector<SessionText>(c.sessions)))}, c.outer.width(),
                c.outer.height());
  open();
  ASSERT_EQ(window->frameGeometry().size(), c.outer);
  TStringGrid* grid = window->List1;
  QApplication::processEvents();
  EXPECT_EQ(grid->horizontalHeader()->length(), grid->viewport()->width());
  EXPECT_FALSE(grid->horizontalScrollBar()->isVisible());
  // Where a horizontal scroll bar would be, the body shows.
  const QImage image = grabGrid();
  const QPoint bottomLeft(3, grid->height() - 2);
  EXPECT_EQ(pixel(image, bottomLeft.x(), bottomLeft.y()), QColor(Qt::black));

  grid->setColWidths(2, grid->ColWidths(2) + 1);
  EXPECT_TRUE(QTest::qWaitFor([&] { return grid->horizontalScrollBar()->isVisible(); }, 2000));
}

INSTANTIATE_TEST_SUITE_P(Sizes, ColumnsFillTest,
                         ::testing::Values(FillCase{"SmallestFewRows", {423, 329}, 2},
                                           FillCase{"SmallestManyRows", {423, 329}, 100},
                                           FillCase{"DesignFewRows", {571, 343}, 2},
                                           FillCase{"DesignManyRows", {571, 343}, 100}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(MainWindowLayoutTest, DraggedColumnIsKeptAndTakenFromTheAddress) {
  writeSettings({writeLog("two.log", logOf({{}, {.completed = false}}))});
  open();
  window->resize(571, 343);
  TStringGrid* grid = window->List1;
  ASSERT_EQ(grid->ColWidths(2), 75);

  // Drag the border right of column 2 in the header row 45 pixels to the right.
  QHeaderView* header = grid->horizontalHeader();
  QWidget* target = header->viewport();
  const int border = header->sectionViewportPosition(2) + header->sectionSize(2) - 1;
  const int y = header->height() / 2;
  QTest::mousePress(target, Qt::LeftButton, {}, {border, y});
  QTest::mouseMove(target, {border + 20, y});
  QTest::mouseMove(target, {border + 45, y});
  QTest::mouseRelease(target, Qt::LeftButton, {}, {border + 45, y});
  ASSERT_EQ(grid->ColWidths(2), 120);

  struct Step {
    int clientWidth;
    int addressWidth;  // what is left of the grid's width after the others, less 2 + 8
  };
  for (const Step& step : {Step{600, 598 - (360 - 75 + 120) - 10}, Step{571, 569 - 405 - 10},
                           Step{900, 898 - 405 - 10}}) {
    window->resize(step.clientWidth, 343);
    EXPECT_EQ(grid->ColWidths(2), 120) << step.clientWidth;
    EXPECT_EQ(grid->ColWidths(4), step.addressWidth) << step.clientWidth;
  }
}

TEST_F(MainWindowLayoutTest, AddressLeavesRoomForTheVerticalScrollBar) {
  writeSettings({writeLog("long.log", logOf(std::vector<SessionText>(40)))});
  open();
  window->resize(571, 343);
  TStringGrid* grid = window->List1;
  ASSERT_TRUE(grid->verticalScrollBar()->isVisible());
  const int bar = grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grid);
  ASSERT_GT(bar, 0);
  EXPECT_EQ(grid->ColWidths(4), 569 - bar - 2 - 360 - 8);
}

TEST_F(MainWindowLayoutTest, StoredOuterSizeComesBackUnchanged) {
  writeSettings({writeLog("two.log", logOf({{}}))}, 640, 400);
  open();
  EXPECT_EQ(window->frameGeometry().size(), QSize(640, 400));
  EXPECT_EQ(window->size(), QSize(640, 400) - kFrame);
  window->close();
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(kSettingsKey, false));
  EXPECT_EQ(reg.ReadInteger("LRWidth"), 640);
  EXPECT_EQ(reg.ReadInteger("LRHeight"), 400);
}

// Sizes edited by hand: within the screen (800 x 800 here), never below the minimum, and
// what the window then really had is what its close stores.
struct StoredSizeCase {
  const char* name;
  int width, height;  // stored
  QSize shown;        // outer
};
void PrintTo(const StoredSizeCase& c, std::ostream* os) {
  *os << c.name;
}

class StoredSizeTest : public MainWindowTest,
                       public ::testing::WithParamInterface<StoredSizeCase> {};

TEST_P(StoredSizeTest, ComesWithinTheScreenAndIsStoredAsShown) {
  const StoredSizeCase& c = GetParam();
  writeSettings({writeLog("two.log", logOf({{}}))}, c.width, c.height);
  open();
  ASSERT_EQ(window->screen()->availableGeometry(), QRect(0, 0, 800, 800));
  EXPECT_EQ(window->frameGeometry().size(), c.shown);
  const QRect area = window->screen()->availableGeometry();
  EXPECT_TRUE(area.contains(window->frameGeometry())) << "the title bar is off the screen";
  window->close();
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(kSettingsKey, false));
  EXPECT_EQ(reg.ReadInteger("LRWidth"), c.shown.width());
  EXPECT_EQ(reg.ReadInteger("LRHeight"), c.shown.height());
}

INSTANTIATE_TEST_SUITE_P(
    Settings, StoredSizeTest,
    ::testing::Values(StoredSizeCase{"Huge", 0x7fffffff, 0x7fffffff, {800, 800}},
                      StoredSizeCase{"WiderThanTheScreen", 1200, 400, {800, 400}},
                      StoredSizeCase{"Negative", -1, INT32_MIN, {423, 120}},
                      StoredSizeCase{"BelowTheMinimum", 100, 50, {423, 120}},
                      StoredSizeCase{"Ordinary", 640, 400, {640, 400}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(MainWindowLayoutTest, FirstShownInTheMiddleOfTheScreen) {
  writeSettings({writeLog("two.log", logOf({{}}))}, 500, 300);
  open();
  const QRect area = window->screen()->availableGeometry();
  const QRect frame = window->frameGeometry();
  EXPECT_EQ(frame.size(), QSize(500, 300));
  EXPECT_EQ(frame.topLeft(),
            QPoint(area.left() + (area.width() - 500) / 2, area.top() + (area.height() - 300) / 2));
}

TEST_F(MainWindowLayoutTest, LogoBackgroundIsNotDrawn) {
  writeSettings({writeLog("two.log", logOf({{}}))});
  open();
  const QImage picture(resourcePath("LOGO"));
  ASSERT_FALSE(picture.isNull());
  const QColor background = picture.pixelColor(0, picture.height() - 1);
  const QImage image = grab(window.get());
  // The picture is taller than its place: its bottom row is cut off, its top-left corner
  // has the background colour too.
  ASSERT_EQ(picture.pixelColor(0, 0), background);
  const QPoint corner = window->Image1->geometry().topLeft();
  EXPECT_NE(pixel(image, corner.x(), corner.y()), background.toRgb());
  EXPECT_EQ(pixel(image, corner.x(), corner.y()),
            window->palette().color(QPalette::Window).toRgb());
}

}  // namespace
}  // namespace karvex::test
