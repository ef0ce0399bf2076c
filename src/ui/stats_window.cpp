#include "ui/stats_window.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QScreen>
#include <QShortcut>
#include <QShowEvent>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <climits>
#include <utility>

#include "log/session_index.h"
#include "platform/convert.h"
#include "platform/qt/app_errors.h"
#include "platform/qt/fonts.h"
#include "platform/qt/plain_text.h"
#include "platform/qt/stats_chart.h"
#include "platform/registry.h"
#include "platform/settings_key.h"
#include "stats/log_date.h"
#include "stats/units.h"
#include "ui/Karvex_ps.h"
#include "ui/stored_integers.h"
#include "ui/text_zoom.h"

namespace karvex {

namespace {

double failedPercent(const GroupStats& s) {
  return s.sessions == 0 ? 0.0
                         : 100.0 * static_cast<double>(s.failed) / static_cast<double>(s.sessions);
}

QString percentText(double percent) {
  return QString::number(percent, 'f', 1) + " %";
}

QString text(const std::string& utf8) {
  return QString::fromStdString(utf8);
}

// A table of groups, sortable by any column through SortRole.
QTableView* makeTable(QWidget* parent, StatsModel* model, QSortFilterProxyModel*& sort,
                      const char* name) {
  sort = new QSortFilterProxyModel(parent);
  sort->setSourceModel(model);
  sort->setSortRole(StatsModel::SortRole);
  sort->setSortCaseSensitivity(Qt::CaseInsensitive);
  auto* view = new QTableView(parent);
  view->setObjectName(name);
  view->setModel(sort);
  view->setSelectionBehavior(QAbstractItemView::SelectRows);
  view->setSelectionMode(QAbstractItemView::SingleSelection);
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Tab leaves the table for the window's next part; the arrows move its cells.
  view->setTabKeyNavigation(false);
  view->setAlternatingRowColors(true);
  view->verticalHeader()->hide();
  view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 6);
  view->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  view->horizontalHeader()->setStretchLastSection(false);
  // The log's order until the user picks a column.
  view->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
  view->setSortingEnabled(true);
  return view;
}

// The columns that show one of the group's counts as it is, sorted by its value.
std::optional<std::uint64_t> countOf(const GroupStats& s, int column) {
  static constexpr std::pair<int, std::uint64_t GroupStats::*> kCounts[] = {
      {StatsModel::SessionsColumn, &GroupStats::sessions},
      {StatsModel::FailedColumn, &GroupStats::failed},
      {StatsModel::PasswordColumn, &GroupStats::password},
      {StatsModel::ReceivedColumn, &GroupStats::received},
      {StatsModel::SentColumn, &GroupStats::sent},
      {StatsModel::ErrorsColumn, &GroupStats::errors}};
  for (const auto& [shown, count] : kCounts)
    if (shown == column) return s.*count;
  return std::nullopt;
}

}  // namespace

// --- The tables' model ------------------------------------------------------------

StatsModel::StatsModel(bool byDate, DurationRule durations, QObject* parent)
    : QAbstractTableModel(parent), byDate_(byDate), durations_(durations) {}

void StatsModel::setGroups(const StatsGroups& groups) {
  // The groups both have in common at their start; rows past them are replaced.
  std::size_t same = 0;
  while (same < groups_.size() && same < groups.size() && groups_[same].key == groups[same].key)
    ++same;
  if (same == 0) {
    beginResetModel();
    groups_.assign(groups.begin(), groups.end());
    days_.clear();
    if (byDate_)
      for (const StatsGroup& g : groups_) days_.push_back(parseLogDate(g.key));
    endResetModel();
    return;
  }
  if (same < groups_.size()) {
    beginRemoveRows({}, static_cast<int>(same), static_cast<int>(groups_.size()) - 1);
    groups_.resize(same);
    if (byDate_) days_.resize(same);
    endRemoveRows();
  }
  // Row by row: an append changes a few groups, and a range would make the sorted view
  // sort every row between them again.
  for (std::size_t row = 0; row < same; ++row) {
    if (groups_[row].stats == groups[row].stats) continue;
    groups_[row].stats = groups[row].stats;
    const int r = static_cast<int>(row);
    emit dataChanged(index(r, 0), index(r, ColumnCount - 1));
  }
  if (groups.size() == same) return;
  beginInsertRows({}, static_cast<int>(same), static_cast<int>(groups.size()) - 1);
  for (std::size_t row = same; row < groups.size(); ++row) {
    groups_.push_back(groups[row]);
    if (byDate_) days_.push_back(parseLogDate(groups_.back().key));
  }
  endInsertRows();
}

int StatsModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(groups_.size());
}

int StatsModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : ColumnCount;
}

QVariant StatsModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const std::size_t row = static_cast<std::size_t>(index.row());
  const StatsGroup& g = groups_[row];
  const GroupStats& s = g.stats;
  const int column = index.column();

  if (role == Qt::TextAlignmentRole)
    return column == KeyColumn ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                               : QVariant(Qt::AlignRight | Qt::AlignVCenter);
  // As qlonglong and qulonglong: the proxy compares those as numbers, but std::int64_t
  // (long) and std::uint64_t (unsigned long) as their texts.
  if (role == SortRole) {
    switch (column) {
      case KeyColumn:
        // A day that cannot be read sorts before every day of the calendar.
        if (byDate_) return days_[row].value_or(INT_MIN);
        return TKarvex::shownText(g.key);
      case FailedPercentColumn:
        return failedPercent(s);
      case ReceivedBytesColumn:
        return QVariant(static_cast<qlonglong>(s.receivedBytes));
      case SentBytesColumn:
        return QVariant(static_cast<qlonglong>(s.sentBytes));
      case DurationColumn:
        return QVariant(static_cast<qulonglong>(s.durationSeconds));
      default:
        if (const auto n = countOf(s, column)) return QVariant(static_cast<qulonglong>(*n));
        return {};
    }
  }
  if (role == Qt::ToolTipRole) {
    if (column == ReceivedBytesColumn) return QString::number(s.receivedBytes) + " bytes";
    if (column == SentBytesColumn) return QString::number(s.sentBytes) + " bytes";
    return {};
  }
  if (role != Qt::DisplayRole) return {};
  switch (column) {
    case KeyColumn:
      return TKarvex::shownText(g.key);
    case FailedPercentColumn:
      return percentText(failedPercent(s));
    case ReceivedBytesColumn:
      return text(bytesWithUnit(s.receivedBytes));
    case SentBytesColumn:
      return text(bytesWithUnit(s.sentBytes));
    case DurationColumn:
      // As the grid writes a session's duration, the hours going on past a day.
      return text(
          durationText(s.durationSeconds, durations_.separator, durations_.hoursLeadingZero));
    default:
      if (const auto n = countOf(s, column)) return QString::number(*n);
      return {};
  }
}

QVariant StatsModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  static const std::array<const char*, ColumnCount> kHeadings = {
      "",          "Sessions", "Failed",    "Failed %", "Password", "Files in",
      "Files out", "Bytes in", "Bytes out", "Duration", "Errors"};
  if (section == KeyColumn) return byDate_ ? QStringLiteral("Day") : QStringLiteral("Address");
  if (section < 0 || section >= ColumnCount) return {};
  return QString::fromLatin1(kHeadings[static_cast<std::size_t>(section)]);
}

// --- The window -------------------------------------------------------------------

