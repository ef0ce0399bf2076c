#pragma once
// A grid of text cells with one fixed header row (row 0), whole-row selection and owner
// drawing. Cells are addressed (column, row) with row 0 the header, as the windows count
// them. The grid draws each cell itself first (fill, stored text) and then hands the cell to
// OnDrawCell, so a window paints only what it wants to change.
//
// Rows have one fixed height and the grid keeps no data per row: a million rows cost
// nothing until a cell is given a text, and scroll as smoothly as ten. The grid scrolls by
// whole rows: the row under the header is whole in every scroll position, and at the end
// the last row is wholly in view. The vertical scroll bar counts rows: its value is the
// index of the body row at the top (0 for row 1), its range spans all rows, its page is the
// rows in view.
//
// The view's model holds only a window of the rows (those in view and some around them),
// so that Qt's view keeps nothing per row of the grid either; the current row, the anchor
// of a Shift selection and the selected rows are the grid's own row numbers and may lie
// outside the window. selectionModel() mirrors them for the rows of the window only: read
// the grid's selection through Row(), isRowSelected() and selectedRows().

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>
#include <QTableView>
#include <QTimer>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/qt/grid_cells.h"

class QPainter;

namespace karvex {

class TBitmap;

struct TGridDrawState {
  bool selected = false;  // the cell is in the current row
  bool focused = false;   // the current cell while the grid has the keyboard focus
  bool fixed = false;     // a header cell
};

// Cell coordinates of a selection (column, row; inclusive).
struct TGridRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
};

// The drawing surface during the painting of one cell: the grid's bold font, a font colour
// and a fill (brush) colour, clipped to the cell. Coordinates are those of the Rect that
// OnDrawCell receives. Drawing outside a cell's painting throws karvex::Exception.
class TCanvas {
 public:
  QColor FontColor() const { return fontColor_; }
  void setFontColor(const QColor& color) { fontColor_ = color; }
  QColor BrushColor() const { return brushColor_; }
  void setBrushColor(const QColor& color) { brushColor_ = color; }

  // Fills rect with the brush colour.
  void FillRect(const QRect& rect);
  // text with its top-left corner at (x, y), in the font colour on the brush colour.
  void TextOut(int x, int y, const QString& text);
  // bitmap with its top-left corner at (x, y), transparent if it says so.
  void Draw(int x, int y, const TBitmap& bitmap);
  // bitmap stretched to fill rect, transparent if it says so.
  void StretchDraw(const QRect& rect, const TBitmap& bitmap);

  // font as the canvas draws with it (texts are measured in it to know what fits).
  static QFont drawingFont(QFont font);

  // The grid binds the canvas to its painter around each cell.
  void bind(QPainter* painter, const QRect& clip, const QFont& font);
  void unbind();
  bool bound() const { return painter_ != nullptr; }

 private:
  QPainter& painter();

  QPainter* painter_ = nullptr;
  QFont font_;
  QColor fontColor_ = Qt::black;
  QColor brushColor_ = Qt::white;
};

namespace detail {
class GridModel;
class GridHeader;
class GridDelegate;
}  // namespace detail

class TStringGrid : public QTableView {
  Q_OBJECT

 public:
  explicit TStringGrid(QWidget* parent = nullptr);
  ~TStringGrid() override;

  int ColCount() const;
  void setColCount(int count);
  // Rows including the header row; at least 1 (the header alone).
  int RowCount() const;
  void setRowCount(int count);
  // Always 1: the header row. Any other value throws karvex::Exception.
  int FixedRows() const { return 1; }
  void setFixedRows(int count);

  // Cell texts (stored, or else OnCellText's); out-of-range cells throw karvex::Exception.
  QString Cells(int col, int row) const;
  void setCells(int col, int row, const QString& text);
  // Empties every stored body text; the header keeps its texts.
  void clearCells();

