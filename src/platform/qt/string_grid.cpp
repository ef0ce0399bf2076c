#include "platform/qt/string_grid.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPolygon>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QTimer>
#include <algorithm>
#include <climits>

#include "platform/exceptions.h"
#include "platform/qt/app_errors.h"
#include "platform/qt/bitmap.h"
#include "platform/qt/fonts.h"
#include "platform/qt/plain_text.h"
#include "platform/qt/typed_char.h"

namespace karvex {

namespace {

// Lines between columns of the body, and the lines of the header row.
const QColor bodyLineColor(128, 128, 128);
const QColor fixedLineColor(Qt::black);

[[noreturn]] void outOfRange() {
  throw Exception("Grid index out of range");
}

// The view's model holds at least this many rows when the grid has them, and four screens
// of rows on a tall one: a scroll of a few rows seldom moves the window.
constexpr int kMinWindowRows = 256;

using RowRanges = std::vector<std::pair<int, int>>;

void addRows(RowRanges& ranges, int from, int to) {
  if (from > to) std::swap(from, to);
  RowRanges joined;
  joined.reserve(ranges.size() + 1);
  bool placed = false;
  for (const auto& [first, last] : ranges) {
    if (last < from - 1) {
      joined.emplace_back(first, last);
    } else if (first > to + 1) {
      if (!placed) joined.emplace_back(from, to);
      placed = true;
      joined.emplace_back(first, last);
    } else {
      from = std::min(from, first);
      to = std::max(to, last);
    }
  }
  if (!placed) joined.emplace_back(from, to);
  ranges = std::move(joined);
}

void removeRows(RowRanges& ranges, int from, int to) {
  if (from > to) std::swap(from, to);
  RowRanges kept;
  kept.reserve(ranges.size() + 1);
  for (const auto& [first, last] : ranges) {
    if (last < from || first > to) {
      kept.emplace_back(first, last);
      continue;
    }
    if (first < from) kept.emplace_back(first, from - 1);
    if (last > to) kept.emplace_back(to + 1, last);
  }
  ranges = std::move(kept);
}

bool holdsRow(const RowRanges& ranges, int row) {
  const auto after = std::upper_bound(ranges.begin(), ranges.end(), std::pair{row, INT_MAX});
  return after != ranges.begin() && std::prev(after)->second >= row;
}

}  // namespace

// ---- TCanvas ----

QPainter& TCanvas::painter() {
  if (painter_ == nullptr) throw Exception("Canvas does not allow drawing");
  return *painter_;
}

void TCanvas::bind(QPainter* painter, const QRect& clip, const QFont& font) {
  painter_ = painter;
  painter_->save();
  painter_->setClipRect(clip, Qt::IntersectClip);
  font_ = drawingFont(font);
  painter_->setFont(font_);
}

QFont TCanvas::drawingFont(QFont font) {
  // Unsmoothed text, so that every pixel of a text is exactly its colour, and no
  // ligatures: a log text shows letter by letter as it stands.
  font.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::PreferNoShaping));
  return font;
}

void TCanvas::unbind() {
  if (painter_ != nullptr) painter_->restore();
  painter_ = nullptr;
}

void TCanvas::FillRect(const QRect& rect) {
  painter().fillRect(rect, brushColor_);
}

void TCanvas::TextOut(int x, int y, const QString& text) {
  QPainter& p = painter();
  const QFontMetrics metrics(font_, p.device());
  p.fillRect(QRect(x, y, metrics.horizontalAdvance(text), metrics.height()), brushColor_);
  p.setPen(fontColor_);
  p.drawText(x, y + metrics.ascent(), text);
}

void TCanvas::Draw(int x, int y, const TBitmap& bitmap) {
  QPainter& p = painter();
  if (!bitmap.Empty()) p.drawPixmap(x, y, bitmap.drawable());
}

void TCanvas::StretchDraw(const QRect& rect, const TBitmap& bitmap) {
  if (bitmap.Empty()) return;
  QPainter& p = painter();
  p.save();
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.drawPixmap(rect, bitmap.drawable());
  p.restore();
}

namespace detail {

// Rows and columns of the body; the texts are the grid's (stored in its GridCells, or made
// by OnCellText). Nothing is kept per row, so the row count is a number and nothing more.
class GridModel : public QAbstractTableModel {
 public:
  GridModel(const TStringGrid& grid, QObject* parent) : QAbstractTableModel(parent), grid_(grid) {}

