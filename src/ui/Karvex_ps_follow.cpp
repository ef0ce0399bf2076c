// Following the log while the mailer writes it: every second, and whenever the file is seen
// to change, the index goes on over what was appended and only the new sessions (and the
// last one, which may have been incomplete) are read. A log cut short or replaced is loaded
// again as a whole, as F5 loads it.

#include <QApplication>
#include <QComboBox>
#include <QFileSystemWatcher>
#include <QScopeGuard>
#include <QTimer>
#include <algorithm>
#include <string>
#include <utility>

#include "log/log_change.h"
#include "log/log_follow.h"
#include "log/log_set_follow.h"
#include "log/session_bytes.h"
#include "platform/exceptions.h"
#include "platform/file_stream.h"
#include "platform/qt/app_errors.h"
#include "ui/Karvex_ps.h"

namespace karvex {

void TKarvex::setupFollow() {
  // The watcher is quick where it works; some file systems (network shares among them)
  // never report an append, so the timer checks anyway.
  watcher_ = new QFileSystemWatcher(this);
  connect(watcher_, &QFileSystemWatcher::fileChanged, this, [this] { scheduleFollow(); });
  followTimer_ = new QTimer(this);
  followTimer_->setInterval(FollowInterval);
  connect(followTimer_, &QTimer::timeout, this, [this] { scheduleFollow(); });
  followTimer_->start();
}

// The check runs from the event queue, never straight from the signal: a signal can come in
// the same pass of a modal window's event loop in which that window closed, while the
// handler that opened it has not yet returned.
void TKarvex::scheduleFollow() {
  if (followPending_) return;
  followPending_ = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        followPending_ = false;
        guarded([&] { followLog(); });
      },
      Qt::QueuedConnection);
}

void TKarvex::afterFullLoad() {
  if (!watcher_->files().isEmpty()) watcher_->removePaths(watcher_->files());
  if (!loadedFile_.isEmpty()) watcher_->addPath(loadedFile_);
  const std::size_t n = sessionCount(FOffsets);
  if (filtering() && n > 0) {
    rowMap_.filter(n, filterKeep());
    rebuildRows(n - 1);
  }
  noteSessionInProgress();
  updateTitle();
  // The matching sessions of another log are searched again; the other filters show
  // theirs meanwhile.
  searchMatchingAgain();
}

void TKarvex::noteSessionInProgress() {
  sessionInProgress_ = false;
  const std::size_t n = sessionCount(FOffsets);
  // Only a log that is followed grows: a copy's last session stays as it is.
  if (n == 0 || n > FSessions.size() || !FSessions.failed(n - 1) || !openedLog_.stream ||
      (!openedLog_.followable && !readsRotatedFiles(loadedFile_)))
    return;
  TFileStream& file = *openedLog_.stream;
  try {
    sessionInProgress_ = !sessionHasOutcome(
        [&file](Offset at, char* to, std::size_t count) { return file.ReadAt(at, to, count); },
        FOffsets[n - 1], static_cast<std::size_t>(FOffsets[n] - FOffsets[n - 1]));
  } catch (const EReadError&) {
    // Said by the next read that fails, if the disk does not recover.
  }
}

bool TKarvex::showsSessionInProgress(int row) const {
  if (!sessionInProgress_ || row < 1) return false;
  const auto k = rowMap_.sessionOf(static_cast<std::size_t>(row));
  return k && *k + 1 == sessionCount(FOffsets);
}

void TKarvex::reloadFollowed() {
  const bool wasQuiet = std::exchange(quietReload_, true);
  const auto done = qScopeGuard([&] { quietReload_ = wasQuiet; });
  reloadLog();
}

void TKarvex::reloadLog() {
  if (busy_ || ComboBox1->currentIndex() < 0) return;
  // A log that cannot be read now keeps the sessions shown; following tries again at its
  // next check, and the cause is said once.
  const bool wasOwn = std::exchange(ownReload_, true);
  const auto done = qScopeGuard([&] { ownReload_ = wasOwn; });
  ShownLog kept = takeShownLog();
  try {
    ComboBox1Change();
  } catch (const EReadError& e) {
    restoreShownLog(std::move(kept));
    emit sessionsChanged(0);
    reportErrorOnce(QString::fromStdString(e.what()));
  } catch (const EFOpenError& e) {
    // Following found the log and then could not open it: gone again, or barred. The
    // title says which (IndexSessions wrote why), the rows stay, the next check tries again.
    if (!quietReload_) throw;
    restoreShownLog(std::move(kept));
    emit sessionsChanged(0);
    if (e.failure() == OpenFailure::NotFound) {
      titleNote_.clear();
      logRemoved_ = true;
    }
    updateTitle();
  }
}

