#include "log/row_map.h"

#include <algorithm>

namespace karvex {

void RowMap::showAll(std::size_t sessions) {
  sessions_ = sessions;
  keep_ = nullptr;
  shown_.clear();
  shown_.shrink_to_fit();
}

void RowMap::filter(std::size_t sessions, Keep keep) {
  if (!keep) {
    showAll(sessions);
    return;
  }
  keep_ = std::move(keep);
  sessions_ = 0;
  shown_.clear();
  refresh(0, sessions);
}

void RowMap::refresh(std::size_t first, std::size_t sessions) {
  first = std::min(first, sessions_);
  sessions_ = sessions;
  if (!keep_) return;
  shown_.erase(std::lower_bound(shown_.begin(), shown_.end(), first), shown_.end());
  for (std::size_t k = first; k < sessions; ++k)
    if (keep_(k)) shown_.push_back(k);
}

std::optional<std::size_t> RowMap::sessionOf(std::size_t row) const {
  if (row < 1 || row > rows()) return std::nullopt;
  return keep_ ? shown_[row - 1] : row - 1;
}

std::optional<std::size_t> RowMap::rowOf(std::size_t k) const {
  if (k >= sessions_) return std::nullopt;
  if (!keep_) return k + 1;
  const auto at = std::lower_bound(shown_.begin(), shown_.end(), k);
  if (at == shown_.end() || *at != k) return std::nullopt;
  return static_cast<std::size_t>(at - shown_.begin()) + 1;
}

std::size_t RowMap::nearestRow(std::size_t k) const {
  if (rows() == 0) return 0;
  if (!keep_) return std::min(k, sessions_ - 1) + 1;
  const auto after = std::upper_bound(shown_.begin(), shown_.end(), k);
  // The last shown session at or before k; the first one when all come after it.
  if (after == shown_.begin()) return 1;
  return static_cast<std::size_t>(after - shown_.begin());
}

}  // namespace karvex