  int rowCount(const QModelIndex& parent = QModelIndex()) const override {
    return parent.isValid() ? 0 : rows_;
  }
  int columnCount(const QModelIndex& parent = QModelIndex()) const override {
    return parent.isValid() ? 0 : cols_;
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid()) return {};
    const int col = index.column();
    const int row = grid_.gridRow(index.row());
    switch (role) {
      case Qt::DisplayRole:
        return grid_.cellText(col, row);
      case Qt::ToolTipRole:
        return hint(col, row);
      case Qt::AccessibleTextRole:
        return grid_.accessibleText(col, row);
      case Qt::AccessibleDescriptionRole:
        return row == grid_.Row() && col == grid_.Col() ? grid_.rowName(row)
                                                        : grid_.rowDescription(row);
      default:
        return {};
    }
  }
  // The hidden row headers are the rows to the accessibility layer: a row's name and its
  // description (the display role is what the layer gives as the table's row description).
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation == Qt::Horizontal) {
      if (role == Qt::ToolTipRole) return hint(section, 0);
      if (role != Qt::DisplayRole) return {};
      return grid_.cellText(section, 0);
    }
    if (section < 0 || section >= rows_) return {};
    switch (role) {
      case Qt::DisplayRole:
      case Qt::AccessibleDescriptionRole:
        return grid_.rowDescription(grid_.gridRow(section));
      case Qt::AccessibleTextRole:
        return grid_.rowName(grid_.gridRow(section));
      default:
        return {};
    }
  }
  Qt::ItemFlags flags(const QModelIndex& index) const override {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
  }

  void setRows(int rows) { resize(rows_, rows, Qt::Vertical); }
  void setCols(int cols) { resize(cols_, cols, Qt::Horizontal); }
  void cellChanged(int col, int row) {
    if (row == 0) {
      emit headerDataChanged(Qt::Horizontal, col, col);
    } else if (const int shown = grid_.modelRow(row); shown >= 0) {
      const QModelIndex cell = index(shown, col);
      emit dataChanged(cell, cell, {Qt::DisplayRole});
    }
  }
  void allChanged() {
    if (rows_ > 0 && cols_ > 0)
      emit dataChanged(index(0, 0), index(rows_ - 1, cols_ - 1), {Qt::DisplayRole});
  }
  // The window's rows now stand for other rows of the grid.
  void windowMoved() {
    allChanged();
    if (rows_ > 0) emit headerDataChanged(Qt::Vertical, 0, rows_ - 1);
  }

 private:
  // Rows or columns are added at the end or taken from it, with the notices Qt's views
  // need before and after.
  void resize(int& count, int to, Qt::Orientation along) {
    const bool rows = along == Qt::Vertical;
    if (to > count) {
      rows ? beginInsertRows({}, count, to - 1) : beginInsertColumns({}, count, to - 1);
      count = to;
      rows ? endInsertRows() : endInsertColumns();
    } else if (to < count) {
      rows ? beginRemoveRows({}, to, count - 1) : beginRemoveColumns({}, to, count - 1);
      count = to;
      rows ? endRemoveRows() : endRemoveColumns();
    }
  }

  // No tooltip at all rather than an empty one.
  QVariant hint(int col, int row) const {
    if (!grid_.OnCellHint) return {};
    QString text = grid_.OnCellHint(col, row);
    if (text.isEmpty()) return {};
    return text;
  }

  const TStringGrid& grid_;
  int rows_ = 0;
  int cols_ = 0;
};

// The fixed row: drawn by the grid like every other cell, with column borders to drag.
class GridHeader : public QHeaderView {
 public:
  explicit GridHeader(TStringGrid* grid) : QHeaderView(Qt::Horizontal, grid), grid_(grid) {
    setSectionResizeMode(QHeaderView::Interactive);
    setMinimumSectionSize(1);
    setStretchLastSection(false);
    setSectionsMovable(false);
    setSectionsClickable(false);
    setHighlightSections(false);
  }

  QSize sizeHint() const override { return {length(), grid_->DefaultRowHeight() + 1}; }

 protected:
  void paintEvent(QPaintEvent* event) override {
    QPainter painter(viewport());
    painter.fillRect(event->rect(), Qt::black);
    for (int col = 0; col < count(); ++col) {
      const QRect section(sectionViewportPosition(col), 0, sectionSize(col), height());
      if (section.intersects(event->rect())) paintSection(&painter, section, col);
    }
  }
  void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override {
    grid_->paintCell(painter, rect, logicalIndex, 0);
  }
  // A double click on a border would fit the column to its texts: columns change only by
  // dragging or from code.
  void mouseDoubleClickEvent(QMouseEvent* event) override { event->accept(); }

 private:
  TStringGrid* grid_;
};

class GridDelegate : public QStyledItemDelegate {
 public:
  explicit GridDelegate(TStringGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    grid_->paintCell(painter, option.rect, index.column(), grid_->gridRow(index.row()));
  }
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override {
    return {grid_->ColWidths(index.column()) + 1, grid_->DefaultRowHeight()};
  }

 private:
  TStringGrid* grid_;
};

}  // namespace detail

// ---- TStringGrid ----

TStringGrid::TStringGrid(QWidget* parent) : QTableView(parent) {
  model_ = new detail::GridModel(*this, this);
  header_ = new detail::GridHeader(this);
  setHorizontalHeader(header_);
  setModel(model_);
  setItemDelegate(new detail::GridDelegate(this));

  setFrameShape(QFrame::NoFrame);
  setShowGrid(false);
  setWordWrap(false);
  setCornerButtonEnabled(false);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setTabKeyNavigation(false);
  setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  viewport()->setCursor(Qt::ArrowCursor);

  QPalette pal = palette();
  pal.setColor(QPalette::Base, Qt::black);
  pal.setColor(QPalette::Window, Qt::black);
  setPalette(pal);
  setFont(makeFont(QStringLiteral("MS Sans Serif"), 11, true));

  QHeaderView* rows = verticalHeader();
  rows->hide();
  rows->setMinimumSectionSize(1);
  rows->setSectionResizeMode(QHeaderView::Fixed);

  // Dragging a selection past the body's top or bottom edge scrolls on.
  autoScroll_ = new QTimer(this);
  autoScroll_->setInterval(50);
  connect(autoScroll_, &QTimer::timeout, this, [this] { autoScrollStep(); });
  // A row clicked when partly in view comes wholly into view a moment later, unless the
  // click was the first of a double click.
  pressScroll_ = new QTimer(this);
  pressScroll_->setSingleShot(true);
  connect(pressScroll_, &QTimer::timeout, this, [this] {
    if (pressRow_ < 1 || pressRow_ != current_ || pressCol_ != col_) return;
    scrollToRow(current_);
    scrollToColumn(col_);
  });

  setDefaultRowHeight(rowHeight_);
  setDefaultColWidth(defaultColWidth_);
  setColCount(5);
  setRowCount(5);
}

