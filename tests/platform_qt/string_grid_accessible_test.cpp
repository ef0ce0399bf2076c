// What the grid gives a screen reader (through Qt's accessibility interfaces, as AT-SPI and
// UI Automation read them) and how it shows the keyboard focus.

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QTest>
#include <memory>
#include <optional>
#include <ostream>
#include <vector>

#include "modal.h"
#include "platform/qt/colors.h"
#include "platform/qt/string_grid.h"

namespace karvex {
namespace {

// Outcomes of the rows 1 to 4, and the texts a window would paint itself in row 2.
const QStringList kDescriptions{"", "failed", "successful", "password-protected", "successful"};

class GridAccessibleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    grid.setColCount(3);
    grid.setRowCount(5);
    grid.setDefaultRowHeight(15);
    for (int col = 0; col < 3; ++col) {
      grid.setColWidths(col, 40);
      grid.setCells(col, 0, QString("Title %1").arg(col));
    }
    grid.setCells(1, 1, "stored");
    grid.OnCellText = [](int col, int row) {
      return row == 3 ? QString("made %1").arg(col) : QString();
    };
    grid.setFontColor(fromTColor(0x00A0DFE0));
    grid.resize(200, 120);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
  }

  QAccessibleInterface* table() { return QAccessible::queryAccessibleInterface(&grid); }
  // The body cell (col, row) as the accessibility layer has it.
  QAccessibleInterface* cell(int col, int row) {
    return table()->tableInterface()->cellAt(row - 1, col);
  }
  // The row's own object: its row header, hidden on the screen.
  QAccessibleInterface* rowObject(int row) {
    for (int i = 0; i < table()->childCount(); ++i) {
      QAccessibleInterface* child = table()->child(i);
      if (child->role() != QAccessible::RowHeader) continue;
      if (row == 1) return child;
      --row;
    }
    return nullptr;
  }

  TStringGrid grid;
};

TEST_F(GridAccessibleTest, CellNamesAreTheirTextsUnlessTheWindowSaysWhatItPaints) {
  QAccessibleInterface* t = table();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->role(), QAccessible::Table);
  ASSERT_NE(t->tableInterface(), nullptr);
  EXPECT_EQ(t->tableInterface()->rowCount(), 4);
  EXPECT_EQ(t->tableInterface()->columnCount(), 3);
  EXPECT_EQ(t->tableInterface()->columnDescription(2), "Title 2");

  // Without OnAccessibleText: stored texts and made ones.
  EXPECT_EQ(cell(1, 1)->text(QAccessible::Name), "stored");
  EXPECT_EQ(cell(0, 3)->text(QAccessible::Name), "made 0");
  EXPECT_EQ(cell(0, 2)->text(QAccessible::Name), "");

  // A window that paints rows itself names every cell, whatever the grid holds.
  grid.OnAccessibleText = [](int col, int row) {
    return QString("painted %1,%2").arg(col).arg(row);
  };
  for (int row = 1; row <= 4; ++row)
    for (int col = 0; col < 3; ++col)
      EXPECT_EQ(cell(col, row)->text(QAccessible::Name),
                QString("painted %1,%2").arg(col).arg(row));
  // The drawing is not changed by it: the grid still draws its own texts.
  EXPECT_EQ(grid.Cells(1, 1), "stored");
  EXPECT_EQ(grid.Cells(1, 2), "");
}

TEST_F(GridAccessibleTest, RowsHaveTheirDescriptionAndAreNamedByTheirCells) {
  grid.OnRowDescription = [](int row) { return kDescriptions[row]; };
  grid.OnAccessibleText = [](int col, int row) {
    // Row 1 says its outcome in its first cell; row 2 has an empty cell between two texts.
    if (row == 1 && col == 0) return QString("failed");
    if (row == 2 && col == 1) return QString();
    return QString("r%1c%2").arg(row).arg(col);
  };
  grid.setRow(4);
  const struct {
    int row;
    QString name;
  } cases[] = {
      {1, "failed, r1c1, r1c2"},  // the outcome said once
      {2, "successful, r2c0, r2c2"},
      {3, "password-protected, r3c0, r3c1, r3c2"},
      {4, "successful, r4c0, r4c1, r4c2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    EXPECT_EQ(table()->tableInterface()->rowDescription(c.row - 1), kDescriptions[c.row]);
    QAccessibleInterface* row = rowObject(c.row);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->text(QAccessible::Name), c.name);
    EXPECT_EQ(row->text(QAccessible::Description), kDescriptions[c.row]);
    EXPECT_EQ(grid.rowName(c.row), c.name);
    // Every cell carries its row's outcome; the current one reads the whole row.
    for (int col = 0; col < 3; ++col)
      EXPECT_EQ(cell(col, c.row)->text(QAccessible::Description),
                c.row == 4 && col == 0 ? c.name : kDescriptions[c.row])
          << col;
  }
}

