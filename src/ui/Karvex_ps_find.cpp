// Finding a session by its address, date or start time, in the rows the grid shows, or by
// its raw text, searched in the background.

#include <QAction>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <climits>
#include <memory>
#include <optional>
#include <string_view>

#include "log/grid_columns.h"
#include "log/session_index.h"
#include "platform/qt/app_errors.h"
#include "platform/qt/gauge.h"
#include "text/session_search.h"

#include "ui/Karvex_ps.h"
#include "ui/code_page.h"
#include "ui/find_window.h"
#include "ui/text_search.h"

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
  const TextQuery query = findForm_->query();
  const auto rows = static_cast<int>(rowMap_.rows());
  // In the sessions' text: the sessions the search found, searched first when it is not
  // the last one.
  std::shared_ptr<TextMatches> found;
  std::optional<QRegularExpression> pattern;  // in the rows' texts
  if (findForm_->inSessionText()) {
    if (!openedLog_.stream) return;
    if (!lastMatches_ || lastMatches_->query != query ||
        lastMatches_->codePage != currentCodePage()) {
      searchSessionsText(query, false, [this, forward](const std::shared_ptr<TextMatches>&) {
        if (findForm_ != nullptr) findNext(forward);
      });
      return;
    }
    found = lastMatches_;
  } else if (query.regex) {
    pattern.emplace(query.text, query.matchCase ? QRegularExpression::NoPatternOption
                                                : QRegularExpression::CaseInsensitiveOption);
    if (!pattern->isValid()) {
      findForm_->setStatus(
          invalidPatternMessage(query.text, pattern->errorString(), pattern->patternErrorOffset()));
      return;
    }
  }
  const Qt::CaseSensitivity cases = query.matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
  const auto holds = [&](std::string_view bytes) {
    const QString shown = shownText(bytes);
    return pattern ? pattern->match(shown).hasMatch() : shown.contains(query.text, cases);
  };
  // The address, date and time as the row shows them, or the session's raw text.
  auto matches = [&](int row) {
    const std::size_t k = *rowMap_.sessionOf(static_cast<std::size_t>(row));
    if (found) return textMatches(*found, k);
    if (k >= FSessions.size()) return false;
    return holds(FSessions.address(k)) || holds(FSessions.date(k)) || holds(FSessions.time(k));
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
  findForm_->setStatus("Not found: " + query.text);
}

// --- The search of the sessions' text ---------------------------------------------

namespace {

// A log longer than this shows the gauge while its text is searched.
constexpr Offset LongLogBytes = Offset{32} << 20;

}  // namespace

bool TKarvex::textSearchRunning() const {
  return pendingSearch_ != nullptr;
}

bool TKarvex::searchSessionsText(const TextQuery& query, bool forFilter,
                                 std::function<void(const std::shared_ptr<TextMatches>&)> then) {
  const QString codePage = currentCodePage();
  if (lastMatches_ && lastMatches_->query == query && lastMatches_->codePage == codePage) {
    then(lastMatches_);
    return true;
  }
  if (pendingSearch_ && pendingSearch_->matches->query == query &&
      pendingSearch_->matches->codePage == codePage) {
    // The same search asked for again: it goes on, and its end does what was asked last.
    pendingSearch_->then = std::move(then);
    pendingSearch_->forFilter = pendingSearch_->forFilter || forFilter;
    return true;
  }
  auto search = std::make_shared<const text::SessionSearch>(query.toSearch(), currentDecoder());
  if (!search->isValid()) {
    // Nothing is searched: what the last search found, and the one under way, stay.
    if (findForm_ != nullptr)
      findForm_->setStatus(invalidPatternMessage(
          query.text, QString::fromStdString(search->error()), search->errorOffset()));
    return false;
  }
  cancelTextSearch();
  auto matches = std::make_shared<TextMatches>();
  matches->query = query;
  matches->codePage = codePage;
  matches->search = std::move(search);
  matches->matcher = std::make_unique<text::SessionMatcher>(*matches->search, currentDecoder());
  auto pending = std::make_unique<PendingSearch>();
  pending->matches = matches;
  pending->then = std::move(then);
  pending->forFilter = forFilter;
  TFileStream* stream = openedLog_.stream.get();
  pending->run = std::make_unique<text::SearchRun>(
      matches->search, currentDecoder(),
      [stream](Offset at, char* buffer, std::size_t count) {
        return stream->ReadAt(at, buffer, count);
      },
      FOffsets);
  const std::size_t n = sessionCount(FOffsets);
  if (n > 0 && FOffsets.back() - FOffsets.front() > LongLogBytes) {
    pending->gauge = std::make_unique<TGaugeForm>(this);
    pending->gauge->Show();
    pending->gauge->Gauge1->setMaxValue(static_cast<int>(std::min<std::size_t>(n, INT_MAX)));
  }
  pendingSearch_ = std::move(pending);
  if (findForm_ != nullptr) findForm_->setStatus("Searching the sessions' text...");
  updateTitle();
  if (searchTimer_ == nullptr) {
    searchTimer_ = new QTimer(this);
    searchTimer_->setInterval(20);
    connect(searchTimer_, &QTimer::timeout, this, [this] { guarded([&] { pollTextSearch(); }); });
  }
  searchTimer_->start();
  return true;
}