TStringGrid::~TStringGrid() = default;

int TStringGrid::ColCount() const {
  return model_->columnCount();
}

void TStringGrid::setColCount(int count) {
  ++syncing_;
  model_->setCols(std::max(count, 0));
  --syncing_;
  cells_.setColumns(ColCount());
  if (ColCount() == 0) {
    current_ = anchor_ = col_ = 0;
    selected_.clear();
    committed_.clear();
  } else {
    col_ = std::min(col_, ColCount() - 1);
  }
  mirrorSelection(true);
  ensureCurrentRow();
}

int TStringGrid::RowCount() const {
  return rows_ + 1;
}

void TStringGrid::setRowCount(int count) {
  count = std::max(count, 1);
  if (count < RowCount()) cells_.dropRowsFrom(count);
  rows_ = count - 1;
  removeRows(selected_, rows_ + 1, INT_MAX);
  removeRows(committed_, rows_ + 1, INT_MAX);
  anchor_ = std::min(anchor_, rows_);
  fitWindow();
  updateScrollBar();
  // A current row that went: the last row left is current, as the view would make it.
  if (current_ > rows_) setCurrent(rows_, col_, isVisible());
  ensureCurrentRow();
}

int TStringGrid::windowRowCount() const {
  return model_->rowCount();
}

int TStringGrid::modelRow(int row) const {
  const int shown = row - 1 - base_;
  return row >= 1 && shown >= 0 && shown < model_->rowCount() ? shown : -1;
}

bool TStringGrid::windowed() const {
  return model_->rowCount() < rows_;
}

int TStringGrid::rowsFitting() const {
  return std::clamp(viewport()->height() / rowHeight_, 1, std::max(rows_, 1));
}

int TStringGrid::rowAtY(int y) const {
  if (y < 0) return 0;
  const long long index = static_cast<long long>(top_) + y / rowHeight_;
  return index < rows_ ? static_cast<int>(index) + 1 : 0;
}

// The window holds the rows in view with room above and below; it moves, keeping its size,
// only when the view leaves it.
void TStringGrid::fitWindow() {
  if (fitting_ > 0) return;
  ++fitting_;
  const int shown = viewport()->height() / rowHeight_ + 2;
  const int count = std::min(rows_, std::max(kMinWindowRows, 4 * shown));
  int base = std::clamp(base_, 0, rows_ - count);
  if (count < rows_ && (top_ < base || top_ + shown > base + count))
    base = std::clamp(top_ - (count - shown) / 2, 0, rows_ - count);
  setWindow(base, count);
  --fitting_;
}

void TStringGrid::setWindow(int base, int count) {
  const int before = model_->rowCount();
  if (base == base_ && count == before) return;
  {
    // The view's current index and selection are set from the grid's own right after.
    const QSignalBlocker quiet(selectionModel());
    ++syncing_;
    if (count < before) model_->setRows(count);
    const bool moved = base != base_;
    base_ = base;
    if (count > before) model_->setRows(count);
    if (moved) model_->windowMoved();
    --syncing_;
  }
  keepTopRowWhole();
  mirrorSelection(true);
}

// In a window of rows the view cannot count the rows for the scroll bar: it gets the
// grid's, and the bar's value is the grid's top row.
void TStringGrid::updateScrollBar() {
  if (!windowed()) return;
  QScrollBar* bar = verticalScrollBar();
  const int fitting = rowsFitting();
  ++geometry_;
  bar->setRange(0, rows_ - fitting);
  bar->setSingleStep(1);
  bar->setPageStep(fitting);
  bar->setValue(std::clamp(top_, 0, rows_ - fitting));
  --geometry_;
  showTop(bar->value());
}

void TStringGrid::showTop(int top) {
  top_ = top;
  fitWindow();
  keepTopRowWhole();
  viewport()->update();
}

void TStringGrid::setFixedRows(int count) {
  if (count != 1) throw Exception("Fixed row count must be 1");
}

QString TStringGrid::Cells(int col, int row) const {
  if (col < 0 || col >= ColCount() || row < 0 || row >= RowCount()) outOfRange();
  return cellText(col, row);
}

QString TStringGrid::cellText(int col, int row) const {
  QString text = cells_.text(col, row);
  if (text.isEmpty() && row > 0 && OnCellText) text = OnCellText(col, row);
  return text;
}

QString TStringGrid::accessibleText(int col, int row) const {
  if (row > 0 && OnAccessibleText) return OnAccessibleText(col, row);
  return cellText(col, row);
}

QString TStringGrid::rowDescription(int row) const {
  return row > 0 && OnRowDescription ? OnRowDescription(row) : QString();
}

