// A grid of millions of rows: the view's model holds a window of them, and everything a user
// or a window sees (the scroll bar, the keys, the mouse, the painted rows, what a screen
// reader reads) speaks of the grid's own rows however far from the window's start they lie.

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QHelpEvent>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QWheelEvent>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "modal.h"
#include "platform/qt/string_grid.h"

namespace karvex {
namespace {

// Row 0 is the header, so the grid is given kRows + 1 rows and body rows run from 1 to kRows. The
// last valid row index is therefore kRows itself, not kRows - 1.
constexpr int kRows = 3'000'000;  // body rows
// 184 / 15 is 12 whole rows with 4 pixels left over, in which the top of a thirteenth shows. The
// scroll bar's page step and its maximum are both expected to follow from the 12.
constexpr int kFitting = 12;      // 184 pixels of body under the header, rows 15 high
// The view's model may hold a few screens of rows, never a part of the grid's millions.
constexpr int kSmallWindow = 1024;

// Both coordinates are in the text, so a cell drawn or read for the wrong row cannot pass for the
// right one: column 2 of row 7 is "r7c2".
QString textOf(int col, int row) {
  return QString("r%1c%2").arg(row).arg(col);
}

// One body row as OnDrawCell was asked to draw it. The same row can be recorded more than once
// when the grid paints repeatedly, so readers gather the records into sets or check them one by
// one.
struct Painted {
  int row;
  bool selected;
};

// The grid's callbacks make the texts on demand and log the painted rows into `painted`; the tests
// move the grid, then compare that log and the scroll bar with the rows they expect. The helpers
// and fields after `public:` are open because the MoveCase lambdas reach them from outside the
// class.
class ManyRows : public ::testing::Test {
 protected:
  void SetUp() override {
    grid.setColCount(3);
    grid.setDefaultRowHeight(15);
    for (int col = 0; col < 3; ++col) grid.setColWidths(col, 60);
    grid.setRowCount(kRows + 1);
    grid.OnCellText = [](int col, int row) { return textOf(col, row); };
    // The lambda captures the fixture and writes to `painted`, so a paint at any time adds to the
    // log. Whoever reads the log must clear it first and then force a paint.
    grid.OnDrawCell = [this](int col, int row, const QRect& rect, TGridDrawState state) {
      if (row == 0) return;
      // Column 1 stands for the whole row, which gives one record for each paint of a row instead
      // of three.
      if (col == 1) painted.push_back({row, state.selected});
      // Every row marks its top line: the first pixel row under the header shows whether
      // the row there is whole.
      grid.Canvas().setBrushColor(kMark);
      grid.Canvas().FillRect(QRect(rect.left(), rect.top(), rect.width(), 1));
    };
    grid.resize(300, 200);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    grid.setFocus();
  }

 public:
  QScrollBar* bar() { return grid.verticalScrollBar(); }

  // The point of the viewport at the middle of the cell (col, row).
  QPoint at(int col, int row) {
    // CellRect answers in the grid's coordinates while mouse events go to the viewport, hence the
    // mapping. The row has to be in view: for one scrolled away CellRect is empty and its centre
    // points at no cell.
    return grid.viewport()->mapFrom(&grid, grid.CellRect(col, row).center());
  }
  void click(int row, Qt::KeyboardModifiers modifiers = {}) {
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, modifiers, at(1, row));
  }

