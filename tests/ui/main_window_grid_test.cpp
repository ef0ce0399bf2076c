// The session grid as painted: every kind of session, selected and not, read back from
// the pixels of the grabbed grid.

#include <QHeaderView>

#include "main_window_fixture.h"

namespace karvex::test {
namespace {

// Rows of the log below, by kind.
constexpr int kFailedRow = 1;
constexpr int kPlainRow = 2;
constexpr int kPasswordRow = 3;
constexpr int kFailedPasswordRow = 4;

std::string gridLog() {
  return logOf({
      {.completed = false},  // no address: shows "Unknown"; no files
      {.address = "2:5020/1234.5", .received = "A.ZIP"},
      {.password = true, .received = "B.ZIP"},  // no address: column 4 stays empty
      {.address = "2:5020/99", .password = true, .completed = false},
  });
}

enum class Expect { None, Some };

struct PaintCase {
  const char* name;
  int row;
  bool selected;
  QColor fill;      // behind the texts, and in column 1 when it holds no padlock
  QColor text;      // the colour the texts are written in (invalid: the selection's)
  QColor flag;      // a colour of the flag in column 0; invalid: no flag
  bool padlock;     // white padlock in column 1
  Expect address;   // text in column 4
  Expect received;  // texts in columns 6 (count) and 8 (speed)
};
void PrintTo(const PaintCase& c, std::ostream* os) {
  *os << c.name;
}

const QColor kSelection;  // stands for the grid's own selection colours

const PaintCase kCases[] = {
    {"Failed", kFailedRow, false, kBlack, kRed, kFlagRed, false, Expect::Some, Expect::None},
    {"FailedSelected", kFailedRow, true, kRed, kWhite, kFlagCyan, false, Expect::Some,
     Expect::None},
    {"Plain", kPlainRow, false, kBlack, kGreen, {}, false, Expect::Some, Expect::Some},
    {"PlainSelected", kPlainRow, true, kGreen, kWhite, {}, false, Expect::Some, Expect::Some},
    {"Password", kPasswordRow, false, kBlack, kPale, {}, true, Expect::None, Expect::Some},
    {"PasswordSelected",
     kPasswordRow,
     true,
     kSelection,
     kSelection,
     {},
     true,
     Expect::None,
     Expect::Some},
    {"FailedPassword", kFailedPasswordRow, false, kBlack, kRed, kFlagRed, true, Expect::Some,
     Expect::None},
    {"FailedPasswordSelected", kFailedPasswordRow, true, kRed, kWhite, kFlagCyan, true,
     Expect::Some, Expect::None},
};

class GridPaintTest : public MainWindowTest, public ::testing::WithParamInterface<PaintCase> {};

TEST_P(GridPaintTest, RowShowsItsKind) {
  const PaintCase& c = GetParam();
  writeSettings({writeLog("grid.log", gridLog())}, 700, 300);
  open();
  TStringGrid* grid = window->List1;
  ASSERT_EQ(grid->RowCount(), 5);
  // Another row is current unless this one is to be selected.
  grid->setRow(c.selected ? c.row : (c.row == 1 ? 2 : 1));
  const QImage image = grabGrid();

  const QColor fill = c.fill.isValid() ? c.fill : grid->selectedColor();
  const QColor text = c.text.isValid() ? c.text : grid->selectedTextColor();
  for (int col = 2; col <= 9; ++col) {
    const QRect r = cell(col, c.row);
    ASSERT_FALSE(r.isEmpty()) << col;
    EXPECT_EQ(pixel(image, r.left() + 1, r.top() + 1), fill) << "column " << col;
  }
  EXPECT_GT(countPixels(image, cell(2, c.row), text), 0) << "date";
  EXPECT_GT(countPixels(image, cell(5, c.row), text), 0) << "duration";
  EXPECT_EQ(countPixels(image, cell(4, c.row), text) > 0, c.address == Expect::Some) << "address";
  EXPECT_EQ(countPixels(image, cell(6, c.row), text) > 0, c.received == Expect::Some) << "count";
  EXPECT_EQ(countPixels(image, cell(8, c.row), text) > 0, c.received == Expect::Some) << "cps";
  EXPECT_TRUE(allPixels(image, cell(7, c.row), fill)) << "nothing sent";

  const QRect flagCell = cell(0, c.row);
  if (c.flag.isValid()) {
    EXPECT_GT(countPixels(image, flagCell, c.flag), 0) << "flag";
  } else {
    EXPECT_TRUE(allPixels(image, flagCell, fill)) << "column 0 empty";
  }
  const QRect lockCell = cell(1, c.row);
  if (c.padlock) {
    EXPECT_GT(countPixels(image, lockCell, kWhite), 0) << "padlock";
  } else {
    EXPECT_TRUE(allPixels(image, lockCell, fill)) << "column 1 empty";
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, GridPaintTest, ::testing::ValuesIn(kCases),
                         [](const auto& p) { return std::string(p.param.name); });

// The handler draws a failed or plain row from its record; a password-protected row shows
// the texts that the load stored. Sessions alike in all but their kind must therefore show
// the same texts, pixel for pixel, column by column.
struct TwinCase {
  const char* name;
  bool completed;  // the twin's outcome; it is never password-protected
  QColor text;     // the twin's text colour
};
void PrintTo(const TwinCase& c, std::ostream* os) {
  *os << c.name;
}

class GridTwinTest : public MainWindowTest, public ::testing::WithParamInterface<TwinCase> {};

// Where in a cell its text colour lies, relative to the cell.
std::vector<QPoint> textShape(const QImage& image, const QRect& r, const QColor& colour) {
  std::vector<QPoint> shape;
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x)
      if (pixel(image, x, y) == colour) shape.push_back(QPoint(x, y) - r.topLeft());
  return shape;
}

TEST_P(GridTwinTest, DrawsTheTextsThatAStoredRowShows) {
  const TwinCase& c = GetParam();
  // Counts and speeds all differ: 1 file received at 200 CPS, 2 sent at 150 CPS.
  SessionText stored{.address = "2:5020/1234.5", .password = true, .received = "A.ZIP"};
  stored.sent = {"B.PKT", "C.PKT"};
  SessionText twin = stored;
  twin.password = false;
  twin.completed = c.completed;
  writeSettings({writeLog("twins.log", logOf({stored, twin, {}}))}, 800, 300);
  open();
  TStringGrid* grid = window->List1;
  ASSERT_EQ(grid->RowCount(), 4);
  ASSERT_EQ(grid->Cells(8, 1), "200");
  ASSERT_EQ(grid->Cells(9, 1), "150");
  grid->setRow(3);
  const QImage image = grabGrid();
  for (int col = 2; col <= 9; ++col) {
    const std::vector<QPoint> expected = textShape(image, cell(col, 1), kPale);
    ASSERT_FALSE(expected.empty()) << "column " << col;
    EXPECT_EQ(textShape(image, cell(col, 2), c.text), expected) << "column " << col;
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, GridTwinTest,
                         ::testing::Values(TwinCase{"Failed", false, kRed},
                                           TwinCase{"Plain", true, kGreen}),
                         [](const auto& p) { return std::string(p.param.name); });

using GridTest = MainWindowTest;

TEST_F(GridTest, AddressesAndStoredTextsByKind) {
  writeSettings({writeLog("grid.log", gridLog())});
  open();
  ASSERT_EQ(window->FSessions.size(), 4u);
  EXPECT_EQ(window->shownRecord(kFailedRow - 1)->address(), "Unknown");
  EXPECT_EQ(window->shownRecord(kPlainRow - 1)->address(), "2:5020/1234.5");
  EXPECT_EQ(window->shownRecord(kPasswordRow - 1)->address(), "");
  TStringGrid* grid = window->List1;
  // Only the password-protected successful row holds texts of its own, made from its record
  // when asked: none is stored in the grid.
  EXPECT_EQ(grid->storedRowCount(), 0u);
  EXPECT_EQ(grid->Cells(2, kPasswordRow), "21 Dec 2026");
  EXPECT_EQ(grid->Cells(3, kPasswordRow), "10:00:00");
  EXPECT_EQ(grid->Cells(4, kPasswordRow), "");
  EXPECT_EQ(grid->Cells(5, kPasswordRow).toStdString(),
            durationText(120.0 / 86400, FormatSettings::fromUserLocale()));
  EXPECT_EQ(grid->Cells(6, kPasswordRow), "1");
  EXPECT_EQ(grid->Cells(7, kPasswordRow), "");
  EXPECT_EQ(grid->Cells(8, kPasswordRow), "200");
  EXPECT_EQ(grid->Cells(9, kPasswordRow), "");
  for (int col = 0; col < 10; ++col) {
    EXPECT_EQ(grid->Cells(col, kPlainRow), "") << col;
    EXPECT_EQ(grid->Cells(col, kFailedRow), "") << col;
  }
  // The last session's row is current after the load.
  EXPECT_EQ(grid->Row(), 4);
}

TEST_F(GridTest, DateAndTimesFitTheirColumnsAsCreated) {
  writeSettings({writeLog("grid.log", gridLog())});
  open();
  const QImage image = grabGrid();
  // The plain row's texts are green; none reaches the line that ends its column.
  for (int col : {2, 3, 5}) {
    const QRect r = cell(col, kPlainRow);
    ASSERT_GT(countPixels(image, r, kGreen), 0) << col;
    EXPECT_EQ(countPixels(image, QRect(r.right() - 1, r.top(), 2, r.height()), kGreen), 0)
        << "column " << col << " cuts its text";
  }
}

TEST_F(GridTest, LogTextIsShownInItsSingleByteCodePage) {
  // "Адрес 1" in the Cyrillic single-byte code page of the log.
  const std::string address = "\xC0\xE4\xF0\xE5\xF1 1";
  writeSettings({writeLog("cyrillic.log", logOf({{.address = address, .password = true}}))});
  open();
  EXPECT_EQ(window->shownRecord(0)->address(), address) << "the record keeps the log's bytes";
  EXPECT_EQ(window->List1->Cells(4, 1), QString::fromUtf8("Адрес 1"));
}

TEST_F(GridTest, HeaderIsGreyAndNeverSelected) {
  writeSettings({writeLog("grid.log", gridLog())});
  open();
  TStringGrid* grid = window->List1;
  const std::vector<QString> headers{"A", "P", "Дата",  "Время", "Адрес", "Длительность",
                                     "R", "S", "R CPS", "S CPS"};
  const std::vector<int> widths{15, 15, 75, 58, -1, 72, 20, 20, 41, 44};
  for (int col = 0; col < 10; ++col) {
    EXPECT_EQ(grid->Cells(col, 0), headers[col]);
    if (widths[col] > 0) {
      EXPECT_EQ(grid->ColWidths(col), widths[col]) << col;
    }
  }

  grid->setRow(1);
  grid->setFocus();
  QTest::keyClick(grid, Qt::Key_Up);
  EXPECT_EQ(grid->Row(), 1);
  QTest::keyClick(grid, Qt::Key_Home, Qt::ControlModifier);
  EXPECT_EQ(grid->Row(), 1);

  // A click into the header row selects nothing there.
  grid->setRow(3);
  const QPoint inHeader = cell(3, 0).center();
  QWidget* target = grid->childAt(inHeader);
  ASSERT_NE(target, nullptr);
  QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(grid, inHeader));
  EXPECT_EQ(grid->Row(), 3);
  EXPECT_EQ(grid->Selection().Top, 3);

  const QImage image = grabGrid();
  for (int col = 0; col < 10; ++col) {
    const QRect r = cell(col, 0);
    EXPECT_GT(countPixels(image, r, kGrey), r.width() * r.height() / 2) << col;
    EXPECT_EQ(countPixels(image, r, kRed), 0) << col;
  }
}

}  // namespace
}  // namespace karvex::test