  // Column widths without the vertical line that follows each column.
  int ColWidths(int col) const;
  void setColWidths(int col, int width);
  int DefaultColWidth() const { return defaultColWidth_; }
  void setDefaultColWidth(int width);  // applies to every column
  int DefaultRowHeight() const { return rowHeight_; }
  void setDefaultRowHeight(int height);  // every row, the header too

  // The width the windows' layout formulas start from: the room for the columns (the grid's
  // width less a vertical scroll bar that shows, or will show once the grid is laid out)
  // less 2. A formula that gives its free column ClientWidth - (the other widths) - 8 is
  // meant to fill the grid exactly with ten columns and their lines, so they then take the
  // whole room and no horizontal scroll bar shows.
  int ClientWidth() const;

  // The header row's font: the grid's own font until one is set.
  QFont FixedFont() const { return fixedFont_ ? *fixedFont_ : font(); }
  void setFixedFont(const QFont& font);

  QColor FontColor() const { return fontColor_; }
  void setFontColor(const QColor& color);
  QColor FixedColor() const { return fixedColor_; }
  void setFixedColor(const QColor& color);
  // The fill and text colours of the selected row (the palette's highlight colours).
  QColor selectedColor() const;
  QColor selectedTextColor() const;

  // Repaints the whole grid at once.
  void Refresh();

  // The current row (1..RowCount-1; 0 when the grid has no body row), scrolled into view
  // when set, and kept in view when the grid becomes smaller while it is in view. Home and
  // End make the first and the last row current, as Ctrl+Home and Ctrl+End do. Setting a
  // row out of range throws karvex::Exception.
  int Row() const;
  void setRow(int row);
  int Col() const;
  void setCol(int col);
  // The selected cells: the whole current row.
  TGridRect Selection() const;
  // With ExtendedSelection, the rows selected by Shift and Ctrl with the keys and the mouse
  // (none when a click in the empty part cleared them); otherwise the current row alone.
  bool isRowSelected(int row) const;
  std::vector<int> selectedRows() const;
  // With ExtendedSelection, every row selected / none (the current row still shows).
  // clearSelection hides the view's own, which would clear the window's rows only.
  void selectAll() override;
  void clearSelection();
  // Rows the view's model holds now (the window), however many rows the grid has.
  int windowRowCount() const;

  TCanvas& Canvas() { return canvas_; }

  // A cell's rectangle in the grid widget's coordinates (for reading painted pixels); an
  // empty rectangle for a cell that is scrolled out of view.
  QRect CellRect(int col, int row) const;

  // Whether text, drawn as the grid draws a body cell's text (or, with fixed, a heading's),
  // shows whole in column col at its present width.
  bool textFits(int col, const QString& text, bool fixed = false) const;
  // The tooltip of a body cell of column col that shows text: the text as it is when it
  // does not show whole, else none ("").
  QString clippedTextHint(int col, const QString& text) const;

  // Body rows holding stored texts.
  std::size_t storedRowCount() const { return cells_.storedRows(); }

  // Called for every cell painted, header cells (State.fixed) included, after the grid's
  // own drawing, with Canvas() bound to the cell. Rect is in Canvas() coordinates. An
  // exception it throws ends that cell's drawing; the application's error report shows
  // the first one of a paint as soon as the paint is over.
  std::function<void(int ACol, int ARow, const QRect& Rect, TGridDrawState State)> OnDrawCell;
  // The text of a body cell that holds no stored text, made each time the cell is painted
  // or read instead of stored, so that a window with millions of rows keeps no texts of
  // its own in the grid. The grid draws it as it draws a stored text.
  std::function<QString(int col, int row)> OnCellText;
  // The tooltip of a cell (row 0: a heading), asked for when the pointer rests on it; an
  // empty text shows none.
  std::function<QString(int col, int row)> OnCellHint;
  // A typed character in the grid: Enter gives 13, Space 32, Esc 27.
  std::function<void(char& Key)> OnKeyPress;
  std::function<void()> OnDblClick;

