#include "platform/qt/string_grid.h"

#include <gtest/gtest.h>

#include <ostream>

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <algorithm>
#include <functional>
#include <stdexcept>
#include <vector>

#include "modal.h"
#include "platform/exceptions.h"
#include "platform/qt/app_errors.h"
#include "platform/qt/bitmap.h"
#include "platform/qt/colors.h"

namespace karvex {
namespace {

const QColor kFontColor = fromTColor(0x00A0DFE0);
const QColor kFixedColor = fromTColor(0x00999999);
const QColor kBlack(Qt::black);

// A small grid as the main window sets its grid up: header texts, pale-yellow font colour,
// grey header, rows 15 pixels high.
class GridTest : public ::testing::Test {
 protected:
  void SetUp() override {
    grid.setColCount(4);
    grid.setRowCount(6);
    grid.setDefaultRowHeight(15);
    const int widths[] = {15, 40, 60, 30};
    for (int col = 0; col < 4; ++col) grid.setColWidths(col, widths[col]);
    grid.setCells(2, 0, QStringLiteral("Wide"));
    grid.setFontColor(kFontColor);
    grid.setFixedColor(kFixedColor);
    grid.resize(300, 200);
    grid.show();
    QApplication::processEvents();
  }
  void TearDown() override { setErrorReporter({}); }

  QImage picture() {
    QApplication::processEvents();
    return test::grab(&grid);
  }