TStatsForm::TStatsForm(TKarvex* owner) : QWidget(nullptr, Qt::Window), owner_(owner) {
  setObjectName("StatsForm");
  setWindowTitle("Statistics");
  setWindowIcon(owner->windowIcon());
  setFont(makeFont("MS Sans Serif", 11));
  resize(DesignWidth, DesignHeight);
  frame_ = new WindowFrame(this, {MinimumWidth, MinimumHeight});

  const FormatSettings& fs = owner->formatSettings();
  const DurationRule durations{fs.TimeSeparator, hoursHaveLeadingZero(fs.LongTimeFormat)};
  AddressModel = new StatsModel(false, durations, this);
  DayModel = new StatsModel(true, durations, this);
  AddressView = makeTable(this, AddressModel, AddressSort, "AddressView");
  DayView = makeTable(this, DayModel, DaySort, "DayView");
  AddressView->setToolTip("Double-click an address to show its sessions in the main window");

  DayChart = new StatsChart(this);
  DayChart->setObjectName("DayChart");

  TotalLabel = new QLabel(this);
  TotalLabel->setObjectName("TotalLabel");
  TotalLabel->setTextFormat(Qt::PlainText);
  TotalLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // The line of totals is longer than a narrow window (or one at a DPI above 96) is wide.
  TotalLabel->setWordWrap(true);

  // Full-width rows, so that every column of a table shows without scrolling.
  auto* split = new QSplitter(Qt::Vertical, this);
  split->addWidget(AddressView);
  split->addWidget(DayView);
  split->addWidget(DayChart);
  split->setStretchFactor(0, 3);
  split->setStretchFactor(1, 2);
  split->setStretchFactor(2, 3);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addWidget(split, 1);
  layout->addWidget(TotalLabel);

  connect(AddressView, &QTableView::doubleClicked, this,
          [this](const QModelIndex& index) { guarded([&] { AddressViewDblClick(index); }); });
  // The tables' texts and rows at the text zoom.
  const auto zoomTables = [this] {
    const QFont zoomed = makeFont("MS Sans Serif", TextZoom::instance().scaled(11));
    for (QTableView* view : {AddressView, DayView}) {
      view->setFont(zoomed);
      view->horizontalHeader()->setFont(zoomed);
      view->verticalHeader()->setDefaultSectionSize(QFontMetrics(zoomed).height() + 6);
    }
  };
  zoomTables();
  connect(&TextZoom::instance(), &TextZoom::changed, this, zoomTables);
  addTextZoomKeys(this);
  AddressView->setAccessibleName("Sessions by address");
  DayView->setAccessibleName("Sessions by day");
  for (QWidget* part : {static_cast<QWidget*>(AddressView), static_cast<QWidget*>(DayView)})
    part->installEventFilter(this);
  if (QWidget* chart = findChild<QWidget*>("DayChart")) {
    chart->setAccessibleName("Sessions per day chart");
    // Reached with Tab like the tables, so that a screen reader can read it.
    chart->setFocusPolicy(Qt::StrongFocus);
    chart->installEventFilter(this);
  }
  auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(esc, &QShortcut::activated, this, &QWidget::close);
  connect(owner_, &TKarvex::sessionsChanged, this,
          [this](std::size_t first) { sessionsChanged(first); });

  guarded([&] { FormCreate(); });
}

TStatsForm::~TStatsForm() = default;

void TStatsForm::sessionsChanged(std::size_t first) {
  stale_ = true;
  changedFrom_ = std::min(changedFrom_, first);
  // A load can announce several changes (cleared, then loaded); one refresh follows them.
  if (!isVisible() || refreshPending_) return;
  refreshPending_ = true;
  QTimer::singleShot(0, this, [this] {
    refreshPending_ = false;
    if (isVisible()) guarded([&] { refresh(); });
  });
}

void TStatsForm::refresh() {
  stale_ = false;
  const std::size_t n = sessionCount(owner_->FOffsets);
  // The rows sum their sessions as they are loaded; a refresh takes their sums.
  stats_ = owner_->FSessions.stats();
  refreshed_ = n - std::min(changedFrom_, n);
  changedFrom_ = SIZE_MAX;
  AddressModel->setGroups(stats_.byAddress().groups());
  DayModel->setGroups(stats_.byDate().groups());
  rebuildChart();

  const GroupStats& t = stats_.total();
  TotalLabel->setText(QString("%1 sessions, %2 failed (%3), %4 password-protected, "
                              "received %5 files (%6), sent %7 files (%8), %9 with errors")
                          .arg(t.sessions)
                          .arg(t.failed)
                          .arg(percentText(failedPercent(t)))
                          .arg(t.password)
                          .arg(t.received)
                          .arg(text(bytesWithUnit(t.receivedBytes)))
                          .arg(t.sent)
                          .arg(text(bytesWithUnit(t.sentBytes)))
                          .arg(t.errors));
  const QString file = owner_->loadedFile();
  setWindowTitle(file.isEmpty() ? QStringLiteral("Statistics")
                                : plainTitle("Statistics - " + file));
}

void TStatsForm::rebuildChart() {
  std::vector<ChartDay> days;
  std::uint64_t undated = 0;
  const std::vector<StatsGroup>& groups = DayModel->groups();
  days.reserve(groups.size());
  for (std::size_t row = 0; row < groups.size(); ++row) {
    const GroupStats& s = groups[row].stats;
    const std::optional<int> day = DayModel->dayAt(row);
    if (!day) {
      undated += s.sessions;
      continue;
    }
    days.push_back({*day, s.sessions - s.failed, s.failed, s.receivedBytes, s.sentBytes});
  }
  DayChart->setDays(std::move(days), undated);
}

