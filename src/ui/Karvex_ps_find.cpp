// Finding a session by its address, date or start time, in the rows the grid shows.

#include <QLineEdit>
#include <QScreen>
#include <algorithm>
#include <memory>

#include "log/grid_columns.h"
#include "log/session_index.h"
#include "text/session_search.h"

#include "ui/Karvex_ps.h"
#include "ui/code_page.h"
#include "ui/find_window.h"

namespace karvex {

void TKarvex::showFind() {
  if (findForm_ == nullptr) {
    findForm_ = new TFindForm(this);
    findForm_->OnFind = [this](bool forward) { findNext(forward); };
    // Beside the main window where the screen has room, so that it hides no row; else
    // over the grid's top right corner.
    const QRect frame = frameGeometry();
    const QRect area = screen() != nullptr ? screen()->availableGeometry() : QRect();
    const QSize size = findForm_->size() + QSize(16, 40);  // a frame it may get
    QPoint at(frame.right() + 8, frame.top());
    if (area.isValid() && !area.contains(QRect(at, size))) {
      at = QPoint(frame.left(), frame.bottom() + 8);
      if (!area.contains(QRect(at, size)))
        at = QPoint(frame.right() - size.width() - 24, frame.top() + 48);
    }
    findForm_->move(at);
  }
  findForm_->show();
  findForm_->raise();
  findForm_->activateWindow();
  findForm_->Edit1->setFocus();
  findForm_->Edit1->selectAll();
}

void TKarvex::findNext(bool forward) {
  if (findForm_ == nullptr || findForm_->text().isEmpty()) {
    showFind();
    findForm_->setStatus("Type an address, a date or a time to find");
    return;
  }
  const QString text = findForm_->text();
  const auto rows = static_cast<int>(rowMap_.rows());
  // In the sessions' text the search reads each session's bytes from the open log at its
  // offsets, never the rows' own texts.
  std::unique_ptr<text::SessionSearch> search;
  std::unique_ptr<text::SessionMatcher> matcher;
  if (findForm_->inSessionText()) {
    if (!openedLog_.stream) return;
    search = std::make_unique<text::SessionSearch>(
        text::SearchQuery{.text = text.toStdString(), .regex = false, .matchCase = false},
        currentDecoder());
    matcher = std::make_unique<text::SessionMatcher>(*search, currentDecoder());
  }
  const BlockReader read = [this](Offset at, char* buffer, std::size_t count) {
    return openedLog_.stream->ReadAt(at, buffer, count);
  };
  // The address, date and time as the row shows them, or the session's raw text.
  auto matches = [&](int row) {
    const std::size_t k = *rowMap_.sessionOf(static_cast<std::size_t>(row));
    if (matcher)
      return k < sessionCount(FOffsets) &&
             matcher->matches(read, FOffsets[k],
                              static_cast<std::size_t>(FOffsets[k + 1] - FOffsets[k]));
    if (k >= FSessions.size()) return false;
    return shownText(FSessions.address(k)).contains(text, Qt::CaseInsensitive) ||
           shownText(FSessions.date(k)).contains(text, Qt::CaseInsensitive) ||
           shownText(FSessions.time(k)).contains(text, Qt::CaseInsensitive);
  };
  const int start = std::clamp(List1->Row(), 0, rows);
  // Every row once, beginning after the current one and going round the end.
  for (int step = 1; step <= rows; ++step) {
    const int row =
        forward ? (start - 1 + step) % rows + 1 : ((start - 1 - step) % rows + rows) % rows + 1;
    if (!matches(row)) continue;
    List1->setRow(row);
    const bool wrapped = forward ? row <= start : row >= start;
    findForm_->setStatus(!wrapped  ? QString()
                         : forward ? "Passed the end, went on from the first row"
                                   : "Passed the start, went on from the last row");
    return;
  }
  findForm_->setStatus("Not found: " + text);
}

}  // namespace karvex