  TStringGrid grid;
};

struct DrawCase {
  const char* name;
  int row;         // row of the cell (column 2) that holds the text
  int currentRow;  // the grid's current row
  bool header;     // expect the header colours
  bool selected;   // expect the selection colours
};

// Test names in CTest show the case by its name.
void PrintTo(const DrawCase& c, std::ostream* os) {
  *os << c.name;
}

class DefaultDrawing : public GridTest, public ::testing::WithParamInterface<DrawCase> {};

TEST_P(DefaultDrawing, FillsTheCellAndDrawsItsStoredText) {
  const DrawCase& c = GetParam();
  grid.setRow(c.currentRow);
  if (!c.header) grid.setCells(2, c.row, QStringLiteral("WWW"));
  const QImage image = picture();
  const QRect cell = grid.CellRect(2, c.row);
  ASSERT_EQ(cell.size(), QSize(60, 15));

  const QColor fill = c.header ? kFixedColor : c.selected ? grid.selectedColor() : kBlack;
  const QColor ink = c.selected ? grid.selectedTextColor() : kFontColor;
  // The right part of the cell holds no text; inside the header's raised edge.
  EXPECT_EQ(test::pixel(image, cell.right() - 2, cell.top() + 2), fill);
  EXPECT_EQ(test::pixel(image, cell.right() - 2, cell.bottom() - 2), fill);
  // The text starts 2 pixels in and is drawn in the expected colour.
  const QRect textArea(cell.left() + 2, cell.top() + 2, 30, 11);
  EXPECT_GT(test::countPixels(image, textArea, ink), 5);
  EXPECT_EQ(test::countPixels(image, QRect(cell.left(), cell.top(), 2, 15), ink), 0);
  // The other body rows show no text of this one.
  const int other = c.row == 3 ? 4 : 3;
  EXPECT_EQ(test::countPixels(image, grid.CellRect(2, other), ink), 0);
}

INSTANTIATE_TEST_SUITE_P(Grid, DefaultDrawing,
                         ::testing::Values(DrawCase{"header", 0, 1, true, false},
                                           DrawCase{"plain_row", 3, 1, false, false},
                                           DrawCase{"selected_row", 3, 3, false, true},
                                           DrawCase{"last_row_selected", 5, 5, false, true}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(GridTest, BodyHasVerticalLinesButNoHorizontalLines) {
  grid.setRow(1);
  const QImage image = picture();
  // Rows 2 to 5 are unselected and empty: from the top of row 2 to the bottom of row 5
  // every pixel of a cell is black, so there is nothing between the rows.
  for (int col = 0; col < 4; ++col) {
    const QRect top = grid.CellRect(col, 2);
    const QRect bottom = grid.CellRect(col, 5);
    EXPECT_TRUE(test::allPixels(image, top.united(bottom), kBlack)) << "column " << col;
    EXPECT_EQ(bottom.top() - top.top(), 3 * 15);
    // The line that follows the column is not black.
    EXPECT_NE(test::pixel(image, top.right() + 1, top.top() + 5), kBlack) << "column " << col;
  }
}

TEST_F(GridTest, HeaderIsGreyWithARaisedEdge) {
  const QImage image = picture();
  const QRect cell = grid.CellRect(3, 0);  // no text
  EXPECT_TRUE(test::allPixels(image, cell.adjusted(1, 1, -1, -1), kFixedColor));
  const QColor topLeft = test::pixel(image, cell.left(), cell.top());
  const QColor bottomRight = test::pixel(image, cell.right(), cell.bottom());
  EXPECT_GT(topLeft.lightness(), kFixedColor.lightness());
  EXPECT_LT(bottomRight.lightness(), kFixedColor.lightness());
}

struct DrawCall {
  int col;
  int row;
  QRect rect;
  TGridDrawState state;
};

TEST_F(GridTest, OwnerDrawSeesEveryPaintedCellWithItsState) {
  grid.setRow(2);
  grid.setCol(1);
  std::vector<DrawCall> calls;
  grid.OnDrawCell = [&](int col, int row, const QRect& rect, TGridDrawState state) {
    calls.push_back({col, row, rect, state});
  };
  // With and without the keyboard focus: only then is the current cell focused.
  for (const bool focus : {true, false}) {
    if (focus)
      grid.setFocus();
    else
      grid.clearFocus();
    QApplication::processEvents();
    if (focus && !grid.hasFocus()) continue;  // a platform that gives no focus
    calls.clear();
    grid.Refresh();
    ASSERT_FALSE(calls.empty());
    int header = 0;
    int selected = 0;
    int focused = 0;
    for (const DrawCall& call : calls) {
      SCOPED_TRACE(testing::Message() << "cell " << call.col << "," << call.row
                                      << (focus ? " with focus" : " without focus"));
      ASSERT_GE(call.row, 0);
      ASSERT_LT(call.row, grid.RowCount());
      ASSERT_GE(call.col, 0);
      ASSERT_LT(call.col, grid.ColCount());
      EXPECT_EQ(call.state.fixed, call.row == 0);
      EXPECT_EQ(call.state.selected, call.row == 2);
      EXPECT_EQ(call.state.focused, focus && call.row == 2 && call.col == 1);
      EXPECT_EQ(call.rect.size(), QSize(grid.ColWidths(call.col), 15));
      header += call.state.fixed ? 1 : 0;
      selected += call.state.selected ? 1 : 0;
      focused += call.state.focused ? 1 : 0;
    }
    EXPECT_GE(header, 4);
    EXPECT_GE(selected, 4);
    EXPECT_EQ(focused > 0, focus);
  }
}

TEST_F(GridTest, OwnerDrawPaintsOverTheDefaultDrawing) {
  TBitmap flag;
  flag.LoadFromResourceName(QStringLiteral("W1"));
  flag.setTransparent(true);
  flag.setTransparentColor(kBlack);
  grid.setCells(1, 3, QStringLiteral("stored"));
  grid.OnDrawCell = [&](int col, int row, const QRect& rect, TGridDrawState state) {
    if (state.fixed || row != 3) return;
    TCanvas& canvas = grid.Canvas();
    EXPECT_EQ(canvas.BrushColor(), kBlack);  // as the default drawing left it
    EXPECT_EQ(canvas.FontColor(), kFontColor);
    if (col == 0) {
      canvas.setBrushColor(Qt::green);
      canvas.FillRect(rect);
      canvas.Draw(rect.left(), rect.top(), flag);
    } else if (col == 1) {
      canvas.setFontColor(Qt::white);
      canvas.setBrushColor(Qt::blue);
      canvas.FillRect(rect);
      canvas.TextOut(rect.left() + 2, rect.top() + 2, QStringLiteral("WWWWWWWWWWWWWWWWWWWW"));
    }
  };
  const QImage image = picture();
  const QRect flagCell = grid.CellRect(0, 3);
  // Black pixels of the glyph leave the green fill; its red cloth is drawn.
  EXPECT_GT(test::countPixels(image, flagCell, Qt::green), 50);
  EXPECT_GT(test::countPixels(image, flagCell, QColor(255, 2, 2)), 20);
  EXPECT_EQ(test::countPixels(image, flagCell, kBlack), 0);
  // The handler's text replaces the stored one and stays inside its cell.
  const QRect textCell = grid.CellRect(1, 3);
  EXPECT_GT(test::countPixels(image, textCell, Qt::white), 20);
  EXPECT_EQ(test::countPixels(image, textCell, kFontColor), 0);
  EXPECT_TRUE(test::allPixels(image, grid.CellRect(2, 3), kBlack));
}

TEST_F(GridTest, CanvasRefusesToDrawOutsidePainting) {
  EXPECT_THROW(grid.Canvas().FillRect(QRect(0, 0, 5, 5)), Exception);
  EXPECT_THROW(grid.Canvas().TextOut(0, 0, QStringLiteral("x")), Exception);
}

TEST_F(GridTest, AnExceptionInOwnerDrawIsReportedOnceThePaintIsOver) {
  std::vector<QString> reports;
  setErrorReporter([&](const QString& text) { reports.push_back(text); });
  grid.OnDrawCell = [&](int col, int row, const QRect&, TGridDrawState) {
    if (row == 4 && col == 2) throw EConvertError("'x' is not a valid integer value");
    if (row == 4 && col == 3) throw EConvertError("second");
  };
  grid.setCells(3, 5, QStringLiteral("after"));
  QApplication::processEvents();
  reports.clear();
  const QImage image = test::grab(&grid);
  EXPECT_TRUE(reports.empty()) << "no report from within painting";
  QApplication::processEvents();
  // One report for the paint, with the first error's text; the other cells were drawn.
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports.front(), QStringLiteral("'x' is not a valid integer value"));
  EXPECT_GT(test::countPixels(image, grid.CellRect(3, 5), kFontColor), 5);
}

TEST_F(GridTest, SelectsWholeRowsAndNeverTheHeader) {
  QWidget* body = grid.viewport();
  const auto clickRow = [&](int row) {
    const QRect cell = grid.CellRect(2, row);
    QTest::mouseClick(body, Qt::LeftButton, {}, body->mapFrom(&grid, cell.center()));
  };
  clickRow(3);
  EXPECT_EQ(grid.Row(), 3);
  EXPECT_EQ(grid.Selection().Top, 3);
  EXPECT_EQ(grid.Selection().Bottom, 3);
  EXPECT_EQ(grid.Selection().Left, 0);
  EXPECT_EQ(grid.Selection().Right, 3);
  ASSERT_EQ(grid.selectionModel()->selectedRows().size(), 1);
  EXPECT_EQ(grid.selectionModel()->selectedRows().front().row(), 2);

  // Every cell of the row is drawn selected.
  const QImage image = picture();
  for (int col = 0; col < 4; ++col)
    EXPECT_EQ(
        test::pixel(image, grid.CellRect(col, 3).center().x(), grid.CellRect(col, 3).bottom()),
        grid.selectedColor())
        << "column " << col;

  // A click in the header selects nothing.
  QHeaderView* header = grid.horizontalHeader();
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                    QPoint(header->sectionViewportPosition(2) + 20, 7));
  EXPECT_EQ(grid.Row(), 3);
  // Moving up stops at the first body row.
  grid.setFocus();
  for (int i = 0; i < 5; ++i) QTest::keyClick(&grid, Qt::Key_Up);
  EXPECT_EQ(grid.Row(), 1);
  EXPECT_EQ(grid.selectionModel()->selectedRows().size(), 1);
}

TEST_F(GridTest, HeaderAloneWhenRowCountIsOne) {
  grid.setCells(2, 3, QStringLiteral("gone"));
  grid.setRowCount(1);
  EXPECT_EQ(grid.RowCount(), 1);
  EXPECT_EQ(grid.FixedRows(), 1);
  EXPECT_EQ(grid.Row(), 0);
  EXPECT_EQ(grid.Cells(2, 0), QStringLiteral("Wide"));
  std::vector<DrawCall> calls;
  grid.OnDrawCell = [&](int col, int row, const QRect& rect, TGridDrawState state) {
    calls.push_back({col, row, rect, state});
  };
  const QImage image = picture();
  EXPECT_EQ(test::pixel(image, grid.CellRect(3, 0).center().x(), grid.CellRect(3, 0).center().y()),
            kFixedColor);
  ASSERT_FALSE(calls.empty());
  for (const DrawCall& call : calls) {
    EXPECT_EQ(call.row, 0);
    EXPECT_TRUE(call.state.fixed);
  }
  // Below the header nothing but the black body.
  EXPECT_TRUE(test::allPixels(image, QRect(0, 20, 300, 180), kBlack));

  // Rows come back empty, the header still the fixed row.
  grid.setRowCount(3);
  EXPECT_EQ(grid.Row(), 1);
  EXPECT_EQ(grid.Cells(2, 3 - 1), QString());
  EXPECT_EQ(grid.Cells(2, 0), QStringLiteral("Wide"));
  EXPECT_THROW(grid.setRow(3), Exception);
  EXPECT_THROW(grid.setRow(0), Exception);
  EXPECT_THROW(grid.setFixedRows(0), Exception);
}

TEST_F(GridTest, AMillionRowsStoreNothingUntilWritten) {
  grid.setRowCount(1000001);
  EXPECT_EQ(grid.RowCount(), 1000001);
  EXPECT_EQ(grid.storedRowCount(), 0u);
  grid.setCells(2, 999999, QStringLiteral("deep"));
  EXPECT_EQ(grid.storedRowCount(), 1u);

  grid.setRow(999999);
  const QImage image = picture();
  const QRect cell = grid.CellRect(2, 999999);
  ASSERT_FALSE(cell.isEmpty()) << "the current row is scrolled into view";
  EXPECT_GT(test::countPixels(image, cell, grid.selectedTextColor()), 5);

  // Shrinking drops the texts of the rows that went.
  grid.setRowCount(1000);
  EXPECT_EQ(grid.storedRowCount(), 0u);
  grid.setRowCount(1000001);
  EXPECT_EQ(grid.Cells(2, 999999), QString());
}

// Texts made when asked are read and painted like stored ones, and store nothing; a stored
// text goes before a made one, and the header's texts are only ever stored.
TEST_F(GridTest, MadeTextsReadAndPaintAsStoredOnes) {
  std::vector<std::pair<int, int>> asked;
  grid.OnCellText = [&](int col, int row) {
    asked.emplace_back(col, row);
    return row == 3 && col == 2 ? QStringLiteral("WWW") : QString();
  };
  EXPECT_EQ(grid.Cells(2, 3), QStringLiteral("WWW"));
  EXPECT_EQ(grid.Cells(2, 4), QString());
  EXPECT_EQ(grid.Cells(2, 0), QStringLiteral("Wide"));
  EXPECT_EQ(grid.Cells(1, 0), QString());
  for (const auto& [col, row] : asked) EXPECT_NE(row, 0) << "header asked, column " << col;
  EXPECT_EQ(grid.storedRowCount(), 0u);

  const QImage image = picture();
  const QRect cell = grid.CellRect(2, 3);
  EXPECT_GT(test::countPixels(image, QRect(cell.left() + 2, cell.top() + 2, 30, 11), kFontColor),
            5);
  EXPECT_EQ(test::countPixels(image, grid.CellRect(2, 4), kFontColor), 0);

  grid.setCells(2, 3, QStringLiteral("stored"));
  EXPECT_EQ(grid.Cells(2, 3), QStringLiteral("stored"));
}

TEST_F(GridTest, ClearCellsEmptiesTheBodyOnly) {
  grid.setCells(1, 1, QStringLiteral("a"));
  grid.setCells(3, 5, QStringLiteral("b"));
  grid.clearCells();
  EXPECT_EQ(grid.storedRowCount(), 0u);
  EXPECT_EQ(grid.Cells(1, 1), QString());
  EXPECT_EQ(grid.Cells(2, 0), QStringLiteral("Wide"));
  EXPECT_THROW(grid.Cells(4, 1), Exception);
  EXPECT_THROW(grid.setCells(0, 6, QStringLiteral("x")), Exception);
}

TEST_F(GridTest, DraggedColumnBorderKeepsItsWidth) {
  QHeaderView* header = grid.horizontalHeader();
  QWidget* target = header->viewport();
  const int border = header->sectionViewportPosition(1) + header->sectionSize(1) - 1;
  const auto send = [&](QEvent::Type type, int x, Qt::MouseButtons buttons) {
    const QPointF at(x, 7);
    QMouseEvent event(type, at, target->mapToGlobal(at), Qt::LeftButton, buttons, {});
    QApplication::sendEvent(target, &event);
  };
  send(QEvent::MouseButtonPress, border, Qt::LeftButton);
  send(QEvent::MouseMove, border + 10, Qt::LeftButton);
  send(QEvent::MouseMove, border + 25, Qt::LeftButton);
  send(QEvent::MouseButtonRelease, border + 25, Qt::NoButton);
  EXPECT_EQ(grid.ColWidths(1), 65);
  EXPECT_EQ(grid.ColWidths(0), 15);
  EXPECT_EQ(grid.ColWidths(2), 60);

  // Changing another column from code leaves the dragged one alone.
  grid.setColWidths(2, 80);
  EXPECT_EQ(grid.ColWidths(1), 65);
  EXPECT_EQ(grid.CellRect(2, 1).width(), 80);
  EXPECT_EQ(grid.CellRect(2, 1).left(), 15 + 1 + 65 + 1);
}

struct KeyCase {
  const char* name;
  Qt::Key key;
  int expected;  // the character OnKeyPress receives; -1: not called
};

// Test names in CTest show the case by its name.
void PrintTo(const KeyCase& c, std::ostream* os) {
  *os << c.name;
}

class KeyPress : public GridTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyPress, TypedCharacterReachesOnKeyPress) {
  const KeyCase& c = GetParam();
  grid.setCells(0, 4, QStringLiteral("a row to search for"));
  grid.setRow(2);
  std::vector<int> keys;
  grid.OnKeyPress = [&](char& key) { keys.push_back(static_cast<unsigned char>(key)); };
  grid.setFocus();
  QTest::keyClick(&grid, c.key);
  if (c.expected < 0) {
    EXPECT_TRUE(keys.empty());
  } else {
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys.front(), c.expected);
    EXPECT_EQ(grid.Row(), 2) << "a typed character never moves the current row";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Grid, KeyPress,
    ::testing::Values(KeyCase{"Return", Qt::Key_Return, 13}, KeyCase{"Enter", Qt::Key_Enter, 13},
                      KeyCase{"Space", Qt::Key_Space, 32}, KeyCase{"Escape", Qt::Key_Escape, 27},
                      KeyCase{"LetterA", Qt::Key_A, 'a'},
                      KeyCase{"Backspace", Qt::Key_Backspace, 8}, KeyCase{"Down", Qt::Key_Down, -1},
                      KeyCase{"Tab", Qt::Key_Tab, -1}, KeyCase{"Delete", Qt::Key_Delete, -1}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(GridTest, DoubleClickCallsOnDblClickOnTheClickedRow) {
  int clicks = 0;
  int rowSeen = -1;
  grid.OnDblClick = [&] {
    ++clicks;
    rowSeen = grid.Row();
  };
  QWidget* body = grid.viewport();
  const QPoint at = body->mapFrom(&grid, grid.CellRect(3, 4).center());
  QTest::mouseClick(body, Qt::LeftButton, {}, at);
  QTest::mouseDClick(body, Qt::LeftButton, {}, at);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(rowSeen, 4);
  EXPECT_EQ(grid.ColWidths(3), 30) << "a double click changes no width";
}

struct ClientWidthCase {
  const char* name;
  int rows;
  bool verticalBar;
};

// Test names in CTest show the case by its name.
void PrintTo(const ClientWidthCase& c, std::ostream* os) {
  *os << c.name;
}

class ClientWidth : public GridTest, public ::testing::WithParamInterface<ClientWidthCase> {};

// ClientWidth is the room less the 2 pixels by which the layout formulas' ten columns and
// their lines exceed it.
TEST_P(ClientWidth, LeavesOutAVerticalScrollBarThatShows) {
  const ClientWidthCase& c = GetParam();
  grid.setRowCount(c.rows);
  const int before = grid.ClientWidth();  // not laid out again yet
  // The view lays itself out from the event loop, in more than one step.
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return grid.verticalScrollBar()->isVisible() == c.verticalBar; }));
  QApplication::processEvents();
  EXPECT_EQ(grid.verticalScrollBar()->isVisible(), c.verticalBar);
  EXPECT_EQ(grid.ClientWidth(), grid.viewport()->width() - 2);
  EXPECT_EQ(before, grid.viewport()->width() - 2);
  EXPECT_EQ(grid.ClientWidth() < grid.width() - 2, c.verticalBar);
}