QString TStringGrid::rowName(int row) const {
  QStringList names;
  for (int col = 0; col < ColCount(); ++col)
    if (QString name = accessibleText(col, row); !name.isEmpty()) names << name;
  if (const QString description = rowDescription(row);
      !description.isEmpty() && !names.contains(description))
    names.prepend(description);
  return names.join(QStringLiteral(", "));
}

void TStringGrid::setCells(int col, int row, const QString& text) {
  if (col < 0 || col >= ColCount() || row < 0 || row >= RowCount()) outOfRange();
  cells_.setText(col, row, text);
  // The view paints from cells_; a hidden grid has nothing on screen to update, and a load
  // that stores texts row by row should not pay for telling it.
  if (isVisible()) model_->cellChanged(col, row);
}

void TStringGrid::clearCells() {
  cells_.clearBody();
  model_->allChanged();
}

int TStringGrid::ColWidths(int col) const {
  if (col < 0 || col >= ColCount()) outOfRange();
  return header_->sectionSize(col) - 1;
}

void TStringGrid::setColWidths(int col, int width) {
  if (col < 0 || col >= ColCount()) outOfRange();
  header_->resizeSection(col, std::max(width, 0) + 1);
}

void TStringGrid::setDefaultColWidth(int width) {
  defaultColWidth_ = std::max(width, 0);
  header_->setDefaultSectionSize(defaultColWidth_ + 1);
  for (int col = 0; col < ColCount(); ++col) header_->resizeSection(col, defaultColWidth_ + 1);
}

void TStringGrid::setDefaultRowHeight(int height) {
  rowHeight_ = std::max(height, 1);
  verticalHeader()->setDefaultSectionSize(rowHeight_);
  header_->setFixedHeight(rowHeight_ + 1);
  updateGeometries();
}

int TStringGrid::ClientWidth() const {
  // Worked out from the sizes rather than read from the viewport: the scroll bars follow a
  // change of the rows or the size only once the view has been laid out again.
  const int frame = frameWidth();
  const int width = this->width() - 2 * frame;
  const int bodyHeight = height() - 2 * frame - (header_->isHidden() ? 0 : rowHeight_ + 1);
  const long long rowsHeight = static_cast<long long>(RowCount() - 1) * rowHeight_;
  const int bar = verticalScrollBar()->sizeHint().width();
  const int barHeight = horizontalScrollBar()->sizeHint().height();
  const Qt::ScrollBarPolicy vPolicy = verticalScrollBarPolicy();
  const Qt::ScrollBarPolicy hPolicy = horizontalScrollBarPolicy();
  bool vertical = vPolicy == Qt::ScrollBarAlwaysOn ||
                  (vPolicy == Qt::ScrollBarAsNeeded && rowsHeight > bodyHeight);
  const bool horizontal =
      hPolicy == Qt::ScrollBarAlwaysOn ||
      (hPolicy == Qt::ScrollBarAsNeeded && header_->length() > width - (vertical ? bar : 0));
  if (!vertical && horizontal && vPolicy == Qt::ScrollBarAsNeeded)
    vertical = rowsHeight > bodyHeight - barHeight;
  constexpr int kLinesBeyondTheFormula = 2;
  return std::max(width - (vertical ? bar : 0) - kLinesBeyondTheFormula, 0);
}

void TStringGrid::setFixedFont(const QFont& font) {
  fixedFont_ = font;
  header_->viewport()->update();
}

void TStringGrid::setFontColor(const QColor& color) {
  fontColor_ = color;
  viewport()->update();
  header_->viewport()->update();
}

void TStringGrid::setFixedColor(const QColor& color) {
  fixedColor_ = color;
  header_->viewport()->update();
}

QColor TStringGrid::selectedColor() const {
  return palette().color(QPalette::Active, QPalette::Highlight);
}

QColor TStringGrid::selectedTextColor() const {
  return palette().color(QPalette::Active, QPalette::HighlightedText);
}

void TStringGrid::Refresh() {
  executeDelayedItemsLayout();
  header_->viewport()->repaint();
  viewport()->repaint();
}

int TStringGrid::Row() const {
  return current_;
}

void TStringGrid::setRow(int row) {
  if (row < 1 || row >= RowCount() || ColCount() == 0) outOfRange();
  // The row alone, whatever modifier keys are held: a row set by the program never extends
  // a selection of several rows.
  selectAlone(row);
  setCurrent(row, col_, true);
}

int TStringGrid::Col() const {
  return current_ > 0 ? col_ : 0;
}

void TStringGrid::setCol(int col) {
  if (col < 0 || col >= ColCount() || RowCount() < 2) outOfRange();
  const int row = std::max(current_, 1);
  selectAlone(row);
  setCurrent(row, col, true);
}

TGridRect TStringGrid::Selection() const {
  const int row = Row();
  return {0, row, std::max(ColCount() - 1, 0), row};
}

bool TStringGrid::isRowSelected(int row) const {
  if (selectionMode() == ExtendedSelection) return holdsRow(selected_, row);
  return row >= 1 && row == current_;
}

std::vector<int> TStringGrid::selectedRows() const {
  std::vector<int> rows;
  if (selectionMode() != ExtendedSelection) {
    if (current_ > 0) rows.push_back(current_);
    return rows;
  }
  for (const auto& [first, last] : selected_)
    for (int row = first; row <= last; ++row) rows.push_back(row);
  return rows;
}

void TStringGrid::selectAll() {
  if (selectionMode() != ExtendedSelection) return;
  selected_.clear();
  if (rows_ > 0) selected_.emplace_back(1, rows_);
  committed_ = selected_;
  mirrorSelection(false);
}

