#include "platform/qt/string_grid.h"

#include <QAbstractTableModel>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPolygon>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QTimer>
#include <algorithm>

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
    const int row = index.row() + 1;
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
        return grid_.rowDescription(section + 1);
      case Qt::AccessibleTextRole:
        return grid_.rowName(section + 1);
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
    } else if (row - 1 < rows_) {
      const QModelIndex cell = index(row - 1, col);
      emit dataChanged(cell, cell, {Qt::DisplayRole});
    }
  }
  void allChanged() {
    if (rows_ > 0 && cols_ > 0)
      emit dataChanged(index(0, 0), index(rows_ - 1, cols_ - 1), {Qt::DisplayRole});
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
    grid_->paintCell(painter, option.rect, index.column(), index.row() + 1);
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
  model_->setCols(std::max(count, 0));
  cells_.setColumns(ColCount());
  ensureCurrentRow();
}

int TStringGrid::RowCount() const {
  return model_->rowCount() + 1;
}

void TStringGrid::setRowCount(int count) {
  count = std::max(count, 1);
  if (count < RowCount()) cells_.dropRowsFrom(count);
  model_->setRows(count - 1);
  ensureCurrentRow();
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
  const QModelIndex current = currentIndex();
  return current.isValid() ? current.row() + 1 : 0;
}

void TStringGrid::setRow(int row) {
  if (row < 1 || row >= RowCount() || ColCount() == 0) outOfRange();
  const QModelIndex cell = model_->index(row - 1, std::max(Col(), 0));
  // The row alone, whatever modifier keys are held: a row set by the program never extends
  // a selection of several rows.
  selectionModel()->setCurrentIndex(
      cell, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  executeDelayedItemsLayout();
  scrollTo(cell);
}

int TStringGrid::Col() const {
  const QModelIndex current = currentIndex();
  return current.isValid() ? current.column() : 0;
}

void TStringGrid::setCol(int col) {
  if (col < 0 || col >= ColCount() || RowCount() < 2) outOfRange();
  const QModelIndex cell = model_->index(std::max(Row(), 1) - 1, col);
  setCurrentIndex(cell);
  scrollTo(cell);
}

TGridRect TStringGrid::Selection() const {
  const int row = Row();
  return {0, row, std::max(ColCount() - 1, 0), row};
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
    cell = visualRect(model_->index(row - 1, col)).adjusted(0, 0, -1, 0);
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
  if (selectionMode() == ExtendedSelection && selectionModel()->hasSelection())
    state.selected = !state.fixed && selectionModel()->isRowSelected(row - 1);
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
  const QModelIndex current = currentIndex();
  if (!hasFocus() || !current.isValid() || ColCount() == 0) return;
  const int last = ColCount() - 1;
  const QRect row(QPoint(columnViewportPosition(0), rowViewportPosition(current.row())),
                  QPoint(columnViewportPosition(last) + columnWidth(last) - 2,
                         rowViewportPosition(current.row()) + rowHeight(current.row()) - 1));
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
  if (!key) {
    QTableView::keyPressEvent(event);
    return;
  }
  // A typed character goes to OnKeyPress only; the view would search its rows for it.
  event->accept();
  if (OnKeyPress) guarded([&] { OnKeyPress(*key); });
}

QItemSelectionModel::SelectionFlags TStringGrid::selectionCommand(const QModelIndex& index,
                                                                  const QEvent* event) const {
  // A key that moves the current row selects that row alone, Ctrl held or not, as in a grid
  // with one selected row; only Shift extends a selection of several.
  if (selectionMode() == ExtendedSelection && event != nullptr &&
      event->type() == QEvent::KeyPress &&
      !(static_cast<const QKeyEvent*>(event)->modifiers() & Qt::ShiftModifier))
    return QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
  return QTableView::selectionCommand(index, event);
}

QModelIndex TStringGrid::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) {
  const int rows = model_->rowCount();
  if ((cursorAction == MoveHome || cursorAction == MoveEnd) && rows > 0)
    return model_->index(cursorAction == MoveHome ? 0 : rows - 1, std::max(Col(), 0));
  return QTableView::moveCursor(cursorAction, modifiers);
}

bool TStringGrid::event(QEvent* event) {
  if (event->type() != QEvent::Resize) return QTableView::event(event);
  // Measured before the view takes its new size.
  const bool inView = currentRowInView();
  const bool result = QTableView::event(event);
  if (inView && currentIndex().isValid()) {
    executeDelayedItemsLayout();
    scrollTo(currentIndex());
  }
  return result;
}

// A horizontal scroll bar that shows takes its height from the rows' room, not the grid's:
// a current row in view before it stays whole in view.
bool TStringGrid::viewportEvent(QEvent* event) {
  const bool result = QTableView::viewportEvent(event);
  if (event->type() == QEvent::Resize && currentIndex().isValid()) {
    const auto* resize = static_cast<QResizeEvent*>(event);
    const QRect cell = visualRect(currentIndex());
    const bool wasInView = cell.top() >= 0 && cell.top() + rowHeight_ <= resize->oldSize().height();
    if (wasInView && resize->size().height() < resize->oldSize().height() && !currentRowInView())
      scrollTo(currentIndex());
  }
  return result;
}

bool TStringGrid::currentRowInView() const {
  const QModelIndex current = currentIndex();
  if (!current.isValid()) return false;
  const QRect cell = visualRect(current);
  return cell.top() >= 0 && cell.top() + rowHeight_ <= viewport()->height();
}

// Scrolled to its end, the view would put the last row at the very bottom and cut the row
// under the header; the grid shows whole rows from the top and leaves the rest blank.
void TStringGrid::keepTopRowWhole() {
  if (verticalScrollMode() != ScrollPerItem) return;
  QHeaderView* rows = verticalHeader();
  const int top = verticalScrollBar()->value();
  if (top < 0 || top >= rows->count()) return;
  const int offset = rows->sectionPosition(top);
  if (rows->offset() == offset) return;
  rows->setOffset(offset);
  viewport()->update();
}

void TStringGrid::scrollContentsBy(int dx, int dy) {
  QTableView::scrollContentsBy(dx, dy);
  keepTopRowWhole();
}

void TStringGrid::updateGeometries() {
  QTableView::updateGeometries();
  keepTopRowWhole();
}

void TStringGrid::mouseDoubleClickEvent(QMouseEvent* event) {
  QTableView::mouseDoubleClickEvent(event);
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
  if (model_->rowCount() > 0 && model_->columnCount() > 0 && !currentIndex().isValid())
    selectionModel()->setCurrentIndex(
        model_->index(0, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

}  // namespace karvex