  // What a screen reader reads; the grid paints none of it. A body cell's name is
  // OnAccessibleText's, or without it the cell's text: a window that paints a cell itself
  // says here what the painting shows. A body row's description (OnRowDescription's) is
  // given to the row and to each of its cells.
  std::function<QString(int col, int row)> OnAccessibleText;
  std::function<QString(int row)> OnRowDescription;
  QString accessibleText(int col, int row) const;
  QString rowDescription(int row) const;
  // The row read as a whole: its description, unless a cell already says it, then the
  // names of its cells that are not empty, separated by commas. The row's own name, and
  // the description of the current cell, so that the accessible focus names the row.
  QString rowName(int row) const;

  // Used by the grid's own parts.
  void paintCell(QPainter* painter, const QRect& sectionRect, int col, int row);
  QString cellText(int col, int row) const;  // Cells without the range check
  // The grid row of a row of the view's model, and back (-1 outside the window).
  int gridRow(int modelRow) const { return base_ + modelRow + 1; }
  int modelRow(int row) const;

  void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

 signals:
  // The current row changed (to 0 when the grid lost its last body row).
  void rowChanged(int row);

 protected:
  bool event(QEvent* event) override;
  bool viewportEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
  void keyPressEvent(QKeyEvent* event) override;
  QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
  void scrollContentsBy(int dx, int dy) override;
  void updateGeometries() override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyboardSearch(const QString& search) override;

 private:
  // Inclusive ranges of rows, sorted and apart.
  using RowRanges = std::vector<std::pair<int, int>>;

  void ensureCurrentRow();
  bool currentRowInView() const;
  void keepTopRowWhole();
  bool windowed() const;
  int rowsFitting() const;
  int rowAtY(int y) const;
  void fitWindow();
  void setWindow(int base, int count);
  void showTop(int top);
  void scrollToRow(int row, ScrollHint hint = EnsureVisible);
  void scrollToColumn(int col);
  void setCurrent(int row, int col, bool scroll);
  void updateScrollBar();
  void selectAlone(int row);
  void selectFromAnchor(int row);
  void mirrorSelection(bool quiet);
  void moveWithKey(QKeyEvent* event);
  void dragTo(int row);
  void autoScrollStep();
  void reportAfterPainting(const QString& text);
  void drawFocusRect(QPainter& painter, const QRect& rect) const;

  GridCells cells_;
  detail::GridModel* model_ = nullptr;    // owned by this widget
  detail::GridHeader* header_ = nullptr;  // owned by this widget
  TCanvas canvas_;
  std::optional<QFont> fixedFont_;
  QColor fontColor_ = Qt::black;
  QColor fixedColor_ = QColor(192, 192, 192);
  int defaultColWidth_ = 64;
  int rowHeight_ = 24;
  bool reportPending_ = false;

  int rows_ = 0;            // body rows of the grid
  int base_ = 0;            // body index (row - 1) of the window's first row
  int top_ = 0;             // body index of the row at the top of the view
  int current_ = 0;         // the current row, 0 for none
  int col_ = 0;             // the current column
  int anchor_ = 0;          // where a Shift selection starts
  RowRanges selected_;      // ExtendedSelection: the selected rows
  RowRanges committed_;     // the selection a Shift selection adds its range to
  int syncing_ = 0;         // the view's own scrolling to its current index is off
  int pendingCurrent_ = 0;  // a new current row is being scrolled into view
  int fitting_ = 0;         // fitWindow is running
  int geometry_ = 0;        // Qt sets the scroll bar for the window's rows
  // The mouse: the row pressed, whether the press left a selected row to the release.
  int pressRow_ = 0;
  int pressCol_ = -1;
  bool pressedSelected_ = false;
  bool dragging_ = false;
  bool dragMoved_ = false;
  bool ctrlDeselects_ = false;
  Qt::KeyboardModifiers dragModifiers_;
  int autoScrollBy_ = 0;
  QTimer* autoScroll_ = nullptr;
  QTimer* pressScroll_ = nullptr;
};

}  // namespace karvex
