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

TEST(GridCells, WritesInAnyOrderReadBackAfterDropsAndClears) {
  GridCells cells;
  cells.setColumns(10);
  const struct {
    int col, row;
    const char* text;
  } writes[] = {{2, 5, "a"}, {3, 5, "b"}, {2, 3, "c"}, {9, 5, "d"}, {2, 8, "e"}, {4, 3, "f"}};
  for (const auto& w : writes) cells.setText(w.col, w.row, QString::fromLatin1(w.text));
  for (const auto& w : writes)
    EXPECT_EQ(cells.text(w.col, w.row), QString::fromLatin1(w.text)) << w.col << "," << w.row;
  EXPECT_EQ(cells.storedRows(), 3u);

  cells.dropRowsFrom(5);  // the row written last goes
  cells.setText(1, 8, QStringLiteral("g"));
  EXPECT_EQ(cells.text(2, 8), QString()) << "a dropped row comes back empty";
  EXPECT_EQ(cells.text(1, 8), QStringLiteral("g"));
  EXPECT_EQ(cells.text(2, 3), QStringLiteral("c"));
  cells.clearBody();
  cells.setText(2, 3, QStringLiteral("h"));
  EXPECT_EQ(cells.text(4, 3), QString());
  EXPECT_EQ(cells.text(2, 3), QStringLiteral("h"));
  EXPECT_EQ(cells.storedRows(), 1u);
}

}  // namespace
}  // namespace karvex
