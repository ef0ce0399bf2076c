#pragma once
// The statistics window: the current log's sessions summed by remote address and by day,
// in two sortable tables, with a chart of the days. A normal window beside the main one;
// it follows the log the grid shows and keeps its position and size in the settings.

#include <QAbstractTableModel>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QWidget>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/qt/window_frame.h"
#include "stats/session_stats.h"

class QLabel;
class QSortFilterProxyModel;
class QTableView;

namespace karvex {

class StatsChart;
class TKarvex;

struct DurationRule {
  char separator = ':';
  bool hoursLeadingZero = false;
};

// The rows of one table: groups of StatsTable, one column per sum.
class StatsModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum Column {
    KeyColumn,
    SessionsColumn,
    FailedColumn,
    FailedPercentColumn,
    PasswordColumn,
    ReceivedColumn,
    SentColumn,
    ReceivedBytesColumn,
    SentBytesColumn,
    DurationColumn,
    ErrorsColumn,
    ColumnCount
  };
  // What the tables sort by: the number behind a cell's text (for the day, its place in
  // the calendar), the address as text.
  static constexpr int SortRole = Qt::UserRole + 1;

  // durations: the rule the grid writes a duration by (the user's time separator and
  // whether the hours have a leading zero).
  StatsModel(bool byDate, DurationRule durations, QObject* parent);
  // The rows of the groups that the new ones begin with (those of a grown log) change in
  // place, so that the tables keep their selection and scroll; the rest are replaced.
  void setGroups(const StatsGroups& groups);
  const std::vector<StatsGroup>& groups() const { return groups_; }
  // The day of a row, when byDate_ and its date can be read.
  std::optional<int> dayAt(std::size_t row) const { return byDate_ ? days_[row] : std::nullopt; }
  // The group's key as the log holds it.
  const std::string& keyAt(int row) const { return groups_[static_cast<std::size_t>(row)].key; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  bool byDate_;
  DurationRule durations_;
  std::vector<StatsGroup> groups_;
  std::vector<std::optional<int>> days_;  // of each group, when byDate_
};

class TStatsForm : public QWidget {
  Q_OBJECT

 public:
  static constexpr int DesignWidth = 960;
  static constexpr int DesignHeight = 720;
  // Room for the tables' first columns and the chart's axes; never more than a screen.
  static constexpr int MinimumWidth = 300;
  static constexpr int MinimumHeight = 200;

  // Reads the stored geometry (an error there is reported and the window created all the
  // same); the tables fill when it is shown.
  explicit TStatsForm(TKarvex* owner);
  ~TStatsForm() override;

  QTableView* AddressView = nullptr;
  QTableView* DayView = nullptr;
  StatsChart* DayChart = nullptr;
  QLabel* TotalLabel = nullptr;
  StatsModel* AddressModel = nullptr;
  StatsModel* DayModel = nullptr;
  QSortFilterProxyModel* AddressSort = nullptr;
  QSortFilterProxyModel* DaySort = nullptr;

  // Sums what changed of the main window's sessions and shows them: after an append
  // only the sessions read, else all of them.
  void refresh();
  // What the window shows.
  const SessionStats& stats() const { return stats_; }
  // The sessions whose sums the last refresh took anew (the rows sum them as they load).
  std::size_t refreshedSessions() const { return refreshed_; }

  void FormCreate();
  void FormClose();
  void AddressViewDblClick(const QModelIndex& index);

  // The outer frame, as the settings hold it (see TForm1).
  int Left() const;
  int Top() const;
  int Width() const;
  int Height() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void sessionsChanged(std::size_t first);
  void rebuildChart();
  // Gives the window this outer place (none: beside the main window) and size, moved and
  // sized so that the screen shows it whole (settings can be edited by hand).
  void placeOnScreen(std::optional<QPoint> corner, QSize size);
  // Where a window of this outer size stands beside the main window, on its screen.
  QRect besideOwner(QSize size) const;

  TKarvex* owner_;
  SessionStats stats_;
  std::size_t changedFrom_ = 0;  // the first session changed since the last refresh
  std::size_t refreshed_ = 0;
  bool stale_ = true;             // the sessions changed since the last refresh
  bool refreshPending_ = false;   // a refresh is queued
  WindowFrame* frame_ = nullptr;  // owned by this window
};

}  // namespace karvex
