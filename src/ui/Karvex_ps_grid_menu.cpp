// The grid's context menu and what it offers beyond the grid's own behaviour: copying the
// selected rows, showing only some sessions, reading the log in another code page, finding
// and reloading. Each also has its key, in the grid and in the window.

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QItemSelectionModel>
#include <QMenu>
#include <QShortcut>
#include <QStringList>
#include <algorithm>
#include <string>
#include <vector>

#include "log/grid_columns.h"
#include "log/session_index.h"
#include "platform/exceptions.h"
#include "platform/qt/app_errors.h"
#include "platform/qt/plain_text.h"
#include "platform/registry.h"
#include "platform/settings_key.h"
#include "text/log_code_page.h"
#include "text/tsv_fields.h"
#include "ui/Karvex_ps.h"
#include "ui/code_page.h"
#include "ui/find_window.h"
#include "ui/text_search.h"

namespace karvex {

namespace {

// The stored code page in the spelling of the menu's entry for it, if it has one.
QString storedCodePage() {
  QString name = QString::fromStdString(text::storedCodePage());
  for (const QString& known : codePageNames())
    if (known.compare(name, Qt::CaseInsensitive) == 0) return known;
  return name;
}

}  // namespace

void TKarvex::setupGridMenu() {
  if (const QString stored = storedCodePage(); !stored.isEmpty()) setCurrentCodePage(stored);

  gridMenu_ = new QMenu(this);
  gridMenu_->setObjectName("GridMenu");
  // The actions belong to the window as well, so that their keys work wherever its focus is.
  auto add = [this](QMenu* menu, const QString& text, const QKeySequence& key, auto handler) {
    auto* action = new QAction(text, this);
    if (!key.isEmpty()) action->setShortcut(key);
    connect(action, &QAction::triggered, this, [handler] { guarded(handler); });
    menu->addAction(action);
    addAction(action);
    return action;
  };

  add(gridMenu_, "&Copy", QKeySequence::Copy, [this] { copySelection(); });
  gridMenu_->addSeparator();
  add(gridMenu_, "F&ind...", QKeySequence::Find, [this] { showFind(); });
  add(gridMenu_, "&Reload", QKeySequence(Qt::Key_F5), [this] { reloadLog(); });
  addStatisticsEntry(*gridMenu_);
  addTextPaneEntry(*gridMenu_);
  for (const QKeySequence& key : {QKeySequence(Qt::Key_F3), QKeySequence(Qt::SHIFT | Qt::Key_F3)}) {
    auto* again = new QAction(this);
    again->setShortcut(key);
    const bool forward = key == QKeySequence(Qt::Key_F3);
    connect(again, &QAction::triggered, this,
            [this, forward] { guarded([&] { findNext(forward); }); });
    addAction(again);
  }
  gridMenu_->addSeparator();

  // The kinds exclude each other; the address's rule goes with any of them.
  auto* kinds = new QActionGroup(this);
  auto addFilter = [&](const QString& text, RowFilter filter) {
    QAction* action = add(gridMenu_, text, {}, [this, filter] {
      if (filter != RowFilter::AddressContains) {
        setRowFilter(filter);
        return;
      }
      // The address text is the find window's: typed there, applied here.
      showFind();
      if (findForm_->text().isEmpty()) {
        findForm_->setStatus("Type the address text, then choose Address contains...");
        applyFilters();  // the menu's marks stay as they were
      } else {
        setRowFilter(filter, findForm_->text());
      }
    });
    action->setCheckable(true);
    action->setData(static_cast<int>(filter));
    if (filter != RowFilter::AddressContains) kinds->addAction(action);
  };
  addFilter("&All sessions", RowFilter::All);
  addFilter("&Failed only", RowFilter::FailedOnly);
  addFilter("&Password-protected only", RowFilter::PasswordOnly);
  addFilter("Address co&ntains...", RowFilter::AddressContains);
  kinds->actions().front()->setChecked(true);
  // Beside the others rather than one of them: it narrows whatever they show.
  QAction* matching = add(gridMenu_, "&Matching sessions only", {}, [this] {
    setMatchingOnly(!matchingOnly_ && !(pendingSearch_ && pendingSearch_->forFilter));
  });
  matching->setObjectName("MatchingOnly");
  matching->setCheckable(true);
  gridMenu_->addSeparator();

  QMenu* codePages = gridMenu_->addMenu("Code pa&ge");
  codePages->setObjectName("CodePageMenu");
  auto* pages = new QActionGroup(this);
  // The system's default first, then the code pages by name.
  QStringList names{QString()};
  names += codePageNames();
  for (const QString& name : names) {
    auto* action =
        codePages->addAction(name.isEmpty() ? QStringLiteral("&System default") : "&" + name);
    action->setData(name);
    action->setCheckable(true);
    action->setChecked(name == currentCodePage());
    action->setEnabled(codePageAvailable(name));
    pages->addAction(action);
    connect(action, &QAction::triggered, this,
            [this, name] { guarded([&] { setCodePage(name); }); });
  }

  List1->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(List1, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& pos) { guarded([&] { List1ContextPopup(pos); }); });
  // The menu key's other form, for keyboards without one: the menu opens below the
  // current row, as a platform opens it for the key.
  auto* menuKey = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10), List1);
  menuKey->setContext(Qt::WidgetShortcut);
  connect(menuKey, &QShortcut::activated, this, [this] {
    const QRect current = List1->CellRect(0, List1->Row());
    const QPoint at = current.isEmpty() ? List1->viewport()->rect().center()
                                        : List1->viewport()->mapFrom(List1, current.bottomLeft());
    guarded([&] { List1ContextPopup(at); });
  });
}

