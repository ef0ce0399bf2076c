// The main window's layout on every change of its size.

#include <QLabel>
#include <QPushButton>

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
  int addressWidth;  // column 4, with the other columns at their widths at creation
  int setupLeft, logLeft, okLeft, buttonTop;
  int comboWidth;
  int imageTop;
};
void PrintTo(const LayoutCase& c, std::ostream* os) {
  *os << c.name;
}

const LayoutCase kLayouts[] = {
    {"Design", {575, 347}, {575, 347}, {0, 0, 569, 308}, 201, 346, 421, 496, 316, 294, 309},
    {"Minimum", {423, 120}, {423, 120}, {0, 0, 417, 81}, 49, 194, 269, 344, 89, 142, 82},
    {"BelowMinimum", {300, 80}, {423, 120}, {0, 0, 417, 81}, 49, 194, 269, 344, 89, 142, 82},
    {"Large", {1004, 504}, {1004, 504}, {0, 0, 998, 465}, 630, 775, 850, 925, 473, 723, 466},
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

TEST_F(MainWindowLayoutTest, WidenedColumnIsKeptAndTakenFromTheAddress) {
  writeSettings({writeLog("two.log", logOf({{}, {.completed = false}}))});
  open();
  window->resize(571, 343);
  TStringGrid* grid = window->List1;
  grid->setColWidths(2, 120);  // as the user leaves it after dragging the border
  window->resize(600, 343);
  EXPECT_EQ(grid->ColWidths(2), 120);
  EXPECT_EQ(grid->ColWidths(4), 598 - (360 - 75 + 120) - 8);
  window->resize(423, 343);
  EXPECT_EQ(grid->ColWidths(2), 120);
  EXPECT_EQ(grid->ColWidths(4), 421 - (360 - 75 + 120) - 8);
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