void TKarvex::pollTextSearch() {
  if (!pendingSearch_) {
    searchTimer_->stop();
    return;
  }
  const text::SearchRun& run = *pendingSearch_->run;
  if (pendingSearch_->gauge)
    pendingSearch_->gauge->Gauge1->setProgress(
        static_cast<int>(std::min<std::size_t>(run.searched(), INT_MAX)));
  if (!run.finished()) return;
  searchTimer_->stop();
  std::unique_ptr<PendingSearch> done = std::move(pendingSearch_);
  done->gauge.reset();
  if (findForm_ != nullptr) findForm_->setStatus({});
  updateTitle();
  // A read error is said as any other; the search gives nothing.
  done->matches->matched = done->run->matched();
  done->run.reset();
  done->matches->matched.resize(std::min(done->matches->matched.size(), done->validTo));
  done->matches->complete = true;
  lastMatches_ = done->matches;
  done->then(done->matches);
  schedulePaneText_();  // the pane marks the new search's matches
}

void TKarvex::cancelTextSearch() {
  if (!pendingSearch_) return;
  const bool forFilter = pendingSearch_->forFilter;
  pendingSearch_.reset();  // cancels the run and waits for its threads
  if (searchTimer_ != nullptr) searchTimer_->stop();
  // The filter it was to turn on is not on.
  if (forFilter && !matchingOnly_) {
    for (QAction* action : actions())
      if (action->objectName() == "MatchingOnly") action->setChecked(false);
  }
  updateTitle();
}

void TKarvex::forgetTextMatches() {
  cancelTextSearch();
  lastMatches_.reset();
  if (filterMatches_) {
    filterMatches_->matched.clear();
    filterMatches_->complete = false;
  }
}

void TKarvex::searchMatchingAgain() {
  if (matchingOnly_ && filterMatches_ && sessionCount(FOffsets) > 0)
    searchSessionsText(filterMatches_->query, true,
                       [this](const std::shared_ptr<TextMatches>& m) { showMatching(m); });
}

void TKarvex::forgetTextMatchesFrom(std::size_t first) {
  for (TextMatches* m : {lastMatches_.get(), filterMatches_.get()})
    if (m != nullptr && m->matched.size() > first) m->matched.resize(first);
  if (pendingSearch_) pendingSearch_->validTo = std::min(pendingSearch_->validTo, first);
}

TKarvex::TextMatches* TKarvex::markedSearch() const {
  const QString codePage = currentCodePage();
  if (findForm_ != nullptr && findForm_->inSessionText() && lastMatches_ &&
      lastMatches_->complete && lastMatches_->query == findForm_->query() &&
      lastMatches_->codePage == codePage)
    return lastMatches_.get();
  if (matchingOnly_ && filterMatches_ && filterMatches_->codePage == codePage)
    return filterMatches_.get();
  return nullptr;
}

bool TKarvex::textMatches(TextMatches& matches, std::size_t k) const {
  const std::size_t n = sessionCount(FOffsets);
  if (k >= n || !openedLog_.stream) return false;
  if (!matches.complete) return true;
  if (k < matches.matched.size()) return matches.matched[k] != 0;
  // Sessions appended since the search (few, as following reads them): searched here.
  const BlockReader read = [this](Offset at, char* buffer, std::size_t count) {
    return openedLog_.stream->ReadAt(at, buffer, count);
  };
  while (matches.matched.size() <= k) {
    const std::size_t s = matches.matched.size();
    matches.matched.push_back(static_cast<char>(matches.matcher->matches(
        read, FOffsets[s], static_cast<std::size_t>(FOffsets[s + 1] - FOffsets[s]))));
  }
  return matches.matched[k] != 0;
}

}  // namespace karvex
