#pragma once
// The texts stored in a string grid's cells: the header row's texts, and body texts only for
// the rows that were given one, so a grid of a million rows stores nothing until a cell is
// written.

#include <QString>
#include <cstddef>
#include <map>
#include <vector>

namespace karvex {

class GridCells {
 public:
  GridCells() = default;
  GridCells(const GridCells&) = delete;  // last_ points into body_
  GridCells& operator=(const GridCells&) = delete;

  // "" for a cell that holds no text.
  QString text(int col, int row) const;
  void setText(int col, int row, const QString& text);
  // Empties every body row; the header texts stay.
  void clearBody();
  // Forgets the body rows from row on (the grid shrank to row rows).
  void dropRowsFrom(int row);
  // Body rows that hold stored text (the header does not count).
  std::size_t storedRows() const { return body_.size(); }
  // The grid's column count: a row's texts get room for that many at once.
  void setColumns(int columns) { columns_ = columns; }

 private:
  using Body = std::map<int, std::vector<QString>>;

  std::vector<QString> header_;
  Body body_;
  Body::iterator last_ = body_.end();  // the row written last: a load writes row by row
  int columns_ = 0;
};

}  // namespace karvex
