#pragma once
// The statistics window: the current log's sessions summed by remote address and by day,
// in two sortable tables, with a chart of the days. A normal window beside the main one;
// it follows the log the grid shows and keeps its position and size in the settings.

#include <QAbstractTableModel>
#include <QWidget>
#include <optional>
#include <string>
#include <vector>

#include "stats/session_stats.h"

class QChartView;
class QLabel;
class QSortFilterProxyModel;
class QTableView;

namespace karvex {

class TKarvex;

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

  StatsModel(bool byDate, QObject* parent);
  void setGroups(const std::vector<StatsGroup>& groups);
  // The group's key as the log holds it.
  const std::string& keyAt(int row) const { return groups_[static_cast<std::size_t>(row)].key; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  bool byDate_;
  std::vector<StatsGroup> groups_;
  std::vector<std::optional<int>> days_;  // of each group, when byDate_
};

class TStatsForm : public QWidget {
  Q_OBJECT

 public:
  static constexpr int DesignWidth = 960;
  static constexpr int DesignHeight = 720;

  // Reads the stored geometry (an error there is reported and the window created all the
  // same); the tables fill when it is shown.
  explicit TStatsForm(TKarvex* owner);
  ~TStatsForm() override;

  QTableView* AddressView = nullptr;
  QTableView* DayView = nullptr;
  QChartView* DayChart = nullptr;  // none in a build without Qt Charts
  QLabel* TotalLabel = nullptr;
  StatsModel* AddressModel = nullptr;
  StatsModel* DayModel = nullptr;
  QSortFilterProxyModel* AddressSort = nullptr;
  QSortFilterProxyModel* DaySort = nullptr;

  // Sums the main window's sessions again and shows them.
  void refresh();
  // What the window shows.
  const SessionStats& stats() const { return stats_; }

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
  void sessionsChanged();
  void rebuildChart();
  QSize frameExtra() const;

  TKarvex* owner_;
  SessionStats stats_;
  bool stale_ = true;            // the sessions changed since the last refresh
  bool refreshPending_ = false;  // a refresh is queued
  std::optional<int> wantWidth_, wantHeight_;
};

}  // namespace karvex
