// The main window's side of the statistics window: Ctrl+T, its entry in the grid's context
// menu, and the way back from an address of the statistics to its sessions in the grid.

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QShortcut>
#include <algorithm>

#include "log/session_index.h"
#include "platform/qt/app_errors.h"
#include "stats/session_stats.h"
#include "ui/Karvex_ps.h"
#include "ui/stats_window.h"

namespace karvex {

namespace {

const QKeySequence kStatisticsKey(Qt::CTRL | Qt::Key_T);

}  // namespace

void TKarvex::setupStatistics() {
  auto* key = new QShortcut(kStatisticsKey, this);
  key->setContext(Qt::WindowShortcut);
  connect(key, &QShortcut::activated, this, [this] { guarded([&] { showStatistics(); }); });
}

void TKarvex::addStatisticsEntry(QMenu& menu) {
  QAction* action = menu.addAction("Statistics...");
  action->setShortcut(kStatisticsKey);
  connect(action, &QAction::triggered, this, [this] { guarded([&] { showStatistics(); }); });
}

void TKarvex::showStatistics() {
  if (!statsForm_) statsForm_ = std::make_unique<TStatsForm>(this);
  statsForm_->show();
  statsForm_->raise();
  statsForm_->activateWindow();
}

void TKarvex::closeStatistics() {
  // Closed with the main window, so that it stores its geometry and the program ends.
  if (statsForm_ && statsForm_->isVisible()) statsForm_->close();
}

void TKarvex::showAddress(const std::string& address) {
  // Exactly this address: "2:5020/1" is not 2:5020/10. An address no longer in the log
  // changes nothing.
  const std::size_t n = std::min(sessionCount(FOffsets), FSessions.size());
  bool held = false;
  for (std::size_t k = 0; k < n && !held; ++k) held = FSessions.address(k) == address;
  if (!held) return;
  addressFilter_ = AddressFilter::Exactly;
  exactAddress_ = address;
  filterAddress_.clear();
  applyFilters();
  // The kind filter stays when it leaves any of the address's sessions; otherwise it gives
  // way, as the user asked for them.
  if (rowMap_.rows() == 0) {
    filter_ = RowFilter::All;
    applyFilters();
  }
  if (rowMap_.rows() == 0) setMatchingOnly(false);
  List1->setRow(1);
  raise();
  activateWindow();
  List1->setFocus();
}

}  // namespace karvex
