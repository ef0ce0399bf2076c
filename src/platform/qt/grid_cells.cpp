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
  Body::iterator it = last_ != body_.end() && last_->first == row ? last_ : body_.find(row);
  if (it == body_.end()) {
    if (text.isEmpty()) return;  // an empty text costs nothing
    // Rows arrive in ascending order during a load: then the end is the right place.
    const Body::iterator hint =
        body_.empty() || row > body_.rbegin()->first ? body_.end() : body_.lower_bound(row);
    it = body_.emplace_hint(hint, row, std::vector<QString>());
    it->second.reserve(static_cast<std::size_t>(std::max(columns_, col + 1)));
  }
  last_ = it;
  put(it->second, col, text);
}

void GridCells::clearBody() {
  body_.clear();
  last_ = body_.end();
}

void GridCells::dropRowsFrom(int row) {
  body_.erase(body_.lower_bound(std::max(row, 1)), body_.end());
  last_ = body_.end();
}

}  // namespace karvex