void TStringGrid::clearSelection() {
  selected_.clear();
  committed_.clear();
  mirrorSelection(false);
}

void TStringGrid::selectAlone(int row) {
  selected_.clear();
  if (row > 0) selected_.emplace_back(row, row);
  committed_ = selected_;
  anchor_ = row;
}

// Shift: the rows from the anchor to row, added to what was selected before the anchor was
// set.
void TStringGrid::selectFromAnchor(int row) {
  if (anchor_ < 1 || anchor_ > rows_) anchor_ = current_ > 0 ? current_ : row;
  selected_ = committed_;
  addRows(selected_, anchor_, row);
}

// The current cell, made the view's when its row lies in the window; with scroll, brought
// into view first, so that the view's notice of the new current row (and a screen reader's)
// comes once the row is shown.
void TStringGrid::setCurrent(int row, int col, bool scroll) {
  const int before = current_;
  current_ = row;
  col_ = col;
  if (scroll && row > 0) {
    ++pendingCurrent_;
    executeDelayedItemsLayout();
    scrollToRow(row);
    scrollToColumn(col);
    --pendingCurrent_;
  }
  mirrorSelection(false);
  if (row != before) emit rowChanged(row);
}

// The view's current index and selection as the grid's, for the rows of the window: what
// the accessibility layer reads. quiet: the window moved, nothing changed for a user.
void TStringGrid::mirrorSelection(bool quiet) {
  QItemSelectionModel* model = selectionModel();
  if (model == nullptr) return;
  std::optional<QSignalBlocker> block;
  if (quiet) block.emplace(model);
  ++syncing_;
  const int cols = ColCount();
  if (!quiet || pendingCurrent_ == 0) {
    const int shown = current_ > 0 ? modelRow(current_) : -1;
    const QModelIndex current =
        shown >= 0 && col_ < cols ? model_->index(shown, col_) : QModelIndex();
    if (model->currentIndex() != current)
      model->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
  }
  QItemSelection selection;
  const int first = base_ + 1;
  const int last = base_ + model_->rowCount();
  const auto add = [&](int from, int to) {
    from = std::max(from, first);
    to = std::min(to, last);
    if (from <= to && cols > 0)
      selection.select(model_->index(from - 1 - base_, 0), model_->index(to - 1 - base_, cols - 1));
  };
  if (selectionMode() == ExtendedSelection) {
    for (const auto& [from, to] : selected_) add(from, to);
  } else if (current_ > 0) {
    add(current_, current_);
  }
  model->select(selection, QItemSelectionModel::ClearAndSelect);
  --syncing_;
  viewport()->update();
}

// As the view scrolls to a cell: a row above the view, or taller than it, to the top; a row
// below it to the bottom.
void TStringGrid::scrollToRow(int row, ScrollHint hint) {
  if (row < 1 || row > rows_) return;
  const int body = row - 1;
  const int height = viewport()->height();
  const long long y = static_cast<long long>(body - top_) * rowHeight_;
  if (hint == EnsureVisible) {
    if (y < 0 || rowHeight_ > height)
      hint = PositionAtTop;
    else if (y + rowHeight_ > height)
      hint = PositionAtBottom;
    else
      return;
  }
  int top = body;
  if (hint == PositionAtBottom || hint == PositionAtCenter) {
    const int room = hint == PositionAtCenter ? height / 2 : height;
    top = std::max(0, body - std::max(0, room / rowHeight_ - 1));
  }
  updateScrollBar();
  verticalScrollBar()->setValue(top);
}

void TStringGrid::scrollToColumn(int col) {
  if (col < 0 || col >= ColCount()) return;
  const int width = viewport()->width();
  const int offset = header_->offset();
  const int position = header_->sectionPosition(col);
  const int size = header_->sectionSize(col);
  if (position - offset < 0 || size > width)
    horizontalScrollBar()->setValue(position);
  else if (position - offset + size > width)
    horizontalScrollBar()->setValue(position - width + size);
}

void TStringGrid::scrollTo(const QModelIndex& index, ScrollHint hint) {
  // The view's own scrolling to a current index that the grid set (the grid scrolls it).
  if (syncing_ > 0 || !index.isValid()) return;
  scrollToRow(gridRow(index.row()), hint);
  scrollToColumn(index.column());
}

QRect TStringGrid::CellRect(int col, int row) const {
  if (col < 0 || col >= ColCount() || row < 0 || row >= RowCount()) return {};
  QRect cell;
  QRect area;
  if (row == 0) {
    cell =
        QRect(header_->sectionViewportPosition(col), 0, header_->sectionSize(col) - 1, rowHeight_);
    area = header_->geometry();
  } else {
    const long long y = static_cast<long long>(row - 1 - top_) * rowHeight_;
    if (y < -rowHeight_ || y > viewport()->height()) return {};
    cell =
        QRect(columnViewportPosition(col), static_cast<int>(y), columnWidth(col) - 1, rowHeight_);
    area = viewport()->geometry();
  }
  cell.translate(area.topLeft());
  return cell.intersects(area) ? cell.intersected(area) : QRect();
}

bool TStringGrid::textFits(int col, const QString& text, bool fixed) const {
  const QFontMetrics metrics(TCanvas::drawingFont(fixed ? FixedFont() : font()));
  // Drawn 2 pixels right of the cell's edge; a heading also stays inside its raised edge.
  return 2 + metrics.horizontalAdvance(text) + (fixed ? 1 : 0) <= ColWidths(col);
}

