// The main window's side of the statistics window: Ctrl+T, its entry in the grid's context
// menu, and the way back from an address of the statistics to its sessions in the grid.

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QShortcut>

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
  // The grid's own address filter, so the address's sessions are all the grid shows. It
  // keeps addresses that contain this one too; an empty address would keep every one.
  if (!address.empty()) setRowFilter(RowFilter::AddressContains, shownText(address));
  const std::size_t n = sessionCount(FOffsets);
  for (std::size_t k = 0; k < n && k < FSessions.size(); ++k) {
    if (FSessions.address(k) != address) continue;
    // A filter that hides the session gives way: the user asked for it.
    if (!rowMap_.rowOf(k)) {
      setMatchingOnly(false);
      setRowFilter(RowFilter::All);
    }
    List1->setRow(static_cast<int>(*rowMap_.rowOf(k)));
    raise();
    activateWindow();
    List1->setFocus();
    return;
  }
}

}  // namespace karvex
