#pragma once
// Which session each body row of the grid shows: every session in log order (row r shows
// session r - 1), or, while a filter is on, only the sessions it keeps, still in log order.

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

namespace karvex {

class RowMap {
 public:
  // Whether session k (0-based) is shown.
  using Keep = std::function<bool(std::size_t k)>;

  // No filter: `sessions` sessions, one row each.
  void showAll(std::size_t sessions);
  // Only the sessions that keep accepts, of `sessions` in all.
  void filter(std::size_t sessions, Keep keep);
  // The log now has `sessions` sessions, and those from `first` on are new or changed (a
  // followed log): they are judged again, the rows before them stay.
  void refresh(std::size_t first, std::size_t sessions);

  bool filtered() const { return static_cast<bool>(keep_); }
  std::size_t sessions() const { return sessions_; }
  std::size_t rows() const { return keep_ ? shown_.size() : sessions_; }

  // The session that body row `row` (1 .. rows()) shows; nullopt for any other row.
  std::optional<std::size_t> sessionOf(std::size_t row) const;
  // The body row that shows session k; nullopt when it is not shown.
  std::optional<std::size_t> rowOf(std::size_t k) const;
  // The row of session k, or when it is not shown the row of the closest shown session
  // before it, else after it; 0 when there is no row at all.
  std::size_t nearestRow(std::size_t k) const;

 private:
  std::size_t sessions_ = 0;
  Keep keep_;
  std::vector<std::size_t> shown_;  // with a filter: the sessions shown, ascending
};

}  // namespace karvex
