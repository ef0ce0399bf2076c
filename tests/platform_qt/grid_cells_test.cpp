#include "platform/qt/grid_cells.h"

#include <gtest/gtest.h>

namespace karvex {
namespace {

TEST(GridCells, StoresOnlyRowsThatWereGivenText) {
  GridCells cells;
  cells.setText(2, 0, QStringLiteral("Header"));
  cells.setText(3, 500000, QString());  // an empty text for a row without texts
  EXPECT_EQ(cells.storedRows(), 0u);
  cells.setText(3, 500000, QStringLiteral("x"));
  cells.setText(1, 7, QStringLiteral("y"));
  EXPECT_EQ(cells.storedRows(), 2u);
  EXPECT_EQ(cells.text(3, 500000), QStringLiteral("x"));
  EXPECT_EQ(cells.text(2, 500000), QString());
  EXPECT_EQ(cells.text(9, 7), QString());
  EXPECT_EQ(cells.text(2, 0), QStringLiteral("Header"));
}

TEST(GridCells, DroppingRowsKeepsTheRowsBeforeAndTheHeader) {
  GridCells cells;
  cells.setText(0, 0, QStringLiteral("H"));
  for (int row : {1, 5, 6, 9}) cells.setText(0, row, QString::number(row));
  cells.dropRowsFrom(6);
  EXPECT_EQ(cells.storedRows(), 2u);
  EXPECT_EQ(cells.text(0, 5), QStringLiteral("5"));
  EXPECT_EQ(cells.text(0, 6), QString());
  EXPECT_EQ(cells.text(0, 9), QString());
  cells.dropRowsFrom(0);  // never the header
  EXPECT_EQ(cells.text(0, 0), QStringLiteral("H"));
  EXPECT_EQ(cells.storedRows(), 0u);
}

TEST(GridCells, ClearingTheBodyKeepsTheHeader) {
  GridCells cells;
  cells.setText(1, 0, QStringLiteral("P"));
  cells.setText(1, 1, QStringLiteral("a"));
  cells.setText(4, 3, QStringLiteral("b"));
  cells.clearBody();
  EXPECT_EQ(cells.storedRows(), 0u);
  EXPECT_EQ(cells.text(1, 1), QString());
  EXPECT_EQ(cells.text(1, 0), QStringLiteral("P"));
}

}  // namespace
}  // namespace karvex