// The grid's context menu, made once with all its entries by setupGridMenu.
void TKarvex::List1ContextPopup(const QPoint& pos) {
  gridMenu_->exec(List1->viewport()->mapToGlobal(pos));
}

// --- Filter -----------------------------------------------------------------------

RowMap::Keep TKarvex::kindAndAddressKeep() const {
  if (filter_ == RowFilter::All && addressFilter_ == AddressFilter::None) return nullptr;
  return [this, kind = filter_, rule = addressFilter_, text = filterAddress_,
          exact = exactAddress_](std::size_t k) {
    if (k >= FSessions.size()) return false;
    if (kind == RowFilter::FailedOnly && !FSessions.failed(k)) return false;
    if (kind == RowFilter::PasswordOnly && !FSessions.pwdProtected(k)) return false;
    switch (rule) {
      case AddressFilter::None:
        break;
      case AddressFilter::Contains:
        // The address as the row shows it, in the code page the grid reads.
        return shownText(FSessions.address(k)).contains(text, Qt::CaseInsensitive);
      case AddressFilter::Exactly:
        return FSessions.address(k) == exact;
    }
    return true;
  };
}

RowMap::Keep TKarvex::filterKeep() const {
  RowMap::Keep keep = kindAndAddressKeep();
  if (!matchingOnly_ || !filterMatches_) return keep;
  return [this, keep, matches = filterMatches_](std::size_t k) {
    return (!keep || keep(k)) && textMatches(*matches, k);
  };
}

void TKarvex::setMatchingOnly(bool on) {
  QAction* action = nullptr;
  for (QAction* a : actions())
    if (a->objectName() == "MatchingOnly") action = a;
  if (!on) {
    if (pendingSearch_ && pendingSearch_->forFilter) cancelTextSearch();
    matchingOnly_ = false;
    filterMatches_.reset();
    if (action != nullptr) action->setChecked(false);
    applyFilters();
    return;
  }
  // The text is the find window's: typed there, applied here.
  showFind();
  if (findForm_->text().isEmpty()) {
    findForm_->setStatus("Type the text, then choose Matching sessions only");
    if (action != nullptr) action->setChecked(matchingOnly_);
    return;
  }
  if (action != nullptr) action->setChecked(true);
  const bool searching = searchSessionsText(
      findForm_->query(), true,
      [this](const std::shared_ptr<TextMatches>& matches) { showMatching(matches); });
  // A pattern that is not valid leaves the filter as it was.
  if (!searching && action != nullptr) action->setChecked(matchingOnly_);
}

void TKarvex::showMatching(const std::shared_ptr<TextMatches>& matches) {
  matchingOnly_ = true;
  filterMatches_ = matches;
  for (QAction* a : actions())
    if (a->objectName() == "MatchingOnly") a->setChecked(true);
  applyFilters();
}

std::size_t TKarvex::currentSession() const {
  const auto k = rowMap_.sessionOf(static_cast<std::size_t>(std::max(List1->Row(), 0)));
  if (k) return *k;
  const std::size_t n = sessionCount(FOffsets);
  return n == 0 ? 0 : n - 1;
}

void TKarvex::setRowFilter(RowFilter filter, const QString& address) {
  if (filter == RowFilter::AddressContains) {
    addressFilter_ = address.isEmpty() ? AddressFilter::None : AddressFilter::Contains;
    filterAddress_ = address;
    exactAddress_.clear();
  } else {
    filter_ = filter;
    if (filter == RowFilter::All) {
      addressFilter_ = AddressFilter::None;
      filterAddress_.clear();
      exactAddress_.clear();
      if (matchingOnly_ || (pendingSearch_ && pendingSearch_->forFilter)) {
        setMatchingOnly(false);
        return;
      }
    }
  }
  applyFilters();
}