  // Rows top+1 .. top+12 wholly in view under the header, the 13th in part, each painted
  // with its own texts; `current` current and painted selected when it is in view; the
  // scroll bar's value the top row's index over all rows.
  void expectView(int current, int top) {
    // Clearing comes before the events are processed, so rows painted at an earlier scroll
    // position do not count. Both the pending paint and the grab below may then log the same rows,
    // which the sets further down merge.
    painted.clear();
    QApplication::processEvents();
    const QImage image = test::grab(&grid);
    const int bodyTop = grid.viewport()->geometry().top();
    // x = 30 lies inside the first column, 60 wide. If the view were scrolled by a fraction of a
    // row, the marked line would be hidden under the header and this pixel would have another
    // colour.
    EXPECT_EQ(test::pixel(image, 30, bodyTop), kMark) << "the row under the header is cut";
    EXPECT_EQ(grid.Row(), current);
    EXPECT_EQ(grid.Selection().Top, current);
    EXPECT_EQ(bar()->value(), top);
    // For the full grid this is 3,000,001 - 1 - 12 = 2,999,988, the value at which the last row is
    // the twelfth in view.
    EXPECT_EQ(bar()->maximum(), grid.RowCount() - 1 - kFitting);
    EXPECT_EQ(bar()->pageStep(), kFitting);
    EXPECT_LE(grid.windowRowCount(), kSmallWindow);
    for (int col = 0; col < 3; ++col) EXPECT_EQ(grid.ColWidths(col), 60);

    std::set<int> rows;
    std::set<int> selected;
    for (const Painted& p : painted) {
      rows.insert(p.row);
      if (p.selected) selected.insert(p.row);
    }
    std::set<int> expected;
    // At the very end there is no thirteenth row: with top = kRows - 12, top + 13 would be kRows +
    // 1, so the bound falls back to the last row.
    for (int row = top + 1; row <= std::min(top + kFitting + 1, grid.RowCount() - 1); ++row)
      expected.insert(row);
    EXPECT_EQ(rows, expected);

    // Only the twelve whole rows count as in view. A case must not leave the current row in the
    // partly shown thirteenth place, since it would be treated as scrolled away.
    const bool inView = current > top && current <= top + kFitting;
    EXPECT_EQ(selected, inView ? std::set<int>{current} : std::set<int>{});
    if (!inView) {
      EXPECT_TRUE(grid.CellRect(1, current).isEmpty());
      return;
    }
    const QRect cell = grid.CellRect(1, current);
    EXPECT_EQ(cell.height(), 15) << "the current row is not wholly in view";
    // The row right under the header is top + 1, so with top 10 row 11 is expected at an offset of
    // 0 and row 13 at 30.
    EXPECT_EQ(cell.top(), bodyTop + (current - top - 1) * 15);
    // What the view shows at that place is the row's text, made by OnCellText.
    EXPECT_EQ(grid.model()->data(grid.indexAt(at(1, current))).toString(), textOf(1, current));
  }