void TStatsForm::AddressViewDblClick(const QModelIndex& index) {
  if (!index.isValid()) return;
  const QModelIndex source = AddressSort->mapToSource(index);
  owner_->showAddress(AddressModel->keyAt(source.row()));
}

bool TStatsForm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
  const auto* key = static_cast<const QKeyEvent*>(event);
  const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
  // Ctrl+Tab leaves a part as Tab does, where a table would take it for a move.
  if (tab && (key->modifiers() & Qt::ControlModifier)) {
    focusNextPrevChild(key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier));
    return true;
  }
  // Enter on an address does what a double click does.
  if (watched == AddressView && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
    guarded([&] { AddressViewDblClick(AddressView->currentIndex()); });
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void TStatsForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (stale_) guarded([&] { refresh(); });
}

void TStatsForm::closeEvent(QCloseEvent* event) {
  // A geometry that cannot be stored is reported, and the window closes all the same.
  guarded([&] { FormClose(); });
  event->accept();
}

void TStatsForm::FormCreate() {
  // As the viewer's: the stored values are fitted to the screen before the window takes
  // any of them (a place far off, with the size added, overflows the window's geometry),
  // and whatever was read, also when a read fails half-way, ends on the screen. Without
  // a stored place the window stands beside the main one.
  struct Fit {
    TStatsForm* form;
    std::optional<QPoint> corner;
    QSize size;
    ~Fit() { form->placeOnScreen(corner, size); }
  } fit{this, std::nullopt, {DesignWidth, DesignHeight}};
  TRegistry registry;
  registry.OpenKey(kSettingsKey, false);
  const bool hasLeft = registry.ValueExists("StatsLeft");
  const bool hasTop = registry.ValueExists("StatsTop");
  if (hasLeft || hasTop) {
    QPoint corner = besideOwner(fit.size).topLeft();
    if (hasLeft) corner.setX(registry.ReadInteger("StatsLeft"));
    if (hasTop) corner.setY(registry.ReadInteger("StatsTop"));
    fit.corner = corner;
  }
  if (registry.ValueExists("StatsWidth")) fit.size.setWidth(registry.ReadInteger("StatsWidth"));
  if (registry.ValueExists("StatsHeight")) fit.size.setHeight(registry.ReadInteger("StatsHeight"));
}

void TStatsForm::placeOnScreen(std::optional<QPoint> corner, QSize size) {
  // Never a rectangle of the values read: their sum may overflow.
  const QRect beside = corner ? QRect() : besideOwner(size);
  const QRect fitted = corner ? frame_->fittedToScreen(*corner, size)
                              : frame_->fittedToScreen(beside.topLeft(), beside.size());
  frame_->setOuterPos(fitted.topLeft());
  frame_->setOuterSize(fitted.size());
}

QRect TStatsForm::besideOwner(QSize size) const {
  const QRect main = owner_->frameGeometry();
  const QScreen* screen = owner_->screen();
  if (screen == nullptr) return {main.topLeft(), size};
  const QRect area = screen->availableGeometry();
  const int width = std::min(size.width(), area.width());
  const int height = std::min(size.height(), area.height());
  const int right = area.left() + area.width() - (main.left() + main.width());
  const int left = main.left() - area.left();
  // Right of the main window, or left of it when there is no room; where neither side
  // has room for the whole width, the wider side with what it has, and where that is too
  // narrow to be of use, the screen's edge on that side.
  int x = 0;
  int w = width;
  if (width <= right) {
    x = main.left() + main.width();
  } else if (width <= left) {
    x = main.left() - width;
  } else if (std::max(left, right) >= MinimumWidth) {
    w = std::max(left, right);
    x = right >= left ? main.left() + main.width() : area.left();
  } else {
    x = right >= left ? area.left() + area.width() - width : area.left();
  }
  return {x, main.top(), w, height};
}

void TStatsForm::FormClose() {
  storeIntegers(true, {{"StatsLeft", Left()},
                       {"StatsTop", Top()},
                       {"StatsWidth", Width()},
                       {"StatsHeight", Height()}});
}

int TStatsForm::Left() const {
  return frame_->outerPos().x();
}
int TStatsForm::Top() const {
  return frame_->outerPos().y();
}
int TStatsForm::Width() const {
  return frame_->outerSize().width();
}
int TStatsForm::Height() const {
  return frame_->outerSize().height();
}

}  // namespace karvex