INSTANTIATE_TEST_SUITE_P(Grid, ClientWidth,
                         ::testing::Values(ClientWidthCase{"header_only", 1, false},
                                           ClientWidthCase{"rows_that_fit", 8, false},
                                           ClientWidthCase{"rows_that_do_not_fit", 40, true},
                                           ClientWidthCase{"a_million_rows", 1000000, true}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(GridTest, AStoredTextOfAShownGridIsPaintedWithoutRefresh) {
  std::vector<DrawCall> calls;
  grid.OnDrawCell = [&](int col, int row, const QRect& rect, TGridDrawState state) {
    calls.push_back({col, row, rect, state});
  };
  QApplication::processEvents();
  calls.clear();
  grid.setCells(2, 4, QStringLiteral("late"));
  grid.setCells(2, 0, QStringLiteral("Head"));
  QApplication::processEvents();
  const auto painted = [&](int col, int row) {
    return std::any_of(calls.begin(), calls.end(),
                       [&](const DrawCall& c) { return c.col == col && c.row == row; });
  };
  EXPECT_TRUE(painted(2, 4));
  EXPECT_TRUE(painted(2, 0));
}

TEST_F(GridTest, RefreshPaintsAtOnce) {
  int painted = 0;
  grid.OnDrawCell = [&](int, int, const QRect&, TGridDrawState) { ++painted; };
  QApplication::processEvents();
  painted = 0;
  grid.setCells(2, 2, QStringLiteral("new"));
  grid.Refresh();  // no event processing in between
  EXPECT_GE(painted, 4 * 6);
}

}  // namespace
}  // namespace karvex