TEST_F(GridAccessibleTest, TheAccessibleFocusNamesTheCurrentRow) {
  grid.OnCellText = nullptr;
  grid.OnRowDescription = [](int row) { return kDescriptions[row]; };
  grid.OnAccessibleText = [](int col, int row) {
    return col == 0 ? QString() : QString("r%1c%2").arg(row).arg(col);
  };
  grid.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&grid));
  grid.setFocus();
  ASSERT_TRUE(grid.hasFocus());
  // The object a screen reader is told has the focus: the current cell, the empty first one.
  const auto focused = [this] {
    QAccessibleInterface* child = table()->focusChild();
    EXPECT_NE(child, nullptr);
    if (child == nullptr) return QString();
    EXPECT_TRUE(child->state().focused);
    EXPECT_EQ(child->text(QAccessible::Name), "");
    return child->text(QAccessible::Description);
  };
  grid.setRow(2);
  EXPECT_EQ(focused(), "successful, r2c1, r2c2");
  QTest::keyClick(&grid, Qt::Key_Down);
  ASSERT_EQ(grid.Row(), 3);
  EXPECT_EQ(focused(), "password-protected, r3c1, r3c2");
}

// Where the focus rectangle of body row `row` lies: one pixel inside the row, its last column
// line left out, in the grid's own coordinates.
QRect rowRect(TStringGrid& grid, int row) {
  return grid.CellRect(0, row)
      .united(grid.CellRect(grid.ColCount() - 1, row))
      .adjusted(1, 1, -1, -1);
}

// Whether `with` is `without` with every other pixel of rect's outline inverted, and
// nothing else changed.
::testing::AssertionResult focusRectangleOver(const QImage& without, const QImage& with,
                                              const QRect& rect) {
  for (int y = 0; y < with.height(); ++y)
    for (int x = 0; x < with.width(); ++x) {
      const QColor before = test::pixel(without, x, y);
      const bool outline = rect.contains(x, y) && (x == rect.left() || x == rect.right() ||
                                                   y == rect.top() || y == rect.bottom());
      const bool dot = outline && (x - rect.left() + y - rect.top()) % 2 == 0;
      const QColor expected =
          dot ? QColor(255 - before.red(), 255 - before.green(), 255 - before.blue()) : before;
      if (test::pixel(with, x, y) != expected)
        return ::testing::AssertionFailure() << "pixel " << x << "," << y << " is "
                                             << test::pixel(with, x, y).name().toStdString()
                                             << ", not " << expected.name().toStdString();
    }
  return ::testing::AssertionSuccess();
}

TEST_F(GridAccessibleTest, AFocusRectangleLiesOverTheCurrentRowWhileTheGridHasTheFocus) {
  grid.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&grid));
  // The picture of the grid with row `row` current, with and without the focus.
  const auto pictures = [this](int row) {
    grid.setRow(row);
    grid.clearFocus();
    QApplication::processEvents();
    const QImage without = test::grab(&grid);
    grid.setFocus();
    EXPECT_TRUE(grid.hasFocus());
    QApplication::processEvents();
    return std::pair{without, test::grab(&grid)};
  };
  // A selected row's fill and a plain one's, a stored text and made ones.
  for (const int row : {1, 3}) {
    SCOPED_TRACE(row);
    const auto [without, with] = pictures(row);
    EXPECT_TRUE(focusRectangleOver(without, with, rowRect(grid, row)));
  }
  // It moves with the current row and goes with the focus.
  pictures(2);
  QTest::keyClick(&grid, Qt::Key_Down);
  QApplication::processEvents();
  const QImage moved = test::grab(&grid);
  grid.clearFocus();
  QApplication::processEvents();
  const QImage after = test::grab(&grid);
  const auto [without, with] = pictures(3);
  EXPECT_TRUE(focusRectangleOver(without, moved, rowRect(grid, 3)));
  EXPECT_TRUE(focusRectangleOver(without, after, {}));
}

}  // namespace
}  // namespace karvex