QString TStringGrid::clippedTextHint(int col, const QString& text) const {
  if (text.isEmpty() || textFits(col, text)) return {};
  return plainToolTip(text);
}

void TStringGrid::paintCell(QPainter* painter, const QRect& sectionRect, int col, int row) {
  TGridDrawState state;
  state.fixed = row == 0;
  // With several rows selectable the selected ones; otherwise, as always, the current row.
  if (selectionMode() == ExtendedSelection && !selected_.empty())
    state.selected = !state.fixed && holdsRow(selected_, row);
  else
    state.selected = !state.fixed && row == Row();
  state.focused = state.selected && col == Col() && hasFocus();
  // The line that follows each column, and in the header the one below the row, lie
  // outside the cell.
  const QRect cell = sectionRect.adjusted(0, 0, -1, state.fixed ? -1 : 0);

  canvas_.bind(painter, sectionRect, state.fixed ? FixedFont() : font());
  if (state.fixed) {
    canvas_.setBrushColor(fixedColor_);
    canvas_.setFontColor(fontColor_);
  } else if (state.selected) {
    canvas_.setBrushColor(selectedColor());
    canvas_.setFontColor(selectedTextColor());
  } else {
    canvas_.setBrushColor(Qt::black);
    canvas_.setFontColor(fontColor_);
  }
  canvas_.FillRect(cell);
  if (state.fixed) {
    painter->setPen(fixedColor_.lighter(160));
    painter->drawLine(cell.topLeft(), cell.topRight());
    painter->drawLine(cell.topLeft(), cell.bottomLeft());
    painter->setPen(fixedColor_.darker(160));
    painter->drawLine(cell.bottomLeft(), cell.bottomRight());
    painter->drawLine(cell.topRight(), cell.bottomRight());
  }
  const QString text = cellText(col, row);
  if (!text.isEmpty()) {
    QRect clip = cell;
    if (state.fixed) clip.adjust(1, 1, -1, -1);  // the text stays inside the raised edge
    painter->save();
    painter->setClipRect(clip, Qt::IntersectClip);
    canvas_.TextOut(cell.left() + 2, cell.top() + 2, text);
    painter->restore();
  }
  if (OnDrawCell) {
    painter->save();
    painter->setClipRect(cell, Qt::IntersectClip);
    try {
      OnDrawCell(col, row, cell, state);
    } catch (const std::exception& e) {
      reportAfterPainting(QString::fromUtf8(e.what()));
    }
    painter->restore();
  }
  canvas_.unbind();

  painter->save();
  painter->setClipRect(sectionRect);
  painter->setPen(state.fixed ? fixedLineColor : bodyLineColor);
  painter->drawLine(sectionRect.topRight(), sectionRect.bottomRight());
  if (state.fixed) painter->drawLine(sectionRect.bottomLeft(), sectionRect.bottomRight());
  painter->restore();
}

void TStringGrid::paintEvent(QPaintEvent* event) {
  QTableView::paintEvent(event);
  // As a platform's grid shows that it has the keyboard focus: a dotted rectangle over the
  // current row, drawn over the row's own fills and texts.
  if (!hasFocus() || current_ < 1 || ColCount() == 0) return;
  const long long y = static_cast<long long>(current_ - 1 - top_) * rowHeight_;
  if (y < -rowHeight_ || y > viewport()->height()) return;
  const int top = static_cast<int>(y);
  const int last = ColCount() - 1;
  const QRect row(
      QPoint(columnViewportPosition(0), top),
      QPoint(columnViewportPosition(last) + columnWidth(last) - 2, top + rowHeight_ - 1));
  // One pixel inside the row, so that the row's edges keep their fill.
  const QRect shown = row.adjusted(1, 1, -1, -1).intersected(viewport()->rect());
  if (shown.isEmpty()) return;
  QPainter painter(viewport());
  drawFocusRect(painter, shown);
}

void TStringGrid::drawFocusRect(QPainter& painter, const QRect& rect) const {
  // Every other pixel of the outline inverted: readable over any fill, and drawn twice it
  // is gone again.
  painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
  painter.setPen(Qt::white);
  QPolygon dots;
  const int w = rect.width();
  const int h = rect.height();
  auto dot = [&](int dx, int dy) {
    if ((dx + dy) % 2 == 0) dots << rect.topLeft() + QPoint(dx, dy);
  };
  for (int dx = 0; dx < w; ++dx) {
    dot(dx, 0);
    if (h > 1) dot(dx, h - 1);
  }
  for (int dy = 1; dy < h - 1; ++dy) {
    dot(0, dy);
    if (w > 1) dot(w - 1, dy);
  }
  painter.drawPoints(dots);
}

void TStringGrid::focusInEvent(QFocusEvent* event) {
  QTableView::focusInEvent(event);
  viewport()->update();
}

void TStringGrid::focusOutEvent(QFocusEvent* event) {
  QTableView::focusOutEvent(event);
  viewport()->update();
}

void TStringGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  QTableView::currentChanged(current, previous);
  // The focus rectangle spans the row, the view repaints only the current cells.
  if (hasFocus()) viewport()->update();
}