namespace karvex {
namespace {

// The main window loads its log before it is first shown: the row made current then must
// be in view once the grid shows, and after a reload while the grid was hidden.
TEST(HiddenGrid, ShowsTheCurrentRowSetWhileHidden) {
  QWidget window;
  TStringGrid grid(&window);
  grid.setColCount(3);
  grid.setDefaultRowHeight(15);
  grid.setRowCount(1001);
  grid.setRow(1000);  // before the grid has its final size
  window.resize(300, 200);
  grid.resize(300, 200);
  window.show();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !grid.CellRect(1, 1000).isEmpty(); }));
  EXPECT_FALSE(grid.CellRect(1, 1000).isEmpty());

  grid.hide();
  grid.setRowCount(2001);
  grid.setRow(2000);
  grid.show();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !grid.CellRect(1, 2000).isEmpty(); }));
  EXPECT_FALSE(grid.CellRect(1, 2000).isEmpty());
  EXPECT_TRUE(grid.CellRect(1, 1000).isEmpty());
}

}  // namespace
}  // namespace karvex

namespace karvex {
namespace {

// Scrolling by whole rows: every row marks its own top line, so the first pixel row under
// the header shows whether the row there is whole, and the current row must lie wholly in
// the body.
struct ScrollCase {
  const char* name;
  std::function<void(TStringGrid&)> act;
  int current;  // the row made current; 0: the last one
};
void PrintTo(const ScrollCase& c, std::ostream* os) {
  *os << c.name;
}

class WholeRows : public ::testing::TestWithParam<ScrollCase> {
 protected:
  void SetUp() override {
    grid.setColCount(3);
    grid.setDefaultRowHeight(15);
    for (int col = 0; col < 3; ++col) grid.setColWidths(col, 60);
    grid.setRowCount(101);
    // 184 pixels under the 16 of the header: twelve whole rows and four pixels to spare.
    grid.resize(300, 200);
    grid.OnDrawCell = [](int, int row, const QRect& rect, TGridDrawState) {
      if (row == 0) return;
      TCanvas& canvas = *canvasOf;
      canvas.setBrushColor(kMark);
      canvas.FillRect(QRect(rect.left(), rect.top(), rect.width(), 1));
    };
    canvasOf = &grid.Canvas();
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    grid.setFocus();
  }

