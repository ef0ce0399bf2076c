#include "platform/qt/grid_cells.h"

#include <algorithm>

namespace karvex {

namespace {

QString at(const std::vector<QString>& row, int col) {
  return col >= 0 && static_cast<std::size_t>(col) < row.size() ? row[col] : QString();
}

void put(std::vector<QString>& row, int col, const QString& text) {
  if (static_cast<std::size_t>(col) >= row.size()) row.resize(col + 1);
  row[col] = text;
}

}  // namespace

QString GridCells::text(int col, int row) const {
  if (row == 0) return at(header_, col);
  const auto it = body_.find(row);
  return it == body_.end() ? QString() : at(it->second, col);
}

void GridCells::setText(int col, int row, const QString& text) {
  if (col < 0 || row < 0) return;
  if (row == 0) {
    put(header_, col, text);
    return;
  }
  auto it = body_.find(row);
  if (it == body_.end()) {
    if (text.isEmpty()) return;  // an empty text costs nothing
    it = body_.emplace(row, std::vector<QString>()).first;
  }
  put(it->second, col, text);
}

void GridCells::clearBody() {
  body_.clear();
}

void GridCells::dropRowsFrom(int row) {
  body_.erase(body_.lower_bound(std::max(row, 1)), body_.end());
}

}  // namespace karvex