void TStringGrid::keyPressEvent(QKeyEvent* event) {
  std::optional<char> key = typedChar(*event);
  if (key) {
    // A typed character goes to OnKeyPress only; the view would search its rows for it.
    event->accept();
    if (OnKeyPress) guarded([&] { OnKeyPress(*key); });
    return;
  }
  switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Left:
    case Qt::Key_Right:
      moveWithKey(event);
      return;
    default:
      QTableView::keyPressEvent(event);
  }
}

// The keys move the grid's current cell as the view moves its own, over all the rows: a
// page is the view's height, Home and End (with Ctrl or not) the first and the last row.
// A key selects the row it moves to alone, Ctrl held or not, as in a grid with one selected
// row; only Shift extends a selection of several. A key that moves nothing goes on to the
// window.
void TStringGrid::moveWithKey(QKeyEvent* event) {
  if (rows_ < 1 || ColCount() == 0) {
    event->ignore();
    return;
  }
  int row = std::max(current_, 1);
  int col = current_ > 0 ? col_ : 0;
  const long long height = viewport()->height();
  const long long top = static_cast<long long>(row - 1) * rowHeight_;
  switch (event->key()) {
    case Qt::Key_Up:
      row = std::max(row - 1, 1);
      break;
    case Qt::Key_Down:
      row = std::min(row + 1, rows_);
      break;
    case Qt::Key_PageUp: {
      const long long y = top + rowHeight_ - 1 - height;
      row = y < 0 ? 1 : static_cast<int>(y / rowHeight_) + 1;
      break;
    }
    case Qt::Key_PageDown: {
      const long long below = (top + height) / rowHeight_;
      row = below >= rows_ ? rows_ : static_cast<int>(below) + 1;
      break;
    }
    case Qt::Key_Home:
      row = 1;
      break;
    case Qt::Key_End:
      row = rows_;
      break;
    case Qt::Key_Left:
      col = std::max(col - 1, 0);
      break;
    case Qt::Key_Right:
      col = std::min(col + 1, ColCount() - 1);
      break;
    default:
      break;
  }
  if (row == current_ && col == col_) {
    event->ignore();
    return;
  }
  if (selectionMode() == ExtendedSelection && (event->modifiers() & Qt::ShiftModifier))
    selectFromAnchor(row);
  else
    selectAlone(row);
  setCurrent(row, col, true);
  event->accept();
}

// The grid moves its current cell itself; the view's own moves are never asked for (it
// asks when it gets the focus without a current index: it keeps what it has).
QModelIndex TStringGrid::moveCursor(CursorAction, Qt::KeyboardModifiers) {
  return currentIndex();
}

bool TStringGrid::event(QEvent* event) {
  if (event->type() != QEvent::Resize) return QTableView::event(event);
  // Measured before the view takes its new size.
  const bool inView = currentRowInView();
  const bool result = QTableView::event(event);
  if (inView && current_ > 0) {
    executeDelayedItemsLayout();
    scrollToRow(current_);
    scrollToColumn(col_);
  }
  return result;
}

// A horizontal scroll bar that shows takes its height from the rows' room, not the grid's:
// a current row in view before it stays whole in view.
bool TStringGrid::viewportEvent(QEvent* event) {
  const bool result = QTableView::viewportEvent(event);
  if (event->type() == QEvent::Resize && current_ > 0) {
    const auto* resize = static_cast<QResizeEvent*>(event);
    const long long y = static_cast<long long>(current_ - 1 - top_) * rowHeight_;
    const bool wasInView = y >= 0 && y + rowHeight_ <= resize->oldSize().height();
    if (wasInView && resize->size().height() < resize->oldSize().height() && !currentRowInView())
      scrollToRow(current_);
  }
  return result;
}

bool TStringGrid::currentRowInView() const {
  if (current_ < 1) return false;
  const long long y = static_cast<long long>(current_ - 1 - top_) * rowHeight_;
  return y >= 0 && y + rowHeight_ <= viewport()->height();
}

// Scrolled to its end, the view would put the last row at the very bottom and cut the row
// under the header; the grid shows whole rows from the top and leaves the rest blank.
void TStringGrid::keepTopRowWhole() {
  if (verticalScrollMode() != ScrollPerItem) return;
  QHeaderView* rows = verticalHeader();
  const int top = top_ - base_;
  if (top < 0 || top >= rows->count()) return;
  const int offset = rows->sectionPosition(top);
  if (rows->offset() == offset) return;
  rows->setOffset(offset);
  viewport()->update();
}

void TStringGrid::scrollContentsBy(int dx, int dy) {
  if (!windowed()) {
    QTableView::scrollContentsBy(dx, dy);
    top_ = verticalScrollBar()->value();
    keepTopRowWhole();
    return;
  }
  if (dx != 0) QTableView::scrollContentsBy(dx, 0);
  // The bar counts the grid's rows; the view's own setting of it for the window's is not
  // a scroll.
  if (dy != 0 && geometry_ == 0) showTop(verticalScrollBar()->value());
}

void TStringGrid::updateGeometries() {
  ++geometry_;
  QTableView::updateGeometries();
  --geometry_;
  if (!windowed()) top_ = verticalScrollBar()->value();
  fitWindow();
  updateScrollBar();
  keepTopRowWhole();
}