  // Row at the top of the body, and whether it is whole (its mark line is the first pixel
  // row under the header).
  void expectWholeRowsWithTheCurrentInView(int current) {
    QApplication::processEvents();
    const QImage image = test::grab(&grid);
    const int bodyTop = grid.viewport()->geometry().top();
    EXPECT_EQ(test::pixel(image, 30, bodyTop), kMark) << "the row under the header is cut";
    EXPECT_EQ(test::pixel(image, 30, bodyTop + 15), kMark);
    EXPECT_EQ(grid.Row(), current);
    const QRect cell = grid.CellRect(1, current);
    EXPECT_EQ(cell.height(), 15) << "the current row is not wholly in view";
    EXPECT_LE(cell.bottom(), grid.viewport()->geometry().bottom());
  }

  static inline const QColor kMark{255, 0, 255};
  static inline TCanvas* canvasOf = nullptr;
  TStringGrid grid;
};

TEST_P(WholeRows, TopRowWholeAndCurrentRowInView) {
  const ScrollCase& c = GetParam();
  c.act(grid);
  expectWholeRowsWithTheCurrentInView(c.current == 0 ? grid.RowCount() - 1 : c.current);
}

INSTANTIATE_TEST_SUITE_P(
    Grid, WholeRows,
    ::testing::Values(
        ScrollCase{"LastRowSetAfterALoad", [](TStringGrid& g) { g.setRow(g.RowCount() - 1); }, 0},
        ScrollCase{"CtrlEnd",
                   [](TStringGrid& g) { QTest::keyClick(&g, Qt::Key_End, Qt::ControlModifier); },
                   0},
        ScrollCase{"End", [](TStringGrid& g) { QTest::keyClick(&g, Qt::Key_End); }, 0},
        ScrollCase{"HomeAfterEnd",
                   [](TStringGrid& g) {
                     QTest::keyClick(&g, Qt::Key_End);
                     QTest::keyClick(&g, Qt::Key_Home);
                   },
                   1},
        ScrollCase{"CtrlHomeAfterEnd",
                   [](TStringGrid& g) {
                     QTest::keyClick(&g, Qt::Key_End);
                     QTest::keyClick(&g, Qt::Key_Home, Qt::ControlModifier);
                   },
                   1},
        ScrollCase{"PageDownFromTheTop",
                   [](TStringGrid& g) {
                     g.setRow(1);
                     QTest::keyClick(&g, Qt::Key_PageDown);
                   },
                   13},
        ScrollCase{"ScrollBarToItsEnd",
                   [](TStringGrid& g) {
                     g.setRow(100);
                     g.verticalScrollBar()->setValue(0);
                     g.verticalScrollBar()->setValue(g.verticalScrollBar()->maximum());
                   },
                   0},
        ScrollCase{"ShrunkWithTheLastRowCurrent",
                   [](TStringGrid& g) {
                     g.setRow(g.RowCount() - 1);
                     QApplication::processEvents();
                     // As when a frame is taken off the window's client area after showing.
                     g.resize(300, 170);
                   },
                   0},
        ScrollCase{"ShrunkWithAMiddleRowAtTheBottom",
                   [](TStringGrid& g) {
                     g.setRow(40);
                     QApplication::processEvents();
                     g.resize(300, 140);
                   },
                   40}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace karvex
