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
  // "" for a cell that holds no text.
  QString text(int col, int row) const;
  void setText(int col, int row, const QString& text);
  // Empties every body row; the header texts stay.
  void clearBody();
  // Forgets the body rows from row on (the grid shrank to row rows).
  void dropRowsFrom(int row);
  // Body rows that hold stored text (the header does not count).
  std::size_t storedRows() const { return body_.size(); }

 private:
  std::vector<QString> header_;
  std::map<int, std::vector<QString>> body_;
};

}  // namespace karvex