// The mouse selects as the view would (a click the row alone, Shift from the anchor, Ctrl
// a row more or less, a drag the rows it passes), in the grid's own rows. A click on a row
// that is selected already keeps a selection of several until the button is released, so
// that the selection can be dragged.
void TStringGrid::mousePressEvent(QMouseEvent* event) {
  const QPoint pos = event->position().toPoint();
  const int row = pos.y() < viewport()->height() ? rowAtY(pos.y()) : 0;
  const int col = columnAt(pos.x());
  const bool valid = row > 0 && col >= 0 && ColCount() > 0;
  const bool shift = event->modifiers() & Qt::ShiftModifier;
  const bool ctrl = event->modifiers() & Qt::ControlModifier;
  const bool right = event->button() == Qt::RightButton;
  pressRow_ = valid ? row : 0;
  pressCol_ = valid ? col : -1;
  pressedSelected_ = false;
  dragging_ = false;
  dragMoved_ = false;
  if (selectionMode() != ExtendedSelection) {
    if (!valid) return;
    selectAlone(row);
  } else if (!valid) {
    if (!right && !shift && !ctrl && !selected_.empty()) {
      selected_.clear();
      committed_.clear();
      mirrorSelection(false);
    }
    return;
  } else if ((shift || ctrl) && right) {
    anchor_ = row;
  } else if (!shift && !ctrl && holdsRow(selected_, row)) {
    pressedSelected_ = true;
    anchor_ = row;
  } else if (shift) {
    selectFromAnchor(row);
  } else if (ctrl) {
    ctrlDeselects_ = holdsRow(selected_, row);
    if (ctrlDeselects_)
      removeRows(selected_, row, row);
    else
      addRows(selected_, row, row);
    committed_ = selected_;
    anchor_ = row;
  } else {
    selectAlone(row);
  }
  dragging_ = event->button() == Qt::LeftButton;
  dragModifiers_ = event->modifiers();
  setCurrent(row, col, false);
  pressScroll_->start(QApplication::doubleClickInterval() + 100);
}

void TStringGrid::mouseMoveEvent(QMouseEvent* event) {
  if (!(event->buttons() & Qt::LeftButton)) {
    QTableView::mouseMoveEvent(event);
    return;
  }
  if (!dragging_) return;
  dragMoved_ = true;
  dragModifiers_ = event->modifiers();
  const QPoint pos = event->position().toPoint();
  const int height = viewport()->height();
  autoScrollBy_ = pos.y() < 0 ? -1 : pos.y() >= height ? 1 : 0;
  if (autoScrollBy_ != 0) {
    if (!autoScroll_->isActive()) autoScroll_->start();
    return;
  }
  autoScroll_->stop();
  if (const int col = columnAt(pos.x()); col >= 0) col_ = col;
  dragTo(rowAtY(pos.y()));
}

void TStringGrid::dragTo(int row) {
  if (row < 1) return;
  if (selectionMode() != ExtendedSelection) {
    selectAlone(row);
  } else {
    const bool shift = dragModifiers_ & Qt::ShiftModifier;
    const bool ctrl = dragModifiers_ & Qt::ControlModifier;
    if (!shift && !ctrl) committed_.clear();
    selected_ = committed_;
    if (ctrl && ctrlDeselects_)
      removeRows(selected_, anchor_, row);
    else
      addRows(selected_, anchor_, row);
  }
  setCurrent(row, col_, false);
}

void TStringGrid::autoScrollStep() {
  if (!dragging_ || autoScrollBy_ == 0) {
    autoScroll_->stop();
    return;
  }
  verticalScrollBar()->setValue(top_ + autoScrollBy_);
  const int edge = autoScrollBy_ < 0 ? top_ + 1 : std::min(rows_, top_ + rowsFitting());
  dragTo(edge);
}

void TStringGrid::mouseReleaseEvent(QMouseEvent* event) {
  autoScroll_->stop();
  const bool plain = !(event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier));
  if (pressedSelected_ && !dragMoved_ && plain) {
    const QPoint pos = event->position().toPoint();
    if (rowAtY(pos.y()) == pressRow_ && columnAt(pos.x()) == pressCol_) {
      selectAlone(pressRow_);
      mirrorSelection(false);
    }
  }
  pressedSelected_ = false;
  dragging_ = false;
}

void TStringGrid::mouseDoubleClickEvent(QMouseEvent* event) {
  const QPoint pos = event->position().toPoint();
  const int row = pos.y() < viewport()->height() ? rowAtY(pos.y()) : 0;
  // A double click on another cell than the one pressed is a press there.
  if (row < 1 || row != pressRow_ || columnAt(pos.x()) != pressCol_)
    mousePressEvent(event);
  else
    pressRow_ = 0;  // no scrolling after it
  if (OnDblClick) guarded([&] { OnDblClick(); });
}

void TStringGrid::keyboardSearch(const QString&) {
  // Typed characters belong to OnKeyPress; they never move the current row.
}

void TStringGrid::reportAfterPainting(const QString& text) {
  // The error report is a modal message box: opened inside painting it would run events,
  // and paint this grid again, from within its own paint. The first error of a paint is
  // reported once the paint is over.
  if (reportPending_) return;
  reportPending_ = true;
  QTimer::singleShot(0, this, [this, text] {
    reportPending_ = false;
    reportError(text);
  });
}

void TStringGrid::ensureCurrentRow() {
  if (rows_ > 0 && ColCount() > 0 && current_ == 0) {
    selectAlone(1);
    setCurrent(1, 0, isVisible());
  }
}

}  // namespace karvex