void TKarvex::followLog() {
  // A modal window (the raw viewer, Setup, a message) has the user's attention; the grid
  // catches up once it is closed.
  if (busy_ || !openedLog_.stream || loadedFile_.isEmpty() ||
      QApplication::activeModalWidget() != nullptr)
    return;
  // While a log is rotated its name stands for no file for a moment; a log removed for
  // good leaves its rows as they were. Either way following waits for it, and says so.
  if (!fileIdentityOf(loadedFile_.toStdString())) {
    if (!std::exchange(logRemoved_, true)) updateTitle();
    return;
  }
  if (std::exchange(logRemoved_, false)) updateTitle();
  // A rotated set is read through a copy of its texts: what its live log gains, across a
  // rotation too, is added to the copy, which is then followed as a growing log. The copy
  // of a compressed log alone never changes.
  if (!openedLog_.followable) {
    if (rowsStale_) {
      reloadFollowed();
      return;
    }
    SetGrowth growth = SetGrowth::Unchanged;
    try {
      growth = followLogSet(openedLog_);
    } catch (const EReadError& e) {
      reportErrorOnce(QString::fromStdString(e.what()));
      return;
    } catch (const EFOpenError& e) {
      reportErrorOnce(QString::fromStdString(std::string(e.what()) + ": " + e.reason()));
      return;
    }
    if (growth == SetGrowth::Lost) {
      reloadFollowed();
      return;
    }
    if (growth == SetGrowth::Unchanged) return;
  }
  bool reload = false;
  // What the index's extension changes, to be put back when a read fails before the rows
  // change (appendSessions keeps its rows whole by itself).
  const std::size_t indexed = FOffsets.size();
  const Offset end = FOffsets.empty() ? 0 : FOffsets.back();
  const std::string head = logHead_;
  bool appending = false;
  try {
    const bool wasBusy = std::exchange(busy_, true);
    const auto done = qScopeGuard([&] { busy_ = wasBusy; });
    // A log renamed over is a new file, which the watcher does not know yet.
    if (!watcher_->files().contains(loadedFile_)) watcher_->addPath(loadedFile_);
    // Another file under the name, or this one cut short: loaded again as a whole. The
    // same file rewritten from its start is told by its first bytes.
    if (rowsStale_ || shownLogChange() != LogChange::None) {
      reload = true;
    } else {
      // Rows made again before stand for the bytes they were made from then: the next paint
      // reads them again, and so finds a log rewritten in place.
      remade_.clear();
      const IndexUpdate update = extendIndex(*openedLog_.stream, logHead_, FOffsets);
      appending = update.growth == LogGrowth::Appended;
      if (appending)
        reload = !appendSessions(update.firstSession);
      else
        reload = update.growth == LogGrowth::Replaced;
    }
  } catch (const EReadError& e) {
    // The grid stays as it was; the next check tries again.
    if (!appending) {
      FOffsets.resize(indexed);
      if (indexed > 0) FOffsets.setBack(end);
      logHead_ = head;
    }
    reportErrorOnce(QString::fromStdString(e.what()));
    return;
  }
  if (reload) reloadFollowed();
}

bool TKarvex::appendSessions(std::size_t first) {
  const std::size_t rowsBefore = rowMap_.rows();
  const int current = List1->Row();
  const bool lastWasCurrent = rowsBefore == 0 || current == static_cast<int>(rowsBefore);
  const std::optional<std::size_t> currentK =
      rowMap_.sessionOf(static_cast<std::size_t>(std::max(current, 0)));

  // The rows keep the sums of their last session only: a longer tail is loaded as a whole.
  if (!FSessions.truncate(first)) return false;
  LoadResult loaded;
  try {
    loaded = loadRowsFrom(first, {});
  } catch (const EReadError&) {
    // The rows made so far stand, each with its session's bytes (the offsets are
    // contiguous); the log is loaded again as a whole once it can be read.
    FOffsets.resize(FSessions.size() + 1);
    forgetTextMatchesFrom(std::min(first, FSessions.size()));
    rowMap_.refresh(std::min(first, FSessions.size()), FSessions.size());
    List1->setRowCount(static_cast<int>(rowMap_.rows()) + 1);
    List1->Refresh();
    rowsStale_ = true;
    emit sessionsChanged(first);
    throw;
  }
  // Cut short while it was read: the load that follows says so.
  if (loaded.shortened) return false;
  const std::size_t n = sessionCount(FOffsets);
  forgetTextMatchesFrom(first);
  rowMap_.refresh(first, n);
  const auto rows = static_cast<int>(rowMap_.rows());
  if (rows >= 1 || rowsBefore >= 1) List1->setRowCount(rows + 1);
  List1->Refresh();
  // A number wider than any before widens its column, as after a load.
  fitNumberColumns();

  if (rows >= 1) {
    int want = current;
    if (lastWasCurrent) {
      want = rows;
    } else if (currentK) {
      const auto row = rowMap_.rowOf(*currentK);
      want = static_cast<int>(row ? *row : rowMap_.nearestRow(*currentK));
    }
    // Setting the row scrolls it into view: only a row that changed may move the view.
    if (want != current) List1->setRow(want);
  }
  // The last session read again may have its outcome line now.
  noteSessionInProgress();
  updateTitle();
  // The errors of the sessions read again are those of this read.
  sessionErrors_.erase(std::find_if(sessionErrors_.begin(), sessionErrors_.end(),
                                    [first](const SessionError& e) { return e.index >= first; }),
                       sessionErrors_.end());
  sessionErrors_.insert(sessionErrors_.end(), loaded.errors.begin(), loaded.errors.end());
  emit sessionsChanged(first);
  reportAppendErrors(loaded.errors);
  return true;
}

void TKarvex::reportAppendErrors(const std::vector<SessionError>& errors) {
  // The last session may still be being written: its error may be gone with the next
  // append, so it is reported once a session follows it.
  const std::size_t n = sessionCount(FOffsets);
  const std::size_t complete = n == 0 ? 0 : n - 1;
  const SessionError* firstNew = nullptr;
  std::size_t count = 0;
  for (const SessionError& e : errors) {
    if (e.index < reportedErrorsTo_ || e.index >= complete) continue;
    if (firstNew == nullptr) firstNew = &e;
    ++count;
  }
  reportedErrorsTo_ = std::max(reportedErrorsTo_, complete);
  if (firstNew == nullptr) return;
  reportError(QString("%1\n\nRow %2 could not be read completely; sessions with errors: %3.")
                  .arg(QString::fromStdString(firstNew->message),
                       QString::number(firstNew->index + 1), QString::number(count)));
}

}  // namespace karvex