  static inline const QColor kMark{255, 0, 255};
  TStringGrid grid;
  std::vector<Painted> painted;
};

// `top` is the scroll bar's value, which equals the number of body rows above the view; the row
// under the header is top + 1.
struct Expected {
  int current;
  int top;
};

// `act` moves the grid and returns what the view should show afterwards. The result is computed at
// run time because some positions, such as a dragged slider's, are known only once the move is
// done.
struct MoveCase {
  const char* name;
  std::function<Expected(ManyRows&)> act;
};
// GoogleTest finds this overload by argument-dependent lookup and prints the case's name on a
// failure instead of the object's bytes.
void PrintTo(const MoveCase& c, std::ostream* os) {
  *os << c.name;
}

// WithParamInterface adds just the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the one ManyRows already has.
class MovesOverMillions : public ManyRows, public ::testing::WithParamInterface<MoveCase> {};

void keys(TStringGrid& grid, Qt::Key key, int times, Qt::KeyboardModifiers modifiers = {}) {
  for (int i = 0; i < times; ++i) QTest::keyClick(&grid, key, modifiers);
}

TEST_P(MovesOverMillions, TheViewShowsTheGridsRows) {
  const Expected e = GetParam().act(*this);
  expectView(e.current, e.top);
}

INSTANTIATE_TEST_SUITE_P(
    Grid, MovesOverMillions,
    ::testing::Values(MoveCase{"End",
                               [](ManyRows& g) {
                                 // The last row becomes current and sits at the foot of the view,
                                 // so top is the scroll bar's maximum, 2,999,988.
                                 QTest::keyClick(&g.grid, Qt::Key_End);
                                 return Expected{kRows, kRows - kFitting};
                               }},
                      MoveCase{"CtrlHomeAfterCtrlEnd",
                               [](ManyRows& g) {
                                 QTest::keyClick(&g.grid, Qt::Key_End, Qt::ControlModifier);
                                 QTest::keyClick(&g.grid, Qt::Key_Home, Qt::ControlModifier);
                                 return Expected{1, 0};
                               }},
                      MoveCase{
                          "SliderDraggedToTheMiddleThenARowClicked",
                          [](ManyRows& g) {
                            QScrollBar* bar = g.bar();
                            QStyleOptionSlider option;
                            // QScrollBar's own initStyleOption is protected, so the option is
                            // filled by hand from the bar's state. The style needs these values to
                            // tell where the slider is drawn.
                            option.initFrom(bar);
                            option.orientation = Qt::Vertical;
                            option.minimum = bar->minimum();
                            option.maximum = bar->maximum();
                            option.sliderPosition = bar->value();
                            option.sliderValue = bar->value();
                            option.pageStep = bar->pageStep();
                            option.singleStep = bar->singleStep();
                            const QRect slider = bar->style()->subControlRect(
                                QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar);
                            QTest::mousePress(bar, Qt::LeftButton, {}, slider.center());
                            QTest::mouseMove(bar, QPoint(slider.center().x(), bar->height() / 2));
                            QTest::mouseRelease(bar, Qt::LeftButton, {},
                                                QPoint(slider.center().x(), bar->height() / 2));
                            // Where the slider lands depends on the style's metrics, so the value
                            // is read back and only held to the middle third, between 1,000,000
                            // and 2,000,000.
                            const int top = bar->value();
                            EXPECT_GT(top, kRows / 3);
                            EXPECT_LT(top, kRows * 2 / 3);
                            // The third row in view is whole, so clicking it makes it current
                            // without scrolling and top stays as read.
                            g.click(top + 3);
                            return Expected{top + 3, top};
                          }},
                      MoveCase{"CurrentScrolledOutOfTheWindowThenDown",
                               [](ManyRows& g) {
                                 g.grid.setRow(10);
                                 g.bar()->setValue(2'000'000);
                                 // The current row must survive its place leaving the view by two
                                 // million rows. Down then continues from row 10, not from the
                                 // rows on show, and the view comes back just far enough to put
                                 // row 11 under the header.
                                 g.expectView(10, 2'000'000);
                                 QTest::keyClick(&g.grid, Qt::Key_Down);
                                 return Expected{11, 10};
                               }},
                      MoveCase{"CurrentScrolledAwayAndBack",
                               [](ManyRows& g) {
                                 g.grid.setRow(1'500'000);
                                 // Where setRow places the row is not assumed here; the value is
                                 // kept so that scrolling back can be checked against the same
                                 // position.
                                 const int top = g.bar()->value();
                                 g.bar()->setValue(10);
                                 g.expectView(1'500'000, 10);
                                 g.bar()->setValue(top);
                                 return Expected{1'500'000, top};
                               }},
                      MoveCase{"PagesDownAcrossTheWindow",
                               [](ManyRows& g) {
                                 keys(g.grid, Qt::Key_PageDown, 40);
                                 // Each page moves 12 rows: 1 + 480 = 481. The current row is then
                                 // the last whole one, so top is 481 - 12 = 469.
                                 return Expected{1 + 40 * kFitting, 40 * kFitting - kFitting + 1};
                               }},
                      MoveCase{"UpAcrossTheWindowFromTheEnd",
                               [](ManyRows& g) {
                                 QTest::keyClick(&g.grid, Qt::Key_End);
                                 keys(g.grid, Qt::Key_Up, 300);
                                 // The first 11 presses move within the view; from the twelfth on
                                 // the view follows with the current row under the header, so top
                                 // is one less than the row.
                                 return Expected{kRows - 300, kRows - 301};
                               }},
                      MoveCase{"PagesUpFromTheEnd",
                               [](ManyRows& g) {
                                 QTest::keyClick(&g.grid, Qt::Key_End);
                                 keys(g.grid, Qt::Key_PageUp, 30);
                                 return Expected{kRows - 30 * kFitting, kRows - 30 * kFitting - 1};
                               }},
                      MoveCase{"WheeledDownPastTheCurrentRow",
                               [](ManyRows& g) {
                                 for (int i = 0; i < 2; ++i) {
                                   const QPoint pos = g.at(1, 2);
                                   QWheelEvent wheel(pos, g.grid.viewport()->mapToGlobal(pos), {},
                                                     {0, -120}, Qt::NoButton, {}, Qt::NoScrollPhase,
                                                     false);
                                   QApplication::sendEvent(g.grid.viewport(), &wheel);
                                 }
                                 // The distance scrolled per notch is an application setting, so
                                 // top is read back. Above 1 it proves that row 1 is out of view
                                 // while still current.
                                 const int top = g.bar()->value();
                                 EXPECT_GT(top, 1);
                                 return Expected{1, top};
                               }},
                      MoveCase{"ShrunkBelowTheCurrentRow",
                               [](ManyRows& g) {
                                 g.grid.setRow(kRows - 5);
                                 g.grid.setRowCount(1'000'001);
                                 // The current row no longer exists, so the last remaining one,
                                 // 1,000,000, takes over and is shown at the foot of the view.
                                 return Expected{1'000'000, 1'000'000 - kFitting};
                               }},
                      MoveCase{"ShrunkToFewerRowsThanAWindowHolds",
                               [](ManyRows& g) {
                                 g.grid.setRow(kRows - 5);
                                 g.grid.setRowCount(101);
                                 return Expected{100, 100 - kFitting};
                               }},
                      MoveCase{"ShrunkToFewRowsWithTheCurrentOneAtTheTop",
                               [](ManyRows& g) {
                                 g.grid.setRow(50);
                                 g.bar()->setValue(49);
                                 g.grid.setRowCount(201);
                                 // Row 50 and the scroll value 49 are both still valid with 200
                                 // body rows, whose maximum is 188, so shrinking must change
                                 // neither.
                                 return Expected{50, 49};
                               }},
                      MoveCase{"ShrunkAboveTheViewButNotTheCurrentRow",
                               [](ManyRows& g) {
                                 g.grid.setRow(100);
                                 g.bar()->setValue(2'500'000);
                                 g.grid.setRowCount(1'000'001);
                                 // Here only the view is past the new end: the scroll value is cut
                                 // back to 999,988 while row 100 stays current out of view.
                                 return Expected{100, 1'000'000 - kFitting};
                               }},
                      MoveCase{"GrownWhileTheLastRowIsCurrent",
                               [](ManyRows& g) {
                                 QTest::keyClick(&g.grid, Qt::Key_End);
                                 for (int i = 0; i < 3; ++i) {
                                   g.grid.setRowCount(g.grid.RowCount() + 5);
                                   // The rows before it stay as they were until the window follows.
                                   EXPECT_EQ(g.grid.Row(), kRows + 5 * i);
                                   // Growing alone leaves the current row where it was, as checked
                                   // above; this call makes the new last row current, so the next
                                   // round starts at the end again.
                                   g.grid.setRow(g.grid.RowCount() - 1);
                                 }
                                 return Expected{kRows + 15, kRows + 15 - kFitting};
                               }}),
    [](const auto& p) { return std::string(p.param.name); });

// Selections that reach past the window: the anchor far from the rows in view, every row.
TEST_F(ManyRows, ShiftAndCtrlSelectRowsBeyondTheWindow) {
  grid.setSelectionMode(QAbstractItemView::ExtendedSelection);
  grid.setRow(5);
  QTest::keyClick(&grid, Qt::Key_End, Qt::ShiftModifier);
  EXPECT_EQ(grid.Row(), kRows);
  // Rows 5 to 3,000,000 inclusive, which is kRows - 4. Row 5 is the anchor and row 4 just outside
  // it.
  EXPECT_EQ(grid.selectedRows().size(), static_cast<std::size_t>(kRows - 4));
  EXPECT_TRUE(grid.isRowSelected(5));
  EXPECT_FALSE(grid.isRowSelected(4));
  painted.clear();
  QApplication::processEvents();
  (void)test::grab(&grid);
  ASSERT_FALSE(painted.empty());
  for (const Painted& p : painted) EXPECT_TRUE(p.selected) << p.row;

  // A click selects its row alone; Shift+click after scrolling far away reaches back to it.
  bar()->setValue(40);
  click(45);
  EXPECT_EQ(grid.selectedRows(), std::vector<int>{45});
  bar()->setValue(2'000'000);
  // The anchor, row 45, is about two million rows above the view by now, so the range cannot be
  // worked out from the rows on show.
  click(2'000'002, Qt::ShiftModifier);
  EXPECT_EQ(grid.Row(), 2'000'002);
  std::vector<int> rows = grid.selectedRows();
  ASSERT_EQ(rows.size(), static_cast<std::size_t>(2'000'002 - 45 + 1));
  EXPECT_EQ(rows.front(), 45);
  EXPECT_EQ(rows.back(), 2'000'002);

  // Ctrl+click takes a row out and puts it back; a key without Shift selects one row.
  click(2'000'001, Qt::ControlModifier);
  EXPECT_FALSE(grid.isRowSelected(2'000'001));
  EXPECT_TRUE(grid.isRowSelected(2'000'000));
  EXPECT_TRUE(grid.isRowSelected(2'000'002));
  // One row fewer than the range of 2,000,002 - 45 + 1, with the neighbours on both sides still
  // selected.
  EXPECT_EQ(grid.selectedRows().size(), static_cast<std::size_t>(2'000'002 - 45));
  click(2'000'001, Qt::ControlModifier);
  EXPECT_TRUE(grid.isRowSelected(2'000'001));
  QTest::keyClick(&grid, Qt::Key_Home, Qt::ControlModifier);
  EXPECT_EQ(grid.selectedRows(), std::vector<int>{1});

  grid.selectAll();
  EXPECT_EQ(grid.selectedRows().size(), static_cast<std::size_t>(kRows));
  grid.clearSelection();
  EXPECT_TRUE(grid.selectedRows().empty());
  // Clearing the selection does not take away the current row, which Ctrl+Home had set to 1.
  EXPECT_EQ(grid.Row(), 1);
}

// A drag past the bottom edge scrolls on and selects the rows it passes.
TEST_F(ManyRows, ADragPastTheBottomScrollsAndSelects) {
  grid.setSelectionMode(QAbstractItemView::ExtendedSelection);
  bar()->setValue(1'000'000);
  QTest::mousePress(grid.viewport(), Qt::LeftButton, {}, at(1, 1'000'002));
  // The event carries the held left button and a point 5 pixels below the viewport. It is sent
  // once, so further scrolling has to come from the grid itself while the wait below runs the
  // event loop.
  QMouseEvent below(
      QEvent::MouseMove, QPointF(at(1, 1'000'002).x(), grid.viewport()->height() + 5),
      grid.viewport()->mapToGlobal(QPointF(at(1, 1'000'002).x(), grid.viewport()->height() + 5)),
      Qt::NoButton, Qt::LeftButton, {});
  QApplication::sendEvent(grid.viewport(), &below);
  ASSERT_TRUE(QTest::qWaitFor([&] { return bar()->value() >= 1'000'030; }, 10'000));
  QTest::mouseRelease(grid.viewport(), Qt::LeftButton, {},
                      QPoint(5, grid.viewport()->height() - 2));
  // How far the drag got depends on timing, so the last row is read afterwards and the count is
  // derived from it. With the scroll value at 1,000,030 or more, it must be at least 1,000,042.
  const int last = grid.Row();
  EXPECT_GE(last, 1'000'030 + kFitting);
  EXPECT_TRUE(grid.isRowSelected(1'000'002));
  EXPECT_TRUE(grid.isRowSelected(last));
  EXPECT_FALSE(grid.isRowSelected(1'000'001));
  EXPECT_EQ(grid.selectedRows().size(), static_cast<std::size_t>(last - 1'000'002 + 1));
  EXPECT_LE(grid.windowRowCount(), kSmallWindow);
}

// Tooltips, double clicks and the screen reader deep in the rows: each names the grid's row.
TEST_F(ManyRows, HintsDoubleClicksAndTheScreenReaderSpeakOfTheGridsRows) {
  std::vector<std::pair<int, int>> hinted;
  grid.OnCellHint = [&](int col, int row) {
    hinted.emplace_back(col, row);
    return QString();
  };
  grid.OnRowDescription = [](int row) { return QString("d%1").arg(row); };
  int clickedRow = 0;
  // The handler gets no row, so it reads the current one; the click before the double click has
  // already made that row current.
  grid.OnDblClick = [&] { clickedRow = grid.Row(); };

  bar()->setValue(2'345'678);
  const int row = 2'345'678 + 4;
  QHelpEvent hint(QEvent::ToolTip, at(2, row), grid.viewport()->mapToGlobal(at(2, row)));
  QApplication::sendEvent(grid.viewport(), &hint);
  ASSERT_FALSE(hinted.empty());
  EXPECT_EQ(hinted.back(), std::make_pair(2, row));

  QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, at(0, row));
  QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, at(0, row));
  EXPECT_EQ(clickedRow, row);

  // The screen reader reads the window: every row it has is a row of the grid, with the
  // grid's texts and description, the rows in view among them.
  QAccessibleInterface* table = QAccessible::queryAccessibleInterface(&grid);
  ASSERT_NE(table, nullptr);
  QAccessibleTableInterface* cells = table->tableInterface();
  ASSERT_NE(cells, nullptr);
  // The accessible table has as many rows as the model's window, not the grid's three million, so
  // m is a place in that window. The grid's row is recovered from the text of column 0.
  EXPECT_EQ(cells->rowCount(), grid.windowRowCount());
  std::set<int> read;
  for (int m = 0; m < cells->rowCount(); ++m) {
    const QString name = cells->cellAt(m, 0)->text(QAccessible::Name);
    ASSERT_TRUE(name.startsWith('r') && name.endsWith("c0")) << name.toStdString();
    // Drops the leading "r" and the trailing "c0", three characters in all: "r2345682c0" gives
    // 2345682.
    const int shown = name.mid(1, name.size() - 3).toInt();
    EXPECT_EQ(cells->rowDescription(m), QString("d%1").arg(shown));
    EXPECT_EQ(cells->cellAt(m, 2)->text(QAccessible::Name), textOf(2, shown));
    read.insert(shown);
  }
  for (int r = 2'345'679; r <= 2'345'678 + kFitting; ++r) EXPECT_TRUE(read.count(r)) << r;
  // The current cell's description names its row.
  const int current = grid.modelRow(row);
  ASSERT_GE(current, 0);
  // The clicks left column 0 of this row current, and the current cell is described by the whole
  // row's name instead of the row description alone.
  EXPECT_EQ(cells->cellAt(current, 0)->text(QAccessible::Description), grid.rowName(row));
}

}  // namespace
}  // namespace karvex