void TKarvex::applyFilters() {
  const std::size_t current = currentSession();
  for (QAction* action : actions()) {
    if (!action->isCheckable() || action->data().typeId() != QMetaType::Int) continue;
    const auto filter = static_cast<RowFilter>(action->data().toInt());
    if (filter == RowFilter::AddressContains)
      action->setChecked(addressFilter_ != AddressFilter::None);
    else if (action->actionGroup() != nullptr)
      // "All sessions" is ticked only when nothing is filtered.
      action->setChecked(filter == filter_ && (filter != RowFilter::All || !filtering()));
  }

  const std::size_t n = sessionCount(FOffsets);
  if (filtering())
    rowMap_.filter(n, filterKeep());
  else
    rowMap_.showAll(n);
  rebuildRows(current);
  updateTitle();
  schedulePaneText_();
}

void TKarvex::rebuildRows(std::size_t current) {
  // An empty log keeps the grid as its load left it: the header and one empty row.
  if (rowMap_.sessions() == 0) return;
  const auto rows = static_cast<int>(rowMap_.rows());
  List1->setRowCount(rows + 1);
  if (rows >= 1) List1->setRow(static_cast<int>(rowMap_.nearestRow(current)));
  List1->Refresh();
}

void TKarvex::updateTitle() {
  QStringList parts;
  if (rowMap_.filtered())
    parts << QString("%1 of %2 sessions")
                 .arg(QString::number(rowMap_.rows()), QString::number(rowMap_.sessions()));
  if (pendingSearch_) parts << QStringLiteral("searching the sessions' text");
  // What the window would otherwise not say: why the log could not be opened, what
  // following found.
  if (!titleNote_.isEmpty()) parts << titleNote_;
  if (logRemoved_)
    parts << QStringLiteral("the log was removed; waiting for it");
  else if (!loadedFile_.isEmpty() && sessionCount(FOffsets) == 0)
    parts << QStringLiteral("the log is empty");
  else if (sessionInProgress_)
    parts << QStringLiteral("a session in progress");
  setWindowTitle(
      plainTitle(parts.isEmpty() ? QStringLiteral("Karvex") : "Karvex - " + parts.join("; ")));
}

// --- Copy -------------------------------------------------------------------------

QString TKarvex::selectedRowsText() const {
  std::vector<int> rows = List1->selectedRows();  // in order
  if (rows.empty() && List1->Row() >= 1) rows.push_back(List1->Row());
  std::string text;  // UTF-8
  for (const int row : rows) {
    const auto k = rowMap_.sessionOf(static_cast<std::size_t>(row));
    if (!k || *k >= sessionCount(FOffsets)) continue;
    const TRec* rec = shownRecord(*k);
    // A log changed under the window is loaded again; none of its rows is copied meanwhile.
    if (rec == nullptr) return {};
    const std::vector<std::string> fields = text::gridTsvFields(
        *rec, [](std::string_view bytes) { return logText(bytes).toStdString(); });
    for (std::size_t c = 0; c < fields.size(); ++c) {
      if (c > 0) text += '\t';
      text += fields[c];
    }
    text += '\n';
  }
  return QString::fromStdString(text);
}

void TKarvex::copySelection() {
  const QString text = selectedRowsText();
  if (!text.isEmpty()) QApplication::clipboard()->setText(text);
}

// --- Code page --------------------------------------------------------------------

void TKarvex::setCodePage(const QString& name) {
  if (!setCurrentCodePage(name)) throw Exception("Unknown code page " + name.toStdString());
  for (QAction* action : gridMenu_->findChild<QMenu*>("CodePageMenu")->actions())
    action->setChecked(action->data().toString() == name);
  // The address filter compares texts as the grid shows them: in the new code page.
  if (addressFilter_ == AddressFilter::Contains)
    rowMap_.filter(sessionCount(FOffsets), filterKeep());
  rebuildRows(currentSession());
  updateTitle();
  // The text search writes its text in the code page too.
  if (matchingOnly_ && filterMatches_ && filterMatches_->codePage != currentCodePage())
    searchSessionsText(filterMatches_->query, true,
                       [this](const std::shared_ptr<TextMatches>& m) { showMatching(m); });

  TRegistry registry;
  if (name.isEmpty()) {
    // Nothing stored is the system's default.
    if (registry.OpenKey(kSettingsKey, false)) registry.DeleteValue(text::kCodePageValue);
    return;
  }
  registry.OpenKey(kSettingsKey, true);
  registry.WriteString(text::kCodePageValue, name.toStdString());
}

}  // namespace karvex
